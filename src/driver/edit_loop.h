// The editing loop: hover label, pick up, drop, retype, and the exit.
#pragma once

#include <cstdint>
#include <string>

struct EditStateRecord {
  bool carrying;
  bool commitPending;
  int16_t selectedThing;
  int16_t chosenIndex;
  int32_t pendingX, pendingY;
  int16_t pointerX, pointerY;
  // The carried thing's own type, written back unless the user chose another.
  bool typeChosen;
  uint8_t carriedTypeLow, carriedTypeHigh;
  // Where the carried thing's cross was erased, to put it back when the carry is cancelled.
  int16_t carriedFromX, carriedFromY;
  // HoverLabel holds a notice (an undo refused) until the pointer leaves this point.
  bool noticeShown;
  int16_t noticeX, noticeY;
};
extern EditStateRecord EditState;
extern std::string HoverLabel;
extern std::string CarryLabel;

// Keys besides ESC: undo (u or Ctrl+Z) and redo (r or Ctrl+Y).
constexpr char kUndoKey = 'u';
constexpr char kUndoControlKey = 26;
constexpr char kRedoKey = 'r';
constexpr char kRedoControlKey = 25;

[[noreturn]] void EditLoop();
[[noreturn]] void QuitEditor();
