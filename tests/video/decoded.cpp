/*
 * Demuxes a media file with libavformat and turns its packets into one Decoded holding pictures
 * with times and a single channel of sound. Each stream that has a decoder gets its own context.
 * Packets are routed to it by stream index, and the frames it yields are drained at once into the
 * shared result. When the file ends, every decoder is flushed before it is freed, so frames still
 * held inside it are kept too. Problems are reported as test failures, and only a file that cannot
 * be opened ends the read early.
 */
#include "decoded.h"

#include <gtest/gtest.h>

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace qav::video::testutil {

namespace {

// The entry's position matches the container's stream index. A null ctx marks a stream without a
// decoder, whose packets are skipped.
struct Stream {
  AVCodecContext* ctx = nullptr;
  AVRational timeBase{0, 1};
};

// An unknown time becomes -1. Otherwise ticks are multiplied by the base: 1500 ticks of 1/1000
// give 1.5.
double Seconds(int64_t t, AVRational base) {
  return t == AV_NOPTS_VALUE ? -1 : static_cast<double>(t) * av_q2d(base);
}

void KeepPicture(const AVFrame& f, const Stream& s, bool rgb, Decoded& out) {
  DecodedPicture p;
  p.start = Seconds(f.best_effort_timestamp, s.timeBase);
  p.duration = Seconds(f.pkt_duration, s.timeBase);
  p.width = f.width;
  p.height = f.height;
  if (rgb) {
    p.rgb.resize(static_cast<size_t>(f.width) * f.height * 3);
    for (int y = 0; y < f.height; ++y) {
      // Rows are linesize bytes apart, which can exceed the visible width because of padding.
      const uint8_t* row = f.data[0] + static_cast<ptrdiff_t>(y) * f.linesize[0];
      for (int x = 0; x < f.width; ++x) {
        uint32_t argb = 0;
        if (f.format == AV_PIX_FMT_PAL8) {
          // For PAL8, data[0] holds indexes and data[1] the palette of 4-byte entries: index 5
          // reads bytes 20 to 23.
          std::memcpy(&argb, f.data[1] + 4 * row[x], 4);
        } else if (f.format == AV_PIX_FMT_RGB32) {
          std::memcpy(&argb, row + 4 * x, 4);
        } else {
          ADD_FAILURE() << "pictures of "
                        << av_get_pix_fmt_name(static_cast<AVPixelFormat>(f.format))
                        << " are not read back here";
          // Leaves before the push, so the picture is missing from the result.
          return;
        }
        uint8_t* to = &p.rgb[(static_cast<size_t>(y) * f.width + x) * 3];
        to[0] = static_cast<uint8_t>(argb >> 16);
        to[1] = static_cast<uint8_t>(argb >> 8);
        to[2] = static_cast<uint8_t>(argb);
      }
    }
  }
  out.pictures.push_back(std::move(p));
}

// Keeps the first channel only. Planar formats have it alone in data[0]; interleaved ones need a
// step of the channel count, so stereo sample 3 is element 6. 16-bit values are scaled to -1 up to
// just under 1: 16384 becomes 0.5.
void KeepSamples(const AVFrame& f, Decoded& out) {
  for (int i = 0; i < f.nb_samples; ++i) {
    float v = 0;
    switch (f.format) {
      case AV_SAMPLE_FMT_FLTP: v = reinterpret_cast<const float*>(f.data[0])[i]; break;
      case AV_SAMPLE_FMT_FLT:
        v = reinterpret_cast<const float*>(f.data[0])[i * f.ch_layout.nb_channels];
        break;
      case AV_SAMPLE_FMT_S16P: v = reinterpret_cast<const int16_t*>(f.data[0])[i] / 32768.0f; break;
      case AV_SAMPLE_FMT_S16:
        v = reinterpret_cast<const int16_t*>(f.data[0])[i * f.ch_layout.nb_channels] / 32768.0f;
        break;
      default:
        ADD_FAILURE() << "samples of format " << f.format << " are not read back here";
        return;
    }
    out.samples.push_back(v);
  }
}

}  // namespace

Decoded Decode(const std::string& path, bool rgb) {
  Decoded out;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "FFmpeg cannot open " << path;
    return out;
  }
  if (avformat_find_stream_info(format, nullptr) < 0) ADD_FAILURE() << "no streams in " << path;
  out.containerSeconds = Seconds(format->duration, AVRational{1, AV_TIME_BASE});
  std::vector<Stream> streams(format->nb_streams);
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream* st = format->streams[i];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) continue;
    streams[i].ctx = avcodec_alloc_context3(codec);
    streams[i].timeBase = st->time_base;
    avcodec_parameters_to_context(streams[i].ctx, st->codecpar);
    streams[i].ctx->pkt_timebase = st->time_base;  // the start trimmed away moves the times too
    if (avcodec_open2(streams[i].ctx, codec, nullptr) < 0) ADD_FAILURE() << codec->name;
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      out.videoCodec = codec->name;
      out.width = st->codecpar->width;
      out.height = st->codecpar->height;
    } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      out.audioCodec = codec->name;
      out.sampleRate = st->codecpar->sample_rate;
      if (st->duration != AV_NOPTS_VALUE)
        out.audioStreamSeconds = Seconds(st->duration, st->time_base);
    }
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&](Stream& s) {
    while (avcodec_receive_frame(s.ctx, frame) == 0) {
      if (s.ctx->codec_type == AVMEDIA_TYPE_VIDEO) {
        KeepPicture(*frame, s, rgb, out);
      } else {
        // Must run before KeepSamples, since empty samples are what identify the first audio
        // frame.
        if (out.samples.empty()) out.audioStart = Seconds(frame->pts, s.timeBase);
        KeepSamples(*frame, out);
      }
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    Stream& s = streams[static_cast<size_t>(packet->stream_index)];
    if (s.ctx && avcodec_send_packet(s.ctx, packet) >= 0) drain(s);
    av_packet_unref(packet);
  }
  for (Stream& s : streams) {
    if (!s.ctx) continue;
    // A null packet starts the flush; without it, frames the decoder delays would be lost from the
    // end.
    avcodec_send_packet(s.ctx, nullptr);
    drain(s);
    avcodec_free_context(&s.ctx);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return out;
}

}  // namespace qav::video::testutil
