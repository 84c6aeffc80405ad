// The clip reader inside the media module: ClipReader forwards here (runtime/media/MediaModule.hpp).
#include "runtime/media/module/FfmpegParts.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "runtime/core/Log.hpp"

namespace rt {

namespace {

std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// For example, 45000 ticks of 1/90000 s are 500 ms. An unset or negative time reads as 0, which
// keeps the cast to unsigned from wrapping.
uint32_t toMs(int64_t ts, AVRational tb) {
  if (ts == AV_NOPTS_VALUE || ts < 0) return 0;
  return static_cast<uint32_t>(av_rescale_q(ts, tb, AVRational{1, 1000}));
}

// The size that fits w x h inside maxW x maxH keeping its shape, never larger than w x h; even
// sides, as the scaler prefers.
void fitInside(int w, int h, int maxW, int maxH, int& outW, int& outH) {
  // The smallest ratio wins and 1.0 caps it: 1920 x 1080 in 240 x 240 gives k = 0.125, so 240 x
  // 135, and clearing the lowest bit makes the height 134. The floor of 2 keeps a very thin
  // picture from rounding to nothing. w and h must be above 0, which convert checks first.
  double k = std::min({1.0, static_cast<double>(maxW) / w, static_cast<double>(maxH) / h});
  outW = std::max(2, static_cast<int>(std::lround(w * k)) & ~1);
  outH = std::max(2, static_cast<int>(std::lround(h * k)) & ~1);
}

}   // namespace

// ClipReader's work, through FFmpeg's libraries.
class FfmpegClipReader final : public ClipDecoder {
 public:
  explicit FfmpegClipReader(const std::filesystem::path& path);
  ~FfmpegClipReader() override;
  static ClipCheck check(const std::filesystem::path& path, int thumbW, int thumbH);
  bool ok() const override { return _ok; }
  const std::string& error() const override { return _error; }
  uint32_t durationMs() const override { return _durationMs; }
  int width() const override;
  int height() const override;
  bool hasSound() const override;
  bool nextFrame(ClipFrame& out, int maxW, int maxH) override;
  bool rewind() override;
  std::vector<float> decodeSound() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  bool _ok = false;
  std::string _error;
  uint32_t _durationMs = 0;
};

// Owns the open file, the decoders and the working buffers. packet and frame are reused, so frame
// holds a picture only until the next decodeNextPicture.
struct FfmpegClipReader::Impl {
  AVFormatContext* fmt = nullptr;
  int videoIndex = -1, audioIndex = -1;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* sws = nullptr;
  int swsW = 0, swsH = 0, swsSrcW = 0, swsSrcH = 0, swsSrcFmt = -1;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  bool videoDrained = false;
  std::vector<uint8_t> scratch;   // the scaler's padded output
  bool failedOnce = false;

