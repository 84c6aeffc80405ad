// The desktop's film sink: WebM (VP8 video, Opus audio) written by FFmpeg's libraries on a thread
// of its own.
//
// The app thread only queues: a picture (RGBA rows of the screen, or "the same as before"), or a
// run of the mixer's sound. The encoder thread converts each picture to the clip's size and to
// YUV 4:2:0 (libswscale), encodes it with libvpx, resamples the sound from 44.1 to 48 kHz
// (libswresample, Opus's rate) and encodes it with libopus, and the muxer interleaves both into
// the file. At most MAX_QUEUED_PICTURES wait: a picture past that is refused (the recorder drops
// it from the clip), so a slow encoder never holds the frame loop. Sound is small and always
// queued. Closing encodes what is queued, flushes the encoders, writes the index and the
// duration, and flushes the file to the device before the recorder renames it.
//
// Everything is single-threaded and bit-exact (libvpx on one thread, FFmpeg's bit-exact flags): a
// headless session gives the same clip bytes on every run.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "runtime/core/Log.hpp"
#include "runtime/media/module/FfmpegParts.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr size_t MAX_QUEUED_PICTURES = 8;
constexpr uint32_t OPUS_RATE = 48000;
constexpr int64_t OPUS_BITRATE = 160000;
constexpr int ENCODER_NICE = 10;   // the encoder thread's niceness (Linux: per thread)

