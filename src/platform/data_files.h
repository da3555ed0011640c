// Where the data files the program delivers (its catalogues) are found, as a
// Linux program finds them. The game file is never looked up this way: it is
// written in place, so it stays the one in the current folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The folders looked in, in order: the current folder ("."); $XDG_DATA_HOME/quillmap
// (default ~/.local/share/quillmap); each folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share) followed by /quillmap; last, the install's data
// folder. Relative XDG folders are passed over, as the XDG rules ask.
std::vector<std::string> DataFolders();

// The first file of this name in DataFolders(), matched in each folder as
// FindFileName does (the exact name, else one that differs only in case).
// The name itself, in the current folder, when no folder holds it.
std::string FindDataFile(const std::string& name);

// The install's data folder: beside the running program as it was installed
// (bin/../share/quillmap under whatever prefix), unless tests set another
// (std::nullopt goes back to the one beside the program).
std::string InstalledDataFolder();
void SetInstalledDataFolder(std::optional<std::string> folder);
