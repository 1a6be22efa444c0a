#pragma once
// Platform services of the windowed game: links open in the system's browser through SDL.
#include "engine/Platform.h"

namespace engine {

class SdlPlatform : public Platform {
 public:
  bool OpenLink(const std::string& url) override;
};

}  // namespace engine
