// The mouse buttons as a backend feeds them to the driver.
#pragma once

#include <cstdint>

#include "platform/mouse_driver.h"

// A press counts at once. A release counts at once unless holdUnseen and no
// whole pass of the program (from one wait, ReleaseTimeSlice, to the next) has
// yet had the button down: then it is held until the wait after such a pass,
// so that a click shorter than one pass of a polling loop is found down by
// every query of a whole pass, however many the pass makes, and whether it
// came during a wait or during the pass. A new press drops a held release.
void PressButton(MouseDriverState& driver, uint8_t button);
void ReleaseButton(MouseDriverState& driver, uint8_t button, bool holdUnseen);
// A wait begins: the pass before it has ended, and the buttons down all through it are known.
void NoteProgramWaitBegins(MouseDriverState& driver);
// The wait ends: held releases whose button a whole pass has had down count;
// the buttons down now are what the next pass sees from its start. True when
// a release counted: input the next pass has yet to see.
bool NoteProgramWaited(MouseDriverState& driver);
bool ReleasePending(const MouseDriverState& driver);
