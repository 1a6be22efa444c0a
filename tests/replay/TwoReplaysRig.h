#pragma once
// A scene with two replays, the one recorded and another to open files into, and a temporary
// folder holding a park file for the replays to name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "replay/CameraKeyFrame.h"
#include "replay/Replay.h"
#include "scenario/SimRunner.h"

class TwoReplaysTest : public ::testing::Test {
 protected:
  explicit TwoReplaysTest(const char* folder) : folder_(folder) {}

  void SetUp() override {
    dir = MakeTempDir(folder_);
    park = dir + "/plaza.json";
    std::ofstream(park) << "{\"name\": \"Plaza\"}";
    engine.RegisterScene(1, "t", [this](engine::Scene& s) {
      engine::GameObject* o = s.CreateObject("Replay");
      o->AddComponent<engine::AudioSource>();
      replay = o->AddComponent<Replay>();
      engine::GameObject* other = s.CreateObject("Other");
      other->AddComponent<engine::AudioSource>();
      opened = other->AddComponent<Replay>();
    });
    engine.LoadSceneNow(1);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A camera key frame of `into`, looking the same way each time unless told otherwise.
  void AddKeyFrame(Replay& into, float t, engine::Vec3 pos, float fov,
                   engine::Quat rot = engine::Quat::Euler(10, 20, 0)) {
    engine::GameObject* o = engine.activeScene()->CreateObject("Key");
    o->transform().SetPosition(pos);
    o->transform().SetRotation(rot);
    CameraKeyFrame* k = o->AddComponent<CameraKeyFrame>();
    k->Set(t, fov);
    into.CameraKeyFrames.push_back(k);
  }
  void AddKeyFrame(float t, engine::Vec3 pos, float fov) { AddKeyFrame(*replay, t, pos, fov); }

  engine::Engine engine;
  Replay* replay = nullptr;  // the one recorded
  Replay* opened = nullptr;  // the one a file is opened into
  std::string dir, park;

 private:
  const char* folder_;
};
