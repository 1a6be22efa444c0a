#pragma once
// Platform services of the windowed game: links open in the system's browser through SDL;
// the web build vibrates the phone.
#include "engine/Platform.h"

namespace engine {

class SdlPlatform : public Platform {
 public:
#ifdef __EMSCRIPTEN__
  SdlPlatform() { closesWithoutQuit = true; }
  // A page's documents would live in memory and go with the tab: they are kept in the save
  // folder, which the page copies to the browser's storage.
  std::string documentsFolder() const override { return dataFolder(); }
  void OfferDownload(const std::string& path) override;
#endif
  bool OpenLink(const std::string& url) override;
  // In the browser through navigator.vibrate (phones that allow it); the desktop has none.
  void Vibrate(int milliseconds) override;
};

}  // namespace engine
