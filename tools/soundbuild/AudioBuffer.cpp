/*
 * Loads WAV files into float buffers, trims, levels, limits, fades and loops them, and writes them
 * out as 16-bit PCM. Samples are interleaved, so channel c of frame f sits at f * ch + c, and
 * durations in seconds become frames through SAMPLE_RATE. The editing functions change the buffer
 * in place and keep no state between calls. Two measures steer the gain: normalise goes by gated
 * RMS and holds the gain back to fit the peak, while normaliseLoudness goes by integrated loudness
 * and leaves high peaks to limitPeaks. Silence measures as -200 dB.
 */
#include "soundbuild/AudioBuffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/audio/WavFile.hpp"

namespace soundbuild {

namespace {

constexpr double PI = 3.14159265358979323846;

// Zero has no logarithm, so it maps to the -200 floor; the normalising functions test for -199 and
// below to catch silence.
double toDb(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0; }

// 0 -> 0, 1 -> 1 along half a cosine.
double rampUp(double x) { return 0.5 - 0.5 * std::cos(PI * std::clamp(x, 0.0, 1.0)); }

}   // namespace

bool readWav(const std::filesystem::path& file, AudioBuffer& out, std::string& error) {
    rt::WavData wav;
    rt::WavLimits limits;
    limits.clamp = false;          // normalising comes later and needs the true peaks
    limits.maxSeconds = 20 * 60;   // a dance track is long, but never this long
    limits.maxBytes = 1ull << 30;
    if (!rt::readWav(file, wav, &error, limits)) return false;
    // Nothing here resamples, and the other functions count time in SAMPLE_RATE frames, so another
    // rate would shift every duration and filter. `out` is assigned only after this check and
    // stays untouched on failure.
    if (wav.rate != SAMPLE_RATE) {
        error = "unexpected rate " + std::to_string(wav.rate) + " in " + file.string();
        return false;
    }
    out.channels = wav.channels;
    out.samples = std::move(wav.samples);
    return true;
}

bool writeWav16(const std::filesystem::path& file, const AudioBuffer& buffer) {
    std::vector<int16_t> pcm(buffer.samples.size());
    // The fixed seed starts the same noise sequence on every call.
    uint32_t seed = 0x12345678u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones of such a generator, and scales the other 24
        // to 0 up to but not including 1.
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (size_t i = 0; i < pcm.size(); ++i) {
        double dither = next() - next();   // triangular, one LSB wide each side
        long v = std::lround(static_cast<double>(buffer.samples[i]) * 32767.0 + dither);
        // Dither can push a full-scale sample out of range: 1.0 with dither 0.9 gives 32767.9,
        // rounds to 32768 and would wrap to a negative value without the clamp.
        pcm[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
    }
    rt::WavWriter out;
    const bool ok = out.open(file, SAMPLE_RATE, buffer.channels) &&
                    out.writePcm16(pcm.data(), buffer.frames());
    // close() comes first so that it runs even when opening or writing failed.
    return out.close() && ok;
}

// Cuts both ends down to the first and last frame with any channel above the threshold, leaving up
// to `margin` seconds around them. Quiet stretches in between stay.
void trimSilence(AudioBuffer& buffer, double thresholdDb, double margin) {
    const size_t frames = buffer.frames();
    const size_t ch = static_cast<size_t>(buffer.channels);
    const float threshold = static_cast<float>(std::pow(10.0, thresholdDb / 20.0));
    auto loud = [&](size_t f) {
        for (size_t c = 0; c < ch; ++c)
            if (std::fabs(buffer.samples[f * ch + c]) > threshold) return true;
        return false;
    };
    size_t first = 0;
    while (first < frames && !loud(first)) ++first;
    if (first == frames) return;   // all quiet: nothing sensible to cut
    size_t last = frames - 1;
    while (last > first && !loud(last)) --last;
    size_t keep = static_cast<size_t>(margin * SAMPLE_RATE);
    // Compared before subtracting because size_t would wrap: with keep 100, first 500 gives 400
    // but first 30 gives 0.
    size_t from = first > keep ? first - keep : 0;
    size_t to = std::min(frames, last + 1 + keep);
    buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<std::ptrdiff_t>(from * ch),
                                        buffer.samples.begin() + static_cast<std::ptrdiff_t>(to * ch));
}

// RMS over the 50 ms windows louder than the gate, so pauses don't pull the level down. Squares
// and sample counts are summed rather than window levels, which lets a short last window weigh
// only by its length.
double gatedRmsDb(const AudioBuffer& buffer) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t window = SAMPLE_RATE / 20;
    const double gate = std::pow(10.0, -50.0 / 10.0);   // mean square of -50 dBFS
    double sum = 0;
    size_t count = 0;
    for (size_t start = 0; start < buffer.frames(); start += window) {
        size_t end = std::min(buffer.frames(), start + window);
        double ms = 0;
        for (size_t i = start * ch; i < end * ch; ++i) ms += static_cast<double>(buffer.samples[i]) * buffer.samples[i];
        size_t n = (end - start) * ch;
        if (n == 0) continue;
        if (ms / static_cast<double>(n) > gate) {
            sum += ms;
            count += n;
        }
    }
    if (count == 0) return -200.0;
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

double peakDb(const AudioBuffer& buffer) {
    float peak = 0;
    for (float s : buffer.samples) peak = std::max(peak, std::fabs(s));
    return toDb(peak);
}

namespace {

// One biquad section in direct form I.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // The feedback terms are subtracted, and the coefficients must already be divided by a0. The
    // history belongs to one signal, so each channel needs its own section.
    double step(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must be overwritten first, or both delays would hold the same sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The K-weighting's two stages (a high shelf for the head, a high pass), worked out for the sample rate from
// their analogue prototypes as libebur128 does, so any rate gives the standard's curve.
std::vector<Biquad> kWeighting(double rate) {
    double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
    // The tangent makes up for the frequency warping of the bilinear transform, so the corner
    // lands on f0 at any rate.
    double k = std::tan(PI * f0 / rate);
    // The shelf leaves the lowest frequencies at gain 1 and raises the highest by vh, about 1.58
    // for 4 dB.
    double vh = std::pow(10.0, gain / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan(PI * f0 / rate);
    a0 = 1.0 + k / q + k * k;
    // The numerator 1, -2, 1 sums to zero, so a constant offset is removed entirely.
    Biquad highPass{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highPass};
}

}   // namespace

double integratedLoudness(const AudioBuffer& buffer) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t frames = buffer.frames();
    if (frames == 0 || ch == 0) return -200.0;
    // The K-weighted power of every 100 ms step, summed over the channels.
    const size_t step = SAMPLE_RATE / 10;
    // Rounded up so that a partial last step has a slot for f / step.
    std::vector<double> stepPower((frames + step - 1) / step, 0.0);
    for (size_t c = 0; c < ch; ++c) {
        std::vector<Biquad> filter = kWeighting(SAMPLE_RATE);
        for (size_t f = 0; f < frames; ++f) {
            double y = filter[1].step(filter[0].step(buffer.samples[f * ch + c]));
            stepPower[f / step] += y * y;
        }
    }
    // Blocks of four steps (400 ms) overlapping by three; one block of everything when shorter.
    std::vector<double> blocks;
    // Counts full steps only: 4.5 steps of sound make one block, and the last half step is left
    // out.
    const size_t whole = frames / step;
    if (whole < 4) {
        double sum = 0;
        for (double p : stepPower) sum += p;
        blocks.push_back(sum / static_cast<double>(frames));
    }
    for (size_t s = 0; s + 4 <= whole; ++s)
        blocks.push_back((stepPower[s] + stepPower[s + 1] + stepPower[s + 2] + stepPower[s + 3]) /
                         static_cast<double>(4 * step));
    auto lufs = [](double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double b : blocks) {
            if (b > 0 && lufs(b) > gate) {
                sum += b;
                ++n;
            }
        }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    // The first mean sets the gate for the second. With equal numbers of blocks at -20 and -50
    // LUFS it is about -23, the gate becomes -33, the quiet blocks drop out and the result is -20.
    double absolute = gatedMean(-70.0);
    if (absolute <= 0) return -200.0;
    double relative = gatedMean(lufs(absolute) - 10.0);
    return relative > 0 ? lufs(relative) : -200.0;
}

double normalise(AudioBuffer& buffer, double targetDb, double peakCeilingDb) {
    double rms = gatedRmsDb(buffer);
    double peak = peakDb(buffer);
    if (rms <= -199.0) return 0;
    // The smaller gain wins: RMS -30 and peak -6 with target -20 and ceiling -1 ask for +10 dB but
    // allow +5, so the sound ends below its target.
    double gainDb = std::min(targetDb - rms, peakCeilingDb - peak);
    float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : buffer.samples) s *= gain;
    return gainDb;
}

double normaliseLoudness(AudioBuffer& buffer, double targetLufs, double peakCeilingDb) {
    double lufs = integratedLoudness(buffer);
    if (lufs <= -199.0) return 0;
    double gainDb = targetLufs - lufs;
    float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : buffer.samples) s *= gain;
    // Runs after the gain, since only then is the final peak known. The returned gain leaves out
    // what the limiter takes away.
    if (peakDb(buffer) > peakCeilingDb) limitPeaks(buffer, peakCeilingDb);
    return gainDb;
}

