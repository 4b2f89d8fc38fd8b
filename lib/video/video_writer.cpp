#include "video_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "output_file.h"
#include "pixel_axis.h"
#include "platform.h"
#include "square_tone.h"

namespace qav::video {

using sim::VideoError;
using sim::VideoKind;
using sim::VideoRequest;

int VideoWidth(const VideoRequest& r) { return 320 * r.scale; }
int VideoHeight(const VideoRequest& r) { return (r.square ? 200 : 240) * r.scale; }

namespace {

constexpr int kSourceWidth = 320, kSourceHeight = 200;
constexpr int kIoBufferSize = 1 << 16;
// The game's frames last 30 ms: a hint for the encoders' rate control, which the timestamps rule.
constexpr AVRational kFrameRate{100, 3};

// FFmpeg says why a call failed in its log: the last error line is kept for the message, and
// nothing of it goes to the terminal.
std::mutex logMutex;
std::string lastLogError;

void KeepLogErrors(void* avcl, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line(avcl, level, format, args, line, sizeof line, &prefix);
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::lock_guard<std::mutex> lock(logMutex);
  lastLogError = text;
}

std::string TakeLogError() {
  std::lock_guard<std::mutex> lock(logMutex);
  std::string text;
  text.swap(lastLogError);
  return text;
}

std::string AvReason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct Formats {
  const char* muxer;
  const char* videoEncoder;
  const char* videoName;     // for a message
  const char* audioEncoder;  // none for a GIF
  const char* audioName;
};

Formats FormatsFor(VideoKind kind) {
  switch (kind) {
    case VideoKind::kWebm: return {"webm", "libvpx-vp9", "VP9", "libopus", "Opus"};
    case VideoKind::kMp4: return {"mp4", "libx264", "H.264", "aac", "AAC"};
    case VideoKind::kGif: break;
  }
  return {"gif", "gif", "GIF", nullptr, nullptr};
}

// BT.709 with studio range, which the streams are tagged with. The chroma of 2x2 pixels is the
// mean of theirs: 4:2:0 is what players and browsers play.
struct Yuv {
  uint8_t y, u, v;
};
Yuv ToYuv(uint8_t r8, uint8_t g8, uint8_t b8) {
  const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double u = (b - y) / 1.8556, v = (r - y) / 1.5748;
  auto level = [](double x) {
    return static_cast<uint8_t>(std::clamp<long>(std::lrint(x), 0, 255));
  };
  return {level(16 + 219 * y), level(128 + 224 * u), level(128 + 224 * v)};
}

// FFmpeg's objects, each given back by its own function.
struct FreeFormat {
  void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct FreeIo {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct FreeCodec {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FreeFrame {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct FreePacket {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FreeFormat>;
using IoPtr = std::unique_ptr<AVIOContext, FreeIo>;
using CodecPtr = std::unique_ptr<AVCodecContext, FreeCodec>;
using FramePtr = std::unique_ptr<AVFrame, FreeFrame>;
using PacketPtr = std::unique_ptr<AVPacket, FreePacket>;

class FfmpegVideo : public sim::VideoSink {
 public:
  explicit FfmpegVideo(const VideoRequest& request);
  ~FfmpegVideo() override;
  FfmpegVideo(const FfmpegVideo&) = delete;
  FfmpegVideo& operator=(const FfmpegVideo&) = delete;

  void Sound(uint64_t ms, uint16_t hz) override;
  void Picture(const uint8_t* screen, const std::array<uint8_t, 768>& palette,
               uint64_t ms) override;
  void Finish(uint64_t ms) override;

 private:
  struct Encoder {
    CodecPtr ctx;
    AVStream* stream = nullptr;
  };

  [[noreturn]] void Fail(const std::string& step, int error = 0);
  void Check(int result, const std::string& step) {
    if (result < 0) Fail(step, result);
  }
  // Finds the encoder `name` (of `kind`, for a message) and gives `e` a context of it.
  const AVCodec* NewEncoder(Encoder& e, const char* name, const char* kind, const char* what);
  void OpenEncoder(Encoder& e, const AVCodec* codec, AVDictionary** options, const char* what);
  void OpenVideoEncoder(const Formats& f);
  void OpenAudioEncoder(const Formats& f);

  int64_t PictureTime(uint64_t ms) const;
  void FillPicture(const uint8_t* screen, const std::array<uint8_t, 768>& palette);
  void Enlarge(const uint8_t* screen, const std::array<uint8_t, 256>& map, uint8_t* out,
               ptrdiff_t pitch) const;
  void MakeSoundUntil(uint64_t ms);
  void EncodeSound(bool last);
  void Send(Encoder& e, const AVFrame* frame, const char* step);
  void WriteHeldPictures();
  void Mux(AVPacket* packet, const Encoder& e);

  static int WriteBytes(void* self, uint8_t* bytes, int count);
  static int64_t SeekTo(void* self, int64_t offset, int whence);

  VideoRequest request_;
  int width_, height_;
  qavlib::OutputFile file_;
  uint64_t position_ = 0, size_ = 0;
  std::optional<qavlib::WriteError> writeFailure_;

  // The streams go before the format that holds them, the format before its output.
  IoPtr io_;
  FormatPtr format_;
  Encoder video_, audio_;
  FramePtr picture_, samples_;
  PacketPtr packet_;
  std::vector<qavlib::AxisTap> columns_, rows_;
  std::vector<uint8_t> enlarged_;  // the page's indices at the video's size

  // A picture's packets wait until its duration is known: the next picture's time, or the end.
  std::deque<PacketPtr> held_;
  std::map<int64_t, int64_t> durations_;
  std::optional<uint64_t> origin_;  // the first picture's time: the video's 0
  uint64_t lastMs_ = 0;
  int64_t lastPts_ = 0;
  size_t pictures_ = 0;

  // The sound: the tone's changes in the order made, and the samples made from them so far.
  struct ToneChange {
    uint64_t ms;
    uint16_t hz;
  };
  std::vector<ToneChange> changes_;
  size_t nextChange_ = 0;
  qavlib::SquareTone tone_{kAudioRate};
  uint64_t samplesMade_ = 0;  // from the origin
  std::vector<float> unsent_;
  int64_t samplesSent_ = 0;
  int64_t soundDelay_ = 0;
  int frameSize_ = 0;
  bool finished_ = false;
  bool headerWritten_ = false, trailerWritten_ = false;
};

FfmpegVideo::FfmpegVideo(const VideoRequest& request)
    : request_(request),
      width_(VideoWidth(request)),
      height_(VideoHeight(request)),
      file_(request.path) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_callback(KeepLogErrors); });
  TakeLogError();
  const Formats f = FormatsFor(request.kind);
  // An MP4 file is filled in at its start when it ends: it needs a file to go back in.
  if (request.kind == VideoKind::kMp4 && !file_.Seekable()) {
    throw VideoError("cannot write the video \"" + request.path +
                     "\": an MP4 file is completed at its start when it ends, which a device or "
                     "pipe cannot take: write it to a file, or write a .webm");
  }
  AVFormatContext* format = nullptr;
  Check(avformat_alloc_output_context2(&format, nullptr, f.muxer, nullptr), "its container");
  format_.reset(format);
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  if (!buffer) Fail("its output", AVERROR(ENOMEM));
  io_.reset(avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &WriteBytes,
                               file_.Seekable() ? &SeekTo : nullptr));
  if (!io_) {
    av_free(buffer);
    Fail("its output", AVERROR(ENOMEM));
  }
  io_->seekable = file_.Seekable() ? AVIO_SEEKABLE_NORMAL : 0;
  format_->pb = io_.get();
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;

  OpenVideoEncoder(f);
  if (f.audioEncoder) OpenAudioEncoder(f);
  Check(avformat_write_header(format_.get(), nullptr), "its header");
  headerWritten_ = true;

  columns_ = qavlib::NearestAxis(kSourceWidth, width_);
  rows_ = qavlib::NearestAxis(kSourceHeight, height_);
  packet_.reset(av_packet_alloc());
  if (!packet_) Fail("its packets", AVERROR(ENOMEM));
}

FfmpegVideo::~FfmpegVideo() {
  // Some muxers (the GIF's) let go of what they hold only in their trailer: a video given up
  // gets one too, into its unfinished file, which then goes.
  if (headerWritten_ && !trailerWritten_) av_write_trailer(format_.get());
}

const AVCodec* FfmpegVideo::NewEncoder(Encoder& e, const char* name, const char* kind,
                                       const char* what) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    throw VideoError("cannot write the video \"" + request_.path + "\": this FFmpeg has no " +
                     kind + " encoder (" + name + ")");
  }
  e.ctx.reset(avcodec_alloc_context3(codec));
  if (!e.ctx) Fail(std::string("its ") + what + " encoder", AVERROR(ENOMEM));
  return codec;
}

void FfmpegVideo::OpenEncoder(Encoder& e, const AVCodec* codec, AVDictionary** options,
                              const char* what) {
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) e.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(e.ctx.get(), codec, options);
  av_dict_free(options);
  Check(opened, std::string("its ") + what + " encoder");
  e.stream = avformat_new_stream(format_.get(), nullptr);
  if (!e.stream) Fail(std::string("its ") + what + " stream", AVERROR(ENOMEM));
  Check(avcodec_parameters_from_context(e.stream->codecpar, e.ctx.get()),
        std::string("its ") + what + " stream");
  e.stream->time_base = e.ctx->time_base;
}

