// The rider's pose for manuals and grabs on the park's own skater: the board tips up about the
// back axle and the rider leans over it; a grabbing hand reaches the board where it grips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>
#include <string>

#include "content/GameScenes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/SkinnedMesh.h"
#include "engine/ui/Widget.h"
#include "skater/Combo.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"
#include "skater/TrickPose.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class TrickPoseInPark : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("PLANKRUNNER_PARKS_DIR", (std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks").c_str(), 1);
    data_ = fs::temp_directory_path() / ("plankrunner_trickpose_" + std::to_string(::getpid()));
    fs::create_directories(data_);
    engine_.platform().SetDataFolder(data_.string());
    std::string error;
    ASSERT_TRUE(RegisterGameScenes(engine_, {}, error)) << error;
    ::unsetenv("PLANKRUNNER_PARKS_DIR");
    ASSERT_TRUE(engine_.LoadSceneNow(1));
    engine_.RunFrame(kDt);
    GameObject* player = engine_.activeScene()->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    sk_ = player->GetComponent<SkController>();
    combo_ = player->GetComponent<Combo>();
    pose_ = player->GetComponent<TrickPose>();
    ASSERT_TRUE(sk_ && combo_ && pose_);
    for (int i = 0; i < 30; ++i) Frame(0, 0, 0, 0);  // down on the ground
  }
  void TearDown() override { fs::remove_all(data_); }

  void Frame(float lx, float ly, float rx, float ry) {
    sk_->LeftJoystick->Set({lx, ly});
    sk_->RightJoystick->Set({rx, ry});
    engine_.RunFrame(kDt);
  }
  void Roll(float speed) { sk_->rb->SetVelocity(sk_->transform().forward() * speed); }

  static constexpr float kDt = 1 / 60.0f;
  Engine engine_;
  fs::path data_;
  SkController* sk_ = nullptr;
  Combo* combo_ = nullptr;
  TrickPose* pose_ = nullptr;
};

TEST_F(TrickPoseInPark, AManualTipsTheBoardUpAboutTheBackAxle) {
  Roll(4);
  for (int i = 0; i < 30; ++i) Frame(0, 0, 0, -0.5f);
  ASSERT_TRUE(combo_->Manual().Active());
  const Transform& board = pose_->board->transform();
  // The nose is up, the back axle stays where it rolls.
  const Vec3 nose = board.TransformDirection({0, 0, 1});
  EXPECT_GT(nose.y - sk_->transform().forward().y, 0.1f);
  const Vec3 backAxle = board.localRotation() * Vec3{0, 0, -pose_->AxleZ} + board.localPosition();
  EXPECT_NEAR(backAxle.y, 0, 1e-3f);
  EXPECT_NEAR(backAxle.z, -pose_->AxleZ, 1e-3f);
}

