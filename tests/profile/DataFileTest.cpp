/*
 * Pins down the stored "Key:Value" format and its sealed form on disk. A table ties keys to the
 * fields of a struct: BuildText() writes those fields as lines, Apply() parses lines back into
 * them, and Write() and Read() put encryption and the file around the two. The first tests work on
 * plain text; the DataFileDisk tests work in a folder of their own and cover passphrases,
 * encodings, failed writes and the copy kept of a file that does not open. Applying is not all or
 * nothing: fields set before a bad line keep their new values.
 */
#include "profile/DataFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/Files.h"
#include "engine/Log.h"
#include "profile/Passphrase.h"
#include "profile/StringCipher.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;

// The defaults matter: a case that applies nothing is compared with them, so a value in a test
// text proves little unless it differs from its default.
struct Fields {
  bool shadows = true;
  int32_t replayFreq = 25;
  float maxSpeed = 6.5f;
  std::string username = "start";

  // The entries point at this object's members, so a table must not outlive the object, and a copy
  // of the object needs a table of its own.
  DataFile::Table Table() {
    return {DataFile::Bool("Shadows", &shadows), DataFile::Int("ReplayFreq", &replayFreq),
            DataFile::Float("MaxSpeed", &maxSpeed), DataFile::Text("Username", &username)};
  }
  // Floats are compared exactly, which works here because both sides are the same decimal number
  // rounded to float.
  bool operator==(const Fields&) const = default;
};

// GoogleTest prints both sides of a failed comparison with this.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << "{" << f.shadows << ", " << f.replayFreq << ", " << f.maxSpeed << ", '" << f.username << "'}";
}

// A case names only what differs from the defaults, and the comparison then also proves that the
// other fields were left alone.
Fields With(std::function<void(Fields&)> change) {
  Fields f;
  change(f);
  return f;
}

// `expected` is the full state after reading, for failed texts too: with `ok` false it holds what
// the lines before the bad one had set.
struct ReadCase {
  const char* name;
  std::string text;
  bool ok;
  Fields expected;
};

TEST(DataFileRead, AppliesLinesByTheRules) {
  const Fields start;
  // An example: in "#H\nReplayFreq:3\nMaxSpeed:fast\nUsername:x" the first line is skipped for its
  // "#", ReplayFreq becomes 3, "fast" is no float and ends the reading, so the user name is still
  // "start".
  const ReadCase cases[] = {
      {"spaced line", "#H\n  MaxSpeed:7  ", true, With([](Fields& f) { f.maxSpeed = 7; })},
      {"key in capitals", "#H\n  MAXSPEED:7  ", true, With([](Fields& f) { f.maxSpeed = 7; })},
      {"space inside the key is part of it", "#H\nMaxSpeed :7", true, start},
      {"boolean in any case", "#H\nShadows: fAlSe ", true, With([](Fields& f) { f.shadows = false; })},
      {"boolean lower case", "#H\nShadows:false\nShadows: true", true, start},
      {"empty text value", "#H\nUsername:", true, With([](Fields& f) { f.username = ""; })},
      {"leading space of a text stays", "#H\nUsername: Ann  ", true, With([](Fields& f) { f.username = " Ann"; })},
      {"text keeps everything after the first colon", "#H\nUsername:Ann:Lee", true,
       With([](Fields& f) { f.username = "Ann:Lee"; })},
      {"numbers take only the second piece", "#H\nReplayFreq:5:junk\nMaxSpeed:1.5:2", true,
       With([](Fields& f) { f.replayFreq = 5, f.maxSpeed = 1.5f; })},
      {"empty boolean fails", "#H\nShadows:", false, start},
      {"empty integer fails", "#H\nReplayFreq:", false, start},
      {"empty float fails", "#H\nMaxSpeed:  ", false, start},
      {"bad value stops, earlier lines stay", "#H\nReplayFreq:3\nMaxSpeed:fast\nUsername:x", false,
       With([](Fields& f) { f.replayFreq = 3; })},
      {"line without colon stops", "#H\nReplayFreq:3\nUsername\nMaxSpeed:9", false,
       With([](Fields& f) { f.replayFreq = 3; })},
      {"empty line stops", "#H\nReplayFreq:3\n\nMaxSpeed:9", false, With([](Fields& f) { f.replayFreq = 3; })},
      {"trailing line break is an empty line", "#H\nReplayFreq:3\n", false, With([](Fields& f) { f.replayFreq = 3; })},
      {"hash lines anywhere are skipped", "#H\nReplayFreq:3\n#note without colon\n#\nMaxSpeed:9", true,
       With([](Fields& f) { f.replayFreq = 3, f.maxSpeed = 9; })},
      {"indented hash line is not skipped", "#H\n #note", false, start},
      {"leading colon ignored", "#H\n:5\n :Shadows:False", true, start},
      {"unknown key ignored", "#H\nArcade:nonsense\nReplayFreq:4", true, With([](Fields& f) { f.replayFreq = 4; })},
      {"later duplicate wins", "#H\nReplayFreq:3\nReplayFreq: 4", true, With([](Fields& f) { f.replayFreq = 4; })},
      {"integer range", "#H\nReplayFreq:-2147483648", true, With([](Fields& f) { f.replayFreq = -2147483647 - 1; })},
      {"integer overflow fails", "#H\nReplayFreq:2147483648", false, start},
      {"no header needed", "ReplayFreq:+8", true, With([](Fields& f) { f.replayFreq = 8; })},
      {"no-break spaces around a line are trimmed", "#H\n\u00A0MaxSpeed:7\u00A0", true,
       With([](Fields& f) { f.maxSpeed = 7; })},
      {"a name typed with a trailing ideographic space", "#H\nUsername:Ann\u3000\u2003", true,
       With([](Fields& f) { f.username = "Ann"; })},
      {"a no-break space after the colon stays", "#H\nUsername:\u00A0Ann", true,
       With([](Fields& f) { f.username = "\u00A0Ann"; })},
  };
  // Each case gets fresh fields and a fresh log, so nothing carries over and the error count
  // starts at 0.
  for (const ReadCase& c : cases) {
    Fields f;
    LogCapture log;
    DataFile::Result r = DataFile::Apply(c.text, f.Table(), "test");
    EXPECT_EQ(r.ok, c.ok) << c.name << ": " << r.error;
    EXPECT_EQ(f, c.expected) << c.name;
    // Reading stops at the first bad line, so a failed text logs one error however many lines
    // follow it.
    EXPECT_EQ(log.Count(LogLevel::Error), c.ok ? 0 : 1) << c.name;
  }
}

