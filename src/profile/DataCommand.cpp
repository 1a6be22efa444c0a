/*
 * Opens or seals an encrypted data file from the command line, using the same passphrase both
 * ways. Plain text travels through the given streams, problems go to the error stream, and the
 * result is 0 on success or 2 on failure.
 */
#include "profile/DataCommand.h"

#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

#include "engine/Files.h"
#include "profile/Passphrase.h"
#include "profile/StringCipher.h"

namespace {

constexpr const char* kUsage = "usage: plankrunner data open FILE | plankrunner data seal FILE";

int Open(const std::string& path, std::ostream& out, std::ostream& err) {
  if (!engine::files::FileExists(path)) {
    err << "plankrunner data: cannot open '" << path << "': no such file\n";
    return 2;
  }
  std::optional<std::string> stored = engine::files::ReadAllText(path);
  if (!stored) {
    err << "plankrunner data: cannot read '" << path << "'\n";
    return 2;
  }
  StringCipher::Result opened = StringCipher::Decrypt(*stored, Passphrase::Get());
  if (!opened) {
    err << "plankrunner data: cannot open '" << path << "': " << opened.error << "\n";
    return 2;
  }
  // The added newline ends the output neatly; DataFileText takes it off again when the text is
  // sealed.
  out << opened.text << "\n";
  return 0;
}

std::string DataFileText(std::string text) {
  // Carriage returns go first, wherever they stand, so that trailing CRLF pairs are stripped too:
  // "a\r\n\r\n" becomes "a".
  std::erase(text, '\r');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The file is written last, after reading and encryption have succeeded, so a failure in either
// leaves it as it was.
int Seal(const std::string& path, std::istream& in, std::ostream& err) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    err << "plankrunner data: cannot read standard input\n";
    return 2;
  }
  StringCipher::Result sealed = StringCipher::Encrypt(DataFileText(std::move(text)), Passphrase::Get());
  if (!sealed) {
    err << "plankrunner data: cannot seal '" << path << "': " << sealed.error << "\n";
    return 2;
  }
  std::string error;
  if (!engine::files::WriteAllTextAtomic(path, sealed.text, &error)) {
    err << "plankrunner data: " << error << "\n";  // names the file and the problem
    return 2;
  }
  return 0;
}

}  // namespace

int RunDataCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.size() == 2 && args[0] == "open") return Open(args[1], out, err);
  if (args.size() == 2 && args[0] == "seal") return Seal(args[1], in, err);
  err << kUsage << "\n";
  return 2;
}
