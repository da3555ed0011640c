// When a backend presents the picture, and the present both backends share.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/scaled_picture.h"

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

// What a backend keeps between presents: the picture as last presented and
// the rectangles of the target that the last present wrote.
struct PresentedPicture {
  uint8_t shown[kScreenHeight][kScreenWidth] = {};
  uint8_t composed[kScreenHeight][kScreenWidth] = {};
  std::vector<TargetRect> written;
};

// The one present: every area of the record of changes (the whole frame after
// a change of the whole window) composed with the pointer and scaled into the
// target. Of a large area only the parts that differ from the picture last
// presented are written, so that a redraw of everything sends what it changed.
// The rectangles written are left in picture.written, and each is handed to
// written, when given, as soon as it is, so that a backend can send it while
// the rest is scaled.
void PresentChanges(const MouseDriverState& driver, PresentedPicture& picture, const ScaledTarget& target,
                    void (*written)(const TargetRect& rect) = nullptr);
