#pragma once
// Applies the player's settings to a park when it starts: both cameras' field of view, the
// post-processing and terrain objects, the replay's sampling setting and the arcade flag. A park
// started on its own (not from the main menu) reads "/settings.data" first. At quit it retries
// the profile's save if the last one failed.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/graphics/Camera.h"
#include "content/TickOrder.h"

class Arcade;
class Replay;

class LoadSettings : public engine::Behaviour {
 public:
  engine::Ref<engine::Camera> Cam;      // the gameplay camera
  engine::Ref<engine::Camera> FreeCam;  // the replay editor's camera
  engine::Ref<engine::GameObject> PostProcessing;
  engine::Ref<engine::GameObject> Terrain;
  engine::Ref<::Replay> Replay;
  engine::Ref<::Arcade> Arcade;
  float defaultCamFov = 68;
  float fisheyeCamFov = 120;

  void Start() override;
  // A profile whose save failed (arcade gains paid in this park) is written once more.
  void OnApplicationQuit() override;
  // Ahead of the skater, which takes its pop force and top speed from the settings at its start.
  int ExecutionOrder() const override { return tick_order::kLevelSetup; }

  void Load();
  // The field of view alone (the replay editor's fisheye toggle).
  void LoadCamSettings();
};
