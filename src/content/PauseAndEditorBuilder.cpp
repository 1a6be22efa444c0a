#include "content/PauseAndEditorBuilder.h"

#include "content/AddWidget.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Widget.h"
#include "menus/LoadSettings.h"
#include "menus/PauseMenu.h"
#include "replay/CameraKeyFrame.h"
#include "replay/FilmExportJob.h"
#include "replay/FreeCam.h"
#include "replay/Replay.h"
#include "replay/ReplayLibrary.h"
#include "skater/SkController.h"

using namespace engine;

namespace {

Text* AddText(Scene& scene, const char* name, GameObject* parent, Anchor anchor, Vec2 offset, Vec2 size,
              const char* text) {
  Text* t = AddWidget<Text>(scene, name, parent, anchor, offset, size);
  t->text = text;
  return t;
}

// A small camera in the world: a body, a lens pointing along its forward axis and a bright top.
// It all sits just behind the point where the camera stood, so the camera that placed it never
// looks through its own marker.
GameObject* BuildKeyFrameTemplate(Scene& scene) {
  GameObject* key = scene.CreateObject("KeyFrameTemplate");
  key->AddComponent<CameraKeyFrame>();
  auto body = std::make_shared<Material>("KeyFrameBody", Color(0.12f, 0.12f, 0.14f));
  auto lens = std::make_shared<Material>("KeyFrameLens", Color(0.2f, 0.6f, 1.0f));
  lens->unlit = true;
  auto tally = std::make_shared<Material>("KeyFrameTally", Color(1.0f, 0.25f, 0.2f));
  tally->unlit = true;
  GameObject* box = scene.CreateObject("Body", key);
  box->transform().SetLocalPosition({0, 0, -0.2f});
  box->AddComponent<MeshRenderer>(Mesh::Box({0.16f, 0.12f, 0.22f}), body)->castShadows = false;
  GameObject* front = scene.CreateObject("Lens", key);
  front->transform().SetLocalPositionAndRotation({0, 0, -0.06f}, Quat::Euler(90, 0, 0));
  front->AddComponent<MeshRenderer>(Mesh::Cylinder(0.045f, 0.07f), lens)->castShadows = false;
  GameObject* top = scene.CreateObject("Tally", key);
  top->transform().SetLocalPosition({0, 0.075f, -0.25f});
  top->AddComponent<MeshRenderer>(Mesh::Sphere(0.025f), tally)->castShadows = false;
  // Casts pass through the markers, and the template itself never shows.
  key->SetLayerRecursively(kIgnoreRaycastLayer);
  key->SetActive(false);
  return key;
}

}  // namespace

