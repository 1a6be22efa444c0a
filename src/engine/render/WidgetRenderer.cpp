/*
 * Draws one frame of widget triangles from a single vertex buffer and a single index buffer. Init
 * builds the program, a vertex array that fixes the ImDrawVert layout, and the font texture whose
 * name ImGui then hands back in its draw commands. Each Render joins the lists into joined_, sets
 * the GL state, uploads both arrays, issues one call per joined draw and puts the state back.
 * Shutdown has to run while the GL context is still current.
 */
#include "engine/render/WidgetRenderer.h"

#include <imgui.h>

#include <cstddef>

#include "engine/render/Gl.h"

namespace engine {

namespace {
const char* kWidgetVertex = R"(uniform mat4 uProjection;
in vec2 aPosition;
in vec2 aUv;
in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* kWidgetFragment = R"(uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// The attribute slots GlProgram binds by name.
constexpr GLuint kPositionSlot = 0, kUvSlot = 2, kColorSlot = 3;
}  // namespace

WidgetRenderer::~WidgetRenderer() { Shutdown(); }

// The shader build is the one step that reports failure, and it comes first, so a false return
// leaves no buffer, vertex array or texture behind.
bool WidgetRenderer::Init(std::string& error) {
  if (!program_.Build("widgets", kWidgetVertex, kWidgetFragment, error)) return false;
  projection_ = program_.Uniform("uProjection");
  program_.Use();
  // Sampler uniforms keep their value in the program, so this is set once; unit 0 is the one
  // SetState makes active.
  glUniform1i(program_.Uniform("uTex"), 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vertexBuffer_);
  glGenBuffers(1, &indexBuffer_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);  // kept by the vertex array
  glEnableVertexAttribArray(kPositionSlot);
  glEnableVertexAttribArray(kUvSlot);
  glEnableVertexAttribArray(kColorSlot);
  const GLsizei stride = sizeof(ImDrawVert);
  glVertexAttribPointer(kPositionSlot, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(kUvSlot, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // Normalised: colour bytes of 0 to 255 reach the shader as 0 to 1.
  glVertexAttribPointer(kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  // The vertex array is unbound before anything else, so later element buffer binds cannot change
  // what it recorded.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  glGenTextures(1, &fontTexture_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The texture name travels as ImGui's opaque id and returns through GetTexID, to be bound again
  // in Render.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
  io.BackendRendererName = "plankrunner";
  // Lists may pass 65 536 vertices: the joined indices are 32-bit and carry each command's offset.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

// The names are zeroed after deletion, so a second call, such as the destructor's after an
// explicit one, deletes none of them again.
void WidgetRenderer::Shutdown() {
  // The texture name is nonzero only once Init got as far as the atlas, and without a context
  // there is no ImGuiIO to reset.
  if (fontTexture_ && ImGui::GetCurrentContext()) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->SetTexID(nullptr);
    io.BackendRendererName = nullptr;
    io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
  }
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
  if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  fontTexture_ = vertexBuffer_ = indexBuffer_ = vao_ = 0;
  program_.Release();
}

void WidgetRenderer::SetState(int framebufferWidth, int framebufferHeight, const ImDrawData& drawData) {
  glViewport(0, 0, framebufferWidth, framebufferHeight);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Colour blends by source alpha, while alpha accumulates as source + destination * (1 - source),
  // so drawing over an opaque pixel leaves it opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  const float left = drawData.DisplayPos.x, right = left + drawData.DisplaySize.x;
  const float top = drawData.DisplayPos.y, bottom = top + drawData.DisplaySize.y;
  // Column by column, mapping ImGui's y-down display to clip space. For a 1280 x 720 display at 0,
  // 0, x = 1280 gives 2 - 1 = 1, y = 0 gives 1 (the top) and y = 720 gives -2 + 1 = -1.
  const float projection[16] = {2 / (right - left),
                                0,
                                0,
                                0,
                                0,
                                2 / (top - bottom),
                                0,
                                0,
                                0,
                                0,
                                -1,
                                0,
                                (right + left) / (left - right),
                                (top + bottom) / (bottom - top),
                                0,
                                1};
  program_.Use();
  glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
}

// The scissor test matters most here: left on, it would also confine the next glClear to the last
// widget's rectangle.
void WidgetRenderer::ResetState() {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void WidgetRenderer::Render(const ImDrawData& drawData, int framebufferWidth, int framebufferHeight) {
  // Before Init, or after Shutdown, vao_ is 0; an empty display size would make the projection
  // divide by zero.
  if (!vao_ || framebufferWidth <= 0 || framebufferHeight <= 0 || drawData.DisplaySize.x <= 0 ||
      drawData.DisplaySize.y <= 0)
    return;
  JoinWidgetDrawData(drawData, framebufferHeight, joined_);
  if (joined_.draws.empty()) return;
  SetState(framebufferWidth, framebufferHeight, drawData);
  // The whole frame in two uploads; a new store each frame lets the driver keep drawing the last one.
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(joined_.vertices.size()), joined_.vertices.data(), GL_STREAM_DRAW);
  // No bind is needed: SetState bound vao_, which carries the index buffer with it.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(joined_.indices.size() * sizeof(uint32_t)), joined_.indices.data(),
               GL_STREAM_DRAW);
  // All bits set, so the first draw binds its texture even if its name is 0.
  uintptr_t bound = ~uintptr_t(0);
  for (const WidgetDrawList::Draw& draw : joined_.draws) {
    glScissor(draw.scissor[0], draw.scissor[1], draw.scissor[2], draw.scissor[3]);
    if (draw.texture != bound) glBindTexture(GL_TEXTURE_2D, GLuint(draw.texture)), bound = draw.texture;
    // The last argument is a byte offset into the index buffer: a draw starting at index 300
    // begins at byte 1200.
    glDrawElements(GL_TRIANGLES, GLsizei(draw.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(uintptr_t(draw.firstIndex) * sizeof(uint32_t)));
  }
  ResetState();
}

}  // namespace engine
