/*
 * Gives a test its own working folder and home, and undoes both when the object dies. The
 * constructor saves the current directory and the two variables before it changes them, because
 * the destructor restores from those copies.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/file_bytes.h"

TempFolder::TempFolder() {
  // mkdtemp writes the folder's real name over the six X's, so it needs a buffer it can change.
  std::string pattern = (std::filesystem::temp_directory_path() / "quillmap-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
  home_ = path_ + "-home";
  std::filesystem::create_directory(home_);
  for (SavedVariable& variable : saved_) {
    const char* value = std::getenv(variable.name);
    variable.set = value != nullptr;
    if (value != nullptr) variable.value = value;
  }
  setenv("HOME", home_.c_str(), 1);
  setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
}

TempFolder::~TempFolder() {
  // With an error code the filesystem calls report failure without throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::remove_all(home_, ignored);
  for (const SavedVariable& variable : saved_) {
    if (variable.set) {
      setenv(variable.name, variable.value.c_str(), 1);
    } else {
      unsetenv(variable.name);
    }
  }
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::string& name) const { return ReadFileBytes(File(name)); }
