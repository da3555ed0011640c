// What one run of the editor keeps above the emulated machine: made by
// StartUp, handed by reference to each procedure that needs a part of it.
#pragma once

#include <cstdint>
#include <string>

#include "history/journal.h"
#include "mapview/map_view.h"
#include "wad/wad_file.h"

struct EditorRun {
  LevelFile level;
  UndoJournalRecord journal;
  MapView view;
  int16_t levelCode = 0;  // 0: no level chosen yet
  std::string mapName;
};
