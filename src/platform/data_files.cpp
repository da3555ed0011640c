/*
 * Builds the list of data folders afresh from the environment at each lookup and returns the first
 * match in it. The current folder comes first and the installed one last, so a user's own copy of
 * a file wins over the delivered one.
 */
#include "platform/data_files.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/binfile.h"
#include "platform/environment.h"

#ifndef QUILLMAP_BIN_TO_DATA
#define QUILLMAP_BIN_TO_DATA "../share/quillmap"
#endif

namespace {
std::optional<std::string> installedOverride;

bool Absolute(const std::string& folder) { return !folder.empty() && folder.front() == '/'; }

// The running program's folder; empty when the system does not tell.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a result that fills the whole buffer is treated
  // as unknown.
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
  path.resize(static_cast<size_t>(length));
  return path.substr(0, path.rfind('/'));
}
}  // namespace

std::string InstalledDataFolder() {
  // An override wins even when it is empty, and DataFolders then leaves the installed folder out.
  if (installedOverride) return *installedOverride;
  std::string folder = ProgramFolder();
  return folder.empty() ? "" : folder + "/" + QUILLMAP_BIN_TO_DATA;
}

void SetInstalledDataFolder(std::optional<std::string> folder) { installedOverride = std::move(folder); }

std::vector<std::string> DataFolders() {
  std::vector<std::string> folders{"."};
  std::string dataHome = EnvironmentValue("XDG_DATA_HOME");
  if (!Absolute(dataHome)) {
    std::string home = EnvironmentValue("HOME");
    // Without an absolute HOME either, the user's folder is skipped.
    dataHome = Absolute(home) ? home + "/.local/share" : "";
  }
  if (!dataHome.empty()) folders.push_back(dataHome + "/quillmap");
  std::string dataDirs = EnvironmentValue("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = "/usr/local/share:/usr/share";
  size_t start = 0;
  for (;;) {
    size_t end = dataDirs.find(':', start);
    std::string folder = dataDirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Splitting "/a::b:/c" gives "/a", "", "b" and "/c", of which only "/a" and "/c" are kept.
    if (Absolute(folder)) folders.push_back(folder + "/quillmap");
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (std::string installed = InstalledDataFolder(); !installed.empty()) folders.push_back(installed);
  return folders;
}

std::string FindDataFile(const std::string& name) {
  for (const std::string& folder : DataFolders()) {
    // The match is tested first because FindFileName returns a name even when nothing was found.
    if (folder == ".") {
      // As before the other folders were looked in: the bare name, as FindFileName gives it.
      if (!FindFileIn(folder, name).empty()) return FindFileName(name);
      continue;
    }
    if (std::string found = FindFileIn(folder, name); !found.empty()) return found;
  }
  return name;
}
