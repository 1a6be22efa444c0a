#pragma once
// JPEG images through libjpeg-turbo, from memory, for Texture.
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::jpeg {

// Progressive images with more scans than this are refused: each scan is a pass over the whole
// picture, and a small file of thousands of scans would keep the decoder busy for minutes.
// Encoders write about ten.
constexpr int kMaxScans = 500;

// True for data that starts like a JPEG (its start-of-image marker).
bool LooksLikeJpeg(const uint8_t* data, size_t size);

// The width and height the header declares, without decoding the picture. False (and `why`
// set to the library's reason) for a damaged header.
bool ReadSize(const uint8_t* data, size_t size, int* width, int* height, std::string* why);

// Decodes into `rgba`, which holds width x height RGBA pixels (the size ReadSize gave), rows top
// to bottom. Damaged but decodable data decodes as far as it goes, the way a browser shows such
// a file. False (and `why` set) when the picture cannot be decoded.
bool Decode(const uint8_t* data, size_t size, uint8_t* rgba, int width, int height, std::string* why);

}  // namespace engine::jpeg
