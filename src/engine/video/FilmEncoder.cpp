/*
 * Encodes pictures and sound into a part file through FFmpeg, and gives the film its final name
 * only once it is complete. Open builds the muxer, encoders and converters in an Impl; AddPicture
 * and AddSound convert their input and pass it to Send, through which all packets reach the muxer.
 * Finish drains the encoders, writes the trailer, closes and renames, while Cancel and the
 * destructor drop an unfinished film. A set of part files shared by the process, behind a mutex,
 * tells the exit handler what to delete.
 */
#include "engine/video/FilmEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <vector>

#include "engine/Files.h"

namespace engine {

namespace {

// The part files of the films this process is writing. A program that ends before they are
// finished, as one does through exit() when its display's connection is lost, removes them
// on its way out, so no half film is ever left beside the films.
std::mutex partFilesLock;
void RemovePartFiles();
// Callers hold partFilesLock for as long as they use the returned set; this function takes no lock
// itself.
std::set<std::string>& PartFiles() {
  static std::set<std::string> files;
  // Registered after the set is made, so it runs before the set is destroyed.
  static const bool removedAtExit = std::atexit(RemovePartFiles) == 0;
  (void)removedAtExit;
  return files;
}
void RemovePartFiles() {
  std::lock_guard<std::mutex> hold(partFilesLock);
  for (const std::string& part : PartFiles()) std::remove(part.c_str());
  PartFiles().clear();
}
void TrackPartFile(const std::string& part) {
  std::lock_guard<std::mutex> hold(partFilesLock);
  PartFiles().insert(part);
}
void ForgetPartFile(const std::string& part) {
  std::lock_guard<std::mutex> hold(partFilesLock);
  PartFiles().erase(part);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct FilmEncoder::Impl {
  std::string finalPath, partPath;
  Options options;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* soundFrame = nullptr;
  AVPacket* packet = nullptr;
  std::vector<int16_t> pendingSound;  // interleaved stereo not yet handed to the encoder
  // Also the timestamp of the next picture, since the video encoder's clock ticks once per
  // picture.
  long pictures = 0;
  // Samples per channel handed to the encoder, padding included; the next sound frame starts at
  // this time.
  int64_t soundSamples = 0;
  FilmEncoder::Timing timing;
  bool headerWritten = false;

  // Open can give up at several stages, so members may still be null. The file is closed before
  // its format context goes, because freeing the context does not close it; the streams belong to
  // the context and go with it.
  ~Impl() {
    if (video) avcodec_free_context(&video);
    if (audio) avcodec_free_context(&audio);
    if (scaler) sws_freeContext(scaler);
    if (resampler) swr_free(&resampler);
    if (picture) av_frame_free(&picture);
    if (soundFrame) av_frame_free(&soundFrame);
    if (packet) av_packet_free(&packet);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  // Hands one frame (or the end, with null) to an encoder and writes what comes out.
  bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error) {
    int r = avcodec_send_frame(codec, frame);
    if (r < 0) {
      error = "encoding failed: " + AvError(r);
      return false;
    }
    // An encoder may hold frames back, so one frame can give no packet or several; the loop takes
    // all that are ready.
    while ((r = avcodec_receive_packet(codec, packet)) >= 0) {
      // Encoder ticks become stream ticks, which the muxer may choose for itself when the header
      // is written. At 30 pictures a second, picture 45 in a stream with ticks of 1/15360 second
      // gets 45 * 512 = 23040.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // This call takes over the packet's data and leaves it blank, so the same packet serves the
      // next round.
      r = av_interleaved_write_frame(format, packet);
      if (r < 0) {
        error = "writing the film failed: " + AvError(r);
        return false;
      }
    }
    // EAGAIN means the encoder wants another frame, and EOF that it is drained after the null
    // frame; both are normal ends of the loop.
    if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) {
      error = "encoding failed: " + AvError(r);
      return false;
    }
    return true;
  }

  bool OpenVideo(const AVOutputFormat* container, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(container->video_codec);
    if (!codec) {
      error = "no video encoder for this kind of file";
      return false;
    }
    videoStream = avformat_new_stream(format, nullptr);
    video = avcodec_alloc_context3(codec);
    video->width = options.width;
    video->height = options.height;
    video->time_base = AVRational{1, options.fps};
    video->framerate = AVRational{options.fps, 1};
    video->gop_size = options.fps * 2;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codec->id == AV_CODEC_ID_H264) {
      av_opt_set(video->priv_data, "preset", "veryfast", 0);
      av_opt_set(video->priv_data, "crf", "21", 0);
    } else {
      // An eighth of a bit per pixel: 1280 x 720 at 30 pictures a second gives 3456000 bits a
      // second. The product is computed in 64 bits.
      video->bit_rate = int64_t(options.width) * options.height * options.fps / 8;
    }
    int r = avcodec_open2(video, codec, nullptr);
    if (r < 0) {
      error = std::string("cannot start the ") + codec->name + " encoder: " + AvError(r);
      return false;
    }
    // Copied only after the encoder is open, since opening it can fill in setup data the container
    // needs.
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;
    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    av_frame_get_buffer(picture, 0);
    scaler = sws_getContext(options.width, options.height, AV_PIX_FMT_RGBA, options.width, options.height,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    return scaler != nullptr;
  }

  bool OpenAudio(const AVOutputFormat* container, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(container->audio_codec);
    if (!codec) {
      error = "no sound encoder for this kind of file";
      return false;
    }
    audioStream = avformat_new_stream(format, nullptr);
    audio = avcodec_alloc_context3(codec);
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = options.sampleRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bit_rate = 160000;
    audio->time_base = AVRational{1, options.sampleRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(audio, codec, nullptr);
    if (r < 0) {
      error = std::string("cannot start the ") + codec->name + " encoder: " + AvError(r);
      return false;
    }
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    r = swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate, &stereo,
                            AV_SAMPLE_FMT_S16, options.sampleRate, 0, nullptr);
    if (r < 0 || swr_init(resampler) < 0) {
      error = "cannot convert the sound for the encoder";
      return false;
    }
    soundFrame = av_frame_alloc();
    soundFrame->format = audio->sample_fmt;
    soundFrame->sample_rate = audio->sample_rate;
    av_channel_layout_copy(&soundFrame->ch_layout, &audio->ch_layout);
    // A frame size of 0 means the encoder takes any count, so sound then goes in steps of 1024
    // samples.
    soundFrame->nb_samples = audio->frame_size > 0 ? audio->frame_size : 1024;
    av_frame_get_buffer(soundFrame, 0);
    return true;
  }

  // Encodes whole encoder frames of the pending sound; at the end the rest, padded with silence.
  bool DrainSound(bool final, std::string& error) {
    const int frameSize = soundFrame->nb_samples;
    size_t used = 0;
    // Sizes here count single values, two per stereo sample. With frames of 1024 and 5000 values
    // pending, two rounds use 4096 and 904 stay for the next call; at the end a third round sends
    // those 904 followed by 1144 zeros.
    while (pendingSound.size() - used >= size_t(frameSize) * 2 || (final && used < pendingSound.size())) {
      std::vector<int16_t> chunk(size_t(frameSize) * 2, 0);
      size_t take = std::min(chunk.size(), pendingSound.size() - used);
      std::copy_n(pendingSound.begin() + long(used), take, chunk.begin());
      used += take;
      // The encoder may still refer to the last frame's buffer, so that buffer must not be
      // overwritten in place.
      av_frame_make_writable(soundFrame);
      const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(chunk.data())};
      if (swr_convert(resampler, soundFrame->data, frameSize, in, frameSize) < 0) {
        error = "converting the sound failed";
        return false;
      }
      soundFrame->pts = soundSamples;
      soundSamples += frameSize;
      if (!Send(audio, audioStream, soundFrame, error)) return false;
    }
    pendingSound.erase(pendingSound.begin(), pendingSound.begin() + long(used));
    return true;
  }
};

FilmEncoder::FilmEncoder() = default;

FilmEncoder::~FilmEncoder() { Cancel(); }

bool FilmEncoder::Open(const std::string& path, const Options& options, std::string& error) {
  Cancel();
  // The encoders' pixel format shares one pair of colour samples among 2 x 2 pixels, hence the
  // even sides.
  if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2 || options.fps <= 0) {
    error = "a film needs an even width and height and a positive frame rate";
    return false;
  }
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not the player's business
  // Held locally until the header is written, so a failed Open leaves no film open.
  auto impl = std::make_unique<Impl>();
  impl->finalPath = path;
  impl->options = options;
  auto endsWith = [&path](const char* ending) {
    const std::string e = ending;
    return path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
  };
  const AVOutputFormat* container =
      endsWith(".mp4") || endsWith(".webm") ? av_guess_format(nullptr, path.c_str(), nullptr) : nullptr;
  if (!container || container->video_codec == AV_CODEC_ID_NONE) {
    error = path + ": films are written as .mp4 or .webm";
    return false;
  }
  impl->partPath = PartPathOf(path);
  if (avformat_alloc_output_context2(&impl->format, container, nullptr, impl->partPath.c_str()) < 0) {
    error = path + ": cannot start the film";
    return false;
  }
  impl->packet = av_packet_alloc();
  if (!impl->OpenVideo(container, error) || (options.sound && !impl->OpenAudio(container, error))) {
    error = path + ": " + error;
    return false;
  }
  // Tracked before the file exists, so there is no moment when an exit would miss it.
  TrackPartFile(impl->partPath);
  int r = avio_open(&impl->format->pb, impl->partPath.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) {
    ForgetPartFile(impl->partPath);
    error = path + ": cannot be written (" + AvError(r) + ")";
    return false;
  }
  // An MP4's index goes to the front once it is finished, so a browser plays the film while
  // it downloads.
  AVDictionary* muxerOptions = nullptr;
  if (endsWith(".mp4")) av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
  r = avformat_write_header(impl->format, &muxerOptions);
  av_dict_free(&muxerOptions);
  if (r < 0) {
    error = path + ": cannot start the film (" + AvError(r) + ")";
    // Destroying Impl closes the file and takes partPath with it, so the path is copied first and
    // the file removed after.
    const std::string part = impl->partPath;
    impl.reset();
    std::remove(part.c_str());
    ForgetPartFile(part);
    return false;
  }
  impl->headerWritten = true;
  impl_ = std::move(impl);
  return true;
}

