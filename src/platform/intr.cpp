/*
 * Carries software interrupts to the mouse driver state and the current backend. Intr works on a
 * copy of the registers, MouseInterrupt polls the backend and then picks the driver function by
 * AX, and the answers travel back in the same record. Pointers pass through registers as a segment
 * from a table that Seg fills and FarAddress reads, so an address resolves only after Seg or Ofs
 * has seen it.
 */
#include "platform/intr.h"

#include <vector>

#include "platform/backend.h"
#include "platform/mouse_driver.h"
#include "platform/mouse_interrupt.h"

namespace {
// Far addresses: a segment is an index into this table (0 is no address), the
// offset is added to the address registered there.
std::vector<const void*> segments;

int16_t Signed(uint16_t value) { return static_cast<int16_t>(value); }

void ReportState(MouseDriverState& d, Registers& r) {
  // Buttons go in BL and the wheel in BH as a signed byte: the left button with one step away from
  // the user (-1) gives FF01h. Taking the steps also removes them from the count.
  r.bx = static_cast<uint16_t>(d.buttons | static_cast<uint8_t>(TakeWheelSteps(d)) << 8);
  r.cx = static_cast<uint16_t>(d.x);
  r.dx = static_cast<uint16_t>(d.y);
}

void SetPosition(MouseDriverState& d, const Registers& r) {
  MovePointer(d, Signed(r.cx), Signed(r.dx));
  // Warps to the driver's own position, which MovePointer has clamped, rather than to the raw CX
  // and DX.
  CurrentBackend().warpPointer(d.x, d.y);
}

void MouseInterrupt(Registers& r) {
  const auto function = static_cast<MouseFunction>(r.ax);
  // Function 3 is the one polling loops repeat; the others only keep the window live.
  CurrentBackend().poll(function == MouseFunction::Report);
  MouseDriverState& d = MouseDriver;
  switch (function) {
    // AX FFFFh answers that a driver is present, BX 3 that it has three buttons.
    case MouseFunction::Reset: ResetDriver(d); r.ax = 0xFFFF; r.bx = 3; break;
    case MouseFunction::Show: ShowPointer(d); break;
    case MouseFunction::Hide: HidePointer(d); break;
    case MouseFunction::Report: ReportState(d, r); break;
    case MouseFunction::SetPosition: SetPosition(d, r); break;
    case MouseFunction::HorizontalRange: SetHorizontalRange(d, Signed(r.cx), Signed(r.dx)); break;
    case MouseFunction::VerticalRange: SetVerticalRange(d, Signed(r.cx), Signed(r.dx)); break;
    // An address that does not resolve arrives as null, and SetPointerShape then keeps the old
    // shape.
    case MouseFunction::PointerShape: SetPointerShape(d, Signed(r.bx), Signed(r.cx), FarAddress(r.es, r.dx)); break;
    case MouseFunction::WheelSupport: ReportWheel(d); r.ax = kWheelDriverSignature; r.cx = 1; break;
    default: break;
  }
}
}  // namespace

void Intr(uint8_t interrupt, Registers& registers) {
  Registers r = registers;
  if (interrupt == kMouseInterrupt) MouseInterrupt(r);
  if (interrupt == kMultiplexInterrupt && r.ax == kReleaseTimeSlice) {
    CurrentBackend().wait();
    r.ax = 0;  // AL 0: the call is supported
  }
  registers = r;
}

// The same address gets the same segment again, so repeated calls do not grow the table. Segments
// are the index plus one: the third distinct address gets 3. With 65535 addresses held, a new one
// gets 0, which resolves to null.
uint16_t Seg(const void* address) {
  if (address == nullptr) return 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] == address) return static_cast<uint16_t>(i + 1);
  }
  if (segments.size() >= 0xFFFF) return 0;
  segments.push_back(address);
  return static_cast<uint16_t>(segments.size());
}

// The offset is always 0 because each address has its own segment. Registering it here too lets
// Seg and Ofs be called in either order.
uint16_t Ofs(const void* address) {
  Seg(address);
  return 0;
}

const void* FarAddress(uint16_t segment, uint16_t offset) {
  if (segment == 0 || segment > segments.size()) return nullptr;
  return static_cast<const uint8_t*>(segments[segment - 1]) + offset;
}

void ResetFarAddresses() { segments.clear(); }
