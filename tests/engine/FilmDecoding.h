#pragma once
// Reads a film back through libavformat/libavcodec for the tests: size, pictures, duration and
// how loud its sound gets.
#include <string>

struct DecodedFilm {
  int width = 0, height = 0, pictures = 0;
  double seconds = 0;
  bool hasSound = false;
  double soundPeak = 0;  // largest decoded sample magnitude, 0..1
};

DecodedFilm DecodeFilm(const std::string& path);
