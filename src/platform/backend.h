// The seam between the graphics layer, the mouse driver and the keyboard on one
// side and whatever shows the frame and delivers input on the other (a window,
// or a script in tests). Backends feed the driver through mouse_driver.h and
// the keyboard through QueueKey.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph.h"  // the record of screen changes that the pacing reads

struct Backend {
  // Opens the window; false with the reason in failure when none can be opened.
  bool (*openWindow)(const std::string& title, std::string& failure);
  void (*closeWindow)();
  // Takes in waiting input and presents the picture when it changed. With
  // mayWait, a poll may wait for the next event once the program has had time
  // to see all input so far, so that polling loops cost nothing while idle.
  void (*poll)(bool mayWait);
  // Waits the milliseconds, keeping the window live.
  void (*delay)(uint32_t milliseconds);
  // Moves the system pointer to where the driver's pointer now stands.
  void (*warpPointer)(int16_t x, int16_t y);
  // True when openWindow can succeed; false with the reason in failure. Shows nothing.
  bool (*displayAvailable)(std::string& failure);
  // Gives the open window a new title.
  void (*setTitle)(const std::string& title);
};

// The window backend; the one in use until UseBackend says otherwise.
const Backend& WindowBackend();
void UseBackend(const Backend& backend);
const Backend& CurrentBackend();
// Position queries the window backend lets a press be reported by before its release counts.
uint32_t WindowReportsBeforeRelease();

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

// Buttons as a backend feeds them to the driver. A press counts at once; a
// release is held until the press has been reported by reportsBeforeRelease
// position queries (function 3), so that a quick click is not lost between
// two looks at the buttons (0: at once). A new press drops a held release.
void PressButton(uint8_t button);
void ReleaseButton(uint8_t button, uint32_t reportsBeforeRelease);
// Lets go of the held releases whose press has now been reported often enough.
void ApplyDueReleases(uint32_t reportsBeforeRelease);
bool ReleasePending();
void ClearPendingReleases();

// The keyboard queue that KeyPressed and ReadKey read.
void QueueKey(char key);
void ClearKeyQueue();
