#pragma once
// Shared by the settings, profile and catalogue tests: a fresh data folder per test, an engine
// whose platform points at it, and helpers to seal and open data files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Scene.h"
#include "profile/GameProfile.h"
#include "profile/Passphrase.h"
#include "profile/Settings.h"
#include "profile/StringCipher.h"

namespace profiletest {

namespace fs = std::filesystem;

class DataFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "plankrunner-profile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    engine.platform().SetDataFolder(dir);
    Settings::ResetToDefaults();
    GameProfile::ResetInstance();
  }
  void TearDown() override {
    Settings::ResetToDefaults();
    GameProfile::ResetInstance();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::string Path(const std::string& name) const { return dir + name; }

  // A fixed salt and IV: a file sealed under another passphrase then fails to open on every run,
  // not only on the 254 of 255 where random padding happens not to check out.
  void WriteSealed(const std::string& name, const std::string& plain, const std::string& pass = Passphrase::Get()) {
    StringCipher::Result sealed =
        StringCipher::EncryptWithSaltAndIv(plain, pass, std::vector<uint8_t>(32, 0x5A), std::vector<uint8_t>(32, 0xA5));
    ASSERT_TRUE(sealed) << sealed.error;
    ASSERT_TRUE(engine::files::WriteAllTextAtomic(Path(name), sealed.text));
  }
  // The plain text of a sealed file, or "<unreadable>".
  std::string OpenSealed(const std::string& name) const {
    auto stored = engine::files::ReadAllText(Path(name));
    if (!stored) return "<unreadable>";
    StringCipher::Result opened = StringCipher::Decrypt(*stored, Passphrase::Get());
    return opened ? opened.text : "<unreadable>";
  }
  std::string RawFile(const std::string& name) const {
    auto text = engine::files::ReadAllText(Path(name));
    return text ? *text : "";
  }

  // Registers `builder` as scene `index` and loads it now.
  engine::Scene& Load(int index, engine::SceneBuilder builder) {
    engine.RegisterScene(index, "Scene " + std::to_string(index), std::move(builder));
    EXPECT_TRUE(engine.LoadSceneNow(index));
    return *engine.activeScene();
  }

  std::string dir;
  engine::Engine engine;
};

}  // namespace profiletest
