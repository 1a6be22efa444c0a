#pragma once
// Draws the widgets' triangle lists (Dear ImGui's draw data) with OpenGL.
//
// It sets every piece of state it draws with and afterwards leaves the state the scene renderer
// starts from (no blending, no scissor, nothing bound), so it never asks the driver what is set.
// In the browser each such question waits for the GPU process to finish all queued work, which
// took most of a phone's frame.
#include <string>

#include "engine/render/GlProgram.h"
#include "engine/render/WidgetDrawList.h"

namespace engine {

class WidgetRenderer {
 public:
  WidgetRenderer() = default;
  ~WidgetRenderer();
  WidgetRenderer(const WidgetRenderer&) = delete;
  WidgetRenderer& operator=(const WidgetRenderer&) = delete;

  // Builds the shader and buffers and uploads the font atlas; false with the reason in `error`.
  // Needs the widget context (ImGui) with its fonts added, and a current GL context.
  bool Init(std::string& error);
  // Frees what Init made (while the context is current) and takes the atlas's texture back.
  void Shutdown();
  // Draws into the bound framebuffer of `framebufferWidth` x `framebufferHeight` pixels.
  void Render(const ImDrawData& drawData, int framebufferWidth, int framebufferHeight);

 private:
  void SetState(int framebufferWidth, int framebufferHeight, const ImDrawData& drawData);
  void ResetState();

  GlProgram program_;
  int projection_ = -1;
  unsigned vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, fontTexture_ = 0;
  WidgetDrawList joined_;
};

}  // namespace engine
