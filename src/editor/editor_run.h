// What one run of the editor keeps above the emulated machine: made by
// StartUp, handed by reference to each procedure that needs a part of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "check/level_check.h"
#include "history/journal.h"
#include "mapview/map_view.h"
#include "mapview/skill_view.h"
#include "mapview/thing_pictures.h"
#include "pointer/mouse.h"
#include "wad/records.h"
#include "wad/thing.h"
#include "wad/wad_file.h"

// The pointer as the pass last read it, and what the pass owes the picture.
struct PassState {
  int16_t pointerX, pointerY;
  // The view or the skill view changed: the picture is drawn again at the next pass.
  bool redrawPending;
  // The file's level has no player 1 start since the last write-back.
  bool playerStartMissing;
};

// A thing picked up, and the edit a drop or a retype in place completes.
struct CarryState {
  bool carrying;
  bool commitPending;
  int32_t selectedThing;
  int16_t chosenIndex;
  int32_t pendingX, pendingY;
  // A drop writes the position only, and the type, facing and flags the user chose.
  bool typeChosen;
  bool angleChosen;
  int32_t carriedType;
  int16_t carriedAngle;
  int32_t carriedFlags;
  uint8_t carriedFlagsFlip;
  std::string label;  // the first line
};

// The second line: the thing it names, or a notice.
struct HoverState {
  // The thing the label names (-1: none) and its record as last read; keys in Idle act on it.
  int32_t thing;
  Thing record;
  bool fixed;  // the record is one of the reserved first ones: named, never edited (thing is -1)
  std::string label;
  // The name that starts the label: the hover pauses only when it changes.
  std::string name;
  // The label holds a notice (an undo refused) until the pointer leaves this
  // point or the thing under it (noticeThing, -1 for none) or its record changes.
  bool noticeShown;
  int16_t noticeX, noticeY;
  int32_t noticeThing;
  Thing noticeRecord;
};

// Find: the type chosen with f (without one, n and N step through every thing),
// the thing gone to last, and the point the pointer was put at; while it stays
// there the hover label names that thing and its place among those found.
// No thing gone to yet: n goes to the first, the reserved records included.
constexpr int32_t kNoneFound = INT32_MIN;
struct FindState {
  bool chosen;
  int32_t type;
  int32_t foundThing = kNoneFound;
  bool shown;
  int16_t x, y;
  int32_t position, count;
};

// Tab steps through the things stacked at (x, y): position is the one named,
// from 1; 0 when no stack is being stepped through.
struct StackState {
  int32_t position;
  int16_t x, y;
};

// What Ctrl+C copied: type, angle and flags go into each paste.
struct ClipboardState {
  bool copied;
  Thing thing;
};

// Things selected together, and the group carried. Only things of the skill
// view shown are selected; a change of the view or of the list's length ends
// the selection.
struct SelectionState {
  ThingNumbers things;
  SkillView skill;
  int32_t thingCount;
  uint64_t version;  // of the lump when the selection was last held against the skill view
  // A box dragged from (boxX, boxY) with the left button, its far corner last drawn at (toX, toY).
  bool boxing;
  int16_t boxX, boxY, toX, toY;
  // The group picked up at (fromX, fromY), its crosses last drawn moved by (shownDx, shownDy).
  bool carried;
  int16_t fromX, fromY;
  int32_t shownDx, shownDy;
  // What Ctrl+C copied of a group: its things in record order.
  std::vector<Thing> copied;
};

// The check's problems, while n and N step through them instead of a find:
// found on the things of this version of the lump, and found again on another.
struct CheckState {
  bool stepping;
  uint64_t version;
  std::vector<CheckProblem> problems;
};

// The edit session: one record per capability of the loop.
struct EditSession {
  PassState pass{};
  CarryState carry{};
  HoverState hover{};
  FindState find{};
  StackState stack{};
  ClipboardState clipboard{};
  SelectionState selection{};
  // The level an undo or a redo is on, offered by its notice: Enter opens it (0: none).
  int16_t offeredLevel = 0;
  CheckState check{};
  // The detail view's bottom line, as shown (empty when the view is off).
  std::string bottomLabel;
};

struct EditorRun {
  CatalogueTable catalogue;
  PointerState pointer;
  LevelFile level;
  UndoJournalRecord journal;
  MapView view;
  ThingPictures pictures;  // the game's, read once; view.pictures points here
  EditSession session;
  int16_t levelCode = 0;  // 0: no level chosen yet
  std::string mapName;
};