void FfmpegVideo::OpenVideoEncoder(const Formats& f) {
  const AVCodec* codec = NewEncoder(video_, f.videoEncoder, f.videoName, "picture");
  AVCodecContext& c = *video_.ctx;
  c.width = width_;
  c.height = height_;
  c.sample_aspect_ratio = AVRational{1, 1};
  c.framerate = kFrameRate;
  AVDictionary* options = nullptr;
  if (request_.kind == VideoKind::kGif) {
    c.pix_fmt = AV_PIX_FMT_PAL8;
    c.time_base = AVRational{1, 100};  // a GIF's delays are in hundredths
    // Only the part that changed is stored; no transparency, whose colour would take one
    // of the palette's.
    av_dict_set(&options, "gifflags", "offsetting", 0);
  } else {
    c.pix_fmt = AV_PIX_FMT_YUV420P;
    c.time_base = AVRational{1, 1000};
    c.color_range = AVCOL_RANGE_MPEG;
    c.colorspace = AVCOL_SPC_BT709;
    c.color_primaries = AVCOL_PRI_BT709;
    c.color_trc = AVCOL_TRC_BT709;
    c.gop_size = 300;  // a key frame every 9 seconds or so, to seek to
    if (request_.kind == VideoKind::kWebm) {
      // libvpx's realtime settings: VP9 is slow on a small machine otherwise. Speed 6 is about
      // as fast as 8 here and makes a third of its bytes for the same pictures.
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "6", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "lag-in-frames", "0", 0);
      av_dict_set(&options, "crf", "34", 0);
      av_dict_set(&options, "b", "0", 0);
    } else {
      av_dict_set(&options, "preset", "veryfast", 0);
      av_dict_set(&options, "tune", "animation", 0);
      av_dict_set(&options, "crf", "20", 0);
    }
  }
  OpenEncoder(video_, codec, &options, "picture");

  picture_.reset(av_frame_alloc());
  if (!picture_) Fail("its pictures", AVERROR(ENOMEM));
  picture_->format = c.pix_fmt;
  picture_->width = width_;
  picture_->height = height_;
  Check(av_frame_get_buffer(picture_.get(), 0), "its pictures");
}

