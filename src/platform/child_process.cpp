#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/environment.h"

// environ comes from unistd.h (a GNU extension, which g++ turns on).


std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const std::string path = EnvironmentValue("PATH");
  size_t start = 0;
  for (;;) {
    const size_t end = path.find(':', start);
    const std::string folder = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A relative folder would make the command depend on where the program was started.
    if (folder.starts_with("/")) {
      const std::string candidate = folder + "/" + name;
      struct stat status {};
      if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

namespace {
// posix_spawn's settings, freed on every way out.
struct SpawnSettings {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  int error = 0;
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    // Ignored signals and the signal mask pass through exec; the engine gets neither.
    const int steps[] = {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0),
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0),
        posix_spawnattr_setsigdefault(&attributes, &all),
        posix_spawnattr_setsigmask(&attributes, &none),
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
    };
    for (int step : steps) {
      if (error == 0) error = step;
    }
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
};
}  // namespace

ChildOutcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  ChildOutcome outcome;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  SpawnSettings settings;
  if (settings.error != 0) {
    outcome.startError = settings.error;
    return outcome;
  }
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the path is already found, and no shell reads it.
  const int spawned = posix_spawn(&child, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
  if (spawned != 0) {
    outcome.startError = spawned;
    return outcome;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      outcome.startError = errno;
      return outcome;
    }
  }
  outcome.signalled = WIFSIGNALED(status);
  outcome.code = outcome.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return outcome;
}

int MakePrivateLink(const std::string& target, const std::string& name, PrivateLink& link) {
  std::string base = EnvironmentValue("TMPDIR");
  if (!base.starts_with("/")) base = "/tmp";
  std::string folder = base + "/quillmap-XXXXXX";
  // mkdtemp makes the folder with mode 0700: no other user can put a file in its place.
  if (mkdtemp(folder.data()) == nullptr) return errno;
  const std::string path = folder + "/" + name;
  if (symlink(target.c_str(), path.c_str()) != 0) {
    const int error = errno;
    rmdir(folder.c_str());
    return error;
  }
  link = PrivateLink{folder, path};
  return 0;
}

void RemovePrivateLink(PrivateLink& link) {
  if (link.folder.empty()) return;
  unlink(link.path.c_str());
  rmdir(link.folder.c_str());
  link = PrivateLink{};
}
