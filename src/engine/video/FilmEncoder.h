#pragma once
// Writes a film file (H.264 + AAC in MP4, or VP9/Opus-style WebM, as the file name's extension
// picks) from pictures and sound handed over at a fixed step, through libavformat/libavcodec.
// The film is written beside its final name and moved there by Finish, so a cancelled or failed
// export never leaves a half file behind.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class FilmEncoder {
 public:
  struct Options {
    int width = 1280, height = 720;  // even numbers
    int fps = 30;
    int sampleRate = 48000;  // of the 16-bit stereo sound given to AddSound
    bool sound = true;
  };

  // Where the film at `path` is written until Finish moves it there: beside it, so the final
  // rename stays on one file system.
  static std::string PartPathOf(const std::string& path) {
    const size_t name = path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1;
    return path.substr(0, name) + "." + path.substr(name) + ".part";
  }

  FilmEncoder();
  ~FilmEncoder();  // cancels a film that was not finished
  FilmEncoder(const FilmEncoder&) = delete;
  FilmEncoder& operator=(const FilmEncoder&) = delete;

  // Starts a film at `path` (".mp4" or ".webm"). False with `error` when it cannot.
  bool Open(const std::string& path, const Options& options, std::string& error);
  // One picture of width x height RGBA pixels, rows `strideBytes` apart; bottomUp for rows
  // read back from OpenGL (last row first).
  bool AddPicture(const uint8_t* rgba, int strideBytes, bool bottomUp, std::string& error);
  // Interleaved stereo samples; any count, they are cut into the encoder's frames here.
  bool AddSound(const int16_t* stereo, int frames, std::string& error);
  // Flushes both encoders, closes the file and moves it to its name.
  bool Finish(std::string& error);
  // Drops the film: nothing is left on disk.
  void Cancel();

  long picturesWritten() const;
  // Seconds spent so far in each step of the film's making (read before Finish).
  struct Timing {
    double converting = 0;        // RGBA to the encoder's YUV
    double encodingPictures = 0;  // the video encoder and the file
    double encodingSound = 0;     // the sound encoder and the file
  };
  Timing timing() const;
  bool isOpen() const { return impl_ != nullptr; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
