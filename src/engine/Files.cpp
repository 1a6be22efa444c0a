/*
 * Wraps the file system so that failures come back as false, an empty optional or an empty result
 * rather than as file system exceptions. Text is read as UTF-8 whatever Unicode byte order mark it
 * carries. It is written to a temporary file beside the target and then renamed over it, so a
 * reader finds the old content or the new, not half of each. A write cut short can leave that
 * temporary file behind, and RemoveLeftoverTemporaryFiles clears it by its suffix.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace engine::files {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Asks for the result instead of the error, so a folder that already exists counts as success.
bool CreateDirectory(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  return DirectoryExists(path);
}

// A file that was never there counts as deleted.
bool DeleteFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !fs::exists(path, ec);
}

// An existing file at `to` is replaced, as POSIX rename does.
bool RenameFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

namespace {
// The lead byte tells the length and each later byte carries six bits: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Starts after the byte order mark; an odd byte left at the end is dropped.
std::string Utf16ToUtf8(const std::vector<uint8_t>& b, size_t start, bool bigEndian) {
  std::string out;
  for (size_t i = start; i + 1 < b.size(); i += 2) {
    uint32_t u = bigEndian ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
      uint32_t lo = bigEndian ? (b[i + 2] << 8 | b[i + 3]) : (b[i + 3] << 8 | b[i + 2]);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Each half of a surrogate pair gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The extra step skips the low half.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner has no valid UTF-8 form, so it becomes the replacement
    // character.
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
  }
  return out;
}
}  // namespace

std::optional<std::string> ReadAllText(const std::string& path) {
  auto bytes = ReadAllBytes(path);
  if (!bytes) return std::nullopt;
  const auto& b = *bytes;
  if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return std::string(b.begin() + 3, b.end());
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) return Utf16ToUtf8(b, 2, false);
  if (b.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Utf16ToUtf8(b, 2, true);
  // Without a mark the bytes pass through unchanged and unchecked.
  return std::string(b.begin(), b.end());
}

namespace {
// One hook for the whole process, created on first use; while it is empty no step fails
// artificially.
WriteFaultHook& FaultHook() {
  static WriteFaultHook hook;
  return hook;
}
// The injected errno for this step, or 0 to go ahead.
int InjectedFault(WriteStep step) { return FaultHook() ? FaultHook()(step) : 0; }
constexpr const char* kTemporarySuffix = ".tmp";
}  // namespace

void SetWriteFaultHook(WriteFaultHook hook) { FaultHook() = std::move(hook); }

// The order matters: the data is flushed before the rename, so the new name cannot come to point
// at content that is not yet on disk. Until the rename succeeds the old file is untouched.
bool WriteAllTextAtomic(const std::string& path, const std::string& text, std::string* error) {
  const std::string tmp = path + kTemporarySuffix;
  // errno is taken where the step failed, before close or unlink can overwrite it.
  auto fail = [&](const std::string& what, int code) {
    if (error) *error = what + " '" + path + "': " + std::strerror(code);
    return false;
  };
  // Closes and deletes the temporary file of a failed write; the old file stays as it was.
  auto abandon = [&](int fd, const std::string& what, int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return fail(what, code);
  };
  if (int e = InjectedFault(WriteStep::Create)) return fail("cannot create", e);
  // O_TRUNC reuses a temporary file left by an earlier interrupted write.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create", errno);
  size_t written = 0;
  // write may take only part of the text, so the loop goes on from the bytes already accepted.
  // Empty text skips it and gives an empty file.
  while (written < text.size()) {
    if (int e = InjectedFault(WriteStep::Write)) return abandon(fd, "cannot write", e);
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      // A signal interrupted the call before anything was written; try again.
      if (errno == EINTR) continue;
      return abandon(fd, "cannot write", errno);
    }
    written += size_t(n);
  }
  if (int e = InjectedFault(WriteStep::Flush)) return abandon(fd, "cannot flush", e);
  if (::fsync(fd) != 0) return abandon(fd, "cannot flush", errno);
  // The descriptor must not be closed a second time after a failed close, hence -1 from here on.
  if (::close(fd) != 0) return abandon(-1, "cannot flush", errno);
  if (int e = InjectedFault(WriteStep::Rename)) return abandon(-1, "cannot replace", e);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon(-1, "cannot replace", errno);
  // Make the rename itself durable. The new content is in place either way.
  const std::string dir = fs::path(path).parent_path().string();
  int code = InjectedFault(WriteStep::FlushFolder);
  if (code == 0) {
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The error is kept before close can change errno.
    if (dfd < 0 || ::fsync(dfd) != 0) code = errno;
    if (dfd >= 0) ::close(dfd);
  }
  // Only a warning, since the rename has already happened and the caller's text is in place.
  if (code != 0)
    Log::Warning("Wrote '" + path + "' but could not flush its folder (" + std::strerror(code) +
                 "); a power loss now may bring back the previous file");
#ifdef __EMSCRIPTEN__
  // In the browser the file system lives in memory; the page copies it to IndexedDB.
  EM_ASM({
    if (Module.plankrunnerPersist) Module.plankrunnerPersist();
  });
#endif
  return true;
}

// Run this while no write is under way in the folder, or it may delete a temporary file still in
// use. Files that cannot be deleted are not counted.
int RemoveLeftoverTemporaryFiles(const std::string& folder) {
  int removed = 0;
  for (const std::string& file : ListFiles(folder)) {
    if (!file.ends_with(kTemporarySuffix) || !DeleteFile(file)) continue;
    Log::Info("Removed '" + file + "', left by an interrupted write");
    ++removed;
  }
  return removed;
}

// Lists regular files directly in the folder, not in subfolders. A folder that cannot be opened
// gives an empty list.
std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (it->is_regular_file(fec)) out.push_back(it->path().string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Only the last extension goes: "a/b.tar.gz" gives "b.tar".
std::string FileNameWithoutExtension(const std::string& path) { return fs::path(path).stem().string(); }
std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// Relies on Linux's /proc; where that link cannot be read the result is empty.
std::string ExecutableFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace engine::files
