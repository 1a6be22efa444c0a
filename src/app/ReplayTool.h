#pragma once
// The replay tool:
//   info FILE   prints a replay file's summary: park (and whether this game has it as it was),
//               frames, duration, key frames and tricks; names are printed with escapes
// Returns 0, or 2 with one line on `err` for a usage error or a file that is not a readable
// replay.
#include <iosfwd>
#include <string>
#include <vector>

int RunReplayTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
