#include "engine/render/SdlPlatform.h"

#include <SDL.h>

#include "engine/Log.h"

namespace engine {

bool SdlPlatform::OpenLink(const std::string& url) {
  openedLinks.push_back(url);
  Log::Info("Open link: " + url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("Cannot open link " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace engine