TEST(DataFileRead, LogsEachLineUnchangedExceptHashLines) {
  Fields f;
  LogCapture log;
  ASSERT_TRUE(DataFile::Apply("#Settings#\n  MaxSpeed:7  \n#x\nArcade:False", f.Table(), "test").ok);
  // Four lines go in and the two that start with "#" are not logged. The unknown key Arcade is
  // logged although it sets nothing, and the spaces around MaxSpeed stay as they were.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text, "  MaxSpeed:7  ");
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Lines()[1].text, "Arcade:False");
}

TEST(DataFileRead, ValueConversions) {
  EXPECT_EQ(DataFile::ParseInt(" \t-12 "), -12);
  EXPECT_EQ(DataFile::ParseInt("+007"), 7);
  EXPECT_EQ(DataFile::ParseInt("2147483647"), 2147483647);
  // The whole value must be decimal digits with at most one sign, so "1.0" fails instead of giving
  // 1. The last value does not fit into 32 bits and is refused, neither wrapped nor clamped.
  for (const char* bad : {"", "-", "1 2", "0x10", "1.0", "1e3", "--1", "99999999999999999999"})
    EXPECT_FALSE(DataFile::ParseInt(bad).has_value()) << bad;

  EXPECT_EQ(DataFile::ParseFloat(" 6.5 "), 6.5f);
  EXPECT_EQ(DataFile::ParseFloat("-.5"), -0.5f);
  EXPECT_EQ(DataFile::ParseFloat("5."), 5.0f);
  EXPECT_EQ(DataFile::ParseFloat("1E-05"), 1e-5f);
  EXPECT_EQ(DataFile::ParseFloat("1e+08"), 1e8f);
  EXPECT_EQ(DataFile::ParseFloat("1.2"), 1.2f);
  EXPECT_EQ(DataFile::ParseFloat("-Infinity"), -INFINITY);
  EXPECT_TRUE(std::isnan(*DataFile::ParseFloat("NaN")));
  // These rules are tighter than those of strtof, which takes "0x1p3" and "inf" and reads "6.5f"
  // as 6.5 by stopping early. Infinity is accepted spelled out, as above, but not in its short
  // form.
  for (const char* bad : {"", ".", "e5", "1e", "1.2.3", "0x1p3", "inf", "1,5", "6.5f", "- 1"})
    EXPECT_FALSE(DataFile::ParseFloat(bad).has_value()) << bad;

  EXPECT_EQ(DataFile::ParseBool(" TRUE\t"), true);
  EXPECT_EQ(DataFile::ParseBool("False"), false);
  for (const char* bad : {"", "1", "yes", "tru", "True1"}) EXPECT_FALSE(DataFile::ParseBool(bad).has_value()) << bad;
}

