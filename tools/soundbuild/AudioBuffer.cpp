#include "soundbuild/AudioBuffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace soundbuild {

namespace {

constexpr double PI = 3.14159265358979323846;

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::ofstream& out, uint32_t v) {
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<char*>(b), 4);
}
void put16(std::ofstream& out, uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    out.write(reinterpret_cast<char*>(b), 2);
}

double toDb(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0; }

// 0 -> 0, 1 -> 1 along half a cosine.
double rampUp(double x) { return 0.5 - 0.5 * std::cos(PI * std::clamp(x, 0.0, 1.0)); }

}  // namespace

bool readWav(const std::filesystem::path& file, AudioBuffer& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file: " + file.string();
        return false;
    }
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* pcm = nullptr;
    size_t pcmBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        uint32_t size = le32(&data[pos + 4]);
        const unsigned char* body = &data[pos + 8];
        size_t avail = data.size() - pos - 8;
        if (std::memcmp(&data[pos], "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            format = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            if (format == 0xFFFE && size >= 26 && avail >= 26) format = le16(body + 24);
        } else if (std::memcmp(&data[pos], "data", 4) == 0) {
            pcm = body;
            // Streamed writers leave the size unset (0 or all ones): take what is there.
            pcmBytes = (size == 0 || size > avail) ? avail : size;
            break;
        }
        pos += 8 + size + (size & 1);
    }
    if (!pcm || channels == 0) {
        error = "no audio data in " + file.string();
        return false;
    }
    if (rate != SAMPLE_RATE) {
        error = "unexpected rate " + std::to_string(rate) + " in " + file.string();
        return false;
    }
    out.channels = channels;
    out.samples.clear();
    if (format == 1 && bits == 16) {
        size_t n = pcmBytes / 2;
        out.samples.resize(n);
        for (size_t i = 0; i < n; ++i) out.samples[i] = static_cast<int16_t>(le16(pcm + 2 * i)) / 32768.0f;
    } else if (format == 3 && bits == 32) {
        size_t n = pcmBytes / 4;
        out.samples.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t u = le32(pcm + 4 * i);
            float f;
            std::memcpy(&f, &u, 4);
            out.samples[i] = std::isfinite(f) ? f : 0.0f;
        }
    } else {
        error = "unsupported WAV encoding in " + file.string();
        return false;
    }
    out.samples.resize(out.frames() * static_cast<size_t>(channels));
    return true;
}

bool writeWav16(const std::filesystem::path& file, const AudioBuffer& buffer) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    uint32_t dataBytes = static_cast<uint32_t>(buffer.samples.size() * 2);
    uint16_t ch = static_cast<uint16_t>(buffer.channels);
    out.write("RIFF", 4);
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, ch);
    put32(out, SAMPLE_RATE);
    put32(out, SAMPLE_RATE * ch * 2);
    put16(out, static_cast<uint16_t>(ch * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    uint32_t seed = 0x12345678u;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (float s : buffer.samples) {
        double dither = next() - next();   // triangular, one LSB wide each side
        long v = std::lround(static_cast<double>(s) * 32767.0 + dither);
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768L, 32767L))));
    }
    return static_cast<bool>(out);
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
    if (first == frames) return;   // all quiet: nothing sensible to cut
    size_t last = frames - 1;
    while (last > first && !loud(last)) --last;
    size_t keep = static_cast<size_t>(margin * SAMPLE_RATE);
    size_t from = first > keep ? first - keep : 0;
    size_t to = std::min(frames, last + 1 + keep);
    buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<std::ptrdiff_t>(from * ch),
                                        buffer.samples.begin() + static_cast<std::ptrdiff_t>(to * ch));
}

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

double normalise(AudioBuffer& buffer, double targetDb, double peakCeilingDb) {
    double rms = gatedRmsDb(buffer);
    double peak = peakDb(buffer);
    if (rms <= -199.0) return 0;
    double gainDb = std::min(targetDb - rms, peakCeilingDb - peak);
    float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
    for (float& s : buffer.samples) s *= gain;
    return gainDb;
}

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
        buffer.samples.resize(want * ch);
        applyFades(buffer, 0, fadeOut);
    } else {
        applyFades(buffer, 0, std::min(fadeOut, 0.02));
        buffer.samples.resize(want * ch, 0.0f);
    }
}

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

bool makeLoopByCut(AudioBuffer& buffer, double period) {
    const size_t ch = static_cast<size_t>(buffer.channels);
    const size_t p = static_cast<size_t>(std::llround(period * SAMPLE_RATE));
    if (p == 0 || buffer.frames() < 2 * p) return false;
    buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<std::ptrdiff_t>(p * ch),
                                        buffer.samples.begin() + static_cast<std::ptrdiff_t>(2 * p * ch));
    return true;
}

}  // namespace soundbuild