void FfmpegVideo::OpenAudioEncoder(const Formats& f) {
  const AVCodec* codec = NewEncoder(audio_, f.audioEncoder, f.audioName, "sound");
  AVCodecContext& c = *audio_.ctx;
  // One channel of floats: planar or not, the same bytes.
  c.sample_fmt = AV_SAMPLE_FMT_NONE;
  for (const AVSampleFormat* s = codec->sample_fmts; s && *s != AV_SAMPLE_FMT_NONE; ++s) {
    if (*s == AV_SAMPLE_FMT_FLT || *s == AV_SAMPLE_FMT_FLTP) c.sample_fmt = *s;
  }
  if (c.sample_fmt == AV_SAMPLE_FMT_NONE) {
    throw VideoError("cannot write the video \"" + request_.path + "\": this FFmpeg's " +
                     f.audioName + " encoder takes no samples as floats");
  }
  c.sample_rate = kAudioRate;
  const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  Check(av_channel_layout_copy(&c.ch_layout, &mono), "its sound encoder");
  c.bit_rate = 64000;
  c.time_base = AVRational{1, kAudioRate};
  AVDictionary* options = nullptr;
  OpenEncoder(audio_, codec, &options, "sound");
  frameSize_ = c.frame_size > 0 ? c.frame_size : kAudioRate / 50;
  // A WebM's Opus blocks are read back as starting their codec's delay early (its CodecDelay):
  // they are stamped that much later, so that the first sample sounds with the first picture.
  if (request_.kind == VideoKind::kWebm) soundDelay_ = c.initial_padding;

  samples_.reset(av_frame_alloc());
  if (!samples_) Fail("its sound", AVERROR(ENOMEM));
  samples_->format = c.sample_fmt;
  samples_->sample_rate = kAudioRate;
  Check(av_channel_layout_copy(&samples_->ch_layout, &mono), "its sound");
  samples_->nb_samples = frameSize_;
  Check(av_frame_get_buffer(samples_.get(), 0), "its sound");
}