class DataFileDisk : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders. The folder is removed first, in case an earlier run with the same id left
    // files behind.
    dir_ = fs::temp_directory_path() / ("plankrunner-datafile-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Only the path is set here. No file exists until a test writes one, which MissingFileFails
    // relies on.
    path_ = (dir_ / "settings.data").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Seals like DataFile::Write but with a fixed salt and IV, so whether another passphrase
  // opens the file is settled once and for all rather than by the random padding.
  void WriteFixedSeal(const std::string& header, const DataFile::Table& table, const std::string& pass) {
    StringCipher::Result sealed =
        StringCipher::EncryptWithSaltAndIv(DataFile::BuildText(header, table), pass, std::vector<uint8_t>(32, 0x3C),
                                           std::vector<uint8_t>(32, 0xC3));
    ASSERT_TRUE(sealed.ok);
    ASSERT_TRUE(engine::files::WriteAllTextAtomic(path_, sealed.text));
  }
  // Gives "" when the file cannot be read, so a missing file shows up as a failed comparison and
  // not as a crash.
  std::string Stored() const { return engine::files::ReadAllText(path_).value_or(""); }

  fs::path dir_;
  std::string path_;
};

struct SettingsFields {
  bool postProcessing = false, fisheyeCam = false, terrain = false, shadows = true, replay = true;
  int32_t replayFreq = 25, qualityLevel = 0, haircut = 0;
  float deckLength = 1, deckWidth = 1, wheelSize = 1, popForce = 220, maxSpeed = 6.5f;

  DataFile::Table Table() {
    // The order of these entries is the order of the lines in the file, whatever the order of the
    // members: DeckWidth is written before DeckLength although it is declared after it.
    return {DataFile::Bool("PostProcessing", &postProcessing),
            DataFile::Bool("FisheyeCam", &fisheyeCam),
            DataFile::Bool("Terrains", &terrain),
            DataFile::Bool("Shadows", &shadows),
            DataFile::Bool("Replays", &replay),
            DataFile::Int("ReplayFreq", &replayFreq),
            DataFile::Int("QualityLevel", &qualityLevel),
            DataFile::Float("DeckWidth", &deckWidth),
            DataFile::Float("DeckLength", &deckLength),
            DataFile::Float("PopForce", &popForce),
            DataFile::Float("MaxSpeed", &maxSpeed),
            DataFile::Float("WheelSize", &wheelSize),
            DataFile::Int("Haircut", &haircut)};
  }
};

// A German locale in the process uses "," as its decimal point; stored files must not notice.
TEST(DataFileRead, NumbersUseAPointWhateverTheLocale) {
  // Copied into a string because setlocale returns a pointer to storage that its next call may
  // overwrite.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/install-deps.sh generates this locale";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // All conversions run while the German locale is set and their results are kept. The locale is
  // restored before the results are checked, so a failed check cannot leave it behind for other
  // tests.
  SettingsFields fields;
  fields.maxSpeed = 6.5f;
  fields.deckWidth = 1.25e-5f;
  const std::string text = DataFile::BuildText("#Settings#", fields.Table());
  const std::optional<float> point = DataFile::ParseFloat("6.5"), comma = DataFile::ParseFloat("6,5");
  std::setlocale(LC_ALL, before.c_str());

  EXPECT_NE(text.find("\nMaxSpeed:6.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nDeckWidth:1.25E-05\n"), std::string::npos) << text;
  EXPECT_EQ(point, 6.5f);
  EXPECT_FALSE(comma.has_value());
}

