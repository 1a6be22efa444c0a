#pragma once
// Runs the game binary's headless simulation and collects what it prints.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct SimResult {
  int status = -1;
  std::vector<nlohmann::json> lines;  // every JSON line of stdout (trace lines, then the summary)
  std::string out, err;
  const nlohmann::json& summary() const { return lines.back(); }
};

// `args` follow "plankrunner sim"; the data folder is a fresh temporary one unless args name one.
SimResult RunSim(const std::string& args, const std::string& input = "");
// Any other command of the game binary: `args` follow "plankrunner"; `environment` holds
// settings as for env(1) ("-u DISPLAY HOME=/tmp/x").
SimResult RunPlankrunner(const std::string& args, const std::string& environment = "");
std::string MakeTempDir(const std::string& tag);
std::vector<nlohmann::json> TrickFrames(const SimResult& r);
// The trace lines of a run, without its summary.
std::vector<nlohmann::json> Frames(const SimResult& r);
// The frames of the first grind, [first, last]; first is frames.size() when he never grinds.
struct FrameSpan {
  size_t first, last;
};
FrameSpan FirstGrind(const std::vector<nlohmann::json>& frames);
// A trace line's position and speed.
inline double X(const nlohmann::json& l) { return l["pos"][0].get<double>(); }
inline double Y(const nlohmann::json& l) { return l["pos"][1].get<double>(); }
inline double Z(const nlohmann::json& l) { return l["pos"][2].get<double>(); }
inline double Speed(const nlohmann::json& l) { return l["speed"].get<double>(); }
