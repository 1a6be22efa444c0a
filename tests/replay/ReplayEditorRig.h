/*
 * Gives each test a freshly loaded level whose parts it can reach through plain pointers. SetUp
 * installs the audio recorder and loads a scene, and that load runs Build, which creates the
 * objects, fills the pointers and wires the replay to them. A test then appends frames with Record
 * or RecordTimes and moves playback on with TickAt. The pointers own nothing and stay null until
 * the scene is loaded. Settings are shared by the whole process, so they are reset both before and
 * after a test.
 */
#pragma once
// A small level for the replay's playback and editor tests: the replay on the puppet's body with
// its audio source, the puppet rig (character and trick controllers, character node, board,
// trucks, foot placement with its four targets), the free camera, the editor's widgets, the
// key-frame and marker templates and the level set-up. A recording device keeps every sound
// the puppet makes. The clock is set by hand and the replay's ticks are called directly, so
// each test says exactly when things happen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Widget.h"
#include "menus/LoadSettings.h"
#include "profile/Settings.h"
#include "replay/CameraKeyFrame.h"
#include "replay/FreeCam.h"
#include "replay/Replay.h"
#include "skater/IKFootPlacement.h"

// Two rotations that turn alike (q and -q are the same rotation).
inline void ExpectSameRotation(engine::Quat a, engine::Quat b, float eps) {
  // For unit quaternions the dot product is the cosine of half the angle between them, so q
  // against -q gives -1 and the absolute value accepts it.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // The tolerance applies to that cosine, not to an angle: an eps of 1e-5 still lets through
  // rotations about half a degree apart.
  EXPECT_NEAR(std::fabs(dot), 1.0f, eps) << "rotations differ";
}

// Keeps what sources were asked to play: "play <clip>", "oneshot <clip>", "stop".
class RecordingAudioDevice : public engine::AudioDevice {
 public:
  bool isSilent() const override { return true; }
  void Play(engine::AudioSource& s) override {
    // A source that already has a voice keeps it; only one without gets a new voice through Track.
    if (!s.voice_) Track(s, std::make_unique<engine::AudioVoice>());
    events.push_back("play " + (s.clip() ? s.clip()->name : std::string("none")));
    // No sound runs out by itself here. A started source counts as playing until Stop or Release,
    // however short its clip.
    playing[&s] = true;
  }
  void Stop(engine::AudioSource& s) override {
    events.push_back("stop");
    playing[&s] = false;
  }
  // Leaves the playing flag alone, so a one-shot never makes its source look busy. The clip must
  // not be null, since its name is read.
  void PlayOneShot(engine::AudioSource&, engine::AudioClipPtr clip, float) override {
    events.push_back("oneshot " + clip->name);
  }
  bool IsPlaying(const engine::AudioSource& s) const override {
    // Looks up without inserting, as the method is const; a source that was never started counts
    // as not playing.
    auto it = playing.find(&s);
    return it != playing.end() && it->second;
  }
  void SetPitch(engine::AudioSource&, float) override {}
  void Release(engine::AudioSource& s) override {
    // Drops the entry with the source, because the map is keyed by address and a later source at
    // the same address would otherwise inherit the old flag.
    playing.erase(&s);
    Forget(s);
  }
  ~RecordingAudioDevice() override { ForgetAll(); }
  void Update(double) override {}

  // Calls in the order they came. SetUp empties the list after the level has loaded, so a test
  // finds only what it caused itself.
  std::vector<std::string> events;
  std::map<const engine::AudioSource*, bool> playing;
};

struct ReplayEditorRig : testing::Test {
  engine::Engine engine;
  // Borrowed: the engine is handed ownership of the device in SetUp.
  RecordingAudioDevice* audio = nullptr;
  Replay* replay = nullptr;
  engine::AudioSource* source = nullptr;
  engine::Animator* anim = nullptr;
  engine::Animator* tricks = nullptr;
  engine::GameObject* player = nullptr;
  engine::GameObject* character = nullptr;
  engine::GameObject* board = nullptr;
  engine::GameObject* frontTruck = nullptr;
  engine::GameObject* backTruck = nullptr;
  IKFootPlacement* feet = nullptr;
  engine::GameObject* skater = nullptr;
  engine::GameObject* gameplayCamera = nullptr;
  engine::Camera* mainCam = nullptr;
  engine::GameObject* freeCamObject = nullptr;
  engine::Camera* freeCamera = nullptr;
  FreeCam* freeCam = nullptr;
  engine::OnScreenStick* stick = nullptr;
  engine::DragField* drag = nullptr;
  engine::HoldButton* up = nullptr;
  engine::HoldButton* down = nullptr;
  engine::GameObject* gui = nullptr;
  engine::GameObject* controls = nullptr;
  engine::Slider* timeline = nullptr;
  engine::Slider* speed = nullptr;
  engine::Slider* fov = nullptr;
  engine::Text* speedText = nullptr;
  engine::Text* keyText = nullptr;
  engine::Text* fovText = nullptr;
  LoadSettings* loader = nullptr;
  std::string dataDir;

