#pragma once

#include <cstdint>

// The lowest-numbered editable thing whose projected point is exactly (px, py),
// or -1. Reads the THINGS lump from its start; ThingBuffer holds the last record read.
int16_t FindThingAt(int16_t px, int16_t py);
