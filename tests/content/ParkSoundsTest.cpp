// The sounds of a whole park: a grind or a slide sounds like what its path is made of, live and
// in the replay (which is what a film plays), the replay's rolling follows the ground, the park
// plays its own air, the music stays out of films, and the menus' controls click through the
// one listener of their scene.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/InterfaceSounds.h"
#include "content/MusicLoop.h"
#include "content/ParkAmbience.h"
#include "content/ParkFile.h"
#include "content/ParkScene.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/ParticleBurst.h"
#include "grind/Spline.h"
#include "grind/SplineFollow.h"
#include "menus/MenuTestScenes.h"
#include "replay/FilmStage.h"
#include "replay/Replay.h"
#include "replay/ReplayFile.h"
#include "skater/SkController.h"

using engine::Quat;
using engine::Vec3;

namespace {

// Keeps, per source object, what it was asked to play: "play <clip>", "oneshot <clip>", "stop".
class SoundLog : public engine::AudioDevice {
 public:
  bool isSilent() const override { return true; }
  void Play(engine::AudioSource& s) override {
    if (!s.voice_) Track(s, std::make_unique<engine::AudioVoice>());
    Note(s, "play " + (s.clip() ? s.clip()->name : std::string("none")));
    playing[&s] = true;
  }
  void Stop(engine::AudioSource& s) override {
    Note(s, "stop");
    playing[&s] = false;
  }
  void PlayOneShot(engine::AudioSource& s, engine::AudioClipPtr clip, float) override {
    Note(s, "oneshot " + clip->name);
  }
  bool IsPlaying(const engine::AudioSource& s) const override {
    auto it = playing.find(&s);
    return it != playing.end() && it->second;
  }
  void SetPitch(engine::AudioSource&, float) override {}
  void Release(engine::AudioSource& s) override {
    playing.erase(&s);
    Forget(s);
  }
  ~SoundLog() override { ForgetAll(); }
  void Update(double) override {}

  std::map<std::string, std::vector<std::string>> events;  // by the source's object name
  std::map<const engine::AudioSource*, bool> playing;

 private:
  void Note(engine::AudioSource& s, const std::string& what) { events[s.gameObject()->name].push_back(what); }
};

// A clip's kind without its variant number: "grind_rail_2" -> "grind_rail".
std::string Kind(const engine::AudioClipPtr& clip) {
  if (!clip) return "";
  const std::string& n = clip->name;
  const size_t cut = n.find_last_of('_');
  return cut == std::string::npos ? n : n.substr(0, cut);
}

// A metal rail, a concrete ledge, a wooden bench, a wooden rail, a slow steel rail and a painted
// rail (a material that names no surface: a metal rail by its layer) along z, and a wooden deck
// to roll onto.
const char* kPark = R"({"name": "Sounds", "ambience": "city", "elements": [
    {"kind": "ground", "name": "Ground", "size": [40, 40]},
    {"kind": "box", "name": "Deck", "position": [10, 0, 0], "size": [4, 0.3, 4], "material": "wood"},
    {"kind": "rail", "name": "Rail", "layer": 10, "points": [[-4, 0.4, -9], [-4, 0.4, -3]]},
    {"kind": "ledge", "name": "Ledge", "layer": 9, "position": [0, 0, -6], "size": [0.5, 0.45, 6]},
    {"kind": "ledge", "name": "Bench", "layer": 9, "position": [4, 0, -6], "size": [0.5, 0.45, 6], "material": "wood"},
    {"kind": "rail", "name": "Wooden Rail", "layer": 10, "material": "wood", "points": [[-8, 0.4, -9], [-8, 0.4, -3]]},
    {"kind": "rail", "name": "Slow Steel Rail", "layer": 12, "material": "metal", "points": [[8, 0.4, -9], [8, 0.4, -3]]},
    {"kind": "rail", "name": "Painted Rail", "layer": 10, "material": "paint", "points": [[-12, 0.4, -9], [-12, 0.4, -3]]},
    {"kind": "spawn", "position": [0, 0.05, 4], "yaw": 0}]})";

