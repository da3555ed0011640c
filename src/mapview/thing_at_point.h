#pragma once

#include <cstdint>

// The lowest-numbered editable thing shown in currentSkillView whose projected
// point is exactly (px, py), or -1. Reads the THINGS lump from its start up to
// that thing; ThingBuffer holds the last record read.
int16_t FindThingAt(int16_t px, int16_t py);

// The things shown in currentSkillView whose projected point is exactly (px, py), in record order.
struct StackHit {
  int16_t thing;     // -1 when there is none
  int32_t position;  // of thing in the stack, from 1
  int32_t count;
};
// The position-th thing of the stack at (px, py), the position counted round
// the stack (count + 1 is the first again). Reads the whole THINGS lump; after
// a hit ThingBuffer holds the found thing's record.
StackHit FindStackAt(int16_t px, int16_t py, int32_t position);
