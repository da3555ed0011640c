// What one run of the editor keeps above the emulated machine: made by
// StartUp, handed by reference to each procedure that needs a part of it.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/catalogue.h"
#include "history/journal.h"
#include "mapview/map_view.h"
#include "pointer/mouse.h"
#include "wad/records.h"
#include "wad/wad_file.h"

struct EditStateRecord {
  bool carrying;
  bool commitPending;
  int32_t selectedThing;
  int16_t chosenIndex;
  int32_t pendingX, pendingY;
  int16_t pointerX, pointerY;
  // A drop writes the position only, and the type, facing and flags the user chose.
  bool typeChosen;
  bool angleChosen;
  uint8_t carriedTypeLow, carriedTypeHigh;
  int16_t carriedAngle;
  uint8_t carriedFlagsLow;
  uint8_t carriedFlagsFlip;
  // The thing the hover label names (-1: none) and its record as last read; keys in Idle act on it.
  int32_t hoverThing;
  ThingRecord hoverRecord;
  // The file's level has no player 1 start since the last write-back.
  bool playerStartMissing;
  // Tab steps through the things stacked at (stackX, stackY): stackPosition is
  // the one named, from 1; 0 when no stack is being stepped through.
  int32_t stackPosition;
  int16_t stackX, stackY;
  // The view or the skill view changed: the picture is drawn again at the next pass.
  bool redrawPending;
  // The hover label holds a notice (an undo refused) until the pointer leaves this
  // point or the thing under it (noticeThing, -1 for none) or its record changes.
  bool noticeShown;
  int16_t noticeX, noticeY;
  int32_t noticeThing;
  ThingRecord noticeRecord;
  // Find: the type chosen with f (without one, n and N step through every thing),
  // the thing gone to last, and the point the pointer was put at; while it stays
  // there the hover label names that thing and its place among those found.
  bool findChosen;
  uint8_t findTypeLow, findTypeHigh;
  int32_t foundThing;
  bool foundShown;
  int16_t foundX, foundY;
  int32_t foundPosition, foundCount;
};

// The edit session: the loop's state and the three labels it shows.
struct EditSession {
  EditStateRecord state{};
  std::string hoverLabel;
  std::string carryLabel;
  // The name that starts the hover label: the hover pauses only when it changes.
  std::string hoverName;
  // What Ctrl+C copied: type, angle and flags go into each paste.
  bool copied = false;
  ThingRecord copiedRecord{};
  // The detail view's bottom line, as shown (empty when the view is off).
  std::string bottomLabel;
};

struct EditorRun {
  CatalogueTable catalogue;
  PointerState pointer;
  LevelFile level;
  UndoJournalRecord journal;
  MapView view;
  EditSession session;
  int16_t levelCode = 0;  // 0: no level chosen yet
  std::string mapName;
};
