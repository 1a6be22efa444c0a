#pragma once
// Clip lists by the surface they are heard on (rolling, grinding or sliding on concrete, wood
// or metal). The live skater and the replay puppet both pick from such tables, so a replay and
// its film sound like the run they show.
#include <vector>

#include "content/Surface.h"
#include "engine/audio/AudioClip.h"

struct SurfaceClips {
  std::vector<engine::AudioClipPtr> concrete, wood, metal;

  // The list for a surface; concrete's when that surface has none of its own.
  const std::vector<engine::AudioClipPtr>& For(Surface s) const {
    const std::vector<engine::AudioClipPtr>* list = &concrete;
    if (s == Surface::Wood) list = &wood;
    if (s == Surface::Metal) list = &metal;
    return list->empty() ? concrete : *list;
  }
  bool empty() const { return concrete.empty() && wood.empty() && metal.empty(); }
};
