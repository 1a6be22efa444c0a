/*
 * Builds a shader program from two sources and caches its uniform locations. Build compiles both
 * stages and links them, and leaves `program_` at 0 after a link failure. Use and Uniform need a
 * Build that succeeded, and Release drops the program together with its cached locations.
 */
#include "engine/render/GlProgram.h"

#include <vector>

#include "engine/render/Gl.h"

namespace engine {

namespace {
unsigned Compile(GLenum kind, const char* source, const std::string& defines, std::string& error) {
  GLuint shader = glCreateShader(kind);
  // The preamble holds the #version line, which GLSL wants ahead of any other code, so the defines
  // can only follow it.
  const char* parts[3] = {kShaderPreamble, defines.c_str(), source};
  glShaderSource(shader, 3, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::max(length, 1));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}
}  // namespace

GlProgram::~GlProgram() { Release(); }

void GlProgram::Release() {
  if (program_) glDeleteProgram(program_);
  program_ = 0;
  locations_.clear();
}

bool GlProgram::Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
                      const std::string& defines) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, defines, error);
  if (!vs) {
    error = std::string(name) + " " + error;
    return false;
  }
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, defines, error);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + " " + error;
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  // Attribute slots take effect at link time, so they are bound first. They match the layout
  // SceneRenderer::MeshFor gives its vertex arrays, which lets one array serve the surface and
  // depth programs; names a shader lacks are ignored.
  glBindAttribLocation(program_, 0, "aPosition");
  glBindAttribLocation(program_, 1, "aNormal");
  glBindAttribLocation(program_, 2, "aUv");
  glBindAttribLocation(program_, 3, "aColor");
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::max(length, 1));
    glGetProgramInfoLog(program_, length, nullptr, log.data());
    error = std::string(name) + " link: " + log.data();
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  return true;
}

void GlProgram::Use() const { glUseProgram(program_); }

// The map compares pointers, not text, so pass string literals: a buffer refilled with another
// name would get the old location. A -1 is cached as well, and glUniform calls ignore it.
int GlProgram::Uniform(const char* name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  int location = glGetUniformLocation(program_, name);
  locations_.emplace(name, location);
  return location;
}

}  // namespace engine
