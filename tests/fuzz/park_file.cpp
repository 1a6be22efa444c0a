// Park files: any text is read and checked, and a park that passes the checks is built.
#include "FuzzSupport.h"
#include "content/ParkBuilder.h"
#include "content/ParkFile.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static engine::Engine engine;
  ParkFile park;
  std::string error;
  if (!ParkFile::Parse(fuzz::Text(data, size), "fuzz.json", park, error)) {
    if (error.empty()) fuzz::Broken("a refused park says why");
    return 0;
  }
  engine::Scene scene(engine, 0, "fuzz");
  if (!BuildPark(scene, park)) fuzz::Broken("a checked park has a spawn point");
  return 0;
}
