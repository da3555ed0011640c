#include "platform/intr.h"

#include <vector>

#include "platform/backend.h"
#include "platform/mouse_driver.h"

namespace {
// Far addresses: a segment is an index into this table (0 is no address), the
// offset is added to the address registered there.
std::vector<const void*> segments;

int16_t Signed(uint16_t value) { return static_cast<int16_t>(value); }

void ReportState(MouseDriverState& d, Registers& r) {
  ++d.reports;
  r.bx = d.buttons;
  r.cx = static_cast<uint16_t>(d.x);
  r.dx = static_cast<uint16_t>(d.y);
}

void SetPosition(MouseDriverState& d, const Registers& r) {
  MovePointer(d, Signed(r.cx), Signed(r.dx));
  CurrentBackend().warpPointer(d.x, d.y);
}

void MouseInterrupt(Registers& r) {
  // Function 3 is the one polling loops repeat; the others only keep the window live.
  CurrentBackend().poll(r.ax == 3);
  MouseDriverState& d = MouseDriver;
  switch (r.ax) {
    case 0x00: ResetDriver(d); r.ax = 0xFFFF; r.bx = 3; break;                       // reset driver
    case 0x01: ShowPointer(d); break;                                                 // show pointer
    case 0x02: HidePointer(d); break;                                                 // hide pointer
    case 0x03: ReportState(d, r); break;                                              // position and buttons
    case 0x04: SetPosition(d, r); break;                                              // set position
    case 0x07: SetHorizontalRange(d, Signed(r.cx), Signed(r.dx)); break;              // horizontal range
    case 0x08: SetVerticalRange(d, Signed(r.cx), Signed(r.dx)); break;                // vertical range
    case 0x09: SetPointerShape(d, Signed(r.bx), Signed(r.cx), FarAddress(r.es, r.dx)); break;  // cursor shape
    default: break;
  }
}
}  // namespace

void Intr(uint8_t interrupt, Registers& registers) {
  Registers r = registers;
  if (interrupt == 0x33) MouseInterrupt(r);
  registers = r;
}

uint16_t Seg(const void* address) {
  if (address == nullptr) return 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i] == address) return static_cast<uint16_t>(i + 1);
  }
  if (segments.size() >= 0xFFFF) return 0;
  segments.push_back(address);
  return static_cast<uint16_t>(segments.size());
}

uint16_t Ofs(const void* address) {
  Seg(address);
  return 0;
}

const void* FarAddress(uint16_t segment, uint16_t offset) {
  if (segment == 0 || segment > segments.size()) return nullptr;
  return static_cast<const uint8_t*>(segments[segment - 1]) + offset;
}
