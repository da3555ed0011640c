// The mouse driver calls (interrupt 33h) and the crosshair pointer.
#pragma once

#include <cstdint>

#include "platform/intr.h"
#include "platform/mouse_interrupt.h"

// The crosshair's centre, its hot spot, in the cell of function 9.
constexpr int16_t kCrosshairCentre = 7;

struct CursorMaskWords {
  uint16_t screenMask[kCursorCell];
  uint16_t cursorMask[kCursorCell];
};

// The program's side of the mouse: the registers of its calls, the masks it
// hands to function 9, and the wheel steps the queries have brought.
struct PointerState {
  Registers registers{};
  CursorMaskWords masks{};
  bool wheelReported = false;
  int32_t wheelSteps = 0;  // every function 3 hands over the wheel's steps, whichever query made it
};

void MouseReset(PointerState& pointer);
void MouseShow(PointerState& pointer);
void MouseHide(PointerState& pointer);
// Whether every button of the mask (kLeftButton, kRightButton) is down.
bool MouseButtonDown(PointerState& pointer, uint8_t mask);
int16_t MouseX(PointerState& pointer);
int16_t MouseY(PointerState& pointer);
void MouseMoveTo(PointerState& pointer, int16_t x, int16_t y);
void MouseConfine(PointerState& pointer, int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax);
void MouseSetCursor(PointerState& pointer, int16_t hotX, int16_t hotY);
// Asks the driver to report the wheel (function 11h, after the last reset);
// false when it has none.
bool MouseReportWheel(PointerState& pointer);
// Wheel steps that the position and button queries have brought since the
// last call (negative: away from the user), and the count cleared.
int16_t MouseWheelSteps(PointerState& pointer);
// Fills the masks with the 15 x 15 crosshair.
void FillCursorMasks(PointerState& pointer);
