/*
 * Brings the clips of the sound table up to date. The build reads the table and the catalogues,
 * makes a job for each clip or translated line, and drops the jobs whose stored key still matches.
 * Worker threads run the rest: external tools render a clip, the AudioBuffer steps finish it, and
 * the encoded file is moved into place. A translated line needs the loudness of its English line,
 * so English jobs go first and their loudness is handed over through a small file beside the key.
 * At the end the measurements are gathered into one table and checked against the English range.
 */
#include "soundbuild/SoundBuilder.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "soundbuild/AudioBuffer.hpp"
#include "soundbuild/LineCatalogue.hpp"
#include "soundbuild/Process.hpp"
#include "soundbuild/SoundRecipe.hpp"

namespace fs = std::filesystem;

namespace soundbuild {

namespace {

// Bump when the rendering or finishing changes, so every clip is rebuilt once.
constexpr const char* BUILDER_VERSION = "soundbuild 4";

// `ok` tells whether the file could be opened, so an empty file gives "" with `ok` true, while a
// missing one gives "" with `ok` false.
std::string readFile(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Xors each byte in and multiplies, wrapping at 64 bits. The result has a fixed width of 16 hex
// digits, hence the 17 characters with the terminator. The loop variable is unsigned so that bytes
// above 127 hash alike whether or not char is signed.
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
    // Reads the 16 hex digits back as a number and keeps the low 31 bits, so the serial lies
    // between 0 and 2147483647 and stays positive as a signed 32-bit value.
    return std::to_string(std::stoull(fnv1a(clipName), nullptr, 16) & 0x7fffffffull);
}

// One clip to build: a clip of the table, or a spoken line of the table in another language.
struct ClipJob {
    // Points into the table's clip list, which must stay alive and unchanged while jobs exist.
    const ClipRecipe* clip;
    // Hash of the inputs gathered for this clip; it reaches `keyFile` only after a successful
    // build.
    std::string key;
    std::string language;              // empty: the table's own (English) text
    std::string text;                  // speech: the words said
    std::vector<std::string> speech;   // speech: the synthesiser's command
    fs::path output;                   // the .ogg
    fs::path keyFile;                  // its rebuild key; the measured loudness beside it
    double matchLufs = 0;              // another language: the English line's integrated loudness
    std::string label() const { return language.empty() ? clip->name : clip->name + " (" + language + ")"; }
};

// Swaps the last extension: keys/hello.key gives keys/hello.loudness.
fs::path loudnessFile(const fs::path& keyFile) {
    fs::path p = keyFile;
    return p.replace_extension(".loudness");
}

// Builds one job from render to encoded file. The steps return a problem text, where empty means
// success, and the first problem ends the run. The work folder carries the language as a prefix,
// so a "de" job for hello works in work/de-hello beside the English work/hello. It is removed
// after success and left in place after a failure, log included.
class ClipBuild {
public:
    ClipBuild(const SoundTable& table, const ClipJob& job, const SoundBuilder::Options& options, const fs::path& tableDir)
        : _table(table), _job(job), _clip(*job.clip), _tableDir(tableDir), _work(options.tempDir / "work" / (job.language.empty() ? job.clip->name : job.language + "-" + job.clip->name)), _log(_work / "log.txt") {}

    // The spoken line's loudness, measured after finishing (before the encoding, which keeps it).
    LineLoudness loudness;