class ParkSounds : public menutest::MenuSceneTest {
 protected:
  void SetUp() override {
    MenuSceneTest::SetUp();
    std::string error;
    ASSERT_TRUE(ParkFile::Parse(kPark, "sounds.json", park, error)) << error;
    engine.RegisterScene(1, "Sounds", [this](engine::Scene& s) { BuildParkScene(s, park); });
    auto device = std::make_unique<SoundLog>();
    log = device.get();
    engine.SetAudioDevice(std::move(device));
  }
  void Open() {
    ASSERT_TRUE(engine.LoadSceneNow(1));
    Run(40);  // past the grind delay of a fresh clock
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) engine.RunFrame(1 / 60.0);
  }
  Spline& Path(const std::string& name) { return *scene().Find(name)->GetComponent<Spline>(); }
  SkController& Skater() { return *scene().FindWithTag("Player")->GetComponent<SkController>(); }
  Replay& Puppet() { return *scene().FindComponent<Replay>(); }

  // The live skater heading `yaw` starts a grind on the middle of the path.
  SplineFollow& StartLiveGrind(Spline& path, float yaw) {
    SkController& sk = Skater();
    const Vec3 middle = (path.points[0] + path.points[1]) * 0.5f;
    sk.transform().SetPositionAndRotation(middle + Vec3{0, 0.05f, 0}, Quat::Euler(0, yaw, 0));
    SplineFollow& follower = *sk.SplineFollow.Get();
    follower.OldRot = sk.transform().rotation();
    follower.ContactPoint = sk.transform().position();
    sk.IsGrinding = true;
    follower.StartFollow(&path, 3, true, 0, 0.5f, middle);
    EXPECT_TRUE(follower.follow);
    return follower;
  }

  // What the grind above sounds like.
  std::string LiveGrind(Spline& path, float yaw) {
    SplineFollow& follower = StartLiveGrind(path, yaw);
    const std::string kind = Kind(Skater().audioSource->clip());
    follower.StopFollow();
    return kind;
  }

  // The replay of the same moment: a frame rolling towards the path, then one on it grinding.
  std::string ReplayedGrind(Spline& path, float yaw) {
    Replay& replay = Puppet();
    replay.Reset();
    const Vec3 middle = (path.points[0] + path.points[1]) * 0.5f;
    Record(replay, 0, middle + Vec3{0, -0.3f, -1.5f}, yaw, true, false);
    Record(replay, 0.2f, middle + Vec3{0, 0.05f, 0}, yaw, false, true);
    PlayToTheEnd(replay);
    return Kind(replay.gameObject()->GetComponent<engine::AudioSource>()->clip());
  }

  void Record(Replay& replay, float t, Vec3 pos, float yaw, bool grounded, bool grinding) {
    const float now = replay.RecordingClock() + t;
    replay.SaveValue(now, pos, Quat::Euler(0, yaw, 0), grounded, "none", Quat::Identity(), 1, false, false,
                     Quat::Identity(), Quat::Identity(), grinding, Vec3::Zero(), Vec3::Zero());
  }

  void PlayToTheEnd(Replay& replay) {
    replay.EnterReplay();
    replay.GoToFrame(0);
    replay.Play();
    for (int i = 0; i < 60 && replay.currentFrame + 1 < replay.frameCount(); ++i) Run(1);
    ASSERT_EQ(replay.currentFrame + 1, replay.frameCount());
  }

  ParkFile park;
  SoundLog* log = nullptr;
};

