// AudioBuffer: interleaved float audio at 44,100 frames a second, and the finishing steps
// the sound build applies to every clip after its tools have rendered it.
//
// The steps are kept here, in plain code, rather than as tool flags, because they must be
// exact: a dance track is cut to the sample, a loop is made seamless by construction, and
// loudness is measured the same way for every clip.
//
//   soundbuild::AudioBuffer b;  soundbuild::readWav("raw.wav", b, error);
//   soundbuild::trimSilence(b);  soundbuild::normalise(b, -20, -1);  soundbuild::writeWav16("out.wav", b);
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace soundbuild {

constexpr int SAMPLE_RATE = 44100;

struct AudioBuffer {
    int channels = 1;
    std::vector<float> samples;   // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double seconds() const { return static_cast<double>(frames()) / SAMPLE_RATE; }
};

// Reads a WAV at 44,100 frames a second (the app's reader, peaks kept); false with a reason otherwise.
bool readWav(const std::filesystem::path& file, AudioBuffer& out, std::string& error);
// Writes 16-bit PCM with a little triangular dither (deterministic), through the app's writer.
bool writeWav16(const std::filesystem::path& file, const AudioBuffer& buffer);

// Cuts leading and trailing audio below `thresholdDb` (sample peak), keeping `margin` seconds.
void trimSilence(AudioBuffer& buffer, double thresholdDb = -50, double margin = 0.01);
// The loudness measure of the set: RMS over the 50 ms windows whose own RMS is above -50 dBFS.
double gatedRmsDb(const AudioBuffer& buffer);
double peakDb(const AudioBuffer& buffer);
// Integrated loudness in LUFS as broadcasters measure it (ITU-R BS.1770-4: K-weighting, 400 ms blocks every
// 100 ms, the -70 LUFS and the -10 LU gates; every channel weighted 1). A clip shorter than one block is
// measured as one block. -200 for silence.
double integratedLoudness(const AudioBuffer& buffer);
// Scales to the gated RMS `targetDb` unless that would put the peak above `peakCeilingDb`, in which
// case the peak sets the gain. Silent input is left alone. Returns the gain applied, in dB.
double normalise(AudioBuffer& buffer, double targetDb, double peakCeilingDb);
// Scales to the integrated loudness `targetLufs`; where that puts a peak above `peakCeilingDb` the peaks are
// brought down by limitPeaks instead of the whole line. Returns the gain applied before the limiter, in dB.
double normaliseLoudness(AudioBuffer& buffer, double targetLufs, double peakCeilingDb);
// A look-ahead peak limiter: the gain falls smoothly over 2 ms before a sample above the ceiling, just far
// enough, and comes back with a 50 ms release, so no sample ends above `ceilingDb` and nothing clicks.
void limitPeaks(AudioBuffer& buffer, double ceilingDb);
// Raised-cosine fades at the start and the end, so no clip starts or stops with a click.
void applyFades(AudioBuffer& buffer, double fadeIn, double fadeOut);
// Cuts or pads to exactly `seconds`; a cut ends with a fade of `fadeOut` seconds.
void fitLength(AudioBuffer& buffer, double seconds, double fadeOut);
// Makes a seamless loop: the last `crossfade` seconds are blended into the head and dropped,
// so the end runs straight into the start.
void makeLoopByCrossfade(AudioBuffer& buffer, double crossfade);
// Makes a seamless loop from a render that repeats with period `period` seconds: keeps the
// second period, whose start already carries the first period's tails.
bool makeLoopByCut(AudioBuffer& buffer, double period);

}   // namespace soundbuild
