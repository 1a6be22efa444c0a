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
