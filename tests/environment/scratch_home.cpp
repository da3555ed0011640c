// Linked into every test program: the process starts with HOME and the XDG
// folders in an empty scratch folder of its own, so no test reads or writes the
// data of whoever runs it (a catalogue in ~/.local/share would change what a
// missing one looks like).
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
struct ScratchHome {
  std::string path;
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmap-home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    setenv("HOME", path.c_str(), 1);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
      unsetenv(name);
    }
    setenv("XDG_DATA_DIRS", (path + "/system-data").c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
const ScratchHome scratchHome;
}  // namespace
