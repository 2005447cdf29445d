// A folder of its own for one test: made fresh under the temporary folder
// (a name nobody else holds) and removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testfs {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() /
              ("kelo-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
      std::error_code taken;
      if (std::filesystem::create_directory(path_, taken)) return;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testfs
