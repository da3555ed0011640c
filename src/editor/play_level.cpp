/*
 * Runs the game engine on the open file and turns the outcome into a short notice, empty on
 * success. PlayLevel finds the engine and the file's path, then builds the arguments in one of two
 * ways: an IWAD is passed through a private link, a PWAD on top of an IWAD that FindIwadFor picks
 * from the given folders. LevelArguments adds the warp, and the call blocks until the game ends.
 * The level marker's prefix decides between the two games throughout.
 */
#include "editor/play_level.h"

#include "platform/binfile.h"
#include "platform/child_process.h"
#include "platform/environment.h"
#include "platform/signals.h"
#include "platform/state_file.h"
#include "wad/wad_file.h"

namespace {
bool IsDoomTwoLevel(const std::string& markerName) { return markerName.starts_with("MAP"); }

// The folders of a list such as $DOOMWADPATH, in order, empty entries passed over.
void AppendFolders(const std::string& list, std::vector<std::string>& folders) {
  // Cuts the list at each colon: "/a::/b" gives "/a", an empty piece that is dropped, and "/b". An
  // empty list adds no folder.
  size_t start = 0;
  for (;;) {
    const size_t end = list.find(':', start);
    const std::string folder = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty()) folders.push_back(folder);
    if (end == std::string::npos) return;
    start = end + 1;
  }
}
}  // namespace

std::vector<std::string> LevelArguments(const std::string& markerName) {
  std::vector<std::string> arguments{"-warp"};
  if (IsDoomTwoLevel(markerName)) {
    // Going through a number drops the leading zero: "MAP07" gives "07", then 7, then "7". The
    // marker must have digits after "MAP", since stoi throws without them.
    arguments.push_back(std::to_string(std::stoi(markerName.substr(3))));
  } else {
    // An episode level takes two arguments after -warp: "E1M6" gives "1" from position 1 and "6"
    // from position 3.
    arguments.push_back(markerName.substr(1, 1));
    arguments.push_back(markerName.substr(3, 1));
  }
  arguments.insert(arguments.end(), {"-skill", "4", "-window"});
  return arguments;
}

std::vector<std::string> IwadFolders() {
  std::vector<std::string> folders;
  AppendFolders(EnvironmentValue("DOOMWADDIR"), folders);
  AppendFolders(EnvironmentValue("DOOMWADPATH"), folders);
  folders.push_back("/usr/share/games/doom");
  return folders;
}

std::string FindIwadFor(const std::string& markerName, const std::vector<std::string>& folders) {
  // The shareware doom1.wad is left out: the engine takes no PWAD over it.
  const std::vector<std::string> names = IsDoomTwoLevel(markerName)
                                             ? std::vector<std::string>{"doom2.wad", "plutonia.wad", "tnt.wad", "freedoom2.wad"}
                                             : std::vector<std::string>{"doom.wad", "freedoom1.wad"};
  // Folders are the outer loop, so an earlier folder beats an earlier name: freedoom2.wad in the
  // first folder is taken before doom2.wad in the second.
  for (const std::string& folder : folders) {
    for (const std::string& name : names) {
      if (std::string path = FindFileIn(folder, name); !path.empty()) return path;
    }
  }
  return {};
}

std::string PlayLevel(LevelFile& level, const std::string& markerName, const std::vector<std::string>& iwadFolders) {
  // The engine and the path are looked up before a link is made, so that these early returns leave
  // nothing to remove.
  const std::string engine = FindOnPath(kEngineName);
  if (engine.empty()) return std::string(kEngineName) + " is not on the PATH";
  const std::string gameFile = ResolvedPathOf(level.file);
  if (gameFile.empty()) return "the game file's path is unknown";

  std::vector<std::string> arguments;
  PrivateLink link;
  if (WadFileIsIwad(level)) {
    const int made = MakePrivateLink(gameFile, IsDoomTwoLevel(markerName) ? "doom2.wad" : "doom.wad", link);
    if (made != 0) return "no link for the game (error " + std::to_string(made) + ")";
    arguments = {"-iwad", link.path};
  } else {
    const std::string iwad = FindIwadFor(markerName, iwadFolders);
    if (iwad.empty()) return IsDoomTwoLevel(markerName) ? "no DOOM II IWAD for this PWAD" : "no DOOM IWAD for this PWAD";
    // The IWAD supplies the base game and -file lays the edited PWAD over it; no link is made on
    // this branch.
    arguments = {"-iwad", iwad, "-file", gameFile};
  }
  const std::vector<std::string> warp = LevelArguments(markerName);
  arguments.insert(arguments.end(), warp.begin(), warp.end());
  // Declared outside the block so that the result is still there once the signals are released and
  // the notice is chosen.
  ChildOutcome outcome;
  {
    // A Ctrl+C reaches the game too; ours waits until the game has ended and the link is gone.
    FatalSignalsHeld held;
    outcome = RunAndWait(engine, arguments);
    RemovePrivateLink(link);
  }

  // The order matters: code means nothing if the engine never started, holds a signal number if
  // signalled is set, and is an exit status otherwise.
  if (outcome.startError != 0) return std::string(kEngineName) + " did not start (error " + std::to_string(outcome.startError) + ")";
  if (outcome.signalled) return "the game ended (signal " + std::to_string(outcome.code) + ")";
  if (outcome.code != 0) return "the game ended (exit " + std::to_string(outcome.code) + ")";
  return {};
}
