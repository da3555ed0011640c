#include "pointer/mouse.h"

#include <algorithm>

Registers MouseRegisters;
CursorMaskWords CursorMasks;

namespace {
bool wheelReported = false;
// Every function 3 hands over the wheel's steps, whichever query made it.
int32_t wheelSteps = 0;

void CallDriver(MouseFunction function) {
  MouseRegisters.ax = static_cast<uint16_t>(function);
  Intr(kMouseInterrupt, MouseRegisters);
  if (function == MouseFunction::Report && wheelReported) {
    wheelSteps += static_cast<int8_t>(MouseRegisters.bx >> 8);
  }
}
}  // namespace

void MouseReset() {
  CallDriver(MouseFunction::Reset);
  ResetWheelCount();
}

void ResetWheelCount() {
  wheelReported = false;
  wheelSteps = 0;
}

bool MouseReportWheel() {
  CallDriver(MouseFunction::WheelSupport);
  wheelReported = MouseRegisters.ax == kWheelDriverSignature;
  return wheelReported;
}

int16_t MouseWheelSteps() {
  const auto steps = static_cast<int16_t>(std::clamp<int32_t>(wheelSteps, INT16_MIN, INT16_MAX));
  wheelSteps = 0;
  return steps;
}
void MouseShow() { CallDriver(MouseFunction::Show); }
void MouseHide() { CallDriver(MouseFunction::Hide); }

bool MouseButtonDown(uint8_t mask) {
  if (mask >= 8) return false;
  CallDriver(MouseFunction::Report);
  return (MouseRegisters.bx & 0xFF & mask) == mask;
}

int16_t MouseX() {
  CallDriver(MouseFunction::Report);
  return static_cast<int16_t>(MouseRegisters.cx);
}

int16_t MouseY() {
  CallDriver(MouseFunction::Report);
  return static_cast<int16_t>(MouseRegisters.dx);
}

void MouseMoveTo(int16_t x, int16_t y) {
  MouseRegisters.cx = static_cast<uint16_t>(x);
  MouseRegisters.dx = static_cast<uint16_t>(y);
  CallDriver(MouseFunction::SetPosition);
}

void MouseConfine(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax) {
  MouseRegisters.cx = static_cast<uint16_t>(xMin);
  MouseRegisters.dx = static_cast<uint16_t>(xMax);
  CallDriver(MouseFunction::HorizontalRange);
  MouseRegisters.cx = static_cast<uint16_t>(yMin);
  MouseRegisters.dx = static_cast<uint16_t>(yMax);
  CallDriver(MouseFunction::VerticalRange);
}

void MouseSetCursor(int16_t hotX, int16_t hotY) {
  MouseRegisters.bx = static_cast<uint16_t>(hotX);
  MouseRegisters.cx = static_cast<uint16_t>(hotY);
  MouseRegisters.es = Seg(&CursorMasks);
  MouseRegisters.dx = Ofs(&CursorMasks);
  CallDriver(MouseFunction::PointerShape);
}

void FillCursorMasks() {
  for (int row = 0; row < 16; ++row) {
    CursorMasks.screenMask[row] = 0xFFFF;
    CursorMasks.cursorMask[row] = row == 7 ? 0xFFFE : row == 15 ? 0x0000 : 0x0100;
  }
}
