#include "pointer/mouse.h"

Registers MouseRegisters;
CursorMaskWords CursorMasks;

namespace {
void CallDriver(uint16_t function) {
  MouseRegisters.ax = function;
  Intr(0x33, MouseRegisters);
}
}  // namespace

void MouseReset() { CallDriver(0); }            // reset driver; hides the pointer
void MouseShow() { CallDriver(1); }             // show pointer
void MouseHide() { CallDriver(2); }             // hide pointer

bool MouseButtonDown(uint8_t mask) {
  if (mask >= 8) return false;
  CallDriver(3);                                // position and buttons
  return (MouseRegisters.bx & 0xFF & mask) == mask;
}

int16_t MouseX() {
  CallDriver(3);
  return static_cast<int16_t>(MouseRegisters.cx);
}

int16_t MouseY() {
  CallDriver(3);
  return static_cast<int16_t>(MouseRegisters.dx);
}

void MouseMoveTo(int16_t x, int16_t y) {
  MouseRegisters.cx = static_cast<uint16_t>(x);
  MouseRegisters.dx = static_cast<uint16_t>(y);
  CallDriver(4);                                // set position
}

void MouseConfine(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax) {
  MouseRegisters.cx = static_cast<uint16_t>(xMin);
  MouseRegisters.dx = static_cast<uint16_t>(xMax);
  CallDriver(7);                                // horizontal range
  MouseRegisters.cx = static_cast<uint16_t>(yMin);
  MouseRegisters.dx = static_cast<uint16_t>(yMax);
  CallDriver(8);                                // vertical range
}

void MouseSetCursor(int16_t hotX, int16_t hotY) {
  MouseRegisters.bx = static_cast<uint16_t>(hotX);
  MouseRegisters.cx = static_cast<uint16_t>(hotY);
  MouseRegisters.es = Seg(&CursorMasks);
  MouseRegisters.dx = Ofs(&CursorMasks);
  CallDriver(9);                                // graphics cursor shape
}

void FillCursorMasks() {
  for (int row = 0; row < 16; ++row) {
    CursorMasks.screenMask[row] = 0xFFFF;
    CursorMasks.cursorMask[row] = row == 7 ? 0xFFFE : row == 15 ? 0x0000 : 0x0100;
  }
}
