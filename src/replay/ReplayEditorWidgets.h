#pragma once
// The replay editor's side of the scene: what opening and closing the editor shows and hides,
// and the widgets the replay reads and writes. The scene sets these references.
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Widget.h"

class LoadSettings;

struct ReplayEditorWidgets {
  engine::Ref<engine::GameObject> Skater;       // the live skater, hidden while the editor is open
  engine::Ref<engine::GameObject> Camera;       // the gameplay camera, hidden the same way
  engine::Ref<engine::GameObject> FreeCam;      // the free camera's object, shown in the editor
  engine::Ref<engine::GameObject> gui;          // the editor's overlay
  engine::Ref<engine::GameObject> guiControls;  // its editing controls, hidden while playing
  engine::Ref<engine::Slider> slider;           // the timeline: one step per frame
  engine::Ref<engine::Slider> speedSlider;
  engine::Ref<engine::Text> speedText;
  engine::Ref<engine::Text> KeyFrameButtonText;
  engine::Ref<engine::Text> FovSliderText;
  engine::Ref<engine::Slider> FovSlider;  // the free camera's field of view, degrees
  engine::Ref<LoadSettings> SettingsLoader;

  // The free camera's camera, or null without one.
  engine::Camera* FreeCamera() const { return FreeCam ? FreeCam->GetComponent<engine::Camera>() : nullptr; }
};
