// The editing loop: hover label, pick up, drop, retype, and the exit.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_run.h"
#include "wad/records.h"

struct EditStateRecord {
  bool carrying;
  bool commitPending;
  int16_t selectedThing;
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
  int16_t hoverThing;
  ThingRecord hoverRecord;
  // The file's level has no player 1 start since the last write-back.
  bool playerStartMissing;
  // Tab steps through the things stacked at (stackX, stackY): stackPosition is
  // the one named, from 1; 0 when no stack is being stepped through.
  int32_t stackPosition;
  int16_t stackX, stackY;
  // The view or the skill view changed: the picture is drawn again at the next pass.
  bool redrawPending;
  // HoverLabel holds a notice (an undo refused) until the pointer leaves this point.
  bool noticeShown;
  int16_t noticeX, noticeY;
};
extern EditStateRecord EditState;
extern std::string HoverLabel;
extern std::string CarryLabel;
// The name that starts HoverLabel: the hover pauses only when it changes.
extern std::string HoverName;

// A thing's name and properties as the labels show them: "Imp 90 123 A M"
// (angle, the skill keys whose bits are on or "-", ambush, multiplayer-only).
std::string ThingLabel(const std::string& name, int16_t angle, uint8_t flagsLow);

[[noreturn]] void EditLoop(EditorRun& run);
[[noreturn]] void QuitEditor(EditorRun& run);
