// TempDir: a folder of the test's own, made fresh and removed with everything in it when the
// object goes out of scope. Its name is unique (mkdtemp), so tests running at the same time in
// other processes never share one, and nothing of a passing or failing test stays behind.
//
//   testing_support::TempDir tmp("robot-voice");
//   writeFile(tmp.path() / "in.wav", ...);
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("gadgel-test-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder " + tmpl);
    _path = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return _path; }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

}   // namespace testing_support
