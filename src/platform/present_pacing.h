// When a backend presents the picture: pacing on the backend's own clock.
#pragma once

#include <cstdint>

// Pacing of presents, on the backend's own clock. Nothing is presented before
// the program first waits for input (NoteProgramWaits), so that the first
// picture is the drawn map. Then a change of the pointer is due at once; other
// changes are due a frame time (1/60 s) after the last present.
void NoteProgramWaits();
bool PresentDue(uint64_t nowUs);
// Microseconds until a present falls due; UINT64_MAX when none will without a change.
uint64_t MicrosecondsUntilPresent(uint64_t nowUs);
// Clears the record of changes and starts the next frame time.
void NotePresented(uint64_t nowUs);
// A new window: everything to present, once the program waits.
void ResetPresentPacing();