    // Empty on success, else the problem.
    std::string run() {
        // Starts from an empty folder, so a file left by an earlier failed run cannot pass for the
        // output of a step. The second call overwrites `ec`, so what counts is whether the folder
        // could be made.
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
        // Measured on the finished samples, after gain, fades and length, because this is the
        // value that translated lines are matched to and that the loudness table shows.
        if (_clip.kind == ClipKind::SPEECH) {
            loudness.lufs = integratedLoudness(audio);
            loudness.rmsDb = gatedRmsDb(audio);
            loudness.peakDb = peakDb(audio);
            loudness.seconds = audio.seconds();
        }

        fs::path finished = _work / "finished.wav";
        if (!writeWav16(finished, audio)) return "cannot write " + finished.string();
        fs::path encoded = _work / (_clip.name + ".ogg");
        // Each language's clip of a line has a serial of its own; the English clips keep theirs.
        const std::string serialName = _job.language.empty() ? _clip.name : _job.language + "/" + _clip.name;
        if (problem = step({"oggenc", "-Q", "-q", "4", "--serial", oggSerial(serialName), "-o", encoded.string(),
                            finished.string()});
            !problem.empty())
            return problem;
        const fs::path& target = _job.output;
        // The target is touched only once encoding has succeeded, so a failed render leaves the
        // previous clip as it was. A rename does not copy between file systems, so the temporary
        // and output folders must share one.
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
        // The format options stand before the output name and so describe the output; what follows
        // the name is the effect chain. sox applies it in order: first the caller's `effects`,
        // then the clip's own.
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
            // The inner scope closes the stream, which flushes the words to disk before the
            // synthesiser opens the file.
            std::ofstream t(textFile);
            t << _job.text << "\n";
            if (!t) return "cannot write " + textFile.string();
        }
        // The command belongs to the job and not to the table, because each language may have its
        // own. Pitch and speed come from the clip and are added only when it sets them, so they
        // apply to its translations too.
        std::vector<std::string> argv = _job.speech;
        if (_clip.pitch) argv.insert(argv.end(), {"-p", std::to_string(*_clip.pitch)});
        if (_clip.speed) argv.insert(argv.end(), {"-s", std::to_string(*_clip.speed)});
        fs::path raw = _work / "spoken.wav";
        argv.insert(argv.end(), {"-f", textFile.string(), "-w", raw.string()});
        if (std::string p = step(argv); !p.empty()) return p;
        return convert(raw, out, _table.speechColour);
    }

    std::string renderEffect(const fs::path& out) {
        std::vector<std::string> layers;
        // Each layer is synthesised from no input (-n) into a file of its own. Files count from 0
        // and messages from 1: a failure in layer1.wav is reported as "layer 2".
        for (size_t i = 0; i < _clip.layers.size(); ++i) {
            fs::path layer = _work / ("layer" + std::to_string(i) + ".wav");
            std::vector<std::string> argv = soxCommand();
            argv.insert(argv.end(), {"-n", "-r", std::to_string(SAMPLE_RATE), "-c", _clip.stereo ? "2" : "1", "-b",
                                     "32", "-e", "floating-point", layer.string()});
            argv.insert(argv.end(), _clip.layers[i].begin(), _clip.layers[i].end());
            if (std::string p = step(argv); !p.empty()) return "layer " + std::to_string(i + 1) + ": " + p;
            layers.push_back(layer.string());
        }
        // A single layer skips the mixing step, since sox -m wants at least two inputs.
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
        // The clip's text is a path here, relative to the folder of the sound table.
        fs::path score = _tableDir / _clip.text;
        if (!fs::exists(score)) return "no score " + score.string();
        if (_table.soundFont.empty() || !fs::exists(_table.soundFont)) return "no sound font " + _table.soundFont;
        fs::path midi = _work / "score.mid";
        if (std::string p = step({"abc2midi", score.string(), "-o", midi.string()}); !p.empty()) return p;
        // Checked apart from the exit status, so that a missing MIDI file is reported as such and
        // not as a failure of the synthesiser that reads it next.
        if (!fs::exists(midi)) return "abc2midi made no MIDI file from " + score.string();
        fs::path raw = _work / "rendered.wav";
        // -n and -i keep fluidsynth from opening a MIDI input and its command shell, and -F
        // renders to a file instead of playing.
        if (std::string p = step({"fluidsynth", "-n", "-i", "-q", "-g", "0.4", "-r", std::to_string(SAMPLE_RATE),
                                  "-T", "wav", "-F", raw.string(), _table.soundFont, midi.string()});
            !p.empty())
            return p;
        return convert(raw, out, {});
    }

