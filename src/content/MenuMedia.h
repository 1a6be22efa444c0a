#pragma once
// Pictures and clips of the game for the main menu and the ad service: each park's screenshot
// for the carousel, photographed from the park itself, and short clips recorded from scripted
// runs in the parks. Both are made once and kept in the data folder's "cache" folder, named by
// a fingerprint of what they show, so an edited park or clip is made anew.
//
// A park is photographed by its "PreviewCamera" (ParkBuilder places it). The windowed game
// photographs the parks on the GPU at its first start (PhotographParks); without a GPU picture
// the software renderer takes one. Clips are always drawn by the software renderer, so that
// they come out the same in a window, headless and in tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/graphics/VideoPlayer.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

// Size of a park's screenshot and of a clip's frames, in pixels.
constexpr int kParkScreenshotWidth = 480, kParkScreenshotHeight = 270;
constexpr int kClipWidth = 320, kClipHeight = 180;
constexpr int kClipFramesPerSecond = 15;

// The carousel's picture of park `sceneIndex` (1..number of parks): the cached GPU photo when
// there is one, else a software picture (cached as well). A grey picture for an unknown scene.
engine::TexturePtr ParkScreenshot(engine::Engine& engine, int sceneIndex);

// Draws a scene as its active camera sees it into the texture, at the texture's size; false
// when it cannot (the window's GPU renderer gives one, see engine/render/SceneCapture.h).
using ScenePhotographer = std::function<bool(engine::Scene& scene, engine::Texture& into)>;
// Photographs every park of the engine whose GPU photo is not cached yet; returns how many
// were taken.
int PhotographParks(engine::Engine& engine, const ScenePhotographer& photographer);

// The clips of the game, in the order the menu's player shows them: "Kickflip", "Grind",
// "Line" and "Bowl". A clip's frames are recorded the first time one is shown (a headless run of its park
// with scripted sticks and buttons) and then read from the cache. The engine must outlive the
// clips; it gives the data folder.
std::vector<engine::VideoClipPtr> GameClips(engine::Engine& engine);
// Records (or reads from the cache) every clip's frames now, so the menu does not wait for them.
void PrepareGameClips(const std::vector<engine::VideoClipPtr>& clips);
