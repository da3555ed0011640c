// What one run of the editor keeps above the emulated machine: made by
// StartUp, handed by reference to each procedure that needs a part of it.
#pragma once

#include <cstdint>
#include <string>

#include "history/journal.h"
#include "wad/wad_file.h"

struct EditorRun {
  LevelFile level;
  UndoJournalRecord journal;
  int16_t levelCode = 0;  // 0: no level chosen yet
  std::string mapName;
};