std::string averr(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

class FfmpegFilmSink final : public FilmSink {
 public:
  ~FfmpegFilmSink() override {
    {
      std::lock_guard<std::mutex> lock(_m);
      _closing = true;
      _abandon = !_doneFn;   // destroyed without a close: stop at once
    }
    _cv.notify_all();
    if (_thread.joinable()) _thread.join();
    release();
  }

  bool takesFrames() const override { return true; }

  bool open(const FilmFormat& format, const fs::path& partPath, std::string* why) override {
    _f = format;
    _path = partPath;
    if (_f.width <= 0 || _f.height <= 0 || _f.width % 2 || _f.height % 2 || _f.screenW <= 0 || _f.screenH <= 0) {
      if (why) *why = "the picture's size is not even and positive";
      return false;
    }
    // The file is opened here, so a folder that cannot be written refuses the start at once.
    std::string reason;
    if (!initEncoders(reason)) {
      release();
      std::error_code ec;
      fs::remove(_path, ec);
      if (why) *why = reason;
      return false;
    }
    _thread = std::thread([this] { run(); });
    return true;
  }

  std::vector<uint8_t> spareBuffer() override {
    std::lock_guard<std::mutex> lock(_m);
    if (_spare.empty()) return {};
    std::vector<uint8_t> b = std::move(_spare.back());
    _spare.pop_back();
    return b;
  }

  bool videoFrame(FilmFrame&& frame) override {
    {
      std::unique_lock<std::mutex> lock(_m);
      if (_f.waitForRoom) _room.wait(lock, [&] { return _closing || _pictures < MAX_QUEUED_PICTURES; });
      if (_closing || _pictures >= MAX_QUEUED_PICTURES) return false;
      const size_t want = static_cast<size_t>(_f.screenW) * _f.screenH * 4;
      if (!frame.repeat && frame.rgba.size() != want) return false;
      Item it;
      it.picture = true;
      it.frame = std::move(frame);
      _queue.push_back(std::move(it));
      ++_pictures;
    }
    _cv.notify_one();
    return true;
  }

  void audio(const float* interleaved, size_t frames) override {
    if (frames == 0) return;
    {
      std::lock_guard<std::mutex> lock(_m);
      if (_closing) return;
      Item it;
      it.sound.assign(interleaved, interleaved + 2 * frames);
      _queue.push_back(std::move(it));
    }
    _cv.notify_one();
  }

  void setPaused(bool) override {}   // the recorder hands nothing in while paused

  void close(DoneFn done) override {
    {
      std::lock_guard<std::mutex> lock(_m);
      _doneFn = std::move(done);
      _closing = true;
    }
    _cv.notify_all();
  }

  void poll() override {
    if (!_finished.load(std::memory_order_acquire) || _delivered) return;
    _delivered = true;
    if (_thread.joinable()) _thread.join();
    DoneFn fn = std::move(_doneFn);
    const bool ok = _ok;
    const std::string why = _why;
    if (fn) fn(ok, why);   // last: it may let go of this sink
  }

  std::string error() const override {
    std::lock_guard<std::mutex> lock(_m);
    return _error;
  }

 private:
  struct Item {
    bool picture = false;
    FilmFrame frame;
    std::vector<float> sound;
  };

  // ---- the app thread's side of the queue
  mutable std::mutex _m;
  std::condition_variable _cv;
  std::condition_variable _room;   // a picture was taken off the queue
  std::deque<Item> _queue;
  size_t _pictures = 0;
  bool _closing = false, _abandon = false;
  DoneFn _doneFn;
  std::vector<std::vector<uint8_t>> _spare;
  std::string _error;
  std::thread _thread;
  std::atomic<bool> _finished{false};
  bool _delivered = false;
  bool _ok = false;
  std::string _why;

  // ---- the encoder thread's (and open's, before the thread starts)
  FilmFormat _f;
  fs::path _path;
  AVFormatContext* _fmt = nullptr;
  AVCodecContext* _v = nullptr;
  AVCodecContext* _a = nullptr;
  AVStream* _vs = nullptr;
  AVStream* _as = nullptr;
  SwsContext* _sws = nullptr;
  SwrContext* _swr = nullptr;
  AVAudioFifo* _fifo = nullptr;
  AVFrame* _picture = nullptr;
  AVFrame* _sound = nullptr;
  AVPacket* _pkt = nullptr;
  bool _havePicture = false;
  int64_t _soundPts = 0;
  std::vector<float> _resampled;
  bool _headerWritten = false;

  void fail(const std::string& why) {
    log("Film: the encoder stopped: %s", why.c_str());
    std::lock_guard<std::mutex> lock(_m);
    if (_error.empty()) _error = why;
  }

  bool initEncoders(std::string& why) {
    int rc = avformat_alloc_output_context2(&_fmt, nullptr, "webm", _path.c_str());
    if (rc < 0 || !_fmt) return why = "no WebM muxer: " + averr(rc), false;
    _fmt->flags |= AVFMT_FLAG_BITEXACT;

    const AVCodec* vc = avcodec_find_encoder_by_name("libvpx");
    const AVCodec* ac = avcodec_find_encoder_by_name("libopus");
    if (!vc) return why = "FFmpeg has no libvpx VP8 encoder", false;
    if (!ac) return why = "FFmpeg has no libopus encoder", false;

    _v = avcodec_alloc_context3(vc);
    _v->width = _f.width;
    _v->height = _f.height;
    _v->pix_fmt = AV_PIX_FMT_YUV420P;
    _v->time_base = AVRational{1, _f.fps};
    _v->framerate = AVRational{_f.fps, 1};
    _v->gop_size = _f.fps * 2;   // a key frame every 2 s: playback can seek
    _v->max_b_frames = 0;
    _v->thread_count = 1;
    // Flat cartoon colours compress well: about 0.2 bits a pixel keeps the edges clean.
    _v->bit_rate = static_cast<int64_t>(_f.width) * _f.height * _f.fps / 5;
    _v->qmin = 4;
    _v->qmax = 40;
    _v->flags |= AV_CODEC_FLAG_BITEXACT;
    av_opt_set(_v->priv_data, "deadline", "realtime", 0);
    // In real time a positive cpu-used lets the encoder pick its speed from how long frames take,
    // so the bytes depend on the machine's load; a negative one fixes that speed. Sessions (which
    // wait for room) encode at the fixed speed, so one session's clip is the same bytes each run;
    // the window keeps the adaptive speed, which keeps up on a busy device.
    av_opt_set_int(_v->priv_data, "cpu-used", _f.waitForRoom ? -8 : 8, 0);
    av_opt_set_int(_v->priv_data, "lag-in-frames", 0, 0);
    if (_fmt->oformat->flags & AVFMT_GLOBALHEADER) _v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(_v, vc, nullptr)) < 0) return why = "cannot open the VP8 encoder: " + averr(rc), false;

    _a = avcodec_alloc_context3(ac);
    _a->sample_rate = OPUS_RATE;
    _a->sample_fmt = AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&_a->ch_layout, 2);
    _a->bit_rate = OPUS_BITRATE;
    _a->time_base = AVRational{1, static_cast<int>(OPUS_RATE)};
    _a->flags |= AV_CODEC_FLAG_BITEXACT;
    if (_fmt->oformat->flags & AVFMT_GLOBALHEADER) _a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((rc = avcodec_open2(_a, ac, nullptr)) < 0) return why = "cannot open the Opus encoder: " + averr(rc), false;

    _vs = avformat_new_stream(_fmt, nullptr);
    _as = avformat_new_stream(_fmt, nullptr);
    if (!_vs || !_as) return why = "cannot add the streams", false;
    avcodec_parameters_from_context(_vs->codecpar, _v);
    avcodec_parameters_from_context(_as->codecpar, _a);
    _vs->time_base = _v->time_base;
    _as->time_base = _a->time_base;

    _sws = sws_getContext(_f.screenW, _f.screenH, AV_PIX_FMT_RGBA, _f.width, _f.height, AV_PIX_FMT_YUV420P,
                          SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!_sws) return why = "cannot convert the pictures", false;
    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, 2);
    if (swr_alloc_set_opts2(&_swr, &stereo, AV_SAMPLE_FMT_FLT, OPUS_RATE, &stereo, AV_SAMPLE_FMT_FLT,
                            static_cast<int>(_f.sampleRate), 0, nullptr) < 0 ||
        swr_init(_swr) < 0)
      return why = "cannot resample the sound", false;
    _fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, 2, OPUS_RATE);

    _picture = av_frame_alloc();
    _picture->format = AV_PIX_FMT_YUV420P;
    _picture->width = _f.width;
    _picture->height = _f.height;
    _sound = av_frame_alloc();
    _pkt = av_packet_alloc();
    if (!_fifo || !_picture || !_sound || !_pkt || av_frame_get_buffer(_picture, 0) < 0)
      return why = "out of memory", false;

    if ((rc = avio_open(&_fmt->pb, _path.c_str(), AVIO_FLAG_WRITE)) < 0)
      return why = "cannot write " + _path.string() + ": " + averr(rc), false;
    if ((rc = avformat_write_header(_fmt, nullptr)) < 0) return why = "cannot write the header: " + averr(rc), false;
    _headerWritten = true;
    return true;
  }

  void release() {
    if (_fmt && _fmt->pb) avio_closep(&_fmt->pb);
    avformat_free_context(_fmt);
    _fmt = nullptr;
    avcodec_free_context(&_v);
    avcodec_free_context(&_a);
    sws_freeContext(_sws);
    _sws = nullptr;
    swr_free(&_swr);
    if (_fifo) av_audio_fifo_free(_fifo);
    _fifo = nullptr;
    av_frame_free(&_picture);
    av_frame_free(&_sound);
    av_packet_free(&_pkt);
  }

  // Sends one frame (or the end, null) to an encoder and writes every packet it gives back.
  bool encode(AVCodecContext* c, AVStream* s, AVFrame* frame) {
    int rc = avcodec_send_frame(c, frame);
    if (rc < 0) return fail("the encoder refused a frame: " + averr(rc)), false;
    for (;;) {
      rc = avcodec_receive_packet(c, _pkt);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return fail("encoding failed: " + averr(rc)), false;
      av_packet_rescale_ts(_pkt, c->time_base, s->time_base);
      _pkt->stream_index = s->index;
      rc = av_interleaved_write_frame(_fmt, _pkt);
      if (rc < 0) return fail("cannot write the clip: " + averr(rc)), false;
    }
  }

  bool encodePicture(FilmFrame& f) {
    if (!f.repeat || !_havePicture) {
      if (av_frame_make_writable(_picture) < 0) return fail("out of memory"), false;
      if (f.repeat) {
        // Nothing was read yet: a black picture.
        const ptrdiff_t lines[4] = {_picture->linesize[0], _picture->linesize[1], _picture->linesize[2], 0};
        av_image_fill_black(_picture->data, lines, AV_PIX_FMT_YUV420P, AVCOL_RANGE_MPEG, _f.width, _f.height);
      } else {
        const uint8_t* src[1] = {f.rgba.data()};
        const int stride[1] = {_f.screenW * 4};
        sws_scale(_sws, src, stride, 0, _f.screenH, _picture->data, _picture->linesize);
      }
      _havePicture = true;
    }
    _picture->pts = static_cast<int64_t>(f.index);
    return encode(_v, _vs, _picture);
  }

  bool sendSound(int samples) {
    av_frame_unref(_sound);
    _sound->nb_samples = samples;
    _sound->format = AV_SAMPLE_FMT_FLT;
    _sound->sample_rate = OPUS_RATE;
    av_channel_layout_default(&_sound->ch_layout, 2);
    if (av_frame_get_buffer(_sound, 0) < 0) return fail("out of memory"), false;
    av_audio_fifo_read(_fifo, reinterpret_cast<void**>(_sound->data), samples);
    _sound->pts = _soundPts;
    _soundPts += samples;
    return encode(_a, _as, _sound);
  }

  bool encodeSound(const float* in, int frames) {
    const int room = swr_get_out_samples(_swr, frames);
    if (room < 0) return fail("cannot resample the sound"), false;
    _resampled.resize(static_cast<size_t>(room) * 2 + 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(_resampled.data())};
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(in)};
    const int got = swr_convert(_swr, out, room, in ? src : nullptr, frames);
    if (got < 0) return fail("cannot resample the sound"), false;
    if (got > 0) av_audio_fifo_write(_fifo, reinterpret_cast<void**>(out), got);
    const int size = _a->frame_size > 0 ? _a->frame_size : 960;
    while (av_audio_fifo_size(_fifo) >= size)
      if (!sendSound(size)) return false;
    return true;
  }

  void run() {
    // The encoder gives way to the app's thread: on a busy machine a late picture is dropped from
    // the clip rather than a frame from the screen.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), ENCODER_NICE);
    bool failed = false;
    for (;;) {
      Item it;
      {
        std::unique_lock<std::mutex> lock(_m);
        _cv.wait(lock, [&] { return !_queue.empty() || _closing; });
        if (_abandon) break;
        if (_queue.empty()) break;   // closing, and everything queued is encoded
        it = std::move(_queue.front());
        _queue.pop_front();
      }
      if (!failed) failed = it.picture ? !encodePicture(it.frame) : !encodeSound(it.sound.data(), static_cast<int>(it.sound.size() / 2));
      {
        std::lock_guard<std::mutex> lock(_m);
        if (it.picture) {
          --_pictures;
          if (!it.frame.rgba.empty() && _spare.size() < MAX_QUEUED_PICTURES + 2)
            _spare.push_back(std::move(it.frame.rgba));
        }
      }
      _room.notify_all();
    }
    bool abandon;
    {
      std::lock_guard<std::mutex> lock(_m);
      abandon = _abandon;
    }
    if (abandon) return;
    if (!failed) failed = !finish();
    _ok = !failed;
    if (failed) {
      std::lock_guard<std::mutex> lock(_m);
      _why = _error.empty() ? "the encoder failed" : _error;
    }
    _finished.store(true, std::memory_order_release);
  }

  // The tail of the sound, the encoders' last packets, the index and the duration; then the file
  // is flushed to the device.
  bool finish() {
    if (!encodeSound(nullptr, 0)) return false;
    if (const int left = av_audio_fifo_size(_fifo); left > 0 && !sendSound(left)) return false;
    if (!encode(_v, _vs, nullptr) || !encode(_a, _as, nullptr)) return false;
    int rc = av_write_trailer(_fmt);
    if (rc < 0) return fail("cannot finish the clip: " + averr(rc)), false;
    avio_flush(_fmt->pb);
    rc = avio_closep(&_fmt->pb);
    if (rc < 0) return fail("cannot close the clip: " + averr(rc)), false;
    const int fd = ::open(_path.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) return fail("cannot flush the clip to the disk"), false;
    return true;
  }
};

}   // namespace

std::unique_ptr<FilmSink> makeFfmpegFilmSink() {
  // FFmpeg's own notes (codec settings, stream details) stay out of the app's output.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  return std::make_unique<FfmpegFilmSink>();
}

std::optional<uint32_t> probeFfmpegClipMs(const fs::path& path) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  std::optional<uint32_t> ms;
  if (avformat_find_stream_info(fmt, nullptr) >= 0 && fmt->duration > 0)
    ms = static_cast<uint32_t>(av_rescale(fmt->duration, 1000, AV_TIME_BASE));
  avformat_close_input(&fmt);
  return ms;
}

}   // namespace rt
