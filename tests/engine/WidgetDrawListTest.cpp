// The widgets' lists joined into one vertex and one index array for a single upload.
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "engine/render/WidgetDrawList.h"

using engine::JoinWidgetDrawData;
using engine::WidgetDrawList;

namespace {

ImTextureID Texture(intptr_t id) { return reinterpret_cast<ImTextureID>(id); }

// A list of `vertices` vertices (their x is their number) and the given commands; each command
// draws `count` indices counting up from 0 (relative to its vertex offset).
struct Command {
  ImVec4 clip;
  intptr_t texture;
  unsigned vertexOffset, count;
};
void Fill(ImDrawList& list, int vertices, const std::vector<Command>& commands) {
  for (int v = 0; v < vertices; ++v) list.VtxBuffer.push_back(ImDrawVert{{float(v), 0}, {0, 0}, 0xffffffff});
  for (const Command& c : commands) {
    ImDrawCmd cmd;
    cmd.ClipRect = c.clip;
    cmd.TextureId = Texture(c.texture);
    cmd.VtxOffset = c.vertexOffset;
    cmd.IdxOffset = unsigned(list.IdxBuffer.Size);
    cmd.ElemCount = c.count;
    for (unsigned i = 0; i < c.count; ++i) list.IdxBuffer.push_back(ImDrawIdx(i));
    list.CmdBuffer.push_back(cmd);
  }
}

float VertexX(const WidgetDrawList& joined, uint32_t index) {
  return reinterpret_cast<const ImDrawVert*>(joined.vertices.data())[index].pos.x;
}

}  // namespace

TEST(WidgetDrawList, ListsJoinWithTheirVerticesMovedClipsFlippedAndRunsMerged) {
  ImDrawList first(nullptr), second(nullptr);
  const ImVec4 whole{0, 0, 100, 50};
  Fill(first, 6, {{whole, 1, 0, 3}, {whole, 1, 3, 3}, {{10, 20, 10, 40}, 2, 0, 3}, {{10, 5, 30, 15}, 2, 0, 3}});
  Fill(second, 4, {{whole, 1, 1, 3}});
  ImDrawList* lists[] = {&first, &second};
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 2;
  data.DisplayPos = {0, 0};
  data.DisplaySize = {100, 50};
  data.FramebufferScale = {2, 2};  // a screen with two pixels per layout unit

  WidgetDrawList joined;
  JoinWidgetDrawData(data, 100, joined);
  ASSERT_EQ(joined.vertices.size(), 10 * sizeof(ImDrawVert));
  ASSERT_EQ(joined.draws.size(), 3u);
  // The first two commands share texture and clip: one draw of both, the second's vertex offset kept.
  EXPECT_EQ(joined.draws[0].indexCount, 6u);
  EXPECT_EQ(VertexX(joined, joined.indices[3]), 3);
  // The clip of no width drew nothing; the next one is in framebuffer pixels, from the bottom.
  EXPECT_EQ(joined.draws[1].texture, 2u);
  EXPECT_EQ(joined.draws[1].firstIndex, 6u);
  const int expected[4] = {20, 100 - 30, 40, 20};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(joined.draws[1].scissor[i], expected[i]) << i;
  // The second list's indices point past the first list's six vertices, plus its own offset.
  EXPECT_EQ(joined.draws[2].firstIndex, 9u);
  EXPECT_EQ(VertexX(joined, joined.indices[9]), 1);
  EXPECT_EQ(joined.indices[9], 6u + 1u);
  EXPECT_EQ(joined.indices.size(), 12u);
}
