// The data-file reader under both key tables, and the plain-text round trip: what the reader
// applied, written back and read again, gives the same fields.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "profile/DataFile.h"
#include "profile/GameProfile.h"
#include "profile/Settings.h"
#include "profile/StringCipher.h"

namespace {

std::vector<std::string> Values(const DataFile::Table& table) {
  std::vector<std::string> values;
  for (const DataFile::Entry& entry : table) values.push_back(entry.get());
  return values;
}

bool SameFloat(const std::string& a, const std::string& b) {
  auto x = DataFile::ParseFloat(a), y = DataFile::ParseFloat(b);
  if (!x || !y) return false;
  if (std::isnan(*x) || std::isnan(*y)) return std::isnan(*x) && std::isnan(*y);
  // Seven significant digits are written, so a value may move by half a unit of the seventh.
  return *x == *y || std::fabs(*x - *y) <= 1e-6f * std::fmax(std::fabs(*x), std::fabs(*y)) ||
         std::fabs(*x - *y) <= 1e-44f;
}

// Writes what `table` holds, resets the fields, reads the text back and compares.
void RoundTrip(const DataFile::Table& table, const std::function<void()>& reset) {
  const std::vector<std::string> before = Values(table);
  const std::string written = DataFile::BuildText("#Header#", table);
  reset();
  if (!DataFile::Apply(written, table, "fuzz")) fuzz::Broken("a written text must read back");
  const std::vector<std::string> after = Values(table);
  for (size_t i = 0; i < table.size(); ++i) {
    switch (table[i].kind) {
      case DataFile::Kind::Float:
        if (!SameFloat(before[i], after[i])) fuzz::Broken("a float changed in the round trip");
        break;
      case DataFile::Kind::Text: {
        std::string expected = before[i];
        for (char& c : expected)
          if (c == '\n' || c == '\r') c = ' ';  // the writer keeps each value on its line
        if (after[i] != expected) fuzz::Broken("a text changed in the round trip");
        break;
      }
      default:
        if (after[i] != before[i]) fuzz::Broken("a value changed in the round trip");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  // Sealed and opened first, as the game reads it: the opened text is what the reader sees.
  const std::vector<uint8_t> salt(32, 7), iv(32, 9);
  StringCipher::Result sealed = StringCipher::EncryptWithSaltAndIv(fuzz::Text(data, size), "k", salt, iv);
  if (!sealed) fuzz::Broken("any text can be sealed");
  StringCipher::Result opened = StringCipher::Decrypt(sealed.text, "k");
  if (!opened) fuzz::Broken("a sealed text opens under its passphrase");

  Settings::ResetToDefaults();
  const DataFile::Table settings = Settings::FileTable();
  DataFile::Apply(opened.text, settings, "fuzz");
  RoundTrip(settings, [] { Settings::ResetToDefaults(); });

  GameProfile profile;
  const DataFile::Table player = profile.FileTable();
  DataFile::Apply(opened.text, player, "fuzz");
  RoundTrip(player, [&] {
    for (const DataFile::Entry& entry : player)
      entry.set(entry.kind == DataFile::Kind::Text ? DataFile::Value(std::string("?")) : DataFile::Value(int32_t(-7)));
  });
  return 0;
}
