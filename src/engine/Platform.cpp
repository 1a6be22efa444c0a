#include "engine/Platform.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Files.h"
#include "engine/Log.h"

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

void Platform::SetQualityLevel(int level) {
  qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityNames_.size()) - 1);
  if (onQualityChanged) onQualityChanged(qualityLevel_);
}

std::string ResolveDataFolder(const std::string& explicitFolder, const std::function<std::string()>& fallback) {
  std::string folder = explicitFolder;
  if (folder.empty())
    if (const char* env = std::getenv("PLANKRUNNER_DATA_DIR"); env && *env) folder = env;
  if (folder.empty()) folder = fallback();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  files::CreateDirectory(folder);
  // The game's only writer is the game itself, so at start any temporary file is a leftover.
  files::RemoveLeftoverTemporaryFiles(folder);
  return folder;
}

}  // namespace engine
