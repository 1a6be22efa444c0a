#pragma once
// The headless runner: a scene driven by scripted input at a fixed frame time, with a JSON
// trace per frame and a JSON summary at the end.
#include <cstdint>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "content/TraceReadings.h"

struct SimulationOptions {
  int scene = 1;
  bool arcade = false;
  long frames = 60;
  double dt = 1.0 / 60.0;
  uint32_t seed = 1;
  std::string inputPath;
  std::string tracePath;  // "-" for stdout, "" for none
  std::string dataDir;
  std::string parkFile;
  std::string replayIn;       // a replay file loaded into the park's recording before the first frame
  std::string replayOut;      // the run's recording is saved here at the end
  std::string ads = "ready";  // the local ad service's outcome: ready, never, skip or fail
};

// Returns the process exit status: 0 after a run, 2 for bad input (one line on `err`, nothing
// written to the data folder).
int RunSimulation(const SimulationOptions& options, std::ostream& out, std::ostream& err);

// One line of the trace: the frame, the game clock, the skater's values (nulls without a
// skater) and the trick finished this frame. The web page's state hook shows the same.
nlohmann::json SnapshotJson(long frame, double time, const std::optional<SkaterSnapshot>& s, const std::string* trick);
