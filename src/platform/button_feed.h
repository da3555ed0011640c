// The mouse buttons as a backend feeds them to the driver.
#pragma once

#include <cstdint>

#include "platform/mouse_driver.h"

// A press counts at once. A release counts at once unless holdUnseen and the
// program has not yet waited (ReleaseTimeSlice) with the button down: then it is
// held until the wait after that, so that a click shorter than one pass of a
// polling loop is found down by every query of a whole pass, however many the
// pass makes. A new press drops a held release.
void PressButton(MouseDriverState& driver, uint8_t button);
void ReleaseButton(MouseDriverState& driver, uint8_t button, bool holdUnseen);
// The program waits: held releases whose button it has now had down for a
// whole pass count; the buttons down now are what its next pass sees. True
// when a release counted: input the next pass has yet to see.
bool NoteProgramWaited(MouseDriverState& driver);
bool ReleasePending(const MouseDriverState& driver);
