#pragma once
// The sealed key-value data files (settings and profile).
//
// Plain text: a header line starting with "#", then "Key:Value" lines separated by "\n", no
// line break at the end. The whole text is sealed with StringCipher and the passphrase.
//
// Reading applies the lines in file order against a key table: "#" lines are skipped, every
// other line is logged as it is, trimmed, and split at ":". The key (lower-cased) is looked up;
// unknown keys and empty keys are ignored. Booleans and numbers take the piece between the first
// and second ":"; a text value keeps everything after the first ":" so a name like "Ann:Lee"
// survives a round trip. A line without ":" or a value that does not convert stops the read
// there; the lines before it stay applied.
//
// Failures come back as a Result (and go to the error log); nothing throws.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class DataFile {
 public:
  enum class Kind { Bool, Int, Float, Text };
  using Value = std::variant<bool, int32_t, float, std::string>;

  struct Entry {
    std::string key;  // as written, e.g. "MaxSpeed"; matched lower-cased
    Kind kind = Kind::Text;
    std::function<void(const Value&)> set;  // receives a value of `kind`
    std::function<std::string()> get;       // the value text to write
  };
  // Entries backed by a field of the caller; the field must outlive the table.
  static Entry Bool(std::string key, bool* field);
  static Entry Int(std::string key, int32_t* field);
  static Entry Float(std::string key, float* field);
  static Entry Text(std::string key, std::string* field);

  // Entries in write order.
  using Table = std::vector<Entry>;

  struct Result {
    bool ok = false;
    std::string error;
    explicit operator bool() const { return ok; }
  };

  // Reads the file, opens it with the passphrase and applies its lines.
  static Result Read(const std::string& path, const Table& table);
  static Result Read(const std::string& path, const Table& table, const std::string& passPhrase);

  // Applies already opened plain text; `source` names it in error messages.
  static Result Apply(const std::string& plainText, const Table& table, const std::string& source);

  // Header, then "\n" Key ":" value for each entry. Line breaks inside a text value would start a
  // new line in the file, so they are written as spaces.
  static std::string BuildText(const std::string& header, const Table& table);

  // Seals BuildText and replaces the file atomically (the old file stays on any failure).
  static Result Write(const std::string& path, const std::string& header, const Table& table);
  static Result Write(const std::string& path, const std::string& header, const Table& table,
                      const std::string& passPhrase);

  // Call when an existing file failed to read, before it is replaced: copies it to
  // path + ".unreadable" unless such a copy already exists, so a damaged profile or one sealed
  // under another passphrase is not lost. True when a copy exists afterwards.
  static bool PreserveUnreadable(const std::string& path);

  // Value conversions as the reader applies them.
  static std::optional<bool> ParseBool(std::string_view text);
  static std::optional<int32_t> ParseInt(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
};
