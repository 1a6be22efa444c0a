#include "app/ReplayTool.h"

#include <cstdio>
#include <ostream>

#include "replay/ReplayFile.h"

int RunReplayTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || args[0] != "info") {
    err << "plankrunner replay: usage: plankrunner replay info FILE\n";
    return 2;
  }
  ReplayFileData data;
  std::string error;
  if (!ReplayFile::Load(args[1], data, error)) {
    err << "plankrunner replay: " << error << "\n";
    return 2;
  }
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2f s", double(data.duration()));
  std::vector<std::string> tricks = data.tricks();
  out << "park: " << data.parkFile << "\n"
      << "frames: " << data.frameCount() << "\n"
      << "duration: " << duration << "\n"
      << "key frames: " << data.keyFrames.size() << "\n"
      << "tricks: " << tricks.size();
  for (size_t i = 0; i < tricks.size(); ++i) out << (i == 0 ? " (" : ", ") << tricks[i];
  out << (tricks.empty() ? "" : ")") << "\n";
  return 0;
}
