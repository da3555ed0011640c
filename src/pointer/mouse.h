// The mouse driver calls (interrupt 33h) and the crosshair pointer.
#pragma once

#include <cstdint>

#include "platform/intr.h"
#include "platform/mouse_interrupt.h"

extern Registers MouseRegisters;

struct CursorMaskWords {
  uint16_t screenMask[16];
  uint16_t cursorMask[16];
};
extern CursorMaskWords CursorMasks;

void MouseReset();
void MouseShow();
void MouseHide();
// Whether every button of the mask (kLeftButton, kRightButton) is down.
bool MouseButtonDown(uint8_t mask);
int16_t MouseX();
int16_t MouseY();
void MouseMoveTo(int16_t x, int16_t y);
void MouseConfine(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax);
void MouseSetCursor(int16_t hotX, int16_t hotY);
// Asks the driver to report the wheel (function 11h, after the last reset);
// false when it has none.
bool MouseReportWheel();
// Wheel steps that the position and button queries have brought since the
// last call (negative: away from the user), and the count cleared.
int16_t MouseWheelSteps();
// The wheel not reported and no step counted, as MouseReset leaves them; calls no driver.
void ResetWheelCount();
// Fills CursorMasks with the 15 x 15 crosshair.
void FillCursorMasks();
