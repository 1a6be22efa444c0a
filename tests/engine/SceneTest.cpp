/*
 * Checks scene behaviour through a real engine: world placement under parents, lookup, references
 * to destroyed things, copying of object trees and deferred scene loads. Each test calls Load(),
 * which registers scene 1 and switches to it at once, then works on the returned scene. What that
 * scene holds at the start comes from the fixture's build function, so a test that wants its own
 * content sets it before loading.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
 public:
  int value = 0;
  // Copy construction carries value along, so a clone keeps its count.
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Counter>(*this); }
};

struct SceneFixture : testing::Test {
  Engine engine;
  std::function<void(Scene&)> build = [](Scene&) {};
  Scene& Load() {
    // The lambda reads build when the scene is loaded, not when it is registered, so every later
    // load of scene 1 runs whatever build holds then.
    engine.RegisterScene(1, "Test", [this](Scene& s) { build(s); });
    engine.LoadSceneNow(1);
    return *engine.activeScene();
  }
};

}  // namespace

TEST_F(SceneFixture, WorldPlacementFollowsParents) {
  Scene& scene = Load();
  GameObject* parent = scene.CreateObject("Parent");
  GameObject* child = scene.CreateObject("Child", parent);
  parent->transform().SetPosition({1, 2, 3});
  parent->transform().SetRotation(Quat::Euler(0, 90, 0));
  parent->transform().SetLocalScale({2, 2, 2});
  child->transform().SetLocalPosition({0, 0, 1});
  // Local (0, 0, 1) doubles to (0, 0, 2), the quarter turn about y swings it to (2, 0, 0), and the
  // parent's (1, 2, 3) makes it (3, 2, 3).
  Vec3 p = child->transform().position();
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
  child->transform().SetPosition({1, 2, 5});
  // The world offset (0, 0, 2) turns back to (-2, 0, 0) and halves to -1.
  EXPECT_NEAR(child->transform().localPosition().x, -1, 1e-5);
  // Re-parenting keeps the world placement.
  child->SetParent(nullptr);
  EXPECT_NEAR(child->transform().position().z, 5, 1e-5);
  EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-5);
}

TEST_F(SceneFixture, FindByTagPathAndComponent) {
  Scene& scene = Load();
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B", a);
  GameObject* c = scene.CreateObject("C", b);
  c->tag = "Player";
  c->AddComponent<Counter>();
  EXPECT_EQ(scene.FindWithTag("Player"), c);
  EXPECT_EQ(a->Find("B/C"), c);
  // A bare name also reaches a grandchild, not just direct children.
  EXPECT_EQ(a->Find("C"), c);
  EXPECT_EQ(a->GetComponentInChildren<Counter>(), c->GetComponent<Counter>());
  // Inactive objects are not found by tag.
  b->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(scene.FindWithTag("Player"), nullptr);
}

TEST_F(SceneFixture, RefsToDestroyedThingsReadNull) {
  Scene& scene = Load();
  GameObject* o = scene.CreateObject("O");
  Ref<GameObject> objectRef(o);
  Ref<Counter> componentRef(o->AddComponent<Counter>());
  GameObject* other = scene.CreateObject("Other");
  Ref<Counter> otherRef(other->AddComponent<Counter>());

  scene.Destroy(otherRef.Get());  // one component only
  EXPECT_FALSE(otherRef);
  EXPECT_TRUE(other->IsAlive());

  scene.Destroy(o);
  // References read null right after Destroy, before the frame has run.
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  engine.RunFrame(0.02f);  // freed at the end of the frame
  EXPECT_FALSE(objectRef);

  // This object was never destroyed itself, so only the end of its scene can empty the reference.
  Ref<GameObject> intoOldScene(other);
  engine.LoadSceneNow(1);  // the scene ends
  EXPECT_EQ(intoOldScene.Get(), nullptr);
}

TEST_F(SceneFixture, InstantiateCopiesTheTemplateTree) {
  Scene& scene = Load();
  GameObject* tmpl = scene.CreateObject("Marker");
  tmpl->tag = "Icon";
  tmpl->SetLayer(5);
  GameObject* part = scene.CreateObject("Part", tmpl);
  part->transform().SetLocalPosition({0, 1, 0});
  tmpl->AddComponent<Counter>()->value = 7;
  GameObject* holder = scene.CreateObject("Holder");

  GameObject* copy = scene.Instantiate(*tmpl, {5, 0, 0}, Quat::Euler(0, 90, 0), holder);
  ASSERT_NE(copy, tmpl);
  EXPECT_EQ(copy->parent(), holder);
  EXPECT_EQ(copy->tag, "Icon");
  EXPECT_EQ(copy->layer(), 5);
  ASSERT_EQ(copy->childCount(), 1);
  // A turn about y leaves the part's height of 1 unchanged.
  EXPECT_NEAR(copy->child(0)->transform().position().y, 1, 1e-5);
  EXPECT_NEAR(copy->transform().position().x, 5, 1e-5);
  ASSERT_NE(copy->GetComponent<Counter>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Counter>()->value, 7);
  EXPECT_NE(copy->GetComponent<Counter>(), tmpl->GetComponent<Counter>());
}

TEST_F(SceneFixture, LoadRequestWaitsForTheEndOfTheFrame) {
  int builds = 0;
  build = [&](Scene& s) {
    ++builds;
    s.CreateObject("X");
  };
  Scene& first = Load();
  EXPECT_EQ(builds, 1);
  engine.LoadScene(1);
  EXPECT_EQ(engine.activeScene(), &first);  // still the old scene after the request
  engine.RunFrame(0.02f);
  EXPECT_EQ(builds, 2);
  engine.LoadScene(42);  // unknown: refused
  // -1 means nothing is pending: the earlier request was used up by the frame, and the refused one
  // left no trace.
  EXPECT_EQ(engine.pendingSceneLoad(), -1);
}
