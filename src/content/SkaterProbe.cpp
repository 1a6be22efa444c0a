/*
 * Answers for any scene that there is no skater: reads come back empty, callbacks go uncalled.
 */
#include "content/SkaterProbe.h"

#include "engine/Scene.h"

std::optional<SkaterSnapshot> ReadSkater(engine::Scene& scene) {
  return std::nullopt;
}

bool WatchSkater(engine::Scene& scene, std::function<void(const std::string&, int)> onTrick,
                 std::function<void()> onGrind) {
  return false;
}
