// The software-interrupt call and the far addresses handed through registers.
#pragma once

#include <cstdint>

struct Registers {
  uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;
};

// Interrupt 2Fh function 1680h, as a DOS program idles under a multitasker:
// the program has seen all input so far and gives up its time slice.
constexpr uint8_t kMultiplexInterrupt = 0x2F;
constexpr uint16_t kReleaseTimeSlice = 0x1680;

// Loads AX to ES from the record, raises the interrupt and stores all ten back.
// Interrupt 33h is the mouse driver; 2Fh function 1680h waits for input (the
// backend's wait) and answers AL = 0; other interrupts do nothing.
void Intr(uint8_t interrupt, Registers& registers);

// A far address as segment and offset, resolvable by the interrupt handlers.
uint16_t Seg(const void* address);
uint16_t Ofs(const void* address);
const void* FarAddress(uint16_t segment, uint16_t offset);
// Forgets every address handed out, so that segments count from 1 again.
void ResetFarAddresses();
