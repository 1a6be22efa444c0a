#pragma once
// The OpenGL API of the front-end: OpenGL 3.3 core through GLEW on the desktop, OpenGL ES 3.0
// (WebGL 2) in the browser. The shaders are written once, without a version line; each build
// puts its own dialect's preamble in front.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
// GLSL ES 3.00 has no default precision for floats in fragment shaders nor for shadow samplers.
inline constexpr const char* kShaderPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr const char* kShaderPreamble = "#version 330 core\n";
#endif

}  // namespace engine
