// Films written through the encoder decode back to the frames and sound that went in; the
// loopback sound device mixes the game's sounds into memory at a fixed step.
#include "engine/video/FilmEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALAudioDevice.h"
#include "engine/FilmDecoding.h"
#include "scenario/SimRunner.h"

using namespace engine;

namespace {

// A picture that changes every frame (a bar moving across a gradient).
std::vector<uint8_t> Picture(int w, int h, int n) {
  // Rows are tightly packed RGBA, so callers pass w * 4 as the stride.
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      // The bar covers 11 columns around a centre that moves 4 pixels a picture and wraps at the
      // width: with w = 160, picture 10 centres it on column 40 and picture 40 is back on column
      // 0.
      bool bar = std::abs(x - (n * 4) % w) < 6;
      p[0] = bar ? 255 : uint8_t(x * 255 / w);
      p[1] = uint8_t(y * 255 / h);
      p[2] = bar ? 0 : 128;
      p[3] = 255;
    }
  return rgba;
}

// Interleaved stereo with the same 440 Hz tone in both channels. `offset` is the number of sample
// frames already produced, so consecutive chunks join without a jump in phase.
std::vector<int16_t> ToneSamples(int frames, int sampleRate, int offset) {
  std::vector<int16_t> stereo(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i)
    stereo[size_t(i) * 2] = stereo[size_t(i) * 2 + 1] =
        int16_t(12000 * std::sin(2 * M_PI * 440 * double(i + offset) / sampleRate));
  return stereo;
}

TEST(FilmEncoder, AFilmDecodesToItsFramesSizeDurationAndSound) {
  std::string dir = MakeTempDir("film");
  const std::string path = dir + "/clip.mp4";
  FilmEncoder film;
  FilmEncoder::Options options;
  options.width = 160;
  options.height = 96;
  options.fps = 30;
  std::string error;
  ASSERT_TRUE(film.Open(path, options, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path)) << "the film appears only when finished";
  // Sound frames that last as long as one picture: 48000 Hz at 30 pictures a second gives 1600.
  // Feeding this many after each picture keeps both streams equally long.
  const int perPicture = options.sampleRate / options.fps;
  for (int n = 0; n < 45; ++n) {
    std::vector<uint8_t> rgba = Picture(options.width, options.height, n);
    ASSERT_TRUE(film.AddPicture(rgba.data(), options.width * 4, n % 2 == 0, error)) << error;
    std::vector<int16_t> sound = ToneSamples(perPicture, options.sampleRate, n * perPicture);
    ASSERT_TRUE(film.AddSound(sound.data(), perPicture, error)) << error;
  }
  ASSERT_TRUE(film.Finish(error)) << error;

  DecodedFilm decoded = DecodeFilm(path);
  EXPECT_EQ(decoded.width, 160);
  EXPECT_EQ(decoded.height, 96);
  EXPECT_EQ(decoded.pictures, 45);
  // 45 pictures at 30 a second last 1.5 s.
  EXPECT_NEAR(decoded.seconds, 1.5, 0.1);
  EXPECT_TRUE(decoded.hasSound);
  // The tone peaks at 12000 of 32767, about 0.37, so 0.2 shows it is there while leaving room for
  // what the coding loses.
  EXPECT_GT(decoded.soundPeak, 0.2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no part file left";
  std::filesystem::remove_all(dir);
}

TEST(FilmEncoder, ACancelledOrRefusedFilmLeavesNothingBehind) {
  std::string dir = MakeTempDir("film");
  FilmEncoder film;
  FilmEncoder::Options options;
  options.width = 64;
  options.height = 64;
  std::string error;
  ASSERT_TRUE(film.Open(dir + "/cut.mp4", options, error)) << error;
  std::vector<uint8_t> rgba = Picture(64, 64, 0);
  ASSERT_TRUE(film.AddPicture(rgba.data(), 64 * 4, false, error)) << error;
  film.Cancel();
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // Three reasons to refuse: an extension that names no film format, a folder that does not exist,
  // and an odd width of 63. The encoder that was just cancelled is used again for all of them.
  const std::pair<std::string, FilmEncoder::Options> refused[] = {
      {dir + "/film.gif2", options},
      {dir + "/missing/folder/film.mp4", options},
      {dir + "/odd.mp4", FilmEncoder::Options{63, 64, 30, 48000, true}},
  };
  for (const auto& [path, o] : refused) {
    // Cleared so that a message left by the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(film.Open(path, o, error)) << path;
    EXPECT_FALSE(error.empty()) << path;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}

TEST(LoopbackAudio, TheGamesSoundsMixIntoMemoryAtTheCallersPace) {
  auto device = OpenALAudioDevice::OpenLoopback(48000);
  ASSERT_TRUE(device) << "OpenAL Soft has a loopback device";
  // Ownership of the device moves to the engine below; this plain pointer stays behind to pull
  // samples from it.
  OpenALAudioDevice* loopback = device.get();
  Engine engine;
  engine.SetAudioDevice(std::move(device));
  engine.RegisterScene(0, "film", [](Scene&) {});
  engine.LoadSceneNow(0);
  auto* source = engine.activeScene()->CreateObject("Skater")->AddComponent<AudioSource>();

  std::vector<int16_t> quiet(4800 * 2, 1);
  ASSERT_TRUE(loopback->RenderSamples(quiet.data(), 4800));
  // OpenAL Soft dithers 16-bit output, so silence is within a few steps of 0.
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](int16_t s) { return std::abs(int(s)) < 8; }))
      << "silence before a sound";

  // Half a second of tone, so the tenth of a second rendered below ends well inside the clip.
  std::vector<int16_t> mono(24000);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = int16_t(10000 * std::sin(2 * M_PI * 330 * double(i) / 48000));
  source->SetClip(std::make_shared<AudioClip>("tone", 48000, mono));
  source->Play();
  std::vector<int16_t> mixed(4800 * 2);
  ASSERT_TRUE(loopback->RenderSamples(mixed.data(), 4800));
  int peak = 0;
  for (int16_t s : mixed) peak = std::max(peak, std::abs(int(s)));
  // Far below the clip's 10000, so the check does not depend on the exact gain of the mix.
  EXPECT_GT(peak, 2000);
  engine.LoadSceneNow(0);
}

}  // namespace
