#pragma once
// File and folder operations of the platform. Paths are plain UTF-8 texts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::files {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectory(const std::string& path);
// Deletes a file; true when it is gone afterwards.
bool DeleteFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// Whole file as bytes, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path);
// Whole file as text: a UTF-8 byte-order mark is dropped, UTF-16 ones are converted to UTF-8.
std::optional<std::string> ReadAllText(const std::string& path);
// Replaces the file atomically: writes a temporary file in the same folder, flushes it to disk
// and renames it over the old one. An interruption leaves the old or the new file, never a
// missing or empty one. Returns false (and leaves the old file) on any failure.
// A failure to flush the folder after the rename leaves the new file in place: the write counts
// as done and a warning is logged.
bool WriteAllTextAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);

// The steps of an atomic write, for fault injection in tests.
enum class WriteStep { Create, Write, Flush, Rename, FlushFolder };
// Called before each step; a non-zero result makes the step fail with that errno value (ENOSPC,
// EIO, EROFS, ...). An empty hook restores normal writing.
using WriteFaultHook = std::function<int(WriteStep)>;
void SetWriteFaultHook(WriteFaultHook hook);

// Deletes the temporary files that writes interrupted by a crash or power loss left directly
// inside `folder` (their names end in ".tmp"). Returns how many were removed.
int RemoveLeftoverTemporaryFiles(const std::string& folder);
// Full paths of the files (not folders) directly inside a folder, sorted by name.
std::vector<std::string> ListFiles(const std::string& folder);
// "a/b/deck_Fire.png" -> "deck_Fire"
std::string FileNameWithoutExtension(const std::string& path);
std::string FileName(const std::string& path);
// The folder of the running program, or "" when it cannot be told.
std::string ExecutableFolder();

}  // namespace engine::files
