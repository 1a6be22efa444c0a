#pragma once
// Builds a park's scene objects from its checked park file: sky and sun, every element's mesh
// and collider, the grind paths (a `Spline` whose children are the path points, on the path's
// layer), the terrain object "Terrain", the post-processing object and the spawn point
// (tag "SpawnPoint").
class ParkFile;

namespace engine {
class Scene;
class GameObject;
}  // namespace engine

// Height of a grind path above the surface the board slides on. The rail's sweep (radius 0.01)
// must not touch the rail's own collider, which would hide the skater.
constexpr float kGrindPathClearance = 0.02f;

// Returns the spawn point object.
engine::GameObject* BuildPark(engine::Scene& scene, const ParkFile& park);
