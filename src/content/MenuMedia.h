#pragma once
// Pictures and clips of the game for the main menu and the ad service: each park's screenshot
// for the carousel and the short clips the video player cycles through.
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/graphics/VideoPlayer.h"

namespace engine {
class Engine;
}

// The carousel's picture of park `sceneIndex` (1..number of parks).
engine::TexturePtr ParkScreenshot(engine::Engine& engine, int sceneIndex);
// The clips of the game, in the order the menu's player shows them.
const std::vector<engine::VideoClipPtr>& GameClips();
