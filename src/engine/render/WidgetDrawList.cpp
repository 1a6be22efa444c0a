/*
 * Flattens the per-list vertex, index and command buffers of ImGui's draw data into the three
 * arrays of `out`. Vertices are copied list by list as raw bytes, indices are rebased to match,
 * and each visible command becomes a scissored draw or lengthens the one before it. The arrays are
 * cleared first, so a caller can pass the same `out` every frame and reuse its memory.
 */
#include "engine/render/WidgetDrawList.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace engine {

void JoinWidgetDrawData(const ImDrawData& drawData, int framebufferHeight, WidgetDrawList& out) {
  out.vertices.clear();
  out.indices.clear();
  out.draws.clear();
  const ImVec2 origin = drawData.DisplayPos, scale = drawData.FramebufferScale;
  for (int l = 0; l < drawData.CmdListsCount; ++l) {
    const ImDrawList& list = *drawData.CmdLists[l];
    // Taken before this list's vertices are appended and counted in vertices, not bytes, since the
    // indices below are rebased on it.
    const auto firstVertex = uint32_t(out.vertices.size() / sizeof(ImDrawVert));
    const auto* bytes = reinterpret_cast<const uint8_t*>(list.VtxBuffer.Data);
    out.vertices.insert(out.vertices.end(), bytes, bytes + size_t(list.VtxBuffer.Size) * sizeof(ImDrawVert));
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;  // the game's widgets set no callbacks
      const float minX = std::floor((cmd.ClipRect.x - origin.x) * scale.x);
      const float minY = std::floor((cmd.ClipRect.y - origin.y) * scale.y);
      const float maxX = std::ceil((cmd.ClipRect.z - origin.x) * scale.x);
      const float maxY = std::ceil((cmd.ClipRect.w - origin.y) * scale.y);
      // Written as a negation so that a NaN edge is left out too.
      if (!(maxX > minX && maxY > minY)) continue;
      WidgetDrawList::Draw draw;
      draw.texture = reinterpret_cast<uintptr_t>(cmd.GetTexID());
      draw.firstIndex = uint32_t(out.indices.size());
      draw.indexCount = cmd.ElemCount;
      draw.scissor[0] = int(minX);
      // GL counts rows from the bottom: in 720 rows, a clip from 100 to 300 down starts at 720 -
      // 300 = 420.
      draw.scissor[1] = framebufferHeight - int(maxY);
      draw.scissor[2] = int(maxX - minX);
      draw.scissor[3] = int(maxY - minY);
      const uint32_t offset = firstVertex + cmd.VtxOffset;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) out.indices.push_back(offset + list.IdxBuffer[int(cmd.IdxOffset + i)]);
      // A command that goes on with the last one's texture and clip grows it instead.
      if (out.draws.size() > 0) {
        WidgetDrawList::Draw& last = out.draws.back();
        if (last.texture == draw.texture && std::equal(last.scissor, last.scissor + 4, draw.scissor)) {
          last.indexCount += draw.indexCount;
          continue;
        }
      }
      out.draws.push_back(draw);
    }
  }
}

}  // namespace engine
