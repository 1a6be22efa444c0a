// Dust and sparks while a recording plays: hard landings and falls kick up dust when their frame
// is reached, grinds on metal rails throw sparks in every tick, all worked out from the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ReplayEditorRig.h"
#include "engine/graphics/ParticleBurst.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "skater/SkController.h"

using engine::Vec3;

namespace {

class ReplayBurstsTest : public ReplayEditorRig {
 protected:
  void SetUp() override {
    ReplayEditorRig::SetUp();
    engine::Scene& s = *engine.activeScene();
    replay->slam = {Clip("slam")};
    dust = s.CreateObject("Dust")->AddComponent<engine::ParticleBurst>();
    sparks = s.CreateObject("Sparks")->AddComponent<engine::ParticleBurst>();
    // Paths along z at 0.5 m: a metal rail and a ledge by their layers, a ledge of metal, and
    // a wooden rail on the metal layer with a metal one half a metre beside it.
    Path(s, 10, -2);
    Path(s, 9, 2);
    Path(s, 9, 10, Surface::Metal);
    Path(s, 10, 6, Surface::Wood);
    Path(s, 10, 6.5f);
    s.AwakeAndStartPending();
  }
  static void Path(engine::Scene& s, int layer, float x, std::optional<Surface> surface = std::nullopt) {
    engine::GameObject* path = s.CreateObject("Path");
    path->SetLayer(layer);
    for (float z : {0.0f, 10.0f}) {
      engine::GameObject* point = s.CreateObject("Point", path);
      point->SetLayer(layer);
      point->transform().SetPosition({x, 0.5f, z});
    }
    path->AddComponent<Spline>()->surface = surface;
  }
  // Plays the recording from its start, a tick every 1/60 s up to time `until`.
  void PlayUntil(double until) {
    SetClock(10);
    if (replay->isPlaying) replay->Play();  // the last playback may not have seen its end yet
    replay->Play();
    for (double t = 10; t <= 10 + until; t += 1 / 60.0) TickAt(t);
  }
  engine::ParticleBurst* dust = nullptr;
  engine::ParticleBurst* sparks = nullptr;
};

TEST_F(ReplayBurstsTest, HardLandingsAndFallsKickUpDustAndHardLandingsSlamButHopsTricksAndRollingDoNot) {
  using F = Frame;
  const float g = std::fabs(engine.activeScene()->physics().gravity().y);
  const struct {
    const char* what;
    std::vector<F> frames;
    int dust;
  } cases[] = {
      {"rolling", {F{0, true, false, "none", 1, {0, 0, 0}}, F{0.25f, true, false, "none", 1, {0, 0, 1}}}, 0},
      {"a hop of 30 cm",
       {F{0, true, false, "Ollie", 1, {0, 0, 0}}, F{0.25f, false, false, "none", 0, {0, 0.3f, 1}},
        F{0.5f, true, false, "none", 1, {0, 0, 2}}},
       0},
      // The highest recorded point of the flight counts, wherever the take-off was.
      {"two metres down the stairs",
       {F{0, true, false, "Ollie", 1, {0, 1.5f, 0}}, F{0.25f, false, false, "none", 0, {0, 2.0f, 1}},
        F{0.5f, false, false, "none", 1, {0, 1.0f, 2}}, F{0.75f, true, false, "none", 1, {0, 0, 3}}},
       SkController::LandingDust(std::sqrt(2 * g * 2.0f))},
      {"down onto a rail",
       {F{0, false, false, "none", 1, {0, 3.0f, 0}}, F{0.25f, true, true, "none", 1, {0, 0.5f, 1}}},
       SkController::LandingDust(std::sqrt(2 * g * 2.5f))},
      {"the feet leave the board with no trick",
       {F{0, true}, F{0.25f, true, false, "none", 0}},
       SkController::kBailDust},
      {"a kickflip frees the feet", {F{0, true, false, "Kickflip", 1}, F{0.25f, false, false, "none", 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    replay->Reset();
    dust->Advance(100, {});  // the last case's dust is gone
    ASSERT_EQ(dust->alive(), 0);
    for (const F& f : c.frames) Record(f);
    PlayUntil(c.frames.back().time + 0.01);
    ASSERT_EQ(replay->currentFrame, int(c.frames.size()) - 1);
    EXPECT_EQ(dust->alive(), c.dust);
    EXPECT_EQ(sparks->alive(), 0);
    // A landing that throws dust slams too, as a live one does.
    const bool landingDust = c.dust > 0 && c.dust != SkController::kBailDust;
    const bool slammed = std::count(audio->events.begin(), audio->events.end(), "oneshot slam") > 0;
    EXPECT_EQ(slammed, landingDust);
    audio->events.clear();
  }
  // The landing of 2 m throws dust at all.
  EXPECT_GT(SkController::LandingDust(std::sqrt(2 * g * 2.0f)), 0);
}

TEST_F(ReplayBurstsTest, GrindsOnMetalThrowSparksAndOtherPathsAndRidesBesideRailsDoNot) {
  using F = Frame;
  const struct {
    const char* what;
    float x;
    bool grinding;
    bool sparks;
  } cases[] = {
      {"grinding the metal rail", -2, true, true},
      {"grinding the ledge", 2, true, false},
      {"grinding the ledge of metal", 10, true, true},
      {"grinding the wooden rail beside a metal one", 6, true, false},
      {"rolling past the rail's foot", -2.8f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    replay->Reset();
    sparks->Advance(100, {});
    const float y = c.grinding ? 0.7f : 0.05f;
    for (int i = 0; i < 5; ++i) Record(F{0.25f * float(i), true, c.grinding, "none", 1, {c.x, y, 1 + float(i)}});
    PlayUntil(1);
    EXPECT_EQ(sparks->alive() > 0, c.sparks) << sparks->alive();
    if (c.sparks) {
      // At the speed of the run (4 m/s): the live grind's rate over the second played.
      EXPECT_NEAR(sparks->alive(), SplineFollow::SparksPerSecond(4), 8);
    }
    EXPECT_EQ(dust->alive(), 0);
  }
}

// Scrubbing shows a frame without playing it: no burst, even on a fall.
TEST_F(ReplayBurstsTest, ScrubbingThrowsNothing) {
  Record({0, true});
  Record({0.25f, true, false, "none", 0});
  replay->GoToFrame(1);
  replay->GoToFrame(0);
  replay->GoToFrame(1);
  EXPECT_EQ(dust->alive(), 0);
}

}  // namespace