  // The constructor can stop early and leave later members null; FFmpeg's free functions accept
  // that, so one destructor serves a half-opened reader too.
  ~Impl() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&fmt);
  }

  // Returns an opened decoder that the caller must free, or null with error filled in. The
  // stream's parameters have to be copied in before avcodec_open2, since the codec's setup data
  // comes with them.
  static AVCodecContext* openDecoder(AVStream* s, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) {
      error = std::string("no decoder for ") + avcodec_get_name(s->codecpar->codec_id);
      return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) {
      error = "out of memory";
      return nullptr;
    }
    int rc = avcodec_parameters_to_context(c, s->codecpar);
    if (rc >= 0) {
      c->thread_count = 1;   // the app's own thread decodes; a clip is small
      rc = avcodec_open2(c, codec, nullptr);
    }
    if (rc < 0) {
      error = "cannot open the decoder: " + avError(rc);
      avcodec_free_context(&c);
      return nullptr;
    }
    return c;
  }

  // Converts the decoded frame into out, scaled to fit maxW x maxH.
  bool convert(ClipFrame& out, int maxW, int maxH) {
    const int w = frame->width, h = frame->height;
    if (w <= 0 || h <= 0) return false;
    int ow = 0, oh = 0;
    fitInside(w, h, maxW, maxH, ow, oh);
    // The scaler is kept from picture to picture and rebuilt when the source size, pixel format or
    // target size changes. If building fails, sws stays null and the next picture tries again.
    if (!sws || ow != swsW || oh != swsH || w != swsSrcW || h != swsSrcH || frame->format != swsSrcFmt) {
      sws_freeContext(sws);
      sws = sws_getContext(w, h, static_cast<AVPixelFormat>(frame->format), ow, oh, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                           nullptr, nullptr, nullptr);
      swsW = ow;
      swsH = oh;
      swsSrcW = w;
      swsSrcH = h;
      swsSrcFmt = frame->format;
      if (!sws) return false;
    }
    out.width = ow;
    out.height = oh;
    // The scaler's vector code writes whole blocks: it gets rows padded to 64 bytes and a spare row,
    // and the picture is copied out tight.
    const int stride = (ow * 4 + 63) & ~63;
    // stride is the row rounded up to a multiple of 64: 134 pixels are 536 bytes, and (536 + 63) &
    // ~63 gives 576.
    scratch.resize(static_cast<size_t>(stride) * (oh + 1) + 64);
    uint8_t* dst[4] = {scratch.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {stride, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride);
    out.rgba.resize(static_cast<size_t>(ow) * oh * 4);
    for (int row = 0; row < oh; ++row)
      std::memcpy(out.rgba.data() + static_cast<size_t>(row) * ow * 4, scratch.data() + static_cast<size_t>(row) * stride,
                  static_cast<size_t>(ow) * 4);
    // best_effort_timestamp is the decoder's estimate where pts is missing. The stream's own start
    // is taken off so that times count from the clip's start: 1500 with a start of 500, in
    // milliseconds, gives 1000.
    const int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    const AVStream* st = fmt->streams[videoIndex];
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    out.ptsMs = ts == AV_NOPTS_VALUE ? 0 : toMs(std::max<int64_t>(ts - start, 0), st->time_base);
    return true;
  }

  // The next decoded picture into `frame`; false at the end or on an error (*err set).
  bool decodeNextPicture(std::string* err) {
    // Asks the decoder first and feeds it a picture packet only when it answers EAGAIN, because
    // one packet may yield no picture yet, or several. The end leaves *err untouched, which is how
    // nextFrame tells it from a failure.
    for (;;) {
      int rc = avcodec_receive_frame(video, frame);
      if (rc >= 0) return true;
      if (rc == AVERROR_EOF) return false;
      if (rc != AVERROR(EAGAIN)) {
        if (err) *err = "the picture does not decode: " + avError(rc);
        return false;
      }
      if (videoDrained) return false;
      // Feed the decoder the next picture packet (or the end).
      for (;;) {
        rc = av_read_frame(fmt, packet);
        if (rc < 0) {
          // A null packet starts draining: the decoder then hands out the pictures it still holds
          // and finishes with AVERROR_EOF. A read error is treated like the end of the file here;
          // check tells the two apart.
          avcodec_send_packet(video, nullptr);
          videoDrained = true;
          break;
        }
        // Sound packets are read and dropped here, so decodeSound cannot share this reading
        // position.
        const bool mine = packet->stream_index == videoIndex;
        if (mine) rc = avcodec_send_packet(video, packet);
        av_packet_unref(packet);
        if (mine) {
          if (rc < 0 && rc != AVERROR(EAGAIN)) {
            if (err) *err = "the picture does not decode: " + avError(rc);
            return false;
          }
          break;
        }
      }
    }
  }
};