void FfmpegVideo::Fail(const std::string& step, int error) {
  std::string reason;
  if (writeFailure_) {
    reason = writeFailure_->Reason();
  } else {
    reason = TakeLogError();
    if (reason.empty()) reason = AvReason(error);
    reason += " (" + step + ")";
  }
  throw VideoError("cannot write the video \"" + request_.path + "\": " + reason);
}

int FfmpegVideo::WriteBytes(void* self, uint8_t* bytes, int count) {
  auto* v = static_cast<FfmpegVideo*>(self);
  if (v->writeFailure_) return AVERROR(v->writeFailure_->Error());
  try {
    v->file_.Write(bytes, static_cast<size_t>(count));
  } catch (const qavlib::WriteError& e) {
    v->writeFailure_ = e;
    return AVERROR(e.Error());
  }
  v->position_ += static_cast<uint64_t>(count);
  v->size_ = std::max(v->size_, v->position_);
  return count;
}

int64_t FfmpegVideo::SeekTo(void* self, int64_t offset, int whence) {
  auto* v = static_cast<FfmpegVideo*>(self);
  if (whence & AVSEEK_SIZE) return static_cast<int64_t>(v->size_);
  int64_t to = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: to += static_cast<int64_t>(v->position_); break;
    case SEEK_END: to += static_cast<int64_t>(v->size_); break;
    default: return AVERROR(EINVAL);
  }
  if (to < 0) return AVERROR(EINVAL);
  try {
    v->file_.Seek(static_cast<uint64_t>(to));
  } catch (const qavlib::WriteError& e) {
    v->writeFailure_ = e;
    return AVERROR(e.Error());
  }
  v->position_ = static_cast<uint64_t>(to);
  return to;
}

void FfmpegVideo::Sound(uint64_t ms, uint16_t hz) { changes_.push_back({ms, hz}); }

int64_t FfmpegVideo::PictureTime(uint64_t ms) const {
  const uint64_t since = ms - *origin_;
  // A GIF's frames are timed in hundredths from the start, rounded half to even, so that the
  // delays between them never drift from the picture's own times.
  if (request_.kind == VideoKind::kGif)
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(since) / 10.0));
  return static_cast<int64_t>(since);
}

void FfmpegVideo::Picture(const uint8_t* screen, const std::array<uint8_t, 768>& palette,
                          uint64_t ms) {
  if (finished_) Fail("a picture after the end", AVERROR(EINVAL));
  if (!origin_) {
    origin_ = ms;
  } else if (ms < lastMs_) {
    Fail("a picture earlier than the one before", AVERROR(EINVAL));
  }
  MakeSoundUntil(ms);
  EncodeSound(false);
  const int64_t pts = PictureTime(ms);
  if (pictures_ > 0) {
    // The picture before lasts until this one.
    if (pts <= lastPts_) Fail("two pictures in one hundredth of a second", AVERROR(EINVAL));
    durations_[lastPts_] = pts - lastPts_;
    WriteHeldPictures();
  }
  FillPicture(screen, palette);
  picture_->pts = pts;
  lastPts_ = pts;
  lastMs_ = ms;
  ++pictures_;
  Send(video_, picture_.get(), "its pictures");
}

