// What both window backends share: the scale and layout of the picture in the
// window, the keys' Shift rule, and when the program's waits look at the
// display, sleep and present.
#pragma once

#include <cstdint>

constexpr int kMaxScale = 16;
// A wait without a window, or one whose look at the display failed, sleeps this long.
constexpr uint32_t kNoWindowWaitMs = 4;

// The largest scale whose window fits the usable desktop; 0 when its size is not known.
int FittingScale(int usableWidth, int usableHeight);
// QUILLMAP_SCALE when it is valid and fits, else the fitting scale (at least 1).
int ChosenScale(int fittingScale);

// The largest whole scale that fits the window, centred, with black bars around it.
struct WindowLayout {
  int scale = 1;
  int originX = 0;
  int originY = 0;
};
WindowLayout FittedLayout(int width, int height);
struct BarRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The four bars around the picture; some may be empty.
void BarsAround(const WindowLayout& layout, int width, int height, BarRect bars[4]);
// The window position (x, y) as a picture position, one scaled pixel to a pixel.
int PictureCoordinate(int windowCoordinate, int origin, int scale);

// The program's side of a window backend's loop: its queries, its waits and its
// delays. The backend gives the looks at the display, the sleep and the present.
struct WindowWaits {
  bool shown = false;
  // Input taken since the program's pass began, and input other than a pointer
  // move taken since its last wait began (NoteInput).
  bool inputInPass = false;
  bool actionSinceWait = false;
  uint64_t lastLookUs = 0;  // the last look at the display for events, on CoarseNowUs
  bool mapped = false;  // shown on the screen
  bool warpPending = false;  // a pointer move made before the window was on the screen
  int16_t warpX = 0;
  int16_t warpY = 0;
  void (*takeWaiting)() = nullptr;  // one look: every event that came is taken
  void (*sleepOnDisplay)(uint64_t waitUs) = nullptr;  // until an event or waitUs (UINT64_MAX: no limit)
  void (*present)() = nullptr;
};
// The window is open for the program, which has seen nothing of it yet.
void NoteOpened(WindowWaits& waits, void (*takeWaiting)(), void (*sleepOnDisplay)(uint64_t waitUs),
                void (*present)());
// The window is on the screen: a pointer move asked for before is made now.
void NoteMapped(WindowWaits& waits, void (*warpTo)(int16_t x, int16_t y));
// A pointer move: at once when the window is on the screen, else once it is.
void WarpOrHold(WindowWaits& waits, int16_t x, int16_t y, void (*warpTo)(int16_t x, int16_t y));
// The window is closed (hidden): nothing of it is shown, and no move waits.
void NoteClosed(WindowWaits& waits);
// A backend took input: action for anything but a move of the pointer.
void NoteInput(WindowWaits& waits, bool action);
uint64_t NowUs();
uint64_t CoarseNowUs();
void PresentWhenDue(WindowWaits& waits);
void PollWindow(WindowWaits& waits, bool mayWait);
void WaitForWindow(WindowWaits& waits);
void DelayInWindow(WindowWaits& waits, uint32_t milliseconds);
