/*
 * Opens links, offers downloads and vibrates the device through SDL and the browser, with the
 * download and vibration overrides running the base class's version first.
 */
#include "engine/render/SdlPlatform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include "engine/Log.h"

namespace engine {

bool SdlPlatform::OpenLink(const std::string& url) {
  // Recorded before SDL tries it, so a link that fails to open is listed too.
  openedLinks.push_back(url);
  Log::Info("Open link: " + url);
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("Cannot open link " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

#ifdef __EMSCRIPTEN__
void SdlPlatform::OfferDownload(const std::string& path) {
  Platform::OfferDownload(path);
  EM_ASM(
      {
        if (Module.plankrunnerOfferDownload) Module.plankrunnerOfferDownload(UTF8ToString($0));
      },
      path.c_str());
}
#endif

void SdlPlatform::Vibrate(int milliseconds) {
  Platform::Vibrate(milliseconds);
#ifdef __EMSCRIPTEN__
  emscripten_vibrate(milliseconds);
#endif
}

}  // namespace engine
