#include "app/ReplayTool.h"

#include <cstdio>
#include <ostream>

#include "content/GameScenes.h"
#include "engine/Files.h"
#include "replay/ReplayFile.h"

namespace {

// A name as one printable piece: control bytes and backslashes are written as escapes, so a
// name can never start a line of its own and pass for another field.
std::string Escaped(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

// Whether the park the replay was skated in is among this game's parks, as it was then.
std::string ParkState(const ReplayFileData& data) {
  const std::string folder = FindParksFolder();
  for (const std::string& park : ListParkFiles(folder)) {
    if (engine::files::FileName(park) != data.parkFile) continue;
    std::string problem;
    if (!ReplayFile::MatchesPark(data, park, problem)) return "present, changed since the run";
    // Taken as the same park: the very file, or an earlier version of it the file lists.
    return ReplayFile::HashFile(park) == data.parkHash ? "present, unchanged" : "present, changed in its looks only";
  }
  return "missing from " + folder;
}

}  // namespace

int RunReplayTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2 || args[0] != "info") {
    err << "plankrunner replay: usage: plankrunner replay info FILE\n";
    return 2;
  }
  ReplayFileData data;
  std::string error;
  if (!ReplayFile::Load(args[1], data, error)) {
    err << "plankrunner replay: " << Escaped(error) << "\n";
    return 2;
  }
  char duration[32];
  std::snprintf(duration, sizeof duration, "%.2f s", double(data.duration()));
  std::vector<std::string> tricks = data.tricks();
  out << "park: " << Escaped(data.parkFile) << " (" << ParkState(data) << ")\n"
      << "frames: " << data.frameCount() << "\n"
      << "duration: " << duration << "\n"
      << "key frames: " << data.keyFrames.size() << "\n"
      << "tricks: " << tricks.size();
  for (size_t i = 0; i < tricks.size(); ++i) out << (i == 0 ? " (" : ", ") << Escaped(tricks[i]);
  out << (tricks.empty() ? "" : ")") << "\n";
  return 0;
}
