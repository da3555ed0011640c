#pragma once

#include <cstdint>

// The modal list of catalogue names; returns the chosen entry's index (1 to
// lastIndex, at most 81) after the choosing press has been released, with the
// screen, the pointer's range and its place (pointerX, pointerY) put back.
int16_t PickType();
