// Save file: writing and loading a record that holds a full 10 s recording (1,769,472 bytes).
// BM_SaveFileWrite is the real writeFile (temporary file, write, fsync, rename, directory
// fsync); BM_SaveFileWriteNoFsync skips both flushes, so the difference is the device's flush
// cost; BM_SaveFileEncode is the AMF 3 encoding alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/model/datastore/LocalStorage.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/storage/amf3/Amf3Writer.hpp"

namespace {

class NoFlushOps : public rt::FileOps {
 public:
  int fsync(int) override { return 0; }
};

// A runtime with a fresh storage directory and a save file holding a full recording.
struct SaveFixture {
  rt::Runtime runtime;
  std::filesystem::path dir;

  SaveFixture() {
    char tmpl[] = "/tmp/gadgel-savebench-XXXXXX";
    dir = mkdtemp(tmpl);
    runtime.setStorageDir(dir);
    rt::setLogQuiet(true);
    LocalStorage& ls = LocalStorage::getInstance();
    ls.setFileOps(rt::FileOps::system());
    ls.loadFile();
    std::vector<float> samples(442368);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
    ls.saveFile.setRecording(samples);
    ls.saveFile.recordedTime = 10500;
    ls.saveFile.whackRatBestScore = 17;
    ls.writeFile();
  }
  ~SaveFixture() {
    LocalStorage::getInstance().setFileOps(rt::FileOps::system());
    LocalStorage::getInstance().saveFile = SaveFile();
    rt::setLogQuiet(false);
    std::filesystem::remove_all(dir);
  }
};

void BM_SaveFileWrite(benchmark::State& state) {
  SaveFixture f;
  for (auto _ : state) LocalStorage::getInstance().writeFile();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1769472);
}
BENCHMARK(BM_SaveFileWrite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveFileWriteNoFsync(benchmark::State& state) {
  SaveFixture f;
  NoFlushOps ops;
  LocalStorage::getInstance().setFileOps(ops);
  for (auto _ : state) LocalStorage::getInstance().writeFile();
  LocalStorage::getInstance().setFileOps(rt::FileOps::system());
}
BENCHMARK(BM_SaveFileWriteNoFsync)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveFileLoad(benchmark::State& state) {
  SaveFixture f;
  for (auto _ : state) {
    LocalStorage::getInstance().loadFile();
    benchmark::DoNotOptimize(LocalStorage::getInstance().saveFile.recordedSoundByteArray->data());
  }
  if (LocalStorage::getInstance().saveFile.recordedSoundBytes() != 1769472u) state.SkipWithError("recording lost");
}
BENCHMARK(BM_SaveFileLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveFileEncode(benchmark::State& state) {
  SaveFixture f;
  const SaveFile& s = LocalStorage::getInstance().saveFile;
  for (auto _ : state) {
    std::vector<uint8_t> bytes = rt::amf3::write(s.toAmf(), 1769472 + 256);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_SaveFileEncode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}   // namespace
