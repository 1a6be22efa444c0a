// The log file beside the data files stays within its cap however much is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Files.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;

TEST(LogFile, RotatesAtItsCapAndKeepsOneOldFile) {
  const fs::path dir = fs::temp_directory_path() / ("plankrunner-log-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "plankrunner.log").string();
  Log::SetStderrLevel(engine::LogLevel::Error);
  Log::AttachFile(path);
  // What 300 grinds used to leave: a line per frame, 4.4 MB in all.
  const std::string line(100, 'g');
  for (int i = 0; i < 44000; ++i) Log::Info(line);
  Log::Warning("the last line");
  Log::AttachFile("");
  Log::SetStderrLevel(engine::LogLevel::Info);

  size_t files = 0, total = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    ++files;
    EXPECT_LE(entry.file_size(), Log::kMaxFileBytes) << entry.path();
    total += entry.file_size();
  }
  EXPECT_EQ(files, 2u) << "the current file and one old one";
  EXPECT_GT(total, Log::kMaxFileBytes);
  EXPECT_TRUE(fs::exists(dir / "plankrunner.1.log"));
  const std::string current = engine::files::ReadAllText(path).value_or("");
  EXPECT_TRUE(current.ends_with("[warning] the last line\n")) << current.substr(current.size() - 60);
  EXPECT_TRUE(current.starts_with("[info] " + line + "\n"));
  fs::remove_all(dir);
}

}  // namespace
