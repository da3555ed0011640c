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
  // The thing the hover label names, -1 for none.
  int16_t hoverThing;
  // Tab steps through the things stacked at (stackX, stackY): stackPosition is
  // the one named, from 1; 0 when no stack is being stepped through.
  int32_t stackPosition;
  int16_t stackX, stackY;
  // The view or the skill view changed: the picture is drawn again at the next pass.
  bool redrawPending;
};
extern EditStateRecord EditState;
extern std::string HoverLabel;
extern std::string CarryLabel;

[[noreturn]] void EditLoop();
[[noreturn]] void QuitEditor();