void limitPeaks(AudioBuffer& buffer, double ceilingDb) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t frames = buffer.frames();
    if (frames == 0) return;
    const double ceiling = std::pow(10.0, ceilingDb / 20.0);
    const size_t ahead = SAMPLE_RATE / 500;   // 2 ms
    // The gain each frame needs (the channels linked).
    std::vector<double> need(frames, 1.0);
    for (size_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < ch; ++c) {
            double a = std::fabs(static_cast<double>(buffer.samples[f * ch + c]));
            // With a ceiling of 0.5, a sample of 0.8 needs 0.625. The loudest channel decides for
            // the whole frame, which keeps the stereo balance.
            if (a > ceiling) need[f] = std::min(need[f], ceiling / a);
        }
    }
    // The least need within `ahead` frames either side, then its mean over the `ahead` frames up to each
    // frame: every frame of that mean's window sees the frame itself, so the mean is never above its need.
    std::vector<double> low(frames);
    for (size_t f = 0; f < frames; ++f) {
        size_t a = f > ahead ? f - ahead : 0, b = std::min(frames - 1, f + ahead);
        low[f] = *std::min_element(need.begin() + static_cast<std::ptrdiff_t>(a), need.begin() + static_cast<std::ptrdiff_t>(b) + 1);
    }
    // Share of the missing gain won back per frame, for a time constant of 50 ms.
    const double release = 1.0 - std::exp(-1.0 / (0.05 * SAMPLE_RATE));
    double sum = 0, held = 1.0;
    for (size_t f = 0; f < frames; ++f) {
        sum += low[f];
        // Keeps a running sum of the latest `ahead` values instead of adding up the window for
        // each frame.
        if (f >= ahead) sum -= low[f - ahead];
        size_t n = std::min(f + 1, ahead);
        // Frames before the start count as needing no reduction.
        double smooth = (sum + static_cast<double>(ahead - n)) / static_cast<double>(ahead);
        // Gain drops at once with the smoothed curve but climbs back no faster than the release.
        held = std::min(smooth, held + (1.0 - held) * release);
        for (size_t c = 0; c < ch; ++c) buffer.samples[f * ch + c] = static_cast<float>(buffer.samples[f * ch + c] * held);
    }
}