void BuildReplayEditor(Scene& scene, Replay& replay, LoadSettings& settings, PauseMenu& pauseMenu,
                       const std::string& parkPath, std::shared_ptr<SessionParks> parks) {
  GameObject* freeCamObject = scene.CreateObject("FreeCam");
  Camera* camera = freeCamObject->AddComponent<Camera>();
  camera->depth = 1;
  FreeCam* freeCam = freeCamObject->AddComponent<FreeCam>();
  freeCamObject->SetActive(false);

  // The overlay: timeline and play stay while the editing controls are hidden.
  GameObject* gui = scene.CreateObject("EditorOverlay");
  DragField* drag = AddWidget<DragField>(scene, "FreeCamDrag", gui, Anchor::Center, {0, 0}, {1280, 720});
  drag->order = -10;
  Slider* timeline = AddWidget<Slider>(scene, "Timeline", gui, Anchor::Bottom, {40, -40}, {1040, 36});
  timeline->wholeNumbers = true;
  Button* play = AddButton(scene, "Play", gui, Anchor::BottomLeft, {75, -40}, {110, 50}, "Play/Pause");
  // Takes the place of "HideUI" while the editing controls are hidden (the pause menu keeps it so).
  Button* showUi = AddButton(scene, "ShowUI", gui, Anchor::TopRight, {-100, 40}, {170, 50}, "Show controls");
  // A way from watching a run into the park itself, shown while it plays too.
  Button* skateThisPark =
      AddButton(scene, "SkateThisPark", gui, Anchor::TopRight, {-285, 40}, {180, 50}, "Skate this park");
  showUi->gameObject()->SetActive(false);
  Image* iconTemplate =
      AddWidget<Image>(scene, "KeyFrameIcon", timeline->gameObject(), Anchor::Bottom, {0, 0}, {6, 52});
  iconTemplate->color = Color(1.0f, 0.8f, 0.1f);
  iconTemplate->gameObject()->SetActive(false);
  // A bottom corner, clear of the rider in the middle of the picture, of the timeline below and
  // of the free camera's buttons beside it.
  InputOverlay* thumbs =
      AddWidget<InputOverlay>(scene, "InputOverlayDisplay", gui, Anchor::BottomRight, {-300, -140}, {260, 160});
  thumbs->inFilm = true;  // a viewer of the film sees the gesture too
  thumbs->gameObject()->SetActive(false);

  GameObject* controls = scene.CreateObject("EditorControls", gui);
  Button* hide = AddButton(scene, "HideUI", controls, Anchor::TopRight, {-100, 40}, {170, 50}, "Hide controls");
  Button* exit = AddButton(scene, "ExitEditor", controls, Anchor::TopLeft, {85, 40}, {140, 50}, "Exit");
  Text* speedText = AddText(scene, "SpeedText", controls, Anchor::Right, {-150, -190}, {260, 32}, "Speed: 1x");
  Slider* speed = AddWidget<Slider>(scene, "SpeedSlider", controls, Anchor::Right, {-150, -155}, {260, 34});
  // 0 would stop the playback clock (every time stamp is divided by the speed).
  speed->SetMin(0.1f);
  speed->SetMax(2);
  speed->SetValueWithoutNotify(1);
  Text* fovText = AddText(scene, "FovText", controls, Anchor::Right, {-150, -105}, {260, 32}, "FOV: 68");
  Slider* fov = AddWidget<Slider>(scene, "FovSlider", controls, Anchor::Right, {-150, -70}, {260, 34});
  fov->SetMin(20);
  fov->SetMax(120);
  fov->SetValueWithoutNotify(68);
  Button* addKey = AddButton(scene, "AddKeyframe", controls, Anchor::Right, {-150, -10}, {260, 50}, "");
  Text* addKeyText =
      AddText(scene, "AddKeyframeText", addKey->gameObject(), Anchor::Right, {-150, -10}, {260, 50}, "Add Keyframe");
  addKeyText->order = 1;
  Toggle* preview = AddWidget<Toggle>(scene, "Preview", controls, Anchor::Right, {-150, 50}, {260, 40});
  preview->label = "Preview path";
  Button* fisheye = AddButton(scene, "Fisheye", controls, Anchor::Right, {-150, 105}, {260, 50}, "Fisheye");
  OnScreenStick* stick =
      AddWidget<OnScreenStick>(scene, "FreeCamStick", controls, Anchor::BottomLeft, {150, -210}, {200, 200});
  HoldButton* up = AddWidget<HoldButton>(scene, "FreeCamUp", controls, Anchor::BottomRight, {-80, -190}, {110, 70});
  up->label = "Up";
  HoldButton* down = AddWidget<HoldButton>(scene, "FreeCamDown", controls, Anchor::BottomRight, {-80, -110}, {110, 70});
  down->label = "Down";
  Toggle* overlayToggle = AddWidget<Toggle>(scene, "InputOverlay", controls, Anchor::TopLeft, {135, 393}, {240, 34});
  overlayToggle->label = "Input overlay";

  // Replay files and the way back to skating, down the left side.
  // Above the timeline, clear of the arcade's countdown line at the top.
  Text* message = AddText(scene, "EditorMessage", controls, Anchor::Bottom, {40, -88}, {760, 32}, "");
  message->fontSize = 20;
  Button* save = AddButton(scene, "SaveReplay", controls, Anchor::TopLeft, {135, 105}, {240, 48}, "Save replay");
  // Wide enough for a whole file name.
  Dropdown* files = AddWidget<Dropdown>(scene, "ReplayList", controls, Anchor::TopLeft, {215, 160}, {400, 40});
  Button* open = AddButton(scene, "OpenReplay", controls, Anchor::TopLeft, {135, 215}, {240, 48}, "Open replay");
  Button* skateOn = AddButton(scene, "SkateOn", controls, Anchor::TopLeft, {135, 280}, {240, 48}, "Skate on from here");
  Button* share = AddButton(scene, "ShareReplay", controls, Anchor::TopLeft, {395, 105}, {240, 48}, "Share");
  Button* exportFilm = AddButton(scene, "ExportFilm", controls, Anchor::TopLeft, {135, 340}, {240, 48}, "Export film");
  // The film's progress stays on screen while the controls are hidden.
  GameObject* progress = scene.CreateObject("ExportPanel", gui);
  Slider* progressBar = AddWidget<Slider>(scene, "ExportProgress", progress, Anchor::Top, {-60, 85}, {440, 30});
  progressBar->interactable = false;
  Text* progressText = AddText(scene, "ExportProgressText", progress, Anchor::Top, {-60, 85}, {440, 30}, "");
  progressText->order = 1;
  Button* cancelExport = AddButton(scene, "CancelExport", progress, Anchor::Top, {235, 85}, {130, 40}, "Cancel");
  progress->SetActive(false);
  gui->SetActive(false);
  // Upright, the side columns stack (files at the top, camera settings in the middle) and the
  // camera's stick and buttons stand above the timeline, the message and Play/Pause.
  Upright(drag, Anchor::Center, {0, 0}, {720, 2880});
  Upright(timeline, Anchor::Bottom, {0, -40}, {680, 36});
  Upright(play, Anchor::BottomLeft, {75, -100});
  Upright(message, Anchor::Bottom, {0, -160}, {700, 32});
  Upright(stick, Anchor::BottomLeft, {130, -300});
  Upright(up, Anchor::BottomRight, {-80, -340});
  Upright(down, Anchor::BottomRight, {-80, -250});
  Upright(thumbs, Anchor::TopLeft, {170, 620});
  // The arcade's countdown keeps the top line; the editor's top row and files come below it.
  Upright(exit, Anchor::TopLeft, {85, 100});
  Upright(hide, Anchor::TopRight, {-100, 100});
  Upright(showUi, Anchor::TopRight, {-100, 100});
  Upright(save, Anchor::TopLeft, {135, 165});
  Upright(files, Anchor::TopLeft, {215, 220});
  Upright(open, Anchor::TopLeft, {135, 275});
  Upright(skateOn, Anchor::TopLeft, {135, 335});
  Upright(exportFilm, Anchor::TopLeft, {135, 395});
  Upright(overlayToggle, Anchor::TopLeft, {135, 450});
  Upright(progressBar, Anchor::Top, {0, 100}, {360, 30});
  Upright(progressText, Anchor::Top, {0, 100}, {360, 30});
  Upright(cancelExport, Anchor::TopRight, {-100, 165});
  Upright(skateThisPark, Anchor::Top, {0, 165});

  // On a phone everything is a thumb high. Landscape: the top row, the files in three rows of
  // three down the left, the camera's settings down the right, the stick under the files, and
  // Up/Down beside a shorter timeline along the bottom.
  const float thumb = Widget::kThumb;
  Phone(exit, Anchor::TopLeft, {85, 50}, {140, thumb});
  Phone(hide, Anchor::TopRight, {-100, 50}, {170, thumb});
  Phone(showUi, Anchor::TopRight, {-100, 50}, {170, thumb});
  Phone(skateThisPark, Anchor::TopRight, {-290, 50}, {180, thumb});
  Phone(save, Anchor::TopLeft, {135, 145}, {240, thumb});
  Phone(share, Anchor::TopLeft, {395, 145}, {240, thumb});
  Phone(open, Anchor::TopLeft, {655, 145}, {240, thumb});
  Phone(files, Anchor::TopLeft, {215, 235}, {400, thumb});
  Phone(skateOn, Anchor::TopLeft, {555, 235}, {240, thumb});
  Phone(exportFilm, Anchor::TopLeft, {135, 325}, {240, thumb});
  Phone(overlayToggle, Anchor::TopLeft, {395, 325}, {240, thumb});
  Phone(stick, Anchor::BottomLeft, {140, -230}, {180, 180});
  Phone(speedText, Anchor::Right, {-150, -250}, {260, 32});
  Phone(speed, Anchor::Right, {-150, -190}, {260, thumb});
  Phone(fovText, Anchor::Right, {-150, -130}, {260, 32});
  Phone(fov, Anchor::Right, {-150, -70}, {260, thumb});
  Phone(addKey, Anchor::Right, {-150, 20}, {260, thumb});
  Phone(addKeyText, Anchor::Right, {-150, 20}, {260, thumb});
  Phone(preview, Anchor::Right, {-150, 110}, {260, thumb});
  Phone(fisheye, Anchor::Right, {-150, 200}, {260, thumb});
  Phone(timeline, Anchor::Bottom, {-40, -45}, {800, thumb});
  Phone(play, Anchor::BottomLeft, {75, -45}, {130, thumb});
  Phone(up, Anchor::BottomRight, {-200, -45}, {110, thumb});
  Phone(down, Anchor::BottomRight, {-80, -45}, {110, thumb});
  Phone(message, Anchor::Bottom, {-40, -108}, {760, 32});
  Phone(thumbs, Anchor::BottomRight, {-420, -170}, {240, 150});
  Phone(progressBar, Anchor::Center, {60, -40}, {440, 40});
  Phone(progressText, Anchor::Center, {60, -40}, {440, 40});
  Phone(cancelExport, Anchor::Center, {380, -40}, {130, thumb});
  // Upright: the top row, the files two or so to a row, the camera's settings in two columns in
  // the middle, then the stick and Up/Down, Play/Pause with the message, and the timeline.
  PhoneUpright(exit, Anchor::TopLeft, {85, 110}, {140, thumb});
  PhoneUpright(hide, Anchor::TopRight, {-100, 110}, {170, thumb});
  PhoneUpright(showUi, Anchor::TopRight, {-100, 110}, {170, thumb});
  PhoneUpright(skateThisPark, Anchor::Top, {0, 110}, {180, thumb});
  PhoneUpright(save, Anchor::TopLeft, {135, 200}, {240, thumb});
  PhoneUpright(share, Anchor::TopLeft, {395, 200}, {240, thumb});
  PhoneUpright(files, Anchor::TopLeft, {215, 290}, {400, thumb});
  PhoneUpright(open, Anchor::TopLeft, {545, 290}, {240, thumb});
  PhoneUpright(skateOn, Anchor::TopLeft, {135, 380}, {240, thumb});
  PhoneUpright(exportFilm, Anchor::TopLeft, {395, 380}, {240, thumb});
  PhoneUpright(overlayToggle, Anchor::TopLeft, {135, 470}, {240, thumb});
  PhoneUpright(speedText, Anchor::Top, {-180, 540}, {340, 32});
  PhoneUpright(speed, Anchor::Top, {-180, 600}, {340, thumb});
  PhoneUpright(fovText, Anchor::Top, {180, 540}, {340, 32});
  PhoneUpright(fov, Anchor::Top, {180, 600}, {340, thumb});
  PhoneUpright(addKey, Anchor::Top, {-180, 690}, {340, thumb});
  PhoneUpright(addKeyText, Anchor::Top, {-180, 690}, {340, thumb});
  PhoneUpright(preview, Anchor::Top, {180, 690}, {340, thumb});
  PhoneUpright(fisheye, Anchor::Top, {-180, 780}, {340, thumb});
  PhoneUpright(thumbs, Anchor::Top, {180, 800}, {300, 120});
  PhoneUpright(progressBar, Anchor::Top, {-60, 860}, {360, 30});
  PhoneUpright(progressText, Anchor::Top, {-60, 860}, {360, 30});
  PhoneUpright(cancelExport, Anchor::Top, {220, 860}, {130, thumb});
  PhoneUpright(stick, Anchor::BottomLeft, {130, -300}, {200, 200});
  PhoneUpright(up, Anchor::BottomRight, {-200, -230}, {110, thumb});
  PhoneUpright(down, Anchor::BottomRight, {-80, -230}, {110, thumb});
  PhoneUpright(play, Anchor::BottomLeft, {75, -135}, {130, thumb});
  PhoneUpright(message, Anchor::Bottom, {60, -135}, {540, 32});
  PhoneUpright(timeline, Anchor::Bottom, {0, -45}, {680, thumb});

  GameObject* libraryObject = scene.CreateObject("ReplayLibrary");
  ReplayLibrary* library = libraryObject->AddComponent<ReplayLibrary>();
  library->replay = &replay;
  library->pauseMenu = &pauseMenu;
  library->list = files;
  library->message = message;
  library->parkPath = parkPath;
  library->parks = std::move(parks);
  FilmExportJob* film = libraryObject->AddComponent<FilmExportJob>();
  film->replay = &replay;
  film->library = library;
  film->progressPanel = progress;
  film->progressBar = progressBar;
  film->progressText = progressText;

  freeCam->left = stick;
  freeCam->right = drag;
  freeCam->up = up;
  freeCam->down = down;

  replay.FreeCam = freeCamObject;
  replay.gui = gui;
  replay.guiControls = controls;
  replay.slider = timeline;
  replay.speedSlider = speed;
  replay.speedText = speedText;
  replay.KeyFrameButtonText = addKeyText;
  replay.FovSlider = fov;
  replay.FovSliderText = fovText;
  replay.SettingsLoader = &settings;
  replay.key = BuildKeyFrameTemplate(scene)->GetComponent<CameraKeyFrame>();
  replay.keyFrameIcon = iconTemplate;
  replay.inputOverlay = thumbs;
  settings.FreeCam = camera;

  Ref<Replay> r(&replay);
  timeline->onValueChanged.AddListener(CallOn(r, &Replay::OnSliderChange));
  speed->onValueChanged.AddListener(CallOn(r, &Replay::OnSpeedValueChange));
  fov->onValueChanged.AddListener(CallOn(r, &Replay::SetFieldOfView));
  // Playing hides the editing controls for a clear view; pausing brings them back.
  play->onClick.AddListener(CallOn(r, &Replay::Play));
  addKey->onClick.AddListener(CallOn(r, &Replay::AddCameraKeyFrame));
  preview->onValueChanged.AddListener([r](bool on) {
    if (r && r->PreviewMode != on) r->SwitchPreviewMode();
  });
  fisheye->onClick.AddListener(CallOn(r, &Replay::ToggleFisheye));
  hide->onClick.AddListener(CallOn(r, &Replay::HideUI));
  Ref<GameObject> controlsRef(controls);
  Ref<PauseMenu> m(&pauseMenu);
  showUi->onClick.AddListener(CallOn(controlsRef, &GameObject::SetActive, true));
  exit->onClick.AddListener(CallOn(m, &PauseMenu::ExitEditor));
  skateThisPark->onClick.AddListener(CallOn(m, &PauseMenu::ExitEditor));
  pauseMenu.showControls = showUi->gameObject();
  pauseMenu.skateOn = skateOn;
  // The toggle shows the replay's preview mode, which a respawn turns off.
  Ref<Toggle> previewRef(preview);
  Ref<ReplayLibrary> lib(library);
  pauseMenu.onEditorOpened.AddListener([previewRef, r, lib] {
    if (previewRef && r) previewRef->SetIsOnWithoutNotify(r->PreviewMode);
    // Files saved by another session since show up.
    if (lib) lib->RefreshList();
  });
  save->onClick.AddListener(CallOn(lib, &ReplayLibrary::SaveRecording));
  share->onClick.AddListener(CallOn(lib, &ReplayLibrary::Share));
  open->onClick.AddListener(CallOn(lib, &ReplayLibrary::OpenSelected));
  Ref<InputOverlay> thumbsRef(thumbs);
  overlayToggle->onValueChanged.AddListener([r, thumbsRef](bool on) {
    if (!thumbsRef) return;
    thumbsRef->gameObject()->SetActive(on);
    if (r) r->ShowThumbs();
  });
  Ref<FilmExportJob> filmRef(film);
  exportFilm->onClick.AddListener(CallOn(filmRef, &FilmExportJob::StartExport));
  cancelExport->onClick.AddListener(CallOn(filmRef, &FilmExportJob::Cancel));
  skateOn->onClick.AddListener([r, m] {
    if (!r || !m || !r->InReplayEditor()) return;
    // The pause menu closes the editor and brings the park's controls back.
    m->ExitEditor();
    r->SkateOn();
  });
}