// The page enlarged to the video's size, each index through `map`, into `out` (`pitch` bytes a
// row): a row repeated from the one above is copied.
void FfmpegVideo::Enlarge(const uint8_t* screen, const std::array<uint8_t, 256>& map, uint8_t* out,
                          ptrdiff_t pitch) const {
  for (int y = 0; y < height_; ++y) {
    uint8_t* to = out + y * pitch;
    const uint16_t row = rows_[static_cast<size_t>(y)].a;
    if (y > 0 && row == rows_[static_cast<size_t>(y) - 1].a) {
      std::memcpy(to, to - pitch, static_cast<size_t>(width_));
      continue;
    }
    const uint8_t* from = screen + row * kSourceWidth;
    for (int x = 0; x < width_; ++x) to[x] = map[from[columns_[static_cast<size_t>(x)].a]];
  }
}

void FfmpegVideo::FillPicture(const uint8_t* screen, const std::array<uint8_t, 768>& palette) {
  Check(av_frame_make_writable(picture_.get()), "its pictures");
  AVFrame& p = *picture_;
  auto rgb = [&](int index, int c) { return ScaleComponent(palette[index * 3 + c]); };
  std::array<uint32_t, 256> colours;
  std::array<uint8_t, 256> same;  // each index, or the first with its colour
  for (int i = 0; i < 256; ++i) {
    colours[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(rgb(i, 0)) << 16 |
                                      static_cast<uint32_t>(rgb(i, 1)) << 8 | rgb(i, 2);
    same[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }
  if (request_.kind == VideoKind::kGif) {
    // A colour the palette holds twice is drawn through its first entry: FFmpeg's GIF encoder
    // (5.1) loses the pixels of a repeated colour when it shrinks the palette.
    for (size_t i = 0; i < 256; ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (colours[j] == colours[i]) {
          same[i] = static_cast<uint8_t>(j);
          break;
        }
      }
    }
    std::memcpy(p.data[1], colours.data(), sizeof colours);
    Enlarge(screen, same, p.data[0], p.linesize[0]);
    return;
  }
  enlarged_.resize(static_cast<size_t>(width_) * height_);
  Enlarge(screen, same, enlarged_.data(), width_);
  std::array<Yuv, 256> yuv;
  for (int i = 0; i < 256; ++i)
    yuv[static_cast<size_t>(i)] = ToYuv(rgb(i, 0), rgb(i, 1), rgb(i, 2));
  for (int y = 0; y < height_; ++y) {
    const uint8_t* from = enlarged_.data() + static_cast<ptrdiff_t>(y) * width_;
    uint8_t* luma = p.data[0] + static_cast<ptrdiff_t>(y) * p.linesize[0];
    for (int x = 0; x < width_; ++x) luma[x] = yuv[from[x]].y;
  }
  for (int y = 0; y < height_ / 2; ++y) {
    const uint8_t* top = enlarged_.data() + static_cast<ptrdiff_t>(2 * y) * width_;
    const uint8_t* bottom = top + width_;
    uint8_t* u = p.data[1] + static_cast<ptrdiff_t>(y) * p.linesize[1];
    uint8_t* v = p.data[2] + static_cast<ptrdiff_t>(y) * p.linesize[2];
    for (int x = 0; x < width_ / 2; ++x) {
      const Yuv& a = yuv[top[2 * x]];
      const Yuv& b = yuv[top[2 * x + 1]];
      const Yuv& c = yuv[bottom[2 * x]];
      const Yuv& d = yuv[bottom[2 * x + 1]];
      u[x] = static_cast<uint8_t>((a.u + b.u + c.u + d.u + 2) / 4);
      v[x] = static_cast<uint8_t>((a.v + b.v + c.v + d.v + 2) / 4);
    }
  }
}

// The tone's samples from where they stopped up to `ms`, each change taking effect at its time.
void FfmpegVideo::MakeSoundUntil(uint64_t ms) {
  if (!audio_.ctx) return;
  constexpr uint64_t kPerMs = kAudioRate / 1000;
  const uint64_t until = (ms - *origin_) * kPerMs;
  while (samplesMade_ < until) {
    const uint64_t now = *origin_ + samplesMade_ / kPerMs;
    while (nextChange_ < changes_.size() && changes_[nextChange_].ms <= now)
      tone_.SetFrequency(changes_[nextChange_++].hz);
    uint64_t end = until;
    if (nextChange_ < changes_.size())
      end = std::min(end, (changes_[nextChange_].ms - *origin_) * kPerMs);
    const size_t from = unsent_.size();
    unsent_.resize(from + static_cast<size_t>(end - samplesMade_));
    tone_.Fill(unsent_.data() + from, static_cast<int>(end - samplesMade_));
    samplesMade_ = end;
  }
}

// Whole frames of samples to the encoder; with `last`, the rest as a shorter frame.
void FfmpegVideo::EncodeSound(bool last) {
  if (!audio_.ctx) return;
  size_t at = 0;
  while (unsent_.size() - at >= static_cast<size_t>(frameSize_) || (last && at < unsent_.size())) {
    const int n = static_cast<int>(std::min(unsent_.size() - at, static_cast<size_t>(frameSize_)));
    Check(av_frame_make_writable(samples_.get()), "its sound");
    samples_->nb_samples = n;
    std::memcpy(samples_->data[0], unsent_.data() + at, sizeof(float) * static_cast<size_t>(n));
    samples_->pts = samplesSent_ + soundDelay_;
    samplesSent_ += n;
    at += static_cast<size_t>(n);
    Send(audio_, samples_.get(), "its sound");
  }
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<ptrdiff_t>(at));
}

