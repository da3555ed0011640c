// The seam between the graphics layer, the mouse driver and the keyboard on one
// side and whatever shows the frame and delivers input on the other (a window,
// or a script in tests). Backends feed the driver through mouse_driver.h and
// button_feed.h, the keyboard through QueueKey (crt.h), and present when
// present_pacing.h says a present is due.
#pragma once

#include <cstdint>
#include <string>

struct Backend {
  // Opens the window; false with the reason in failure when none can be opened.
  bool (*openWindow)(const std::string& title, std::string& failure);
  void (*closeWindow)();
  // Made by every driver call and keyboard test (mayWait: by a query a polling
  // loop repeats). Never counted: a backend's rules stand on time and on the
  // program's waits, not on how many queries a pass makes.
  void (*poll)(bool mayWait);
  // A polling loop's wait, once a pass (interrupt 2Fh function 1680h): held releases
  // that the program has now seen go (NoteProgramWaited), the picture is
  // presented when due, and when no input came since the last wait began, the
  // backend sleeps until some does, so that polling loops cost nothing while idle.
  void (*wait)();
  // Waits the milliseconds, keeping the window live.
  void (*delay)(uint32_t milliseconds);
  // Moves the system pointer to where the driver's pointer now stands.
  void (*warpPointer)(int16_t x, int16_t y);
  // True when openWindow can succeed; false with the reason in failure. Shows nothing.
  bool (*displayAvailable)(std::string& failure);
  // Gives the open window a new title.
  void (*setTitle)(const std::string& title);
  // Drops the mouse and keyboard input that waits to be taken (what came while
  // the program waited for another one), keeping the window's own events.
  void (*discardInput)();
  // Raises the open window and gives it the keyboard (after another program's window had it).
  void (*takeFocus)();
};

// The window backend; the one in use until UseBackend says otherwise.
const Backend& WindowBackend();
// The two it chooses from: X's own connection, and SDL for every other display.
const Backend& X11Backend();
const Backend& SdlBackend();
void UseBackend(const Backend& backend);
const Backend& CurrentBackend();