PauseMenu* BuildPauseMenu(Scene& scene, Replay& replay, SkController& skater, GameObject* hud) {
  GameObject* holder = scene.CreateObject("PauseMenu");
  PauseMenu* menu = holder->AddComponent<PauseMenu>();
  Button* pause = AddButton(scene, "Pause", hud, Anchor::TopRight, {-60, 45}, {80, 60}, "II");
  OnPhones(pause, Anchor::TopRight, {-55, 50}, {Widget::kThumb, Widget::kThumb});

  GameObject* overlay = scene.CreateObject("PauseOverlay", holder);
  Image* shade = AddWidget<Image>(scene, "PauseShade", overlay, Anchor::Center, {0, 0}, {1280, 720});
  Upright(shade, Anchor::Center, {0, 0}, {720, 2880});  // up to a 4:1 screen
  shade->color = Color(0, 0, 0, 0.45f);
  shade->order = 5;
  Text* title = AddText(scene, "PauseTitle", overlay, Anchor::Center, {0, -200}, {400, 60}, "Paused");
  title->order = 6;
  OnPhones(title, Anchor::Center, {0, -225}, {400, 60});
  Button* resume = AddButton(scene, "Resume", overlay, Anchor::Center, {0, -110}, {320, 64}, "Resume");
  Button* editor = AddButton(scene, "ReplayEditor", overlay, Anchor::Center, {0, -30}, {320, 64}, "Replay editor");
  Button* respawn = AddButton(scene, "Respawn", overlay, Anchor::Center, {0, 50}, {320, 64}, "Respawn");
  Button* mainMenu = AddButton(scene, "MainMenu", overlay, Anchor::Center, {0, 130}, {320, 64}, "Main menu");
  for (Button* b : {resume, editor, respawn, mainMenu}) b->order = 6;
  // A thumb high on a phone, a little further apart.
  float phoneY = -130;
  for (Button* b : {resume, editor, respawn, mainMenu}) {
    OnPhones(b, Anchor::Center, {0, phoneY}, {320, Widget::kThumb});
    phoneY += Widget::kThumbPitch;
  }
  overlay->SetActive(false);

  menu->rp = &replay;
  menu->overlay = overlay;
  menu->hud = {hud};
  if (GameObject* feedback = scene.Find("TrickFeedback")) menu->hud.push_back(feedback);
  menu->skater = &skater;

  Ref<PauseMenu> m(menu);
  pause->onClick.AddListener(CallOn(m, &PauseMenu::Show));
  resume->onClick.AddListener(CallOn(m, &PauseMenu::Hide));
  editor->onClick.AddListener(CallOn(m, &PauseMenu::GoToReplay));
  respawn->onClick.AddListener(CallOn(m, &PauseMenu::Respawn));
  mainMenu->onClick.AddListener(CallOn(m, &PauseMenu::BackToMainMenu));
  return menu;
}
