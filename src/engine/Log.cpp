/*
 * Sends each line either to a replacement sink or to stderr and the attached file. The static
 * methods share one LogState, and Write consults it for each line, so a change of sink, file or
 * level takes effect with the next line. LogCapture plugs itself in as the sink and clears the
 * sink on destruction.
 */
#include "engine/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <cstdio>
#include <memory>

namespace engine {

namespace {
struct LogState {
  Log::Sink sink;
  std::shared_ptr<spdlog::logger> file;
  LogLevel stderrLevel = LogLevel::Info;
};
// Built on first use, so logging from another file's static initialiser works.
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
  // A sink gets lines of all levels and keeps them from stderr and the file.
  if (s.sink) {
    s.sink(level, line);
    return;
  }
  if (level >= s.stderrLevel) {
    // A string_view need not end in a null character, so the length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
  }
  if (s.file) {
    const auto fileLevel = level == LogLevel::Error     ? spdlog::level::err
                           : level == LogLevel::Warning ? spdlog::level::warn
                                                        : spdlog::level::info;
    s.file->log(fileLevel, spdlog::string_view_t(line.data(), line.size()));
  }
}

void Log::AttachFile(const std::string& path) {
  LogState& s = State();
  if (path.empty()) {
    s.file.reset();
    return;
  }
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kMaxFileBytes, kOldFiles);
    s.file = std::make_shared<spdlog::logger>("plankrunner", std::move(sink));
    s.file->set_pattern("[%l] %v");
    s.file->flush_on(spdlog::level::info);  // a crash loses no line
  } catch (const spdlog::spdlog_ex& e) {
    s.file.reset();
    std::fprintf(stderr, "[warning] Cannot write the log file '%s': %s\n", path.c_str(), e.what());
  }
}

void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
void Log::SetStderrLevel(LogLevel level) { State().stderrLevel = level; }

LogCapture::LogCapture() {
  Log::SetSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}
// Restores normal output, not an earlier sink, so captures must not be nested.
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
