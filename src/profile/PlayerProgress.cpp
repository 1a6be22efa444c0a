/*
 * Keeps progress as text lines in one map, looked up by lower-cased key, and turns them into flags
 * and numbers only when asked. Load decrypts the file, collects its keys and lets DataFile hand
 * the values to the map; Save builds a table from the map for DataFile to write. The setters
 * change memory only, so a change lasts only once Save has succeeded.
 */
#include "profile/PlayerProgress.h"

#include <algorithm>

#include "engine/Files.h"
#include "engine/Log.h"
#include "profile/DataFile.h"
#include "profile/Passphrase.h"
#include "profile/StringCipher.h"

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

bool PlayerProgress::Load() {
  // Cleared before any return, so values of an earlier load never outlive a missing or unreadable
  // file.
  lines_.clear();
  const std::string path = Path();
  if (!engine::files::FileExists(path)) return true;
  std::optional<std::string> stored = engine::files::ReadAllText(path);
  StringCipher::Result opened;
  if (stored) opened = StringCipher::Decrypt(*stored, Passphrase::Get());
  if (!stored || !opened) {
    engine::Log::Error("Cannot open progress file '" + path + "'" + (stored ? ": " + opened.error : ""));
    DataFile::PreserveUnreadable(path);
    return false;
  }
  // The table is made of the file's own keys, so lines of goals or parks this build does not
  // know survive the next write.
  DataFile::Table table;
  std::map<std::string, std::string> written;  // lower-cased key -> as written
  for (size_t start = 0; start <= opened.text.size();) {
    size_t end = opened.text.find('\n', start);
    // The last line may lack a line break; start then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = opened.text.size();
    const std::string line = opened.text.substr(start, end - start);
    start = end + 1;
    const size_t colon = line.find(':');
    if (line.starts_with('#') || colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    // A key of blanks only is erased whole and skipped below.
    key.erase(0, key.find_first_not_of(" \t"));
    if (key.empty() || written.count(Lower(key))) continue;
    written[Lower(key)] = key;
    table.push_back({key, DataFile::Kind::Text,
                     [this, key](const DataFile::Value& v) {
                       std::string value = std::get<std::string>(v);
                       value.erase(0, value.find_first_not_of(" \t"));
                       // For a blank value the search gives npos, and npos + 1 wraps to 0, which
                       // is still a valid position.
                       value.erase(value.find_last_not_of(" \t") + 1);
                       lines_[Lower(key)] = {key, value};
                     },
                     [] { return std::string(); }});
  }
  const DataFile::Result result = DataFile::Apply(opened.text, table, "progress file '" + path + "'");
  if (!result) {
    DataFile::PreserveUnreadable(path);
    return false;
  }
  return true;
}

bool PlayerProgress::Save() const {
  DataFile::Table table;
  for (const auto& [lower, line] : lines_) {
    const std::string value = line.value;
    table.push_back({line.key, DataFile::Kind::Text, [](const DataFile::Value&) {}, [value] { return value; }});
  }
  return bool(DataFile::Write(Path(), kHeader, table));
}

std::string PlayerProgress::ParkKey(const std::string& parkPath) {
  std::string key = engine::files::FileNameWithoutExtension(parkPath);
  // A key ends at its first ':' and a line at its line break.
  std::replace_if(
      key.begin(), key.end(), [](char c) { return c == ':' || c == '\n' || c == '\r'; }, '_');
  return key;
}

bool PlayerProgress::GoalMet(const std::string& park, const std::string& goalId) const {
  return Bool("Goal." + park + "." + goalId);
}

void PlayerProgress::SetGoalMet(const std::string& park, const std::string& goalId) {
  Set("Goal." + park + "." + goalId, "True");
}

bool PlayerProgress::Bool(const std::string& key) const {
  auto it = lines_.find(Lower(key));
  return it != lines_.end() && DataFile::ParseBool(it->second.value).value_or(false);
}

int PlayerProgress::Int(const std::string& key) const {
  auto it = lines_.find(Lower(key));
  return it == lines_.end() ? 0 : DataFile::ParseInt(it->second.value).value_or(0);
}

void PlayerProgress::Set(const std::string& key, const std::string& value) {
  Line& line = lines_[Lower(key)];
  // An existing line keeps the spelling it was read with, so a write does not change the letter
  // case of its key.
  if (line.key.empty()) line.key = key;
  line.value = value;
}

// A missing or unparsable value counts as 0, so a first value must be above 0 to be stored. With
// 500 stored, 500 returns false and 501 replaces it.
bool PlayerProgress::Raise(const std::string& key, int value) {
  if (value <= Int(key)) return false;
  Set(key, std::to_string(value));
  return true;
}
