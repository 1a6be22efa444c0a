#include "engine/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/graphics/RenderScale.h"

namespace engine {

std::string Platform::documentsFolder() const {
  if (const char* xdg = std::getenv("XDG_DOCUMENTS_DIR"); xdg && *xdg) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Documents";
  return dataFolder_;
}

bool Platform::OpenLink(const std::string& url) {
  openedLinks.push_back(url);
  Log::Info("Open link: " + url);
  return true;
}

void Platform::Vibrate(int milliseconds) {
  ++vibrationRequests;
  lastVibrationMs = milliseconds;
}

void Platform::SetQualityLevel(int level) {
  qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityNames_.size()) - 1);
  if (onQualityChanged) onQualityChanged(qualityLevel_);
}

float Platform::renderScale() const { return chosenRenderScale_ > 0 ? chosenRenderScale_ : deviceRenderScale_; }

// Nothing sensible (zero, negative, not a number) is the device's default.
void Platform::SetRenderScale(float scale) {
  chosenRenderScale_ = scale > 0 && std::isfinite(scale) ? ClampRenderScale(scale) : 0;
}

void Platform::SetDeviceRenderScale(float scale) { deviceRenderScale_ = ClampRenderScale(scale); }

namespace {

// Earlier builds named the per-user folder twice; move what a player has there up one level.
void MoveUpEarlierDataFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path earlier = fs::path(folder) / "Plankrunner";
  std::error_code ec;
  if (!fs::is_directory(earlier, ec)) return;
  for (const fs::directory_entry& entry : fs::directory_iterator(earlier, ec)) {
    const fs::path to = fs::path(folder) / entry.path().filename();
    if (fs::exists(to, ec)) {
      Log::Warning("Kept '" + to.string() + "'; the earlier '" + entry.path().string() + "' stays where it is");
      continue;
    }
    fs::rename(entry.path(), to, ec);
    if (ec) Log::Warning("Cannot move '" + entry.path().string() + "' to '" + to.string() + "': " + ec.message());
  }
  fs::remove(earlier, ec);  // only when it is empty now
}

}  // namespace

std::string ResolveDataFolder(const std::string& explicitFolder, const std::function<std::string()>& fallback) {
  std::string folder = explicitFolder;
  if (folder.empty())
    if (const char* env = std::getenv("PLANKRUNNER_DATA_DIR"); env && *env) folder = env;
  const bool perUser = folder.empty();
  if (perUser) folder = fallback();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  files::CreateDirectory(folder);
  if (perUser) MoveUpEarlierDataFolder(folder);
  // The game's only writer is the game itself, so at start any temporary file is a leftover.
  files::RemoveLeftoverTemporaryFiles(folder);
  return folder;
}

}  // namespace engine