    // The order matters. Trimming and loop making decide which samples remain, so they come before
    // the gain, which is measured on those samples. Fades and the fixed length come last.
    std::string finish(AudioBuffer& audio) {
        if (audio.frames() == 0) return "the render is empty";
        bool loop = _clip.loopCrossfade || _clip.loopCut;
        // Loops are not trimmed, because their cut and crossfade times count from the start of the
        // render. Music is not trimmed either, so its rests and timing stay as rendered.
        if (_clip.trim && !loop && _clip.kind != ClipKind::MUSIC) trimSilence(audio);
        if (_clip.loopCut && !makeLoopByCut(audio, *_clip.loopCut))
            return "the render is shorter than two loop periods";
        if (_clip.loopCrossfade) {
            // Keeps the blended head and the dropped tail from overlapping. With a crossfade of
            // 0.5 s a render of 1.0 s is just long enough and leaves a loop of 0.5 s.
            if (audio.seconds() < 2 * *_clip.loopCrossfade) return "the render is shorter than two crossfades";
            makeLoopByCrossfade(audio, *_clip.loopCrossfade);
        }
        // Must come before the gain: normalise leaves silent input alone, so a silent render would
        // otherwise go on to be encoded as a clip.
        if (gatedRmsDb(audio) <= -199.0) return "the render is silent";
        // A line in another language is made as loud as the same line in English (integrated loudness, which
        // follows the ear: the two texts pause and stress differently, so the same RMS would not sound the same).
        if (_job.language.empty())
            normalise(audio, _table.targetRmsDb + _clip.gainDb, _table.peakDb);
        else
            normaliseLoudness(audio, _job.matchLufs, _table.peakDb);
        // fitLength fades the end itself when it cuts, so the fade-out here is 0. With a length of
        // 2 s, a 3 s render is cut and faded, while a 1.5 s render is padded. A loop gets no
        // fade-in, and one without a fixed length gets no fades at all, since a dip at the seam
        // would be heard on each turn.
        if (_clip.length) {
            applyFades(audio, loop ? 0 : _clip.fadeIn, 0);
            fitLength(audio, *_clip.length, _clip.fadeOut);
        } else if (!loop) {
            applyFades(audio, _clip.fadeIn, _clip.fadeOut);
        }
        return "";
    }

    // The references are not owned: table and job must outlive the build. Members are initialised
    // in the order declared here, so `_work` has to stay before `_log`, which is made from it.
    const SoundTable& _table;
    const ClipJob& _job;
    const ClipRecipe& _clip;
    fs::path _tableDir;
    fs::path _work;
    fs::path _log;
};

}   // namespace

namespace {

// Reads the four numbers in the order writeLoudness puts them. A missing or cut-off file gives
// false; `language` and `clip` are not stored and stay as the caller set them.
bool readLoudness(const fs::path& file, LineLoudness& out) {
    std::ifstream in(file);
    return static_cast<bool>(in >> out.lufs >> out.rmsDb >> out.peakDb >> out.seconds);
}

void writeLoudness(const fs::path& file, const LineLoudness& l) {
    std::ofstream out(file, std::ios::trunc);
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f %.4f\n", l.lufs, l.rmsDb, l.peakDb, l.seconds);
    out << buf;
}

// Removes the clips of `dir` that are not in `keep`, so nothing stale can be loaded by name.
void removeStaleClips(const fs::path& dir, const std::set<std::string>& keep) {
    // Looks at the .ogg files directly in `dir` and does not descend, so the folder of translated
    // lines inside the output folder is untouched. If `dir` does not exist, the iterator starts at
    // its end and nothing happens.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".ogg" && !keep.count(entry.path().stem().string())) fs::remove(entry.path(), ec);
    }
}

// Takes a copy because it sorts. For an even count the median is the upper of the two middle
// values: -20, -19, -18, -17 gives index 2, which is -18.
std::string summary(const std::string& language, std::vector<double> lufs) {
    if (lufs.empty()) return language + ": no spoken lines";
    std::sort(lufs.begin(), lufs.end());
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s: %zu lines, %.1f .. %.1f LUFS, median %.1f", language.c_str(), lufs.size(),
                  lufs.front(), lufs.back(), lufs[lufs.size() / 2]);
    return buf;
}

}   // namespace

