// Dust and sparks: particles fly, fade and go, face the eye, and never grow past their cap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleBurst.h"

using namespace engine;

namespace {

class Bursts : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_.RegisterScene(1, "bursts", [](Scene& s) {
      auto* dust = s.CreateObject("Dust")->AddComponent<ParticleBurst>();
      dust->style.life = 1;
      dust->style.speed = 2;
      dust->style.gravity = 1;
    });
    engine_.LoadSceneNow(1);
    engine_.RunFrame(1 / 60.0f);
    burst_ = ParticleBurst::Named(*engine_.activeScene(), "Dust");
    ASSERT_NE(burst_, nullptr);
  }
  Engine engine_;
  ParticleBurst* burst_ = nullptr;
};

TEST_F(Bursts, ParticlesFlyFadeAndGoFacingTheEye) {
  MeshRenderer* renderer = burst_->gameObject()->GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(renderer->enabled());             // nothing to draw yet
  EXPECT_LT(renderer->material->color.a, 1.0f);  // drawn with the see-through surfaces

  burst_->Emit({0, 0, 0}, Vec3::Up(), 12);
  EXPECT_EQ(burst_->alive(), 12);
  const Vec3 eye{0, 1, -10};
  burst_->Advance(0.2f, eye);
  EXPECT_TRUE(renderer->enabled());
  const Mesh& m = burst_->mesh();
  ASSERT_EQ(m.vertices.size(), 12u * 4);
  ASSERT_EQ(m.colors.size(), m.vertices.size());
  float highest = -1;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    highest = std::max(highest, m.vertices[i].y);
    EXPECT_GT(m.colors[i].a, 0.0f);
    EXPECT_LE(m.colors[i].a, 1.0f);
    // Each quad is turned to the eye.
    EXPECT_GT(Vec3::Dot(m.normals[i], (eye - m.vertices[i]).Normalized()), 0.95f);
  }
  EXPECT_GT(highest, 0.1f);  // thrown upwards

  // Older particles are fainter; past their lives they are gone and nothing is drawn.
  const float early = m.colors[0].a;
  burst_->Advance(0.45f, eye);
  if (burst_->alive() > 0) {
    EXPECT_LT(burst_->mesh().colors[0].a, early);
  }
  burst_->Advance(2, eye);
  EXPECT_EQ(burst_->alive(), 0);
  EXPECT_TRUE(burst_->mesh().vertices.empty());
  EXPECT_FALSE(renderer->enabled());
}

TEST_F(Bursts, AreCappedRepeatableAndShrugOffNonsenseTimes) {
  burst_->Emit({0, 0, 0}, Vec3::Up(), 1000000);
  EXPECT_EQ(burst_->alive(), ParticleBurst::kMaxParticles);
  burst_->Emit({0, 0, 0}, {0, 0, 0}, 10);  // no direction: thrown upwards
  EXPECT_EQ(burst_->alive(), ParticleBurst::kMaxParticles);
  burst_->Advance(std::numeric_limits<float>::quiet_NaN(), {0, 1, -5});
  burst_->Advance(-1, {0, 1, -5});
  EXPECT_EQ(burst_->alive(), ParticleBurst::kMaxParticles);
  for (const Vec3& v : burst_->mesh().vertices)
    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));

  // The same seed and the same throws give the same specks.
  auto flight = [&](uint32_t seed) {
    burst_->Advance(10, {0, 1, -5});  // clear out
    burst_->Seed(seed);
    burst_->Emit({1, 0, 2}, Vec3::Up(), 5);
    burst_->Advance(0.1f, {0, 1, -5});
    return burst_->mesh().vertices;
  };
  const auto first = flight(7);
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(first, flight(7));
  EXPECT_NE(first, flight(8));
}

}  // namespace
