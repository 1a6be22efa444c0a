/*
 * Moves named values between a caller's fields and a sealed text file. Reading takes the stored
 * text through StringCipher::Decrypt into Apply, which matches lines to table entries and hands
 * converted values to their setters. Writing collects the getters' texts in BuildText, seals them
 * and replaces the file. The table is the link to the caller's data in both directions, so one
 * table serves reading and writing. Errors met on the way are logged and returned by Fail.
 */
#include "profile/DataFile.h"

#include <cerrno>
#include <locale.h>
#include <cstdlib>
#include <limits>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "profile/Passphrase.h"
#include "profile/StringCipher.h"

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. Bytes
// of multi-byte UTF-8 characters never match, so trimming cannot cut into one.
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAscii(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Lines are trimmed of all Unicode white space (a name typed on a phone may end in a
// no-break space), not only ASCII.
constexpr std::string_view kWideSpaces[] = {"\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80",
                                            "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
                                            "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
                                            "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
                                            "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};

// Returns a view into the caller's bytes, so the result must not outlive them.
std::string_view TrimUnicode(std::string_view s) {
  // Removing one space can expose another kind, so passes repeat until one finds no wide space.
  // For "Ann", a no-break space and a blank, the first pass drops the blank and then the no-break
  // space; the second changes nothing and ends the loop.
  for (bool changed = true; changed;) {
    changed = false;
    s = TrimAscii(s);
    for (std::string_view w : kWideSpaces) {
      if (s.starts_with(w)) s.remove_prefix(w.size()), changed = true;
      if (s.ends_with(w)) s.remove_suffix(w.size()), changed = true;
    }
  }
  return s;
}

// Changes ASCII letters only and leaves UTF-8 bytes alone, so the result does not depend on the
// locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return a.size() == b.size() && Lower(a) == Lower(b); }

const char* KindName(DataFile::Kind kind) {
  switch (kind) {
    case DataFile::Kind::Bool: return "boolean";
    case DataFile::Kind::Int: return "integer";
    case DataFile::Kind::Float: return "float";
    case DataFile::Kind::Text: return "text";
  }
  return "";
}

// The alternative stored in the Value must match `kind`: the setters fetch it with std::get, which
// throws on any other. Text converts whatever it holds, even when empty.
std::optional<DataFile::Value> Convert(DataFile::Kind kind, std::string_view text) {
  switch (kind) {
    case DataFile::Kind::Bool:
      if (auto v = DataFile::ParseBool(text)) return DataFile::Value(*v);
      return std::nullopt;
    case DataFile::Kind::Int:
      if (auto v = DataFile::ParseInt(text)) return DataFile::Value(*v);
      return std::nullopt;
    case DataFile::Kind::Float:
      if (auto v = DataFile::ParseFloat(text)) return DataFile::Value(*v);
      return std::nullopt;
    case DataFile::Kind::Text: return DataFile::Value(std::string(text));
  }
  return std::nullopt;
}

DataFile::Result Ok() { return {true, {}}; }
DataFile::Result Fail(std::string error) {
  // Logged first, because the move in the return gives the string away.
  engine::Log::Error(error);
  return {false, std::move(error)};
}

}  // namespace

// Both closures keep the pointer, not the value: `get` reads the field when the file is written,
// not when the table is built.
DataFile::Entry DataFile::Bool(std::string key, bool* field) {
  return {std::move(key), Kind::Bool, [field](const Value& v) { *field = std::get<bool>(v); },
          [field] { return engine::FormatBool(*field); }};
}

DataFile::Entry DataFile::Int(std::string key, int32_t* field) {
  return {std::move(key), Kind::Int, [field](const Value& v) { *field = std::get<int32_t>(v); },
          [field] { return std::to_string(*field); }};
}

DataFile::Entry DataFile::Float(std::string key, float* field) {
  return {std::move(key), Kind::Float, [field](const Value& v) { *field = std::get<float>(v); },
          [field] { return engine::FormatFloat(*field); }};
}

DataFile::Entry DataFile::Text(std::string key, std::string* field) {
  return {std::move(key), Kind::Text, [field](const Value& v) { *field = std::get<std::string>(v); },
          [field] { return *field; }};
}

// Zero bytes at either end are dropped along with white space, trimming again after each one. Only
// "true" and "false" in any letter case are accepted; "1" or "yes" gives nullopt.
std::optional<bool> DataFile::ParseBool(std::string_view text) {
  std::string_view t = TrimUnicode(text);
  while (!t.empty() && t.front() == '\0') t = TrimUnicode(t.substr(1));
  while (!t.empty() && t.back() == '\0') t = TrimUnicode(t.substr(0, t.size() - 1));
  if (EqualsIgnoreCase(t, "true")) return true;
  if (EqualsIgnoreCase(t, "false")) return false;
  return std::nullopt;
}

// Accepts one optional sign followed directly by digits, so "+5" is 5 while "- 5" and "5.0" are
// refused.
std::optional<int32_t> DataFile::ParseInt(std::string_view text) {
  std::string_view t = TrimAscii(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  // Accumulate as a negative number so that the most negative 32-bit value fits.
  int64_t value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 - (c - '0');
    // Checking after each digit keeps the running value far from 64-bit overflow, however long the
    // text is.
    if (value < int64_t(std::numeric_limits<int32_t>::min())) return std::nullopt;
  }
  if (!negative) {
    // The positive range is one shorter: "2147483648" passes the check in the loop but is refused
    // here, while "-2147483648" is valid.
    if (-value > int64_t(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return int32_t(-value);
  }
  return int32_t(value);
}

// Checks the grammar by hand and copies the accepted characters to `normal`, so strtof_l never
// sees the other forms it knows, such as hexadecimal. "1.5E3" gives 1500, ".5" and "5." are valid,
// "1,5" and "0x10" are not.
std::optional<float> DataFile::ParseFloat(std::string_view text) {
  std::string_view t = TrimAscii(text);
  std::string sign;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    sign = std::string(1, t.front());
    t.remove_prefix(1);
  }
  // The writer's texts for the non-finite values.
  if (sign.empty() && EqualsIgnoreCase(t, "nan")) return std::numeric_limits<float>::quiet_NaN();
  if (EqualsIgnoreCase(t, "infinity"))
    return sign == "-" ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();

  // Numbers use "." whatever the process's locale, so a file reads the same on every machine.
  std::string normal = sign;
  size_t digits = 0;
  size_t i = 0;
  bool fraction = false;
  while (i < t.size()) {
    if (t[i] >= '0' && t[i] <= '9') {
      normal += t[i++];
      ++digits;
    } else if (!fraction && t[i] == '.') {
      normal += t[i++];
      fraction = true;
    } else {
      break;
    }
  }
  // Refuses an empty text, a sign alone and a lone ".".
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    normal += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
    size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') normal += t[i++], ++expDigits;
    // An exponent needs at least one digit, so "1e" and "1e+" are refused.
    if (expDigits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // Values beyond the float range become infinity, as the number parsers of game platforms do.
  char* end = nullptr;
  errno = 0;
  // Created on the first call and kept for the life of the process, so later calls pay nothing for
  // it.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  float value = strtof_l(normal.c_str(), &end, cLocale);
  if (end != normal.c_str() + normal.size()) return std::nullopt;
  return value;
}

DataFile::Result DataFile::Read(const std::string& path, const Table& table) {
  return Read(path, table, Passphrase::Get());
}

// If reading or opening fails, no field has changed. If Apply fails, the entries set before the
// bad line keep their new values.
DataFile::Result DataFile::Read(const std::string& path, const Table& table, const std::string& passPhrase) {
  std::optional<std::string> stored = engine::files::ReadAllText(path);
  if (!stored) return Fail("Cannot read data file '" + path + "'");
  StringCipher::Result opened = StringCipher::Decrypt(*stored, passPhrase);
  if (!opened) return Fail("Cannot open data file '" + path + "': " + opened.error);
  return Apply(opened.text, table, "data file '" + path + "'");
}

DataFile::Result DataFile::Apply(const std::string& plainText, const Table& table, const std::string& source) {
  size_t start = 0;
  for (int lineNumber = 1;; ++lineNumber) {
    size_t end = plainText.find('\n', start);
    std::string_view line(plainText.data() + start, (end == std::string::npos ? plainText.size() : end) - start);
    // Tested before trimming, so a line with a blank before its "#" counts as data.
    if (!line.starts_with('#')) {
      engine::Log::Info(line);
      std::string_view trimmed = TrimUnicode(line);
      size_t colon = trimmed.find(':');
      if (colon == std::string_view::npos)
        return Fail("Bad line " + std::to_string(lineNumber) + " in " + source + ": no ':'");
      // The line was trimmed but not the space before the colon: "Balance :5" yields the key
      // "balance " and matches no entry named "Balance".
      std::string key = Lower(trimmed.substr(0, colon));
      std::string_view rest = trimmed.substr(colon + 1);
      if (!key.empty()) {
        for (const Entry& entry : table) {
          if (Lower(entry.key) != key) continue;
          // A number in "Balance:50:old" is read from "50"; a text value keeps even the blanks
          // right after its colon.
          std::string_view value = entry.kind == Kind::Text ? rest : rest.substr(0, rest.find(':'));
          std::optional<Value> converted = Convert(entry.kind, value);
          if (!converted)
            return Fail("Bad line " + std::to_string(lineNumber) + " in " + source + ": '" + std::string(value) +
                        "' is not a valid " + KindName(entry.kind) + " for " + entry.key);
          entry.set(*converted);
          break;
        }
      }
    }
    // The last line ends without a line break, so the loop stops after handling it, not before.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return Ok();
}

// The header is copied unchanged and must start with "#", or Apply would take it for a data line.
// Each line break character becomes one space, so "A\r\nB" is written with two.
std::string DataFile::BuildText(const std::string& header, const Table& table) {
  std::string text = header;
  for (const Entry& entry : table) {
    std::string value = entry.get();
    for (char& c : value)
      if (c == '\n' || c == '\r') c = ' ';
    text += '\n';
    text += entry.key;
    text += ':';
    text += value;
  }
  return text;
}

DataFile::Result DataFile::Write(const std::string& path, const std::string& header, const Table& table) {
  return Write(path, header, table, Passphrase::Get());
}

DataFile::Result DataFile::Write(const std::string& path, const std::string& header, const Table& table,
                                 const std::string& passPhrase) {
  // Sealing comes before any file access, so a failure here leaves the old file untouched.
  StringCipher::Result sealed = StringCipher::Encrypt(BuildText(header, table), passPhrase);
  if (!sealed) return Fail("Cannot seal data file '" + path + "': " + sealed.error);
  std::string error;
  if (!engine::files::WriteAllTextAtomic(path, sealed.text, &error)) return Fail("Cannot write data file: " + error);
  return Ok();
}

// Copies the bytes still sealed, so the copy can be opened later with the right passphrase. False
// means that there was nothing to copy or that copying failed.
bool DataFile::PreserveUnreadable(const std::string& path) {
  const std::string backup = path + ".unreadable";
  if (engine::files::FileExists(backup)) return true;  // the first damaged copy is the one kept
  if (!engine::files::FileExists(path)) return false;
  auto bytes = engine::files::ReadAllBytes(path);
  std::string error;
  if (!bytes || !engine::files::WriteAllTextAtomic(backup, std::string(bytes->begin(), bytes->end()), &error)) {
    engine::Log::Error("Cannot keep unreadable data file '" + path + "' as '" + backup + "' " + error);
    return false;
  }
  engine::Log::Warning("Kept unreadable data file '" + path + "' as '" + backup + "'");
  return true;
}