bool FilmEncoder::AddPicture(const uint8_t* rgba, int strideBytes, bool bottomUp, std::string& error) {
  if (!impl_) {
    error = "no film is open";
    return false;
  }
  Impl& f = *impl_;
  // The scaler takes rows from the top. For a bottom-up picture it starts at the last row in
  // memory and steps back: 720 rows of 5120 bytes start at byte 3681280 with a stride of -5120.
  const uint8_t* rows = bottomUp ? rgba + size_t(strideBytes) * (f.options.height - 1) : rgba;
  const int stride = bottomUp ? -strideBytes : strideBytes;
  auto start = std::chrono::steady_clock::now();
  av_frame_make_writable(f.picture);
  sws_scale(f.scaler, &rows, &stride, 0, f.options.height, f.picture->data, f.picture->linesize);
  f.timing.converting += SecondsSince(start);
  f.picture->pts = f.pictures++;
  start = std::chrono::steady_clock::now();
  const bool sent = f.Send(f.video, f.videoStream, f.picture, error);
  f.timing.encodingPictures += SecondsSince(start);
  return sent;
}

bool FilmEncoder::AddSound(const int16_t* stereo, int frames, std::string& error) {
  if (!impl_) {
    error = "no film is open";
    return false;
  }
  // A film without sound accepts the call and drops the samples, so callers need not ask first.
  if (!impl_->audio || frames <= 0) return true;
  const auto start = std::chrono::steady_clock::now();
  // A frame here is one left and one right value, so 480 frames add 960 values.
  impl_->pendingSound.insert(impl_->pendingSound.end(), stereo, stereo + size_t(frames) * 2);
  const bool drained = impl_->DrainSound(false, error);
  impl_->timing.encodingSound += SecondsSince(start);
  return drained;
}