FfmpegClipReader::FfmpegClipReader(const std::filesystem::path& path) : _impl(std::make_unique<Impl>()) {
  Impl& m = *_impl;
  // The libraries' notes on a damaged file (and an Opus stream's skipped samples) would flood the
  // console; the reader reports what matters in its own log lines.
  if (av_log_get_level() > AV_LOG_FATAL) av_log_set_level(AV_LOG_FATAL);
  int rc = avformat_open_input(&m.fmt, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    m.fmt = nullptr;
    _error = "not a media file: " + avError(rc);
    return;
  }
  rc = avformat_find_stream_info(m.fmt, nullptr);
  if (rc < 0) {
    _error = "its streams cannot be read: " + avError(rc);
    return;
  }
  m.videoIndex = av_find_best_stream(m.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (m.videoIndex < 0) {
    _error = "it holds no picture";
    return;
  }
  m.video = Impl::openDecoder(m.fmt->streams[m.videoIndex], _error);
  if (!m.video) return;
  m.audioIndex = av_find_best_stream(m.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (m.audioIndex >= 0) {
    std::string soundError;
    m.audio = Impl::openDecoder(m.fmt->streams[m.audioIndex], soundError);
    // A clip without a sound stream is accepted, but one whose sound has no working decoder is
    // refused as a whole.
    if (!m.audio) {
      _error = "its sound cannot be decoded: " + soundError;
      return;
    }
  }
  if (m.fmt->duration == AV_NOPTS_VALUE || m.fmt->duration <= 0 ||
      m.fmt->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
    // A recorder writes the length when it finishes the file: one without it was never finished.
    _error = "it states no length (never finished)";
    return;
  }
  _durationMs = static_cast<uint32_t>(av_rescale(m.fmt->duration, 1000, AV_TIME_BASE));
  m.packet = av_packet_alloc();
  m.frame = av_frame_alloc();
  if (!m.packet || !m.frame) {
    _error = "out of memory";
    return;
  }
  // Set last, so each early return above leaves ok false with its reason in _error.
  _ok = true;
}

FfmpegClipReader::~FfmpegClipReader() = default;

int FfmpegClipReader::width() const { return _impl->video ? _impl->video->width : 0; }
int FfmpegClipReader::height() const { return _impl->video ? _impl->video->height : 0; }
bool FfmpegClipReader::hasSound() const { return _impl->audio != nullptr; }

bool FfmpegClipReader::nextFrame(ClipFrame& out, int maxW, int maxH) {
  if (!_ok) return false;
  std::string err;
  if (!_impl->decodeNextPicture(&err)) {
    if (!err.empty() && !_impl->failedOnce) {
      _impl->failedOnce = true;
      log("ClipReader: %s", err.c_str());
    }
    return false;
  }
  return _impl->convert(out, maxW, maxH);
}

bool FfmpegClipReader::rewind() {
  if (!_ok) return false;
  Impl& m = *_impl;
  if (av_seek_frame(m.fmt, m.videoIndex, 0, AVSEEK_FLAG_BACKWARD) < 0) return false;
  // The decoders still hold pictures and state from the old position, and a drained one takes no
  // packets until it is flushed. Clearing videoDrained lets decodeNextPicture feed again.
  avcodec_flush_buffers(m.video);
  if (m.audio) avcodec_flush_buffers(m.audio);
  m.videoDrained = false;
  return true;
}

std::vector<float> FfmpegClipReader::decodeSound() {
  std::vector<float> out;
  if (!_ok || !_impl->audio) return out;
  Impl& m = *_impl;
  // A reader of its own, so the pictures' reading position is untouched.
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, m.fmt->url, nullptr, nullptr) < 0) return out;
  if (avformat_find_stream_info(fmt, nullptr) < 0) {
    avformat_close_input(&fmt);
    return out;
  }
  std::string err;
  AVCodecContext* dec = Impl::openDecoder(fmt->streams[m.audioIndex], err);
  AVPacket* pkt = av_packet_alloc();
  AVFrame* fr = av_frame_alloc();
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // From here on a failure skips the work but still reaches the frees at the end, which accept
  // null.
  bool failed = !dec || !pkt || !fr;
  if (!failed) {
    failed = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, 44100, &dec->ch_layout, dec->sample_fmt,
                                 dec->sample_rate, 0, nullptr) < 0 ||
             swr_init(swr) < 0;
    if (failed) log("ClipReader: the sound cannot be converted to the mixer's rate");
  }
  // Takes the frames the decoder has ready. out is first grown to the upper bound the resampler
  // gives, then cut back to what it wrote; the 2 is for the two channels. 960 frames at 48,000 a
  // second come to about 882 at 44,100, so about 1,764 floats.
  auto drain = [&](bool flushing) {
    while (avcodec_receive_frame(dec, fr) >= 0) {
      const int room = swr_get_out_samples(swr, fr->nb_samples);
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(std::max(room, 0)) * 2);
      uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
      const int got = swr_convert(swr, &dst, room, const_cast<const uint8_t**>(fr->extended_data), fr->nb_samples);
      out.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
    }
    if (flushing) {
      // The resampler keeps some input back for its filter; calling it without input brings out
      // that tail, and the loop ends once nothing comes.
      for (;;) {
        const int room = 4096;
        const size_t at = out.size();
        out.resize(at + room * 2);
        uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
        const int got = swr_convert(swr, &dst, room, nullptr, 0);
        out.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
        if (got <= 0) break;
      }
    }
  };
  while (!failed && av_read_frame(fmt, pkt) >= 0) {
    // A packet the decoder refuses is passed over, so damaged sound may give a shorter result
    // rather than none.
    if (pkt->stream_index == m.audioIndex && avcodec_send_packet(dec, pkt) >= 0) drain(false);
    av_packet_unref(pkt);
  }
  if (!failed) {
    avcodec_send_packet(dec, nullptr);
    drain(true);
  }
  swr_free(&swr);
  av_frame_free(&fr);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fmt);
  return out;
}

