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
};
extern EditStateRecord EditState;
extern std::string HoverLabel;
extern std::string CarryLabel;

[[noreturn]] void EditLoop();
[[noreturn]] void QuitEditor();