TEST_F(DataFileDisk, WritesTheDefaultSettingsAndReadsThemBack) {
  SettingsFields defaults;
  const std::string text = DataFile::BuildText("#Settings#", defaults.Table());
  EXPECT_EQ(text,
            "#Settings#\nPostProcessing:False\nFisheyeCam:False\nTerrains:False\nShadows:True\nReplays:True\n"
            "ReplayFreq:25\nQualityLevel:0\nDeckWidth:1\nDeckLength:1\nPopForce:220\nMaxSpeed:6.5\nWheelSize:1\n"
            "Haircut:0");
  // The count includes the header and has no line break after the last line, which would read back
  // as an empty line and fail.
  EXPECT_EQ(text.size(), 191u);

  ASSERT_TRUE(DataFile::Write(path_, "#Settings#", defaults.Table(), "pass").ok);
  auto stored = engine::files::ReadAllText(path_);
  ASSERT_TRUE(stored);
  // The 191 bytes are padded to 192. With 32 bytes of salt and 32 of IV that makes 256, which
  // Base64 turns into 86 groups of 4 characters, 344 in all.
  EXPECT_EQ(stored->size(), 344u);
  EXPECT_EQ(StringCipher::Decrypt(*stored, "pass").text, text);

  SettingsFields changed;
  changed.shadows = false;
  changed.deckWidth = 1.2f;
  changed.replayFreq = -3;
  ASSERT_TRUE(DataFile::Write(path_, "#Settings#", changed.Table(), "pass").ok);

  SettingsFields read;
  ASSERT_TRUE(DataFile::Read(path_, read.Table(), "pass").ok);
  EXPECT_FALSE(read.shadows);
  EXPECT_EQ(read.deckWidth, 1.2f);
  EXPECT_EQ(read.replayFreq, -3);

  WriteFixedSeal("#Settings#", changed.Table(), "pass");
  // Starts with shadows on while the file says False, so finding it still on proves that no line
  // was applied.
  SettingsFields foreign;
  LogCapture log;
  DataFile::Result r = DataFile::Read(path_, foreign.Table(), "other");
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(foreign.shadows);  // nothing applied
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FALSE(log.Contains("other")) << "the passphrase must never reach the log";
}

// Files an editor saved again: a UTF-8 byte-order mark or UTF-16 in either byte order still
// open; UTF-16 without a mark is not guessed at.
TEST_F(DataFileDisk, ByteOrderMarksAndUtf16FilesOpen) {
  Fields f;
  f.replayFreq = 12;
  WriteFixedSeal("#P#", f.Table(), "pass");
  const std::string sealed = Stored();
  auto utf16 = [&](bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    // A zero byte beside each character is valid UTF-16 because the sealed text is plain ASCII:
    // "A" becomes 41 00 in little endian and 00 41 in big endian.
    for (char c : sealed) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;
  };
  const Case cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + sealed, true},
      {"UTF-16 little endian", utf16(false, true), true},
      {"UTF-16 big endian", utf16(true, true), true},
      {"UTF-16 without a mark", utf16(false, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(engine::files::WriteAllTextAtomic(path_, c.bytes));
    Fields read;
    LogCapture quiet;
    EXPECT_EQ(DataFile::Read(path_, read.Table(), "pass").ok, c.opens);
    // 12 is the stored value, 25 the default that stays when the file does not open.
    EXPECT_EQ(read.replayFreq, c.opens ? 12 : 25);
  }
}

TEST_F(DataFileDisk, TextValuesSurviveRoundTrip) {
  Fields f;
  // Both the leading space and the colon are at risk in this format: the reader must split at the
  // first colon only and trim a text at its end only.
  f.username = " Ann:Lee";
  ASSERT_TRUE(DataFile::Write(path_, "#PlayerData#", f.Table(), "pass").ok);
  Fields g;
  ASSERT_TRUE(DataFile::Read(path_, g.Table(), "pass").ok);
  EXPECT_EQ(g.username, " Ann:Lee");

  f.username = "two\nReplayFreq:999";  // a line break must not smuggle in a line
  // The break is written as a space. Left in, it would start a second ReplayFreq line after the
  // real one, and since the later duplicate wins, reading the file would give 999.
  EXPECT_EQ(DataFile::BuildText("#P#", f.Table()),
            "#P#\nShadows:True\nReplayFreq:25\nMaxSpeed:6.5\nUsername:two ReplayFreq:999");
}