ClipCheck FfmpegClipReader::check(const std::filesystem::path& path, int thumbW, int thumbH) {
  ClipCheck c;
  FfmpegClipReader r(path);
  if (!r.ok()) {
    c.error = r.error();
    return c;
  }
  c.durationMs = r.durationMs();
  c.width = r.width();
  c.height = r.height();
  c.hasSound = r.hasSound();
  // Decoding comes before the packet walk because the walk moves the reading position to the end
  // of the file.
  if (!r.nextFrame(c.first, thumbW, thumbH)) {
    c.error = "its first picture does not decode";
    return c;
  }
  // Every packet up to the end, without decoding: a file cut short ends well before its length.
  Impl& m = *r._impl;
  uint32_t lastMs = 0;
  int rc = 0;
  while ((rc = av_read_frame(m.fmt, m.packet)) >= 0) {
    const AVStream* s = m.fmt->streams[m.packet->stream_index];
    const int64_t ts = m.packet->pts != AV_NOPTS_VALUE ? m.packet->pts : m.packet->dts;
    // A packet's end is its time plus its duration. The maximum is kept because packets of both
    // streams are mixed and pictures may be stored out of display order.
    if (ts != AV_NOPTS_VALUE) lastMs = std::max(lastMs, toMs(ts + std::max<int64_t>(m.packet->duration, 0), s->time_base));
    av_packet_unref(m.packet);
  }
  if (rc != AVERROR_EOF) {
    c.error = "it is damaged: " + avError(rc);
    return c;
  }
  // With a stated 10,000 ms, a last end at 9,900 still passes and 9,899 fails. The tolerance is
  // added to lastMs because subtracting it from a shorter duration would wrap the unsigned value.
  if (lastMs + ClipReader::SHORT_TOLERANCE_MS < c.durationMs) {
    c.error = "it is cut short: " + std::to_string(lastMs) + " of " + std::to_string(c.durationMs) + " ms";
    return c;
  }
  c.ok = true;
  return c;
}

// Does not return null: a file that cannot be opened still gives a reader, with ok false and the
// reason in error.
std::unique_ptr<ClipDecoder> openFfmpegClip(const std::filesystem::path& path) {
  return std::make_unique<FfmpegClipReader>(path);
}

ClipCheck checkFfmpegClip(const std::filesystem::path& path, int thumbW, int thumbH) {
  return FfmpegClipReader::check(path, thumbW, thumbH);
}

}   // namespace rt
