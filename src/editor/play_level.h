// F9: the open level played in Chocolate Doom on the game file as it stands.
#pragma once

#include <string>
#include <vector>

#include "wad/wad_file.h"

// The engine's name, looked for on the PATH.
inline constexpr const char* kEngineName = "chocolate-doom";

// The arguments after the game file's: the level ("E1M6" or "MAP07") warped
// to, skill 4, in a window.
std::vector<std::string> LevelArguments(const std::string& markerName);
// Where the engine looks for an IWAD: $DOOMWADDIR, each folder of
// $DOOMWADPATH, /usr/share/games/doom.
std::vector<std::string> IwadFolders();
// The first IWAD of the level's game (Doom II's for a MAPxx level) in the
// folders, in their order; empty when none holds one.
std::string FindIwadFor(const std::string& markerName, const std::vector<std::string>& folders);
// Starts the engine on the open game file at this level and waits for it to
// end; a PWAD goes over an IWAD from iwadFolders. Returns the notice for the
// second line: empty when the game ended well.
// An IWAD is handed over under its game's name through a private link, since
// the engine tells the game from the name; nothing is written beside the file.
std::string PlayLevel(LevelFile& level, const std::string& markerName, const std::vector<std::string>& iwadFolders);
