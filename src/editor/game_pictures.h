// The game's pictures of the things for a run: read at start-up, handed to the
// map's drawing and to the type list.
#pragma once

#include <string>
#include <vector>

#include "catalogue/picker.h"
#include "editor/editor_run.h"
#include "mapview/thing_pictures.h"

// The files the pictures come from, in the order they are read: for a PWAD the
// IWAD of its game that F9 would take (if any), then the PWAD itself, whose
// own sprites go over the IWAD's.
std::vector<std::string> PictureFiles(LevelFile& level, const std::string& markerName,
                                      const std::vector<std::string>& iwadFolders);
// Reads and decodes the pictures once; a file that cannot be read leaves its
// pictures out, and the things are drawn as crosses.
void LoadGamePictures(const std::vector<std::string>& files, ThingPictures& pictures);
// The kinds and the picture box the type list offers in this run.
TypeListAids TypeListAidsFor(const EditorRun& run);
