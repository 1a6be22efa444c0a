#include "engine/graphics/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace engine::jpeg {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// setjmp of the function that started the work. That function is plain C in spirit, so the jump
// skips no destructor.
struct ErrorManager {
  jpeg_error_mgr library;  // first, so the library's pointer to it is a pointer to this
  std::jmp_buf back;
  char why[JMSG_LENGTH_MAX];
};

[[noreturn]] void Refuse(j_common_ptr info, const char* why) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  std::snprintf(errors->why, sizeof errors->why, "%s", why);
  std::longjmp(errors->back, 1);
}

[[noreturn]] void Fail(j_common_ptr info) {
  char why[JMSG_LENGTH_MAX];
  info->err->format_message(info, why);
  Refuse(info, why);
}

// Warnings and trace messages would go to stderr; a damaged but decodable file decodes on.
void Quiet(j_common_ptr, int) {}

void LimitScans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans) return;
  char why[80];
  std::snprintf(why, sizeof why, "a progressive JPEG of more than %d scans", kMaxScans);
  Refuse(info, why);
}

// Adobe's CMYK, as Photoshop writes it (inverted), turned into RGB in place: both are 4 bytes a pixel.
void CmykToRgba(uint8_t* row, int width) {
  for (int x = 0; x < width; ++x, row += 4) {
    const int k = row[3];
    row[0] = uint8_t(row[0] * k / 255), row[1] = uint8_t(row[1] * k / 255), row[2] = uint8_t(row[2] * k / 255);
    row[3] = 255;
  }
}

// Reads the header and, when rgba is given, decodes the picture into it. Nothing with a
// destructor may live in this function (see ErrorManager).
bool Run(const uint8_t* data, size_t size, uint8_t* rgba, int* width, int* height, char* why) {
  jpeg_decompress_struct info{};
  ErrorManager errors;
  jpeg_progress_mgr progress{};
  info.err = jpeg_std_error(&errors.library);
  errors.library.error_exit = Fail;
  errors.library.emit_message = Quiet;
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    std::memcpy(why, errors.why, sizeof errors.why);
    return false;
  }
  jpeg_create_decompress(&info);
  progress.progress_monitor = LimitScans;
  info.progress = &progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (!rgba) {
    *width = int(info.image_width), *height = int(info.image_height);
    jpeg_destroy_decompress(&info);
    return true;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (int(info.output_width) != *width || int(info.output_height) != *height)
    Refuse(reinterpret_cast<j_common_ptr>(&info), "the picture is not the size given");
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgba + size_t(info.output_scanline) * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk) CmykToRgba(row, *width);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

bool ReadSize(const uint8_t* data, size_t size, int* width, int* height, std::string* why) {
  char reason[JMSG_LENGTH_MAX];
  if (Run(data, size, nullptr, width, height, reason)) return true;
  if (why) *why = reason;
  return false;
}

bool Decode(const uint8_t* data, size_t size, uint8_t* rgba, int width, int height, std::string* why) {
  char reason[JMSG_LENGTH_MAX];
  if (Run(data, size, rgba, &width, &height, reason)) return true;
  if (why) *why = reason;
  return false;
}

}  // namespace engine::jpeg