// Problems in the table and the catalogues are gathered first and end the build before any folder
// is made or clip removed. Missing translations are only listed in the report.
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

    // The catalogue of every other language's lines.
    std::vector<LineCatalogue> catalogues;
    // `catalogues` runs parallel to `table.voices`, and later loops use one index for both. That
    // is why a voice without a catalogue still gets an empty one.
    for (const LineVoice& voice : table.voices) {
        fs::path po = options.linesDir / (voice.language + ".po");
        std::string poText = options.linesDir.empty() ? "" : readFile(po, ok);
        if (options.linesDir.empty() || !ok) {
            report.errors.push_back("no catalogue " + po.string() + " for the voice of " + voice.language);
            catalogues.emplace_back();
            continue;
        }
        std::vector<std::string> poProblems;
        catalogues.push_back(LineCatalogue::parse(poText, poProblems));
        for (const std::string& p : poProblems) report.errors.push_back(po.string() + ": " + p);
        // Skipped when the catalogue had problems, as a damaged header would only add a second
        // message for the same cause.
        if (poProblems.empty() && catalogues.back().language() != voice.language)
            report.errors.push_back(po.string() + ": its Language is \"" + catalogues.back().language() +
                                    "\", not " + voice.language);
    }
    if (!report.errors.empty()) return report;

    std::error_code ec;
    fs::create_directories(options.outputDir, ec);
    fs::create_directories(options.tempDir / "keys", ec);
    const fs::path tableDir = options.tablePath.parent_path();
    const fs::path linesOut = options.outputDir / "lines";

    std::vector<ClipJob> jobs;
    std::vector<ClipJob> upToDate;   // spoken lines not rebuilt: their loudness is read back
    std::set<std::string> names;
    // For each voice, the clips that have a translation.
    std::vector<std::set<std::string>> spokenIn(table.voices.size());
    // A job is skipped only if its key matches, its output exists and, for speech, its loudness
    // file exists too. Without that file a translated line would have no target to match.
    auto consider = [&](ClipJob job, const std::string& keyText) {
        job.key = fnv1a(keyText);
        bool stampOk = false;
        std::string stamp = readFile(job.keyFile, stampOk);
        bool measured = job.clip->kind != ClipKind::SPEECH || fs::exists(loudnessFile(job.keyFile));
        if (!options.force && stampOk && stamp == job.key && measured && fs::exists(job.output)) {
            ++report.upToDate;
            if (job.clip->kind == ClipKind::SPEECH) upToDate.push_back(std::move(job));
            return;
        }
        jobs.push_back(std::move(job));
    };
    for (const ClipRecipe& clip : table.clips) {
        names.insert(clip.name);
        // Filled before the `only` filter below, so that a partial build still knows the
        // translations of the clips it leaves out when the loudness table is made.
        for (size_t v = 0; v < table.voices.size() && clip.kind == ClipKind::SPEECH; ++v) {
            if (catalogues[v].find(clip.text)) spokenIn[v].insert(clip.name);
        }
        if (!options.only.empty() && std::find(options.only.begin(), options.only.end(), clip.name) == options.only.end())
            continue;
        // The directives go into each key, so changing one rebuilds the whole table, while
        // changing a clip's own line rebuilds that clip and its translations.
        std::string keyText = std::string(BUILDER_VERSION) + "\n" + table.directivesText + clip.rawLine + "\n";
        // The table names only the score's path, so its content is added to notice edits to the
        // music.
        if (clip.kind == ClipKind::MUSIC) {
            bool scoreOk = false;
            keyText += readFile(tableDir / clip.text, scoreOk);
        }
        ClipJob own{&clip, "", "", clip.text, table.speechCommand, options.outputDir / (clip.name + ".ogg"),
                    options.tempDir / "keys" / (clip.name + ".key")};
        consider(own, keyText);
        if (clip.kind != ClipKind::SPEECH) continue;
        for (size_t v = 0; v < table.voices.size(); ++v) {
            const LineVoice& voice = table.voices[v];
            const std::string* said = catalogues[v].find(clip.text);
            if (!said) {
                report.untranslated.push_back(voice.language + ": " + clip.name + " \"" + clip.text + "\"");
                continue;
            }
            fs::create_directories(linesOut / voice.language, ec);
            fs::create_directories(options.tempDir / "keys" / voice.language, ec);
            ClipJob job{&clip, "", voice.language, *said, speechCommandFor(table, voice),
                        linesOut / voice.language / (clip.name + ".ogg"),
                        options.tempDir / "keys" / voice.language / (clip.name + ".key")};
            // The key holds the whole English key text as well, because the target loudness comes
            // from the English line: when that line changes, its translations must be rebuilt with
            // it.
            consider(job, keyText + voice.directive + "\n" + *said + "\n");
        }
    }

    // A clip that left the table, or a line that lost its translation, leaves the output too.
    if (options.only.empty()) {
        // Runs only for a full build; one limited to some clips removes nothing.
        removeStaleClips(options.outputDir, names);
        std::set<std::string> languages;
        for (size_t v = 0; v < table.voices.size(); ++v) {
            languages.insert(table.voices[v].language);
            removeStaleClips(linesOut / table.voices[v].language, spokenIn[v]);
        }
        for (const auto& entry : fs::directory_iterator(linesOut, ec)) {
            if (entry.is_directory() && !languages.count(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
        }
    }

    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1. The
    // next line caps threads at the number of jobs: 8 threads for 3 jobs become 3, and no jobs
    // leave one thread that ends at once.
    int threads = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min<int>(threads, static_cast<int>(std::max<size_t>(jobs.size(), 1)));
    // The English clips come first; a line of another language waits for its English line, whose loudness it matches.
    std::stable_partition(jobs.begin(), jobs.end(), [](const ClipJob& j) { return j.language.empty(); });
    // Holds only the English lines rebuilt in this run. A line not listed is up to date or outside
    // the selection, so its translations do not wait and read the loudness file that is on disk.
    std::set<std::string> englishPending, englishFailed;
    for (const ClipJob& job : jobs) {
        if (job.language.empty() && job.clip->kind == ClipKind::SPEECH) englishPending.insert(job.clip->name);
    }
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::condition_variable englishDone;
    auto worker = [&] {
        // The atomic counter gives each index to one worker, in rising order. English jobs stand
        // first and never wait, so by the time a translation is taken they are all finished or
        // running in another worker. The wait below therefore ends, even with a single thread.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            ClipJob& job = jobs[i];
            std::string problem;
            if (!job.language.empty()) {
                std::unique_lock<std::mutex> guard(lock);
                // Waiting releases the lock, and the guard ends with this block, so rendering runs
                // unlocked.
                englishDone.wait(guard, [&] { return !englishPending.count(job.clip->name); });
                LineLoudness english;
                // The failed set is asked first, because a loudness file from an earlier build may
                // still be there and would give an outdated target.
                if (englishFailed.count(job.clip->name) ||
                    !readLoudness(loudnessFile(options.tempDir / "keys" / (job.clip->name + ".key")), english))
                    problem = "the English line was not built";
                // Taken from the file even when the English line was built moments ago, so a
                // translation gets the same rounded target whether both are built together or in
                // separate runs.
                job.matchLufs = english.lufs;
            }
            ClipBuild clipBuild(table, job, options, tableDir);
            if (problem.empty()) problem = clipBuild.run();
            // Guards the report and the two English sets. It is held to the end of the iteration,
            // so although waiting workers are notified before the loudness file is written, they
            // cannot go on until it is there.
            std::lock_guard<std::mutex> guard(lock);
            if (job.language.empty() && job.clip->kind == ClipKind::SPEECH) {
                englishPending.erase(job.clip->name);
                if (!problem.empty()) englishFailed.insert(job.clip->name);
                englishDone.notify_all();
            }
            if (!problem.empty()) {
                report.errors.push_back("clip " + job.label() + " (line " + std::to_string(job.clip->line) + "): " + problem);
                continue;
            }
            if (job.clip->kind == ClipKind::SPEECH) writeLoudness(loudnessFile(job.keyFile), clipBuild.loudness);
            // Written last: if the build stops before this point, the new key is not on disk and a
            // changed clip is built again next time.
            std::ofstream(job.keyFile, std::ios::trunc) << job.key;
            report.built.push_back(job.label());
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    // Workers finish in varying order; sorting makes the report the same from run to run.
    std::sort(report.built.begin(), report.built.end());
    std::sort(report.errors.begin(), report.errors.end());
    if (!report.errors.empty()) return report;

    // The loudness table of every spoken line built so far, English first, then the languages in the table's order.
    std::vector<LineLoudness> lines;
    // English stands at index 0, so language `li` belongs to voice `li - 1`.
    std::vector<std::string> languages = {"en"};
    for (const LineVoice& voice : table.voices) languages.push_back(voice.language);
    for (size_t li = 0; li < languages.size(); ++li) {
        const std::string& language = languages[li];
        std::vector<double> lufs;
        for (const ClipRecipe& clip : table.clips) {
            if (clip.kind != ClipKind::SPEECH) continue;
            fs::path keyDir = options.tempDir / "keys";
            if (language != "en") keyDir /= language;
            LineLoudness l;
            l.language = language;
            l.clip = clip.name;
            // Clips without a measurement, such as those a partial build has not reached yet, are
            // left out of the table.
            if (!readLoudness(loudnessFile(keyDir / (clip.name + ".key")), l)) continue;
            if (li > 0 && !spokenIn[li - 1].count(clip.name)) continue;   // its translation is gone
            lufs.push_back(l.lufs);
            lines.push_back(l);
        }
        report.loudnessSummary.push_back(summary(language, lufs));
    }
    std::ofstream(options.tempDir / "loudness.tsv", std::ios::trunc) << loudnessTable(lines);
    // The check covers stored measurements as well as new ones, so a line out of range is reported
    // again on later builds even if nothing was rebuilt.
    for (const std::string& p : loudnessOutsideEnglish(lines, table.peakDb)) report.errors.push_back(p);
    return report;
}

// First finds the lowest and highest English loudness, then holds the other languages against that
// range, with 0.05 dB of tolerance. For a range of -20.0 to -18.0, a line at -18.03 passes and one
// at -18.1 is reported. One line can give two messages, for loudness and for peak. Without English
// lines there is no range and the result is empty.
std::vector<std::string> loudnessOutsideEnglish(const std::vector<LineLoudness>& lines, double peakCeilingDb) {
    double low = 0, high = 0;
    bool any = false;
    for (const LineLoudness& l : lines) {
        if (l.language != "en") continue;
        low = any ? std::min(low, l.lufs) : l.lufs;
        high = any ? std::max(high, l.lufs) : l.lufs;
        any = true;
    }
    std::vector<std::string> problems;
    if (!any) return problems;
    char buf[256];
    for (const LineLoudness& l : lines) {
        if (l.language == "en") continue;
        if (l.lufs < low - 0.05 || l.lufs > high + 0.05) {
            std::snprintf(buf, sizeof buf, "clip %s (%s): %.1f LUFS, outside the English lines' %.1f .. %.1f LUFS",
                          l.clip.c_str(), l.language.c_str(), l.lufs, low, high);
            problems.emplace_back(buf);
        }
        // With a ceiling of -1.0, a peak of -0.97 passes and one of -0.9 is reported.
        if (l.peakDb > peakCeilingDb + 0.05) {
            std::snprintf(buf, sizeof buf, "clip %s (%s): peak %.1f dBFS, above the ceiling of %.1f dBFS",
                          l.clip.c_str(), l.language.c_str(), l.peakDb, peakCeilingDb);
            problems.emplace_back(buf);
        }
    }
    return problems;
}

// One header row, then one tab-separated row per line, in the order given.
std::string loudnessTable(const std::vector<LineLoudness>& lines) {
    std::string out = "language\tclip\tlufs\tgated_rms_db\tpeak_db\tseconds\n";
    char buf[256];
    for (const LineLoudness& l : lines) {
        std::snprintf(buf, sizeof buf, "%s\t%s\t%.2f\t%.2f\t%.2f\t%.3f\n", l.language.c_str(), l.clip.c_str(), l.lufs,
                      l.rmsDb, l.peakDb, l.seconds);
        out += buf;
    }
    return out;
}

}   // namespace soundbuild
