#pragma once
// Reads a film back through libavformat/libavcodec for the tests: size, pictures, duration and
// how loud its sound gets.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedFilm {
  int width = 0, height = 0, pictures = 0;
  double seconds = 0;
  bool hasSound = false;
  double soundPeak = 0;             // largest decoded sample magnitude, 0..1
  std::vector<double> soundLevels;  // root mean square of each tenth of a second, 0..1
};

DecodedFilm DecodeFilm(const std::string& path);

// The film's picture number `index` as RGB bytes, row by row from the top; empty when the film
// has no such picture.
std::vector<uint8_t> FilmPicture(const std::string& path, int index, int& width, int& height);