// The first frame gets gain 0, and the ramp reaches 1 just after its last frame: four frames get
// 0, 0.15, 0.5 and 0.85. Where both fades overlap in a short sound, their gains multiply.
void applyFades(AudioBuffer& buffer, double fadeIn, double fadeOut) {
    const size_t frames = buffer.frames();
    const size_t ch = static_cast<size_t>(buffer.channels);
    size_t in = std::min(frames, static_cast<size_t>(fadeIn * SAMPLE_RATE));
    size_t out = std::min(frames, static_cast<size_t>(fadeOut * SAMPLE_RATE));
    for (size_t f = 0; f < in; ++f) {
        float g = static_cast<float>(rampUp(static_cast<double>(f) / static_cast<double>(in)));
        for (size_t c = 0; c < ch; ++c) buffer.samples[f * ch + c] *= g;
    }
    for (size_t k = 0; k < out; ++k) {
        size_t f = frames - 1 - k;   // k frames from the end; the last frame gets gain 0
        float g = static_cast<float>(rampUp(static_cast<double>(k) / static_cast<double>(out)));
        for (size_t c = 0; c < ch; ++c) buffer.samples[f * ch + c] *= g;
    }
}

void fitLength(AudioBuffer& buffer, double seconds, double fadeOut) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t want = static_cast<size_t>(std::llround(seconds * SAMPLE_RATE));
    if (buffer.frames() > want) {
        // Cut before fading, so that the fade lies on the new end.
        buffer.samples.resize(want * ch);
        applyFades(buffer, 0, fadeOut);
    } else {
        // Faded before padding, so that the sound's own end, not the added silence, is smoothed;
        // at most 20 ms of it is touched.
        applyFades(buffer, 0, std::min(fadeOut, 0.02));
        buffer.samples.resize(want * ch, 0.0f);
    }
}

// Mixes the last m frames into the first m and drops them from the end. The last kept frame is
// then followed, on repeat, by almost purely the frame that came after it originally. A buffer
// shorter than two crossfades stays as it is.
void makeLoopByCrossfade(AudioBuffer& buffer, double crossfade) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t frames = buffer.frames();
    size_t m = static_cast<size_t>(crossfade * SAMPLE_RATE);
    if (m == 0 || 2 * m > frames) return;
    const size_t keep = frames - m;
    for (size_t f = 0; f < m; ++f) {
        double x = (static_cast<double>(f) + 0.5) / static_cast<double>(m);
        // Equal power: the layers are mostly unrelated noise and tones.
        float gIn = static_cast<float>(std::sin(0.5 * PI * x));
        float gOut = static_cast<float>(std::cos(0.5 * PI * x));
        for (size_t c = 0; c < ch; ++c)
            buffer.samples[f * ch + c] = buffer.samples[f * ch + c] * gIn + buffer.samples[(keep + f) * ch + c] * gOut;
    }
    buffer.samples.resize(keep * ch);
}

// Keeps the second period only. In sound that repeats with this period, the frame after the cut
// equals its first frame, so the loop closes without a blend. With less than two periods it
// returns false and changes nothing.
bool makeLoopByCut(AudioBuffer& buffer, double period) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t p = static_cast<size_t>(std::llround(period * SAMPLE_RATE));
    if (p == 0 || buffer.frames() < 2 * p) return false;
    buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<std::ptrdiff_t>(p * ch),
                                        buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * p * ch));
    return true;
}

}   // namespace soundbuild
