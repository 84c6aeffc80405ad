// The pitch of a module's output as aubio hears it: an independent tracker (YIN through FFTs), so
// the module's tests do not grade its output with its own detector.
#pragma once
#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace autotuner_test {

struct AubioFrame {
  double time = 0.0;   // the frame's centre, in samples
  double hz = 0.0;     // 0 where aubio is not confident of a pitch
};

// aubio's pitch every `hop` samples over a 2048-sample window; a frame counts as pitched when aubio's
// confidence is above 0.8.
inline std::vector<AubioFrame> aubioTrack(const std::vector<float>& signal, uint32_t rate, uint32_t hop = 256) {
  constexpr uint32_t WINDOW = 2048;
  aubio_pitch_t* pitch = new_aubio_pitch("yinfast", WINDOW, hop, rate);
  aubio_pitch_set_unit(pitch, "Hz");
  aubio_pitch_set_silence(pitch, -60);
  fvec_t* in = new_fvec(hop);
  fvec_t* out = new_fvec(1);
  std::vector<AubioFrame> frames;
  for (size_t at = 0; at + hop <= signal.size(); at += hop) {
    for (uint32_t i = 0; i < hop; ++i) fvec_set_sample(in, signal[at + i], i);
    aubio_pitch_do(pitch, in, out);
    AubioFrame f;
    f.time = double(at + hop) - WINDOW / 2.0;   // the window ends with the newest hop
    if (aubio_pitch_get_confidence(pitch) > 0.8f) f.hz = fvec_get_sample(out, 0);
    frames.push_back(f);
  }
  del_fvec(out);
  del_fvec(in);
  del_aubio_pitch(pitch);
  return frames;
}

struct AubioMeasured {
  double hz = 0.0;             // median pitch of the pitched frames
  double pitchedShare = 0.0;   // share of frames with a pitch
};

// The median pitch of a signal from sample `from` on, as aubio hears it.
inline AubioMeasured aubioPitch(const std::vector<float>& signal, uint32_t rate, size_t from) {
  std::vector<double> hz;
  size_t frames = 0;
  for (const AubioFrame& f : aubioTrack(signal, rate)) {
    if (f.time < double(from)) continue;
    ++frames;
    if (f.hz > 0) hz.push_back(f.hz);
  }
  AubioMeasured m;
  if (frames) m.pitchedShare = double(hz.size()) / double(frames);
  if (!hz.empty()) {
    std::nth_element(hz.begin(), hz.begin() + long(hz.size() / 2), hz.end());
    m.hz = hz[hz.size() / 2];
  }
  return m;
}

}   // namespace autotuner_test
