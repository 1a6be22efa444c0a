/*
 * Reads film files back through FFmpeg, either to measure a whole film or to fetch one picture
 * from it. Measuring decodes the sound but only counts the video packets, while fetching decodes
 * video up to the wanted picture and converts it to RGB. The two functions share no state: each
 * opens the file, walks its packets and releases everything itself. A file that cannot be opened
 * gives an empty result, not an error.
 */
#include "engine/FilmDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

DecodedFilm DecodeFilm(const std::string& path) {
  DecodedFilm film;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return film;
  avformat_find_stream_info(format, nullptr);
  // The container's duration counts in units of 1 / AV_TIME_BASE, which is a microsecond:
  // 2,500,000 becomes 2.5 s.
  film.seconds = double(format->duration) / AV_TIME_BASE;
  int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVCodecContext* sound = nullptr;
  if (videoIndex >= 0) {
    film.width = format->streams[videoIndex]->codecpar->width;
    film.height = format->streams[videoIndex]->codecpar->height;
  }
  if (audioIndex >= 0) {
    film.hasSound = true;
    const AVCodec* codec = avcodec_find_decoder(format->streams[audioIndex]->codecpar->codec_id);
    sound = avcodec_alloc_context3(codec);
    // The context must receive the stream's parameters before it is opened, since the decoder
    // takes its setup from them.
    avcodec_parameters_to_context(sound, format->streams[audioIndex]->codecpar);
    avcodec_open2(sound, codec, nullptr);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // A tenth of a second of samples, for example 4800 at 48 kHz. The lower bound of 1 keeps the
  // division by the window size valid.
  const int window = sound ? std::max(1, sound->sample_rate / 10) : 1;
  double squares = 0;
  int inWindow = 0;
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == videoIndex) ++film.pictures;
    if (packet->stream_index == audioIndex && sound && avcodec_send_packet(sound, packet) >= 0)
      while (avcodec_receive_frame(sound, frame) >= 0)
        if (frame->format == AV_SAMPLE_FMT_FLTP)
          for (int i = 0; i < frame->nb_samples; ++i) {
            // In planar float each channel has its own plane, so this reads the first channel and
            // leaves the others out.
            const double v = double(reinterpret_cast<float*>(frame->data[0])[i]);
            film.soundPeak = std::max(film.soundPeak, std::abs(v));
            squares += v * v;
            // Windows run on across frames and packets. Each level is a root mean square: 4800
            // samples of 0.5 sum to 1200, and the root of 1200 / 4800 is 0.5. An unfilled last
            // window is dropped.
            if (++inWindow == window) {
              film.soundLevels.push_back(std::sqrt(squares / window));
              squares = 0;
              inWindow = 0;
            }
          }
    av_packet_unref(packet);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  if (sound) avcodec_free_context(&sound);
  avformat_close_input(&format);
  return film;
}

// Index counts decoded pictures from 0. The result is rows of width * 3 bytes without padding, or
// empty if the film has no such picture. Width and height are written only once that picture is
// reached.
std::vector<uint8_t> FilmPicture(const std::string& path, int index, int& width, int& height) {
  std::vector<uint8_t> rgb;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return rgb;
  avformat_find_stream_info(format, nullptr);
  int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) {
    avformat_close_input(&format);
    return rgb;
  }
  const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
  AVCodecContext* video = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(video, format->streams[stream]->codecpar);
  avcodec_open2(video, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int seen = 0;
  // One packet can release no picture or several, so this drains the decoder until it runs dry or
  // the wanted picture is stored.
  auto take = [&] {
    while (rgb.empty() && avcodec_receive_frame(video, frame) >= 0)
      if (seen++ == index) {
        width = frame->width;
        height = frame->height;
        // swscale's vector code writes whole aligned blocks, past the end of a row of
        // width * 3 bytes: it converts into a buffer of its own alignment, then rows are copied.
        uint8_t* converted[4] = {};
        int convertedStride[4] = {};
        if (av_image_alloc(converted, convertedStride, width, height, AV_PIX_FMT_RGB24, 64) < 0) return;
        // Source and target size are equal, so only the pixel format changes.
        SwsContext* toRgb = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_RGB24,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
        sws_scale(toRgb, frame->data, frame->linesize, 0, height, converted, convertedStride);
        sws_freeContext(toRgb);
        rgb.resize(size_t(width) * height * 3);
        // The strides differ: at width 33 a row holds 99 bytes of pixels, but the converted rows
        // are padded to a multiple of 64.
        for (int y = 0; y < height; ++y)
          std::memcpy(rgb.data() + size_t(y) * width * 3, converted[0] + size_t(y) * convertedStride[0],
                      size_t(width) * 3);
        av_freep(&converted[0]);
      }
  };
  while (rgb.empty() && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream && avcodec_send_packet(video, packet) >= 0) take();
    av_packet_unref(packet);
  }
  // A null packet marks the end of the stream and makes the decoder hand over the pictures it
  // still holds back, without which the last ones could not be found.
  if (rgb.empty() && avcodec_send_packet(video, nullptr) >= 0) take();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  avformat_close_input(&format);
  return rgb;
}