bool FilmEncoder::Finish(std::string& error) {
  if (!impl_) {
    error = "no film is open";
    return false;
  }
  Impl& f = *impl_;
  // The null frame tells the encoder that no more pictures come, and brings out those it held
  // back.
  bool ok = f.Send(f.video, f.videoStream, nullptr, error);
  // The padded rest must go in before the null frame, as the encoder takes no sound after that.
  if (ok && f.audio) ok = f.DrainSound(true, error) && f.Send(f.audio, f.audioStream, nullptr, error);
  if (ok) {
    int r = av_write_trailer(f.format);
    if (r < 0) {
      error = "finishing the film failed: " + AvError(r);
      ok = false;
    }
  }
  // Closing flushes buffered bytes, so a late write failure shows here, before the film gets its
  // name. It also nulls pb, so ~Impl does not close the file twice.
  if (ok && avio_closep(&f.format->pb) < 0) {
    error = "closing the film failed";
    ok = false;
  }
  if (ok && !files::RenameFile(f.partPath, f.finalPath)) {
    error = "cannot move the film to its name";
    ok = false;
  }
  if (ok) ForgetPartFile(f.partPath);
  if (!ok) {
    // Built before Cancel, which destroys the Impl that f refers to.
    error = f.finalPath + ": " + error;
    Cancel();
    return false;
  }
  impl_.reset();
  return true;
}

void FilmEncoder::Cancel() {
  if (!impl_) return;
  std::string part = impl_->partPath;
  impl_.reset();
  std::remove(part.c_str());
  ForgetPartFile(part);
}

// Falls back to 0 once the film is finished or cancelled, so the count must be read before Finish.
long FilmEncoder::picturesWritten() const { return impl_ ? impl_->pictures : 0; }

FilmEncoder::Timing FilmEncoder::timing() const { return impl_ ? impl_->timing : Timing{}; }

}  // namespace engine
