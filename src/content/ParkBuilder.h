#pragma once
// Builds a park's scene objects from its checked park file: sky and sun, every element's mesh
// and collider, the grind paths (a `Spline` whose children are the path points, on the path's
// layer), the terrain object "Terrain", the post-processing object and the spawn point
// (tag "SpawnPoint").
#include "grind/Spline.h"

class ParkFile;

namespace engine {
class Scene;
class GameObject;
}  // namespace engine

// Height of a grind path above the surface the board slides on.
constexpr float kGrindPathClearance = Spline::kPathClearance;

// Returns the spawn point object.
engine::GameObject* BuildPark(engine::Scene& scene, const ParkFile& park);
