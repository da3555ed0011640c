// The program opens its files by name in the current directory, so each input
// runs inside a folder of the target's own, made once and removed at exit.
// The directory changes only for the length of one input: the fuzzer's own
// paths (corpus, artifacts) may be relative.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class FuzzFolder {
 public:
  FuzzFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmap-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  // Runs work() with the folder as the current directory.
  template <typename Work>
  auto Inside(Work work) const {
    struct Return {
      std::filesystem::path previous = std::filesystem::current_path();
      ~Return() { std::filesystem::current_path(previous); }
    } back;
    std::filesystem::current_path(path_);
    return work();
  }

 private:
  std::string path_;
};
