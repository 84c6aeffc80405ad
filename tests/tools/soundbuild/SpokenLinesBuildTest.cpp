// The spoken lines in other languages: the catalogue reader, the loudness measure and limiter, the check
// against the English lines, a build of a small table in two languages, and the repository's catalogues.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "soundbuild/AudioBuffer.hpp"
#include "soundbuild/LineCatalogue.hpp"
#include "soundbuild/SoundBuilder.hpp"
#include "soundbuild/SoundRecipe.hpp"

namespace {

namespace fs = std::filesystem;
using soundbuild::AudioBuffer;
using soundbuild::LineCatalogue;
using soundbuild::LineLoudness;
using soundbuild::SAMPLE_RATE;

std::string fileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

AudioBuffer tone(double seconds, double freq, double amp, int channels = 1) {
  AudioBuffer b;
  b.channels = channels;
  auto n = static_cast<size_t>(seconds * SAMPLE_RATE);
  for (size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      b.samples.push_back(static_cast<float>(amp * std::sin(2 * M_PI * freq * static_cast<double>(i) / SAMPLE_RATE)));
  return b;
}

TEST(SpokenLinesBuild, CatalogueReadsEntriesAndSkipsWhatMsgfmtWouldLeaveOut) {
  const std::string po =
      "# a comment\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Project-Id-Version: x\\n\"\n"
      "\"Language: de\\n\"\n"
      "\n"
      "#. Hello\n"
      "msgid \"Hello!\"\n"
      "msgstr \"Hallo!\"\n"
      "\n"
      "msgid \"Say \\\"hi\\\"\"\n"   // escapes in the key
      "msgstr \"\"\n"
      "\"Sag \"\n"   // a translation over two lines
      "\"\\\"hallo\\\"\"\n"
      "#, fuzzy\n"
      "msgid \"Bye!\"\n"   // fuzzy: untranslated
      "msgstr \"Tschüss!\"\n"
      "\n"
      "msgid \"Oops!\"\n"   // empty: untranslated
      "msgstr \"\"\n";
  std::vector<std::string> errors;
  LineCatalogue c = LineCatalogue::parse(po, errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(c.language(), "de");
  ASSERT_NE(c.find("Hello!"), nullptr);
  EXPECT_EQ(*c.find("Hello!"), "Hallo!");
  ASSERT_NE(c.find("Say \"hi\""), nullptr);
  EXPECT_EQ(*c.find("Say \"hi\""), "Sag \"hallo\"");
  EXPECT_EQ(c.find("Bye!"), nullptr);
  EXPECT_EQ(c.find("Oops!"), nullptr);
  EXPECT_EQ(c.find("Nothing"), nullptr);
}

TEST(SpokenLinesBuild, DamagedCatalogueEntriesAreReportedByLineAndLeftOut) {
  struct Case {
    const char* po;
    const char* error;
  };
  const Case cases[] = {
      {"msgid \"A\"\nmsgstr \"B\n", "line 2: a badly quoted string after msgstr"},
      {"msgid \"A\"\n\"x\" y\nmsgstr \"B\"\n", "line 2: a stray or badly quoted string"},
      {"msgctxt \"menu\"\nmsgid \"A\"\nmsgstr \"B\"\n", "line 1: msgctxt has no place in the spoken lines' catalogue"},
      {"msgid \"A\"\nmsgid_plural \"As\"\nmsgstr[0] \"B\"\n", "line 2: msgid_plural has no place in the spoken lines' catalogue"},
      {"msgid \"A\"\nmsgstr \"B\"\n\nmsgid \"A\"\nmsgstr \"C\"\n", "line 4: \"A\" appears twice"},
      {"msgid \"A\"\n\nmsgid \"C\"\nmsgstr \"D\"\n", "line 1: msgid without msgstr"},
      {"msgid \"A\\q\"\nmsgstr \"B\"\n", "line 1: a badly quoted string after msgid"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> errors;
    LineCatalogue c = LineCatalogue::parse(k.po, errors);
    ASSERT_FALSE(errors.empty()) << k.po;
    EXPECT_EQ(errors.front(), k.error) << k.po;
    EXPECT_EQ(c.find("A") == nullptr || *c.find("A") == "B", true) << k.po;   // never a half-read entry
  }
}

TEST(SpokenLinesBuild, VoiceDirectivesReplaceTheVoiceOfTheSpeechCommand) {
  std::vector<std::string> errors;
  auto table = soundbuild::parseSoundTable(
      "@speech espeak-ng -v en-us+m3 -p 78\n@voice de de+m3\n@voice fr fr-fr+m3\nHi | speech | Hi! |\n", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(table.voices.size(), 2u);
  EXPECT_EQ(soundbuild::speechCommandFor(table, table.voices[1]),
            (std::vector<std::string>{"espeak-ng", "-v", "fr-fr+m3", "-p", "78"}));
  // The voices are not part of the English clips' keys: a new language leaves them as they are.
  EXPECT_EQ(table.directivesText, "@speech espeak-ng -v en-us+m3 -p 78\n");

  soundbuild::parseSoundTable("@speech espeak-ng -p 78\n@voice de de\n@voice de de+m3\n@voice en en\n@voice DE x\n", errors);
  const std::vector<std::string> expected = {
      "line 3: language de has two voices",
      "line 5: bad directive \"@voice DE x\"",
      "@voice en: the English lines are spoken by @speech",
      "@voice needs a -v option in @speech to replace",
  };
  EXPECT_EQ(errors, expected);
}

TEST(SpokenLinesBuild, IntegratedLoudnessFollowsTheBroadcastMeasure) {
  // A 997 Hz sine at full scale reads -3.01 LUFS in one channel; 20 dB down reads 20 LU less; the same in two
  // channels reads 3 dB more; a line shorter than a 400 ms block is still measured; silence is -200.
  EXPECT_NEAR(soundbuild::integratedLoudness(tone(2.0, 997, 1.0)), -3.01, 0.05);
  EXPECT_NEAR(soundbuild::integratedLoudness(tone(2.0, 997, 0.1)), -23.01, 0.05);
  EXPECT_NEAR(soundbuild::integratedLoudness(tone(2.0, 997, 0.1, 2)), -20.0, 0.05);
  EXPECT_NEAR(soundbuild::integratedLoudness(tone(0.25, 997, 0.1)), -23.01, 0.1);
  AudioBuffer silence;
  silence.samples.assign(SAMPLE_RATE, 0.0f);
  EXPECT_EQ(soundbuild::integratedLoudness(silence), -200.0);
  // Low rumble counts for less (the K-weighting's high pass), a pause between words is gated out.
  EXPECT_LT(soundbuild::integratedLoudness(tone(2.0, 30, 0.1)), -30.0);
  AudioBuffer paused = tone(1.0, 997, 0.1);
  paused.samples.resize(paused.samples.size() + 2 * SAMPLE_RATE, 0.0f);
  AudioBuffer again = tone(1.0, 997, 0.1);
  paused.samples.insert(paused.samples.end(), again.samples.begin(), again.samples.end());
  // (the blocks across the edges pass the gate with part of the silence; ungated it would read -26)
  EXPECT_NEAR(soundbuild::integratedLoudness(paused), -23.3, 0.5);
}

TEST(SpokenLinesBuild, LoudnessNormalisationLimitsPeaksInsteadOfTurningTheLineDown) {
  AudioBuffer line = tone(1.5, 440, 0.05);
  const size_t spike = SAMPLE_RATE / 2;
  for (size_t i = 0; i < 6; ++i) line.samples[spike + i] *= 18.0f;   // a click 25 dB above the rest
  AudioBuffer before = line;
  soundbuild::normaliseLoudness(line, -18.0, -1.0);
  EXPECT_LE(soundbuild::peakDb(line), -1.0 + 1e-4);
  EXPECT_NEAR(soundbuild::integratedLoudness(line), -18.0, 0.3);
  // Away from the burst the line is scaled evenly (the limiter's reach is 2 ms before and its release after).
  const double ratio = line.samples[SAMPLE_RATE / 4] / before.samples[SAMPLE_RATE / 4];
  for (size_t i : {size_t{1000}, size_t{SAMPLE_RATE / 4}, size_t{SAMPLE_RATE * 14 / 10}}) {
    if (std::fabs(before.samples[i]) > 0.01f) {
      EXPECT_NEAR(line.samples[i] / before.samples[i], ratio, 1e-3) << i;
    }
  }
  // The limiter adds no click: its gain glides, never jumping between two samples.
  double largestStep = 0, last = -1;
  for (size_t i = 0; i < line.samples.size(); ++i) {
    if (std::fabs(before.samples[i]) < 0.005f) continue;
    double gain = line.samples[i] / before.samples[i];
    if (last >= 0) largestStep = std::max(largestStep, std::fabs(gain - last) / ratio);
    last = gain;
  }
  EXPECT_LT(largestStep, 0.03);
}

TEST(SpokenLinesBuild, LinesOutsideTheEnglishRangeAreNamed) {
  const std::vector<LineLoudness> lines = {
      {"en", "Hi", -21.0, -20, -1.0, 1},
      {"en", "Bye", -19.0, -20, -3.0, 1},
      {"de", "Hi", -21.0, -20, -2.0, 1},
      {"de", "Bye", -18.0, -20, -1.0, 1},
      {"pl", "Hi", -23.5, -20, -0.5, 1},
      {"pl", "Bye", -19.5, -20, -1.0, 1},
  };
  const std::vector<std::string> expected = {
      "clip Bye (de): -18.0 LUFS, outside the English lines' -21.0 .. -19.0 LUFS",
      "clip Hi (pl): -23.5 LUFS, outside the English lines' -21.0 .. -19.0 LUFS",
      "clip Hi (pl): peak -0.5 dBFS, above the ceiling of -1.0 dBFS",
  };
  EXPECT_EQ(soundbuild::loudnessOutsideEnglish(lines, -1.0), expected);
  EXPECT_TRUE(soundbuild::loudnessOutsideEnglish({{"de", "Hi", -30, -20, -1, 1}}, -1.0).empty());
  EXPECT_EQ(soundbuild::loudnessTable({{"de", "Hi", -21.0, -20.0, -2.0, 1.25}}),
            "language\tclip\tlufs\tgated_rms_db\tpeak_db\tseconds\nde\tHi\t-21.00\t-20.00\t-2.00\t1.250\n");
}

// A table of two spoken lines and an effect in English and German: the German clip of the translated line is
// built as loud as its English line, the untranslated one is reported and left out, two builds give the same
// bytes, and a translation taken away takes its clip with it.
TEST(SpokenLinesBuild, TwoLanguagesFromOneTable) {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path root = fs::path(tmp ? tmp : "/tmp") / ("soundbuild-lines-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "po");
  std::ofstream(root / "sounds.table") << "@speech espeak-ng -v en-us+m3 -p 78 -s 150\n"
                                          "@colour highpass 110 tremolo 62 16\n"
                                          "@target -20\n@peak -1\n"
                                          "@voice de de+m3\n"
                                          "Hello | speech | Hello, friend! How are you? | \n"
                                          "Bye   | speech | Bye bye! | pitch 88\n"
                                          "Ping  | sfx    | synth 0.2 sine 880 | \n";
  const std::string poHead = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\n";
  std::ofstream(root / "po" / "de.po") << poHead << "msgid \"Hello, friend! How are you?\"\n"
                                       << "msgstr \"Hallo, Freund! Wie geht es dir?\"\n\n"
                                       << "#, fuzzy\nmsgid \"Bye bye!\"\nmsgstr \"Tschüss!\"\n";
  auto build = [&](int run) {
    soundbuild::SoundBuilder::Options options;
    options.tablePath = root / "sounds.table";
    options.linesDir = root / "po";
    options.outputDir = root / ("out" + std::to_string(run));
    options.tempDir = root / ("tmp" + std::to_string(run));
    options.jobs = 2;
    return soundbuild::SoundBuilder::build(options);
  };
  for (int run = 0; run < 2; ++run) {
    auto report = build(run);
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();
    EXPECT_EQ(report.built, (std::vector<std::string>{"Bye", "Hello", "Hello (de)", "Ping"}));
    EXPECT_EQ(report.untranslated, (std::vector<std::string>{"de: Bye \"Bye bye!\""}));
  }
  const fs::path de = root / "out0" / "lines" / "de" / "Hello.ogg";
  ASSERT_TRUE(fs::exists(de));
  EXPECT_FALSE(fs::exists(root / "out0" / "lines" / "de" / "Bye.ogg"));
  EXPECT_FALSE(fs::exists(root / "out0" / "lines" / "de" / "Ping.ogg"));
  EXPECT_TRUE(fileText(de) == fileText(root / "out1" / "lines" / "de" / "Hello.ogg")) << "two builds differ";
  EXPECT_FALSE(fileText(de) == fileText(root / "out0" / "Hello.ogg"));

  // The loudness table: both English lines and the German one, the German as loud as its English line.
  std::istringstream table(fileText(root / "tmp0" / "loudness.tsv"));
  std::string row;
  std::getline(table, row);
  std::vector<LineLoudness> rows;
  while (std::getline(table, row)) {
    std::istringstream cols(row);
    LineLoudness l;
    std::getline(cols, l.language, '\t');
    std::getline(cols, l.clip, '\t');
    cols >> l.lufs >> l.rmsDb >> l.peakDb >> l.seconds;
    rows.push_back(l);
  }
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].language + "/" + rows[2].clip, "de/Hello");
  EXPECT_NEAR(rows[2].lufs, rows[0].lufs, 0.2);
  EXPECT_GT(rows[2].seconds, 1.0);

  // Nothing changed: nothing is built again. The translation gone: its clip goes, the rest stays.
  auto again = build(0);
  EXPECT_TRUE(again.built.empty());
  std::ofstream(root / "po" / "de.po", std::ios::trunc) << poHead;
  auto without = build(0);
  ASSERT_TRUE(without.errors.empty()) << without.errors.front();
  EXPECT_TRUE(without.built.empty());
  EXPECT_FALSE(fs::exists(de));
  EXPECT_TRUE(fs::exists(root / "out0" / "Hello.ogg"));

  // A catalogue that is missing or names another language fails the build.
  fs::remove(root / "po" / "de.po");
  EXPECT_EQ(build(0).errors, (std::vector<std::string>{"no catalogue " + (root / "po" / "de.po").string() + " for the voice of de"}));
  std::ofstream(root / "po" / "de.po") << "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n";
  EXPECT_EQ(build(0).errors, (std::vector<std::string>{(root / "po" / "de.po").string() + ": its Language is \"fr\", not de"}));
  fs::remove_all(root);
}

// The app's own catalogues: one for every voice of the table, each translating every spoken line and nothing
// that is not one (a line the table dropped or changed would otherwise linger untranslated in the other).
TEST(SpokenLinesBuild, EveryLanguageTranslatesEverySpokenLine) {
  const fs::path source = GADGEL_SOURCE_DIR;
  std::vector<std::string> errors;
  auto table = soundbuild::parseSoundTable(fileText(source / "assets/sounds/sounds.table"), errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  std::set<std::string> spoken;
  for (const auto& clip : table.clips)
    if (clip.kind == soundbuild::ClipKind::SPEECH) {
      spoken.insert(clip.text);
    }
  ASSERT_GE(table.voices.size(), 6u);
  for (const auto& voice : table.voices) {
    LineCatalogue c = LineCatalogue::parse(fileText(source / "po/lines" / (voice.language + ".po")), errors);
    EXPECT_TRUE(errors.empty()) << voice.language << ": " << errors.front();
    EXPECT_EQ(c.language(), voice.language);
    for (const std::string& english : spoken) EXPECT_NE(c.find(english), nullptr) << voice.language << ": " << english;
    for (const std::string& english : c.englishTexts()) EXPECT_TRUE(spoken.count(english)) << voice.language << ": " << english;
  }
}

}   // namespace
