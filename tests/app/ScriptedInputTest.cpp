#include <gtest/gtest.h>

#include "app/ScriptedInput.h"

TEST(ScriptedInput, StepsCoverTheirFramesThenEverythingIsReleased) {
  std::string error;
  auto script = ScriptedInput::Parse(
      "{\"frames\": 2, \"ry\": -1, \"push\": true}\n"
      "\n"
      "{\"frames\": 3, \"lx\": -0.5, \"axes\": {\"RTrigger\": 1}, \"buttons\": [\"Respawn\"]}\n",
      error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->totalFrames(), 5);
  EXPECT_EQ(script->StepForFrame(0).ry, -1);
  EXPECT_TRUE(script->StepForFrame(1).push);
  EXPECT_EQ(script->StepForFrame(2).ry, 0);
  EXPECT_EQ(script->StepForFrame(4).lx, -0.5f);
  EXPECT_EQ(script->StepForFrame(4).axes.at("RTrigger"), 1);
  EXPECT_EQ(script->StepForFrame(4).buttons, std::vector<std::string>{"Respawn"});
  EXPECT_EQ(script->StepForFrame(5).lx, 0);
  EXPECT_FALSE(script->StepForFrame(5).push);
}

TEST(ScriptedInput, MalformedLinesAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"frames\": 2}\n{oops", "line 2: not valid JSON"},
      {"[1,2]", "line 1: each line must be a JSON object"},
      {"{\"ry\": 1}", "line 1: \"frames\" must be a whole number"},
      {"{\"frames\": -3}", "line 1: \"frames\" must be a whole number"},
      {"{\"frames\": 1, \"lx\": \"left\"}", "line 1: \"lx\" must be a number"},
      {"{\"frames\": 1, \"push\": 1}", "line 1: \"push\" must be true or false"},
      {"{\"frames\": 1, \"jump\": true}", "line 1: unknown key \"jump\""},
      {"{\"frames\": 1, \"buttons\": \"Push\"}", "line 1: \"buttons\" must be a list"},
      {"{\"frames\": 1, \"axes\": {\"L_Hor\": null}}", "line 1: axis \"L_Hor\" must be a number"},
  };
  for (auto [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(ScriptedInput::Parse(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}
