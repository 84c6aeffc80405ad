/*
 * Keeps one single-channel soxr stream alive across blocks: process feeds it and appends whatever
 * comes out, and a failed creation leaves a null handle that turns process and reset into no-ops.
 */
#include "runtime/audio/Resampler.hpp"

#include <soxr.h>

#include <cmath>

#include "runtime/core/Log.hpp"

namespace rt {

Resampler::Resampler(double inRate, double outRate) : _in(inRate), _out(outRate) {
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  _soxr = soxr_create(inRate, outRate, 1, &error, &io, &quality, nullptr);
  if (error) {
    log("Resampler: cannot convert %.0f Hz to %.0f Hz (%s)", inRate, outRate, error);
    if (_soxr) soxr_delete(_soxr);
    _soxr = nullptr;
  }
}

Resampler::~Resampler() {
  if (_soxr) soxr_delete(_soxr);
}

void Resampler::process(const float* in, size_t n, std::vector<float>& out) {
  if (!_soxr || n == 0) return;
  // Room for what n inputs make, plus what the stream may still hold back from earlier blocks.
  const size_t room = static_cast<size_t>(std::ceil(static_cast<double>(n) * _out / _in)) + 64;
  size_t used = 0;
  for (int guard = 0; used < n && guard < 64; ++guard) {
    const size_t start = out.size();
    // Grows the vector so soxr writes straight into its tail: 480 inputs from 48000 to 44100 Hz
    // get 441 + 64 = 505 slots, cut back to odone after the call.
    out.resize(start + room);
    size_t idone = 0, odone = 0;
    soxr_process(_soxr, in + used, n - used, &idone, out.data() + start, room, &odone);
    out.resize(start + odone);
    used += idone;
    // With no input taken and no output made, another pass would gain nothing.
    if (idone == 0 && odone == 0) break;
  }
}

void Resampler::reset() {
  if (_soxr) soxr_clear(_soxr);
}

}   // namespace rt
