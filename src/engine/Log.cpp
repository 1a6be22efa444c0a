#include "engine/Log.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace engine {

namespace {
struct LogState {
  Log::Sink sink;
  std::unique_ptr<std::ofstream> file;
  LogLevel stderrLevel = LogLevel::Info;
};
LogState& State() {
  static LogState state;
  return state;
}
const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  if (s.sink) {
    s.sink(level, line);
    return;
  }
  if (level >= s.stderrLevel) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
  }
  if (s.file && *s.file) {
    *s.file << '[' << LevelName(level) << "] " << line << '\n';
    s.file->flush();
  }
}

void Log::AttachFile(const std::string& path) {
  LogState& s = State();
  if (path.empty()) {
    s.file.reset();
    return;
  }
  s.file = std::make_unique<std::ofstream>(path, std::ios::app);
}

void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }

LogCapture::LogCapture() {
  Log::SetSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}
LogCapture::~LogCapture() { Log::SetSink({}); }

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace engine