TEST_F(DataFileDisk, MissingFileFails) {
  Fields f;
  LogCapture log;
  EXPECT_FALSE(DataFile::Read(path_, f.Table(), "pass").ok);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(DataFileDisk, PassphraseFromEnvironmentSealsTheFile) {
  ::setenv("PLANKRUNNER_DATA_PASSPHRASE", "from-env", 1);
  EXPECT_EQ(Passphrase::Get(), "from-env");
  Fields f;
  const std::string text = DataFile::BuildText("#P#", f.Table());
  // Without a passphrase argument, Write() seals with the one from Passphrase::Get(), here the
  // value of the environment variable.
  ASSERT_TRUE(DataFile::Write(path_, "#P#", f.Table()).ok);
  // Only the passphrase that sealed it opens the file to exactly its text.
  EXPECT_EQ(StringCipher::Decrypt(Stored(), "from-env").text, text);
  ::unsetenv("PLANKRUNNER_DATA_PASSPHRASE");
  // Get() follows the environment at the time of the call: with the variable gone it falls back to
  // another passphrase, which must not be empty.
  EXPECT_NE(Passphrase::Get(), "from-env");
  EXPECT_FALSE(Passphrase::Get().empty());
  ASSERT_TRUE(DataFile::Write(path_, "#P#", f.Table()).ok);
  EXPECT_EQ(StringCipher::Decrypt(Stored(), Passphrase::Get()).text, text);
}

TEST_F(DataFileDisk, InterruptedOrFailedWritesLeaveAReadableFile) {
  Fields f;
  f.replayFreq = 3;
  ASSERT_TRUE(DataFile::Write(path_, "#P#", f.Table(), "pass").ok);

  // A write that died before its rename leaves a partial temporary file beside the real one.
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(path_ + ".tmp.keep", "garbage"));
  // The garbage now has the very name that a write to path_ uses for its temporary file. Reading
  // must ignore it, and the next write must replace it without stumbling over it.
  fs::rename(path_ + ".tmp.keep", path_ + ".tmp");
  Fields g;
  ASSERT_TRUE(DataFile::Read(path_, g.Table(), "pass").ok);
  EXPECT_EQ(g.replayFreq, 3);
  f.replayFreq = 4;
  ASSERT_TRUE(DataFile::Write(path_, "#P#", f.Table(), "pass").ok);
  ASSERT_TRUE(DataFile::Read(path_, g.Table(), "pass").ok);
  EXPECT_EQ(g.replayFreq, 4);

  // A write that cannot create its temporary file fails and keeps the old content.
  fs::create_directory(path_ + ".tmp");
  // The last write renamed its temporary file away, so the name was free for a directory. A
  // directory cannot be opened as a file, so the write fails before it touches path_, and 4 stays
  // on disk.
  f.replayFreq = 5;
  {
    LogCapture log;
    EXPECT_FALSE(DataFile::Write(path_, "#P#", f.Table(), "pass").ok);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
  }
  ASSERT_TRUE(DataFile::Read(path_, g.Table(), "pass").ok);
  EXPECT_EQ(g.replayFreq, 4);
}

TEST_F(DataFileDisk, UnreadableFileIsKeptOnceBeforeReplacement) {
  const std::string backup = path_ + ".unreadable";
  EXPECT_FALSE(DataFile::PreserveUnreadable(path_));  // nothing to keep
  EXPECT_FALSE(engine::files::FileExists(backup));

  Fields f;
  WriteFixedSeal("#P#", f.Table(), "someone-else");
  // The sealed bytes themselves are remembered, so the checks below show that the copy is exact,
  // even though this passphrase cannot open it.
  const std::string original = *engine::files::ReadAllText(path_);
  {
    LogCapture log;
    ASSERT_FALSE(DataFile::Read(path_, f.Table(), "pass").ok);
    // This has to come before the Write() below, which replaces the file and with it the only copy
    // of the old content.
    EXPECT_TRUE(DataFile::PreserveUnreadable(path_));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
  ASSERT_TRUE(DataFile::Write(path_, "#P#", f.Table(), "pass").ok);
  EXPECT_EQ(*engine::files::ReadAllText(backup), original);
  EXPECT_TRUE(DataFile::Read(path_, f.Table(), "pass").ok);

  // A later damaged file does not overwrite the first copy.
  ASSERT_TRUE(engine::files::WriteAllTextAtomic(path_, "damaged"));
  // Still true although nothing new is copied: the result says that a kept copy exists, not that
  // this call made it.
  EXPECT_TRUE(DataFile::PreserveUnreadable(path_));
  EXPECT_EQ(*engine::files::ReadAllText(backup), original);
}

}  // namespace
