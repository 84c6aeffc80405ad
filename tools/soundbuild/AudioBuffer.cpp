/*
 * Loads a rendered WAV into float samples, reshapes it in place and writes it back as 16-bit PCM.
 * The cuts, fades and loops work on whole frames: a sample sits at frame times channels plus
 * channel, and seconds become frames through SAMPLE_RATE. Samples stay unclamped floats until
 * writeWav16 rounds them, so a gain from normalise can still bring peaks above 1 back into range.
 * No state is kept between calls, so the caller sets the order, and it matters: a fade made before
 * a cut at the end is lost with the cut.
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

// Zero has no logarithm, so it maps to a floor of -200 dB. An amplitude of 0.5 gives about -6.02.
double toDb(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0; }

// 0 -> 0, 1 -> 1 along half a cosine.
double rampUp(double x) { return 0.5 - 0.5 * std::cos(PI * std::clamp(x, 0.0, 1.0)); }

}   // namespace

// The buffer is filled only after both checks pass, so a failed read leaves it as it was.
bool readWav(const std::filesystem::path& file, AudioBuffer& out, std::string& error) {
    rt::WavData wav;
    rt::WavLimits limits;
    limits.clamp = false;          // normalising comes later and needs the true peaks
    limits.maxSeconds = 20 * 60;   // a dance track is long, but never this long
    limits.maxBytes = 1ull << 30;
    if (!rt::readWav(file, wav, &error, limits)) return false;
    // Nothing here resamples, so at another rate every later cut and fade would land at the wrong
    // time.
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
    uint32_t seed = 0x12345678u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a value in [0, 1), so the difference of two draws stays
        // strictly between -1 and 1.
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (size_t i = 0; i < pcm.size(); ++i) {
        double dither = next() - next();   // triangular, one LSB wide each side
        long v = std::lround(static_cast<double>(buffer.samples[i]) * 32767.0 + dither);
        // Clamping comes after the dither: a sample of 1.0 with dither 0.9 rounds to 32768, which
        // does not fit in an int16_t.
        pcm[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
    }
    rt::WavWriter out;
    const bool ok = out.open(file, SAMPLE_RATE, buffer.channels) &&
                    out.writePcm16(pcm.data(), buffer.frames());
    // close() stands first so that it runs even when opening or writing failed.
    return out.close() && ok;
}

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
    // Without this return, frames - 1 below would wrap around for an empty buffer.
    if (first == frames) return;   // all quiet: nothing sensible to cut
    size_t last = frames - 1;
    while (last > first && !loud(last)) --last;
    size_t keep = static_cast<size_t>(margin * SAMPLE_RATE);
    // The comparison keeps the unsigned subtraction from wrapping. With the default margin of
    // about 441 frames, a first loud frame at 1000 gives a start of 559, and one at 300 gives 0.
    size_t from = first > keep ? first - keep : 0;
    size_t to = std::min(frames, last + 1 + keep);
    buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<std::ptrdiff_t>(from * ch),
                                        buffer.samples.begin() + static_cast<std::ptrdiff_t>(to * ch));
}

double gatedRmsDb(const AudioBuffer& buffer) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t window = SAMPLE_RATE / 20;
    // The exponent divides by 10, not 20, because a mean square is a power: the gate is 0.00001.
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
            // Raw energy and sample count are summed, not window averages, so a short last window
            // weighs only as much as its length.
            sum += ms;
            count += n;
        }
    }
    // No window passed the gate. This covers audio that is merely very quiet as well as digital
    // silence.
    if (count == 0) return -200.0;
    return 10.0 * std::log10(sum / static_cast<double>(count));
}

double peakDb(const AudioBuffer& buffer) {
    float peak = 0;
    for (float s : buffer.samples) peak = std::max(peak, std::fabs(s));
    return toDb(peak);
}

double normalise(AudioBuffer& buffer, double targetDb, double peakCeilingDb) {
    double rms = gatedRmsDb(buffer);
    double peak = peakDb(buffer);
    // Without this exit, the -200 floor would ask for a huge gain.
    if (rms <= -199.0) return 0;
    // The smaller gain wins. With an RMS of -30, a peak of -6, a target of -20 and a ceiling of
    // -1, the choice is between 10 and 5 dB, so 5 is applied and the result stays at -25.
    double gainDb = std::min(targetDb - rms, peakCeilingDb - peak);
    float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : buffer.samples) s *= gain;
    return gainDb;
}

void applyFades(AudioBuffer& buffer, double fadeIn, double fadeOut) {
    const size_t frames = buffer.frames();
    const size_t ch = static_cast<size_t>(buffer.channels);
    // Each fade is limited to the clip's length. On a short clip the two may overlap, and the
    // shared frames then get both gains multiplied.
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
        buffer.samples.resize(want * ch);
        applyFades(buffer, 0, fadeOut);
    } else {
        // The fade comes before the padding, so the sound runs down to zero instead of breaking
        // off where the silence starts. It is held to 20 ms because the clip's own ending is kept
        // here.
        applyFades(buffer, 0, std::min(fadeOut, 0.02));
        buffer.samples.resize(want * ch, 0.0f);
    }
}

void makeLoopByCrossfade(AudioBuffer& buffer, double crossfade) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t frames = buffer.frames();
    size_t m = static_cast<size_t>(crossfade * SAMPLE_RATE);
    // Past this point the head and the tail being blended cannot overlap, so no frame is read
    // after it was overwritten.
    if (m == 0 || 2 * m > frames) return;
    const size_t keep = frames - m;
    for (size_t f = 0; f < m; ++f) {
        double x = (static_cast<double>(f) + 0.5) / static_cast<double>(m);
        // Equal power: the layers are mostly unrelated noise and tones.
        float gIn = static_cast<float>(std::sin(0.5 * PI * x));
        float gOut = static_cast<float>(std::cos(0.5 * PI * x));
        // Frame 0 becomes almost purely frame keep, the one that followed keep - 1 in the render.
        // As keep - 1 is now the last frame, the wrap continues the old signal. For 44100 frames
        // and m = 4410, keep is 39690.
        for (size_t c = 0; c < ch; ++c)
            buffer.samples[f * ch + c] = buffer.samples[f * ch + c] * gIn + buffer.samples[(keep + f) * ch + c] * gOut;
    }
    buffer.samples.resize(keep * ch);
}

bool makeLoopByCut(AudioBuffer& buffer, double period) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    // The period is rounded to whole frames: 2 s gives 88200, and frames 88200 to 176399 are kept.
    const size_t p = static_cast<size_t>(std::llround(period * SAMPLE_RATE));
    if (p == 0 || buffer.frames() < 2 * p) return false;
    buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<std::ptrdiff_t>(p * ch),
                                        buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * p * ch));
    return true;
}

}   // namespace soundbuild