TEST_F(TrickPoseInPark, TheGrabbingHandReachesTheBoard) {
  struct Case {
    float lx, rx;
    const char* grab;
    const char* forearm;
  } cases[] = {{0, 0.9f, "Indy", "RightForeArm"},
               {-0.9f, 0, "Melon", "LeftForeArm"},
               {0.9f, 0, "Nose grab", "LeftForeArm"},
               {0, -0.9f, "Tail grab", "RightForeArm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grab);
    for (int i = 0; i < 90 && !sk_->IsGrounded; ++i) Frame(0, 0, 0, 0);
    for (int i = 0; i < 40; ++i) Frame(0, 0, 0, 0);
    Roll(3);
    for (int i = 0; i < 6; ++i) Frame(0, 0, 0, -1);
    Frame(0, 0, 0, 0);
    Frame(0, 0, 0, 0);
    ASSERT_FALSE(sk_->IsGrounded);
    for (int i = 0; i < 20; ++i) Frame(c.lx, 0, c.rx, 0);
    ASSERT_EQ(combo_->GrabName(), c.grab);
    Vec3 gripLocal;
    bool front = false;
    ASSERT_TRUE(pose_->GripPoint(c.grab, gripLocal, front));
    const Vec3 grip = pose_->board->transform().TransformPoint(gripLocal);
    const GameObject* forearm = pose_->character->Find(c.forearm);
    ASSERT_NE(forearm, nullptr);
    const Vec3 hand = forearm->transform().position() + forearm->transform().rotation() * Vec3{0, -0.26f, 0};
    EXPECT_LT(Vec3::Distance(hand, grip), 0.12f);
    Frame(0, 0, 0, 0);  // let go before the landing
  }
}

// The rider's body is one skin over his bones: through a crouch, an ollie, a grab and the
// landing, the skin's knees stay on the knees (the skin is bent after the feet are placed on
// the board, the frame drawn), and every part that hangs on one bone keeps its distance to it.
TEST_F(TrickPoseInPark, TheSkinStaysOnTheBonesAndBendsAtTheJoints) {
  const SkinnedMesh* legs = nullptr;
  std::vector<const SkinnedMesh*> skins;
  for (const SkinnedMesh* s : pose_->character->GetComponentsInChildren<SkinnedMesh>()) {
    skins.push_back(s);
    if (s->gameObject()->name == "BodyBottom") legs = s;
  }
  ASSERT_EQ(skins.size(), 3u) << "torso and sleeves, pelvis and legs, forearms";
  ASSERT_NE(legs, nullptr);
  const GameObject* knees[] = {pose_->character->Find("Hips/LeftUpLeg/LeftLeg"),
                               pose_->character->Find("Hips/RightUpLeg/RightLeg")};
  ASSERT_TRUE(knees[0] && knees[1]);

  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const Transform& frame = legs->transform();
    for (const GameObject* knee : knees) {
      // The round made at the knee's height at rest, on this leg's side.
      const Vec3 restKnee = frame.InverseTransformPoint(knee->transform().position());
      Vec3 sum{};
      int count = 0;
      for (size_t v = 0; v < legs->restVertices().size(); ++v) {
        const BoneWeights& w = legs->weights()[v];
        if (legs->bone(w.bone[0]) == knee && w.weight[1] > 0 &&
            std::fabs(legs->restVertices()[v].y - legs->restPosition(w.bone[0]).y) < 1e-4f)
          sum = sum + legs->drawn()->vertices[v], ++count;
      }
      ASSERT_GT(count, 0);
      EXPECT_LT(Vec3::Distance(sum * (1.0f / count), restKnee), 0.02f) << knee->name << "'s skin left the knee";
    }
    for (const SkinnedMesh* s : skins)
      for (size_t v = 0; v < s->restVertices().size(); ++v) {
        const BoneWeights& w = s->weights()[v];
        if (w.weight[1] != 0) continue;
        const GameObject* bone = s->bone(w.bone[0]);
        const float atRest = Vec3::Distance(s->restVertices()[v], s->restPosition(w.bone[0]));
        const float now =
            Vec3::Distance(s->drawn()->vertices[v], s->transform().InverseTransformPoint(bone->transform().position()));
        ASSERT_NEAR(now, atRest, 1e-3f) << s->gameObject()->name << " vertex " << v << " on " << bone->name;
      }
  };
  Roll(4);
  for (int i = 0; i < 20; ++i) Frame(0, 0, 0, 0);
  check("riding");
  for (int i = 0; i < 12; ++i) Frame(0, 0, 0, -1);
  check("crouched");
  Frame(0, 0, 0, 0);
  for (int i = 0; i < 6; ++i) Frame(0, 0, 0.9f, 0);
  ASSERT_FALSE(sk_->IsGrounded);
  check("grabbing in the air");
  for (int i = 0; i < 90 && !sk_->IsGrounded; ++i) Frame(0, 0, 0, 0);
  check("landed");
}

}  // namespace
