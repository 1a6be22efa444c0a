#include "SimRunner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Present only in builds with a sanitizer: called when a sanitizer report ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {
// Folders made by MakeTempDir that a test has not removed yet. A test removes its own in its
// tear-down; a test process that dies (an abort, a crash, a sanitizer report) never gets there,
// so the folders are also removed on the way out.
std::vector<std::string>& MadeFolders() {
  static auto* folders = new std::vector<std::string>;  // never destroyed: read at exit and in signals
  return *folders;
}

void RemoveMadeFolders() {
  for (const std::string& folder : MadeFolders()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  MadeFolders().clear();
}

void RemoveMadeFoldersAndDie(int signal) {
  RemoveMadeFolders();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void RemoveMadeFoldersWhenTheProcessDies() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGINT})
    std::signal(signal, RemoveMadeFoldersAndDie);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(RemoveMadeFolders);
  std::atexit(RemoveMadeFolders);
}
}  // namespace

std::string MakeTempDir(const std::string& tag) {
  RemoveMadeFoldersWhenTheProcessDies();
  std::string pattern = (std::filesystem::temp_directory_path() / ("plankrunner-" + tag + "-XXXXXX")).string();
  char* made = mkdtemp(pattern.data());
  if (!made) return std::string();
  MadeFolders().push_back(made);
  return made;
}

namespace {
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

namespace {
// Runs the binary with `args` in a scratch folder, with `input` as the scripted input file.
SimResult Run(const std::string& args, bool simulation, const std::string& input, const std::string& environment) {
  std::string dir = MakeTempDir("sim");
  std::string command =
      "env " + environment + " " + std::string(PLANKRUNNER_BINARY) + (simulation ? " sim " : " ") + args;
  if (simulation && args.find("--data-dir") == std::string::npos) command += " --data-dir " + dir + "/data";
  if (!input.empty()) {
    std::ofstream(dir + "/input.jsonl") << input;
    command += " --input " + dir + "/input.jsonl";
  }
  command += " > " + dir + "/out.txt 2> " + dir + "/err.txt";
  SimResult r;
  int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(dir + "/out.txt");
  r.err = Slurp(dir + "/err.txt");
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.lines.push_back(j);
  }
  std::filesystem::remove_all(dir);
  return r;
}
}  // namespace

SimResult RunSim(const std::string& args, const std::string& input) { return Run(args, true, input, ""); }

SimResult RunPlankrunner(const std::string& args, const std::string& environment) {
  return Run(args, false, "", environment);
}

std::vector<nlohmann::json> TrickFrames(const SimResult& r) {
  std::vector<nlohmann::json> out;
  for (size_t i = 0; i + 1 < r.lines.size(); ++i)
    if (r.lines[i].contains("trick") && !r.lines[i]["trick"].is_null()) out.push_back(r.lines[i]);
  return out;
}

std::vector<nlohmann::json> Frames(const SimResult& r) {
  return {r.lines.begin(), r.lines.end() - (r.lines.empty() ? 0 : 1)};
}

FrameSpan FirstGrind(const std::vector<nlohmann::json>& frames) {
  size_t first = 0;
  while (first < frames.size() && !frames[first]["grinding"].get<bool>()) ++first;
  size_t last = first;
  while (last + 1 < frames.size() && frames[last + 1]["grinding"].get<bool>()) ++last;
  return {first, last};
}
