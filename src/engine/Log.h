#pragma once
// The diagnostic log: information, warning and error lines to stderr and, once a file is
// attached, to a log file. Tests replace the sink to capture or fail on lines.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  // Appends every later line to this file as well (the data folder's log); empty detaches.
  // Past kMaxFileBytes the file is renamed to its ".1" name (replacing an older one) and a new
  // file begins, so the log never takes more than twice that.
  static void AttachFile(const std::string& path);
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr size_t kOldFiles = 1;
  // Replaces where lines go (a test hook); an empty sink restores stderr and the file.
  static void SetSink(Sink sink);
  // Lines below this level are not written to stderr (the file still gets them).
  static void SetStderrLevel(LogLevel level);
};

// Captures log lines for the lifetime of the object (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  int Count(LogLevel level) const;

 private:
  std::vector<Line> lines_;
};

}  // namespace engine
