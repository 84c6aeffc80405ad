#include "soundbuild/SoundBuilder.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "soundbuild/AudioBuffer.hpp"
#include "soundbuild/Process.hpp"
#include "soundbuild/SoundRecipe.hpp"

namespace fs = std::filesystem;

namespace soundbuild {

namespace {

// Bump when the rendering or finishing changes, so every clip is rebuilt once.
constexpr const char* BUILDER_VERSION = "soundbuild 4";

std::string readFile(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// sox in its repeatable mode (-R): its noise generators and dither start from a fixed seed instead of the
// time, so one recipe renders the same samples on every build.
std::vector<std::string> soxCommand() { return {"sox", "-V1", "-R"}; }

// An OGG stream's serial number is random unless given; one from the clip's name keeps the file the same bytes
// on every build, and different clips still carry different serials.
std::string oggSerial(const std::string& clipName) {
    return std::to_string(std::stoull(fnv1a(clipName), nullptr, 16) & 0x7fffffffull);
}

struct ClipJob {
    const ClipRecipe* clip;
    std::string key;
};

class ClipBuild {
public:
    ClipBuild(const SoundTable& table, const ClipRecipe& clip, const SoundBuilder::Options& options,
              const fs::path& tableDir)
        : _table(table), _clip(clip), _options(options), _tableDir(tableDir), _work(options.tempDir / "work" / clip.name), _log(_work / "log.txt") {}

    // Empty on success, else the problem.
    std::string run() {
        std::error_code ec;
        fs::remove_all(_work, ec);
        fs::create_directories(_work, ec);
        if (ec) return "cannot make " + _work.string();

        std::string problem;
        fs::path converted = _work / "converted.wav";
        switch (_clip.kind) {
            case ClipKind::SPEECH: problem = renderSpeech(converted); break;
            case ClipKind::SFX: problem = renderEffect(converted); break;
            case ClipKind::MUSIC: problem = renderMusic(converted); break;
        }
        if (!problem.empty()) return problem;

        AudioBuffer audio;
        std::string error;
        if (!readWav(converted, audio, error)) return error;
        problem = finish(audio);
        if (!problem.empty()) return problem;

        fs::path finished = _work / "finished.wav";
        if (!writeWav16(finished, audio)) return "cannot write " + finished.string();
        fs::path encoded = _work / (_clip.name + ".ogg");
        if (problem = step({"oggenc", "-Q", "-q", "4", "--serial", oggSerial(_clip.name), "-o", encoded.string(),
                            finished.string()});
            !problem.empty())
            return problem;
        fs::path target = _options.outputDir / (_clip.name + ".ogg");
        fs::rename(encoded, target, ec);
        if (ec) return "cannot move the clip to " + target.string() + ": " + ec.message();
        fs::remove_all(_work, ec);
        return "";
    }

private:
    std::string step(const std::vector<std::string>& argv) {
        ProcessResult r = runProcess(argv, _log);
        return r.ok ? "" : r.message;
    }

    // Converts any render to 32-bit float at 44,100 with the clip's channels, adding effects.
    std::string convert(const fs::path& in, const fs::path& out, const std::vector<std::string>& effects) {
        std::vector<std::string> argv = soxCommand();
        argv.insert(argv.end(), {in.string(), "-b", "32", "-e", "floating-point", "-r", std::to_string(SAMPLE_RATE),
                                 "-c", _clip.stereo ? "2" : "1", out.string()});
        argv.insert(argv.end(), effects.begin(), effects.end());
        argv.insert(argv.end(), _clip.soxEffects.begin(), _clip.soxEffects.end());
        return step(argv);
    }

    std::string renderSpeech(const fs::path& out) {
        // The words go through a file, so no text can be read as an option of the synthesiser.
        fs::path textFile = _work / "words.txt";
        {
            std::ofstream t(textFile);
            t << _clip.text << "\n";
            if (!t) return "cannot write " + textFile.string();
        }
        std::vector<std::string> argv = _table.speechCommand;
        if (_clip.pitch) argv.insert(argv.end(), {"-p", std::to_string(*_clip.pitch)});
        if (_clip.speed) argv.insert(argv.end(), {"-s", std::to_string(*_clip.speed)});
        fs::path raw = _work / "spoken.wav";
        argv.insert(argv.end(), {"-f", textFile.string(), "-w", raw.string()});
        if (std::string p = step(argv); !p.empty()) return p;
        return convert(raw, out, _table.speechColour);
    }

    std::string renderEffect(const fs::path& out) {
        std::vector<std::string> layers;
        for (size_t i = 0; i < _clip.layers.size(); ++i) {
            fs::path layer = _work / ("layer" + std::to_string(i) + ".wav");
            std::vector<std::string> argv = soxCommand();
            argv.insert(argv.end(), {"-n", "-r", std::to_string(SAMPLE_RATE), "-c", _clip.stereo ? "2" : "1", "-b",
                                     "32", "-e", "floating-point", layer.string()});
            argv.insert(argv.end(), _clip.layers[i].begin(), _clip.layers[i].end());
            if (std::string p = step(argv); !p.empty()) return "layer " + std::to_string(i + 1) + ": " + p;
            layers.push_back(layer.string());
        }
        fs::path mixed = layers.size() == 1 ? fs::path(layers[0]) : _work / "mixed.wav";
        if (layers.size() > 1) {
            std::vector<std::string> argv = soxCommand();
            argv.push_back("-m");
            argv.insert(argv.end(), layers.begin(), layers.end());
            argv.push_back(mixed.string());
            if (std::string p = step(argv); !p.empty()) return p;
        }
        return convert(mixed, out, {});
    }

    std::string renderMusic(const fs::path& out) {
        fs::path score = _tableDir / _clip.text;
        if (!fs::exists(score)) return "no score " + score.string();
        if (_table.soundFont.empty() || !fs::exists(_table.soundFont)) return "no sound font " + _table.soundFont;
        fs::path midi = _work / "score.mid";
        if (std::string p = step({"abc2midi", score.string(), "-o", midi.string()}); !p.empty()) return p;
        if (!fs::exists(midi)) return "abc2midi made no MIDI file from " + score.string();
        fs::path raw = _work / "rendered.wav";
        if (std::string p = step({"fluidsynth", "-n", "-i", "-q", "-g", "0.4", "-r", std::to_string(SAMPLE_RATE),
                                  "-T", "wav", "-F", raw.string(), _table.soundFont, midi.string()});
            !p.empty())
            return p;
        return convert(raw, out, {});
    }

    std::string finish(AudioBuffer& audio) {
        if (audio.frames() == 0) return "the render is empty";
        bool loop = _clip.loopCrossfade || _clip.loopCut;
        if (_clip.trim && !loop && _clip.kind != ClipKind::MUSIC) trimSilence(audio);
        if (_clip.loopCut && !makeLoopByCut(audio, *_clip.loopCut))
            return "the render is shorter than two loop periods";
        if (_clip.loopCrossfade) {
            if (audio.seconds() < 2 * *_clip.loopCrossfade) return "the render is shorter than two crossfades";
            makeLoopByCrossfade(audio, *_clip.loopCrossfade);
        }
        if (gatedRmsDb(audio) <= -199.0) return "the render is silent";
        normalise(audio, _table.targetRmsDb + _clip.gainDb, _table.peakDb);
        if (_clip.length) {
            applyFades(audio, loop ? 0 : _clip.fadeIn, 0);
            fitLength(audio, *_clip.length, _clip.fadeOut);
        } else if (!loop) {
            applyFades(audio, _clip.fadeIn, _clip.fadeOut);
        }
        return "";
    }

    const SoundTable& _table;
    const ClipRecipe& _clip;
    const SoundBuilder::Options& _options;
    fs::path _tableDir;
    fs::path _work;
    fs::path _log;
};

}   // namespace

SoundBuilder::Report SoundBuilder::build(const Options& options) {
    Report report;
    bool ok = false;
    std::string text = readFile(options.tablePath, ok);
    if (!ok) {
        report.errors.push_back("cannot read " + options.tablePath.string());
        return report;
    }
    std::vector<std::string> problems;
    SoundTable table = parseSoundTable(text, problems);
    for (const std::string& p : problems) report.errors.push_back(options.tablePath.string() + ": " + p);
    if (!report.errors.empty()) return report;

    std::error_code ec;
    fs::create_directories(options.outputDir, ec);
    fs::create_directories(options.tempDir / "keys", ec);
    const fs::path tableDir = options.tablePath.parent_path();

    std::vector<ClipJob> jobs;
    std::set<std::string> names;
    for (const ClipRecipe& clip : table.clips) {
        names.insert(clip.name);
        if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), clip.name) == options.only.end())
            continue;
        std::string keyText = std::string(BUILDER_VERSION) + "\n" + table.directivesText + clip.rawLine + "\n";
        if (clip.kind == ClipKind::MUSIC) {
            bool scoreOk = false;
            keyText += readFile(tableDir / clip.text, scoreOk);
        }
        std::string key = fnv1a(keyText);
        bool stampOk = false;
        std::string stamp = readFile(options.tempDir / "keys" / (clip.name + ".key"), stampOk);
        if (!options.force && stampOk && stamp == key && fs::exists(options.outputDir / (clip.name + ".ogg"))) {
            ++report.upToDate;
            continue;
        }
        jobs.push_back({&clip, key});
    }

    // A clip that left the table leaves the output too, so nothing stale can be loaded by name.
    if (options.only.empty()) {
        for (const auto& entry : fs::directory_iterator(options.outputDir, ec)) {
            if (entry.path().extension() == ".ogg" && !names.count(entry.path().stem().string()))
                fs::remove(entry.path(), ec);
        }
    }

    int threads = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(std::max<size_t>(jobs.size(), 1)));
    std::atomic<size_t> next{0};
    std::mutex lock;
    auto worker = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const ClipJob& job = jobs[i];
            ClipBuild clipBuild(table, *job.clip, options, tableDir);
            std::string problem = clipBuild.run();
            std::lock_guard<std::mutex> guard(lock);
            if (!problem.empty()) {
                report.errors.push_back("clip " + job.clip->name + " (line " + std::to_string(job.clip->line) +
                                        "): " + problem);
                continue;
            }
            std::ofstream(options.tempDir / "keys" / (job.clip->name + ".key"), std::ios::trunc) << job.key;
            report.built.push_back(job.clip->name);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    std::sort(report.built.begin(), report.built.end());
    std::sort(report.errors.begin(), report.errors.end());
    return report;
}

}   // namespace soundbuild