  // 800 zero samples. The name is the part that matters, since it is what shows up in the recorded
  // events.
  static engine::AudioClipPtr Clip(const std::string& name) {
    return std::make_shared<engine::AudioClip>(name, 8000, std::vector<int16_t>(800, 0));
  }

  void SetUp() override {
    // The level set-up reads the settings file: a folder of this test's own, removed after.
    std::string pattern = (std::filesystem::temp_directory_path() / "plankrunner-replay-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer itself, so afterwards the pattern holds
    // the real folder name.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dataDir = pattern;
    engine.platform().SetDataFolder(dataDir);
    Settings::ResetToDefaults();
    auto device = std::make_unique<RecordingAudioDevice>();
    // Taken before the move, which leaves the unique_ptr empty.
    audio = device.get();
    engine.SetAudioDevice(std::move(device));
    engine.RegisterScene(1, "ReplayTest", [this](engine::Scene& s) { Build(s); });
    ASSERT_TRUE(engine.LoadSceneNow(1));
    audio->events.clear();
  }
  void TearDown() override {
    Settings::ResetToDefaults();
    // With an error code, remove_all reports a failed clean-up there instead of throwing out of
    // TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }

  // Runs while the scene loads. Parents are created before their children because CreateObject
  // takes the parent, and the replay gets its references near the end, when everything they point
  // to exists.
  void Build(engine::Scene& s) {
    using namespace engine;
    GameObject* body = s.CreateObject("Replay");
    source = body->AddComponent<AudioSource>();
    replay = body->AddComponent<Replay>();
    player = s.CreateObject("Puppet", body);
    character = s.CreateObject("Character", player);
    auto characterController = std::make_shared<AnimatorController>();
    characterController->AddBool("IsGrounded").AddBool("Crouch").AddBool("Switch").AddBool("IsGrinding");
    characterController->AddTrigger("PopOllie").AddTrigger("PopFlip").AddTrigger("PopHeel");
    characterController->AddState("Ride");
    anim = character->AddComponent<Animator>(characterController);
    feet = character->AddComponent<IKFootPlacement>();
    board = s.CreateObject("Board", player);
    auto boardController = std::make_shared<AnimatorController>();
    // Four tricks can be triggered, but only Kickflip has a state of its own beside "zero".
    for (const char* t : {"Kickflip", "Heelflip", "LaserFlip", "Ollie"}) boardController->AddTrigger(t);
    boardController->AddState("zero").AddState("Kickflip");
    tricks = board->AddComponent<Animator>(boardController);
    frontTruck = s.CreateObject("FrontTruck", board);
    backTruck = s.CreateObject("BackTruck", board);
    // The first pair of foot targets hangs under the board, the air pair under the puppet, so only
    // the first pair is carried along by the board's own movement.
    feet->FrontFoot = s.CreateObject("FrontFoot", board);
    feet->BackFoot = s.CreateObject("BackFoot", board);
    feet->FrontFootAir = s.CreateObject("FrontFootAir", player);
    feet->BackFootAir = s.CreateObject("BackFootAir", player);
    // Starts hidden, so a test can tell from the active flag whether the editor has opened.
    player->SetActive(false);

    skater = s.CreateObject("Skater");
    gameplayCamera = s.CreateObject("Main Camera");
    mainCam = gameplayCamera->AddComponent<Camera>();

    freeCamObject = s.CreateObject("FreeCam");
    freeCamera = freeCamObject->AddComponent<Camera>();
    freeCam = freeCamObject->AddComponent<FreeCam>();
    freeCamObject->SetActive(false);

    gui = s.CreateObject("EditorOverlay");
    timeline = s.CreateObject("Timeline", gui)->AddComponent<Slider>();
    // The value is a frame index, hence whole steps. The replay sets the maximum to the frame
    // count: two recorded frames give a maximum of 2, one past the last frame.
    timeline->wholeNumbers = true;
    timeline->size = {1000, 40};
    drag = s.CreateObject("FreeCamDrag", gui)->AddComponent<DragField>();
    controls = s.CreateObject("EditorControls", gui);
    speed = s.CreateObject("SpeedSlider", controls)->AddComponent<Slider>();
    speed->SetMin(0.1f);
    speed->SetMax(2);
    speed->SetValueWithoutNotify(1);
    fov = s.CreateObject("FovSlider", controls)->AddComponent<Slider>();
    // These limits also bound the previewed camera. Key frames of 30 degrees at 2 s and 70 at 5 s
    // extrapolate to 16.7 at 1 s, which is held at 20.
    fov->SetMin(20);
    fov->SetMax(120);
    fov->SetValueWithoutNotify(68);
    speedText = s.CreateObject("SpeedText", controls)->AddComponent<Text>();
    keyText = s.CreateObject("AddKeyframeText", controls)->AddComponent<Text>();
    fovText = s.CreateObject("FovText", controls)->AddComponent<Text>();
    stick = s.CreateObject("FreeCamStick", controls)->AddComponent<OnScreenStick>();
    up = s.CreateObject("FreeCamUp", controls)->AddComponent<HoldButton>();
    down = s.CreateObject("FreeCamDown", controls)->AddComponent<HoldButton>();
    gui->SetActive(false);
    freeCam->left = stick;
    freeCam->right = drag;
    freeCam->up = up;
    freeCam->down = down;

    GameObject* key = s.CreateObject("KeyTemplate");
    key->AddComponent<CameraKeyFrame>();
    // The key frame and icon objects are only templates and stay inactive; the icon sits under the
    // timeline, where the placed icons are expected too.
    key->SetActive(false);
    GameObject* icon = s.CreateObject("KeyFrameIcon", timeline->gameObject());
    icon->AddComponent<Image>();
    icon->SetActive(false);

    loader = s.CreateObject("LevelSetup")->AddComponent<LoadSettings>();
    loader->Cam = mainCam;
    loader->FreeCam = freeCamera;
    loader->Replay = replay;

    replay->anim = anim;
    replay->Character = character;
    replay->player = player;
    replay->FootPlacement = feet;
    replay->Skateboard = board;
    replay->SkaterAnim = tricks;
    replay->FrontTruck = frontTruck;
    replay->BackTruck = backTruck;
    replay->Skater = skater;
    replay->Camera = gameplayCamera;
    // One clip in each list leaves a single possible name for each kind of sound, so the events
    // can be compared with fixed text.
    replay->land = {Clip("land")};
    replay->pop = {Clip("pop")};
    replay->rolling = {Clip("rolling")};
    replay->grind = {Clip("grind")};
    replay->FreeCam = freeCamObject;
    replay->gui = gui;
    replay->guiControls = controls;
    replay->slider = timeline;
    replay->speedSlider = speed;
    replay->speedText = speedText;
    replay->KeyFrameButtonText = keyText;
    replay->FovSlider = fov;
    replay->FovSliderText = fovText;
    replay->SettingsLoader = loader;
    replay->key = key->GetComponent<CameraKeyFrame>();
    replay->keyFrameIcon = icon->GetComponent<Image>();
    // The listeners capture this Ref and test it on each change instead of holding the raw
    // pointer.
    Ref<Replay> r(replay);
    // This link is what makes timeline->SetValue in a test act as a scrub.
    timeline->onValueChanged.AddListener([r](float) {
      if (r) r->OnSliderChange();
    });
    speed->onValueChanged.AddListener([r](float) {
      if (r) r->OnSpeedValueChange();
    });
    fov->onValueChanged.AddListener([r](float) {
      if (r) r->SetFieldOfView();
    });
  }

  // One recorded frame. Position x carries the frame's index, so placements show which frame
  // they came from.
  struct Frame {
    float time = 0;
    bool grounded = true;
    bool grinding = false;
    std::string trigger = "none";
    float footik = 1;
    // Zero stands for "not given": Record then puts the frame at its index along x.
    engine::Vec3 pos{};
  };
  void Record(const Frame& f) {
    using engine::Quat;
    // Read before saving, so it is the index the new frame is about to get.
    const int i = replay->frameCount();
    const engine::Vec3 pos = f.pos == engine::Vec3{} ? engine::Vec3(float(i), 0, 0) : f.pos;
    // Each channel follows the index in its own way. Frame 4 gets a yaw of 40, a board pitch of
    // 20, truck rolls of 4 and -4, and the two flags false and true.
    replay->SaveValue(f.time, pos, Quat::Euler(0, 10.0f * float(i), 0), f.grounded, f.trigger,
                      Quat::Euler(5.0f * float(i), 0, 0), f.footik, i % 2 == 1, i % 3 == 1, Quat::Euler(0, 0, float(i)),
                      Quat::Euler(0, 0, -float(i)), f.grinding, {0.1f * float(i), 0, 0}, {-0.1f * float(i), 0, 0});
  }
  // Frames at these times, all grounded, no tricks.
  void RecordTimes(std::initializer_list<float> times) {
    for (float t : times) Record({t});
  }

  // Only moves the clock; no engine frame runs, so no component ticks because of it.
  void SetClock(double t) { engine.time().time = t; }
  // One playback frame tick and late tick at game-clock time t.
  void TickAt(double t) {
    // The clock has to be set first, since both ticks are meant to see time t.
    SetClock(t);
    replay->Update();
    replay->LateUpdate();
  }
};
