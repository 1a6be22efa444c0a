#pragma once
// Platform services the game reaches through the engine: folders, links, quality levels.
// The windowed front-end installs the real one; headless runs use the plain one.
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Platform {
 public:
  virtual ~Platform() = default;
  // The application's private data folder, without a trailing slash; game files are this
  // text followed by "/settings.data" and so on.
  virtual std::string dataFolder() const { return dataFolder_; }
  // The user's documents folder (XDG), without a trailing slash.
  virtual std::string documentsFolder() const;
  // Opens a link in the system's browser; headless runs only log it.
  virtual bool OpenLink(const std::string& url);
  // Offers a file the game saved to the player as a download (the browser, whose own files
  // stay inside the page); elsewhere the file is already where the player can reach it.
  virtual void OfferDownload(const std::string& path) { offeredDownloads.push_back(path); }

  // A short vibration of the phone (the web build on a phone, where the browser allows);
  // elsewhere nothing happens. Every request is counted, for tests and logs.
  virtual void Vibrate(int milliseconds);
  int vibrationRequests = 0;
  int lastVibrationMs = 0;

  void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }

  // The window's size in pixels, set by the front-end every frame; headless runs keep the
  // reference 1280 x 720. Layouts that depend on the screen's shape read it.
  Vec2 screenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 size) { screenSize_ = size; }

  // Graphics quality levels: index 0 is the lightest.
  const std::vector<std::string>& qualityNames() const { return qualityNames_; }
  int qualityLevel() const { return qualityLevel_; }
  // Applies the level at once (shadows, their resolution, multisampling); out-of-range
  // levels are clamped.
  void SetQualityLevel(int level);
  std::function<void(int)> onQualityChanged;

  // The 3D scene's share of the window's pixels along each side (widgets stay at the full
  // resolution). A chosen scale of 0 is the device's default, which the front-end sets from the
  // screen's pixel density; with `autoRenderScale` the front-end lowers the scale while frames
  // run long, up to the resolved one.
  float renderScale() const;
  float chosenRenderScale() const { return chosenRenderScale_; }
  void SetRenderScale(float scale);  // 0 (or less): the device's default; others clamped
  void SetDeviceRenderScale(float scale);
  bool autoRenderScale() const { return autoRenderScale_; }
  void SetAutoRenderScale(bool on) { autoRenderScale_ = on; }
  // The scale the front-end drew the last frame at (the automatic mode's choice).
  float drawnRenderScale() const { return drawnRenderScale_; }
  void SetDrawnRenderScale(float scale) { drawnRenderScale_ = scale; }

  std::vector<std::string> openedLinks;       // what OpenLink was asked, for tests and logs
  std::vector<std::string> offeredDownloads;  // what OfferDownload was asked

  // A browser tab is closed, reloaded or discarded without the game hearing of a quit: what
  // the game keeps at quit is also written at the points where a player leaves something.
  bool closesWithoutQuit = false;

 protected:
  std::string dataFolder_ = ".";
  Vec2 screenSize_{1280, 720};
  std::vector<std::string> qualityNames_ = {"Low", "Medium", "High"};
  int qualityLevel_ = 2;
  float chosenRenderScale_ = 0, deviceRenderScale_ = 1, drawnRenderScale_ = 1;
  bool autoRenderScale_ = true;
};

// Resolves the data folder: an explicit folder (--data-dir), else PLANKRUNNER_DATA_DIR, else
// the fallback (the SDL preference path). Creates it when missing. The fallback is asked only
// when neither is given, since asking SDL creates the per-user folder.
// In the per-user folder, files an earlier build kept one level deeper (".../Plankrunner/Plankrunner")
// are moved up first; a file already in the new place is kept and the old one left where it was.
std::string ResolveDataFolder(const std::string& explicitFolder, const std::function<std::string()>& fallback);

}  // namespace engine
