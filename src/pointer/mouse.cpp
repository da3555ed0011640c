/*
 * Each call loads its arguments into the shared registers, and CallDriver then puts the function
 * number in ax, raises the interrupt and leaves the answers in those same registers. Position and
 * button queries all use Report, so any of them may bring wheel movement, which CallDriver adds to
 * wheelSteps before the caller picks out its own register.
 */
#include "pointer/mouse.h"

#include <algorithm>

namespace {
void CallDriver(PointerState& pointer, MouseFunction function) {
  pointer.registers.ax = static_cast<uint16_t>(function);
  Intr(kMouseInterrupt, pointer.registers);
  if (function == MouseFunction::Report && pointer.wheelReported) {
    // The high byte of bx is signed: 0xFF00 adds -1, not 255.
    pointer.wheelSteps += static_cast<int8_t>(pointer.registers.bx >> 8);
  }
}
}  // namespace

void MouseReset(PointerState& pointer) {
  CallDriver(pointer, MouseFunction::Reset);
  // Until MouseReportWheel succeeds again, the high byte of bx is ignored.
  pointer.wheelReported = false;
  pointer.wheelSteps = 0;
}

bool MouseReportWheel(PointerState& pointer) {
  CallDriver(pointer, MouseFunction::WheelSupport);
  pointer.wheelReported = pointer.registers.ax == kWheelDriverSignature;
  return pointer.wheelReported;
}

int16_t MouseWheelSteps(PointerState& pointer) {
  // Steps beyond the 16-bit range are dropped, not kept for the next call.
  const auto steps = static_cast<int16_t>(std::clamp<int32_t>(pointer.wheelSteps, INT16_MIN, INT16_MAX));
  pointer.wheelSteps = 0;
  return steps;
}
void MouseShow(PointerState& pointer) { CallDriver(pointer, MouseFunction::Show); }
void MouseHide(PointerState& pointer) { CallDriver(pointer, MouseFunction::Hide); }

bool MouseButtonDown(PointerState& pointer, uint8_t mask) {
  // Such a mask returns before the driver is asked, so no wheel steps are collected.
  if (mask >= 8) return false;
  CallDriver(pointer, MouseFunction::Report);
  // The low byte alone holds buttons; a mask of 0 gives true.
  return (pointer.registers.bx & 0xFF & mask) == mask;
}

int16_t MouseX(PointerState& pointer) {
  CallDriver(pointer, MouseFunction::Report);
  return static_cast<int16_t>(pointer.registers.cx);
}

int16_t MouseY(PointerState& pointer) {
  CallDriver(pointer, MouseFunction::Report);
  return static_cast<int16_t>(pointer.registers.dx);
}

void MouseMoveTo(PointerState& pointer, int16_t x, int16_t y) {
  pointer.registers.cx = static_cast<uint16_t>(x);
  pointer.registers.dx = static_cast<uint16_t>(y);
  CallDriver(pointer, MouseFunction::SetPosition);
}

void MouseConfine(PointerState& pointer, int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax) {
  pointer.registers.cx = static_cast<uint16_t>(xMin);
  pointer.registers.dx = static_cast<uint16_t>(xMax);
  CallDriver(pointer, MouseFunction::HorizontalRange);
  pointer.registers.cx = static_cast<uint16_t>(yMin);
  pointer.registers.dx = static_cast<uint16_t>(yMax);
  CallDriver(pointer, MouseFunction::VerticalRange);
}

void MouseSetCursor(PointerState& pointer, int16_t hotX, int16_t hotY) {
  pointer.registers.bx = static_cast<uint16_t>(hotX);
  pointer.registers.cx = static_cast<uint16_t>(hotY);
  // The driver reads the masks through es:dx, so FillCursorMasks must have run before this.
  pointer.registers.es = Seg(&pointer.masks);
  pointer.registers.dx = Ofs(&pointer.masks);
  CallDriver(pointer, MouseFunction::PointerShape);
}

void FillCursorMasks(PointerState& pointer) {
  // A vertical and a horizontal line through the centre; the last row and column stay clear.
  for (int row = 0; row < kCursorCell; ++row) {
    pointer.masks.screenMask[row] = 0xFFFF;
    // 0x8000 >> 7 is 0x0100, the eighth pixel from the left.
    const uint16_t centreColumn = 0x8000 >> kCrosshairCentre;
    pointer.masks.cursorMask[row] = row == kCrosshairCentre ? 0xFFFE : row == kCursorCell - 1 ? 0x0000 : centreColumn;
  }
}