// A frame (none: the end) to its encoder, and what the encoder gives back on to the file.
void FfmpegVideo::Send(Encoder& e, const AVFrame* frame, const char* step) {
  Check(avcodec_send_frame(e.ctx.get(), frame), step);
  for (;;) {
    const int got = avcodec_receive_packet(e.ctx.get(), packet_.get());
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) break;
    Check(got, step);
    if (&e == &audio_) {
      Mux(packet_.get(), e);
      continue;
    }
    held_.emplace_back(av_packet_alloc());
    if (!held_.back()) Fail(step, AVERROR(ENOMEM));
    av_packet_move_ref(held_.back().get(), packet_.get());
    WriteHeldPictures();
  }
}

// The pictures' packets whose durations are known, in the encoder's order.
void FfmpegVideo::WriteHeldPictures() {
  while (!held_.empty()) {
    AVPacket* p = held_.front().get();
    const auto duration = durations_.find(p->pts);
    if (duration == durations_.end()) return;
    p->duration = duration->second;
    durations_.erase(duration);
    Mux(p, video_);
    held_.pop_front();
  }
}

void FfmpegVideo::Mux(AVPacket* packet, const Encoder& e) {
  packet->stream_index = e.stream->index;
  av_packet_rescale_ts(packet, e.ctx->time_base, e.stream->time_base);
  Check(av_interleaved_write_frame(format_.get(), packet), "writing its streams");
}

void FfmpegVideo::Finish(uint64_t ms) {
  if (finished_) Fail("its end, twice", AVERROR(EINVAL));
  finished_ = true;
  if (!origin_) {
    throw VideoError("cannot write the video \"" + request_.path +
                     "\": the game showed no picture");
  }
  if (ms < lastMs_) Fail("an end before its last picture", AVERROR(EINVAL));
  MakeSoundUntil(ms);
  EncodeSound(true);
  // The last picture lasts until the end; a GIF's last delay is said to its muxer.
  const int64_t lastDuration = std::max<int64_t>(1, PictureTime(ms) - lastPts_);
  durations_[lastPts_] = lastDuration;
  if (request_.kind == VideoKind::kGif)
    Check(av_opt_set_int(format_->priv_data, "final_delay", lastDuration, 0), "its last delay");
  Send(video_, nullptr, "its pictures");
  WriteHeldPictures();
  if (audio_.ctx) Send(audio_, nullptr, "its sound");
  Check(av_interleaved_write_frame(format_.get(), nullptr), "writing its streams");
  trailerWritten_ = true;
  Check(av_write_trailer(format_.get()), "its end");
  avio_flush(io_.get());
  if (writeFailure_ || io_->error < 0) Fail("its end", io_->error);
  try {
    file_.Commit();
  } catch (const qavlib::WriteError& e) {
    writeFailure_ = e;
    Fail("its end");
  }
}

}  // namespace

std::unique_ptr<sim::VideoSink> OpenVideo(const VideoRequest& request) {
  try {
    return std::make_unique<FfmpegVideo>(request);
  } catch (const qavlib::WriteError& e) {
    throw VideoError("cannot write the video \"" + request.path + "\": " + e.Reason());
  }
}

}  // namespace qav::video