TEST_F(ParkSounds, AGrindSoundsLikeItsPathLiveAndInTheReplay) {
  Open();
  struct Case {
    const char* path;
    float yaw;  // 0 rides along the paths (they run along z), 90 meets them across
    const char* sound;
  };
  const Case cases[] = {
      {"Rail", 0, "grind_rail"},        {"Rail", 90, "slide_metal"},          {"Ledge", 0, "grind_concrete"},
      {"Ledge", 90, "slide_concrete"},  {"Bench", 0, "grind_wood"},           {"Bench", 90, "slide_wood"},
      {"Wooden Rail", 0, "grind_wood"}, {"Slow Steel Rail", 0, "grind_rail"}, {"Painted Rail", 0, "grind_rail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.yaw));
    Spline& path = Path(c.path);
    EXPECT_EQ(LiveGrind(path, c.yaw), c.sound);
    EXPECT_EQ(ReplayedGrind(path, c.yaw), c.sound);
    Puppet().ExitReplay();
    Run(40);  // the next grind waits for the delay after this one
  }
}

// The trucks on metal throw sparks, in the run and in its replay: by the path's material
// wherever it names one, else by the layer.
TEST_F(ParkSounds, AGrindOnMetalSparksLiveAndInTheReplay) {
  Open();
  engine::ParticleBurst* sparks = engine::ParticleBurst::Named(scene(), "Sparks");
  ASSERT_NE(sparks, nullptr);
  const struct {
    const char* path;
    bool sparks;
  } cases[] = {{"Rail", true},         {"Painted Rail", true}, {"Slow Steel Rail", true},
               {"Wooden Rail", false}, {"Ledge", false},       {"Bench", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Spline& path = Path(c.path);
    const Vec3 middle = (path.points[0] + path.points[1]) * 0.5f;

    sparks->Advance(100, {});  // the last case's are gone
    SplineFollow& follower = StartLiveGrind(path, 0);
    ASSERT_TRUE(follower.follow);
    Run(10);
    EXPECT_EQ(sparks->alive() > 0, c.sparks) << "live: " << sparks->alive();
    follower.StopFollow();

    sparks->Advance(100, {});
    Replay& replay = Puppet();
    replay.Reset();
    for (int i = 0; i < 4; ++i)
      Record(replay, 0.2f * float(i), middle + Vec3{0, 0.05f, -0.6f + 0.4f * float(i)}, 0, false, true);
    PlayToTheEnd(replay);
    EXPECT_EQ(sparks->alive() > 0, c.sparks) << "replayed: " << sparks->alive();
    replay.ExitReplay();
    Run(40);  // the next grind waits for the delay after this one
  }
}

TEST_F(ParkSounds, TheReplaysRollingFollowsTheGround) {
  Open();
  Replay& replay = Puppet();
  replay.Reset();
  Record(replay, 0, {0, 0.05f, 2}, 90, true, false);  // concrete ground
  Record(replay, 0.2f, {1, 0.05f, 2}, 90, true, false);
  Record(replay, 0.4f, {10, 0.35f, 0}, 90, true, false);  // on the wooden deck
  replay.EnterReplay();
  replay.GoToFrame(0);
  replay.Play();
  engine::AudioSource* audio = replay.gameObject()->GetComponent<engine::AudioSource>();
  EXPECT_EQ(Kind(audio->clip()), "rolling");
  PlayToTheEnd(replay);
  EXPECT_EQ(Kind(audio->clip()), "rolling_wood");
}

TEST_F(ParkSounds, TheParkPlaysItsOwnAirAndAFilmLeavesTheMusicOut) {
  Settings::Music = true;
  Open();
  const auto& air = log->events["Ambience"];
  ASSERT_FALSE(air.empty());
  EXPECT_EQ(air.front(), "play ambience_city");
  engine::AudioSource* music = scene().Find("Music")->GetComponent<engine::AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->music) << "the music volume scales it";
  EXPECT_EQ(music->clip()->name, "music_loop");

  Replay& replay = Puppet();
  Record(replay, 0.1f, {0, 0.05f, 2}, 0, true, false);
  ReplayStaging film;
  film.film = true;
  ASSERT_TRUE(StageReplay(scene(), ReplayFile::Capture(replay, park.path), film));
  EXPECT_FALSE(music->isPlaying());
  Run(5);
  EXPECT_FALSE(music->isPlaying()) << "the film stays without music";
  EXPECT_TRUE(scene().Find("Ambience")->GetComponent<engine::AudioSource>()->isPlaying()) << "but has the park's air";
}

TEST_F(ParkSounds, TheMenusControlsClickThroughOneListenerAndCodeMovesSliderQuietly) {
  ASSERT_TRUE(engine.LoadSceneNow(0));
  Run(2);
  auto& ui = log->events["InterfaceSounds"];
  Widget<engine::Toggle>("PostProcessing").SetIsOnByPlayer(true);
  Widget<engine::Toggle>("PostProcessing").SetIsOnByPlayer(false);
  Click("NameOk");  // the first start's name prompt
  EXPECT_EQ(ui, (std::vector<std::string>{"oneshot ui_toggle_on", "oneshot ui_toggle_off", "oneshot ui_press"}));

  ui.clear();
  engine::Slider& slider = Widget<engine::Slider>("EffectsVolumeSlider");
  slider.SetValue(0.3f);  // the game moving a handle (the replay's timeline in playback) is silent
  EXPECT_TRUE(ui.empty());
  // A drag moves the handle in every frame; its ticks are spaced so they do not buzz.
  for (int i = 0; i < 8; ++i) {
    slider.SetValueByPlayer(0.4f + 0.05f * float(i));
    Run(1);
  }
  EXPECT_EQ(ui, (std::vector<std::string>(2, "oneshot ui_slide")));
}

}  // namespace
