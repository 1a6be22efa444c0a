#pragma once
// The widgets' draw data (Dear ImGui's lists of triangles) joined into one vertex array and one
// index array, so a frame's widgets are one upload and one buffer in any GL dialect: each list's
// indices are moved to point into the joined vertices, 32-bit, with each command's vertex offset.
#include <cstdint>
#include <vector>

struct ImDrawData;

namespace engine {

struct WidgetDrawList {
  struct Draw {
    uintptr_t texture = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    int scissor[4] = {0, 0, 0, 0};  // x, y from the bottom, width, height, in framebuffer pixels
  };
  std::vector<uint8_t> vertices;  // ImDrawVert, as the widgets wrote them
  std::vector<uint32_t> indices;
  std::vector<Draw> draws;  // in order; one per run of commands with the same texture and clip
};

// Fills `out` from `drawData` for a framebuffer `framebufferHeight` pixels tall. A command whose
// clip rectangle has no area draws nothing and is left out.
void JoinWidgetDrawData(const ImDrawData& drawData, int framebufferHeight, WidgetDrawList& out);

}  // namespace engine
