// The seam between the graphics layer, the mouse driver and the keyboard on one
// side and whatever shows the frame and delivers input on the other.
#pragma once

#include <cstdint>
#include <string>

struct Backend {
  // Opens the window; false with the reason in failure when none can be opened.
  bool (*openWindow)(const std::string& title, std::string& failure);
  void (*closeWindow)();
  // Takes in waiting events (feeding the driver and the key queue) and presents
  // the picture when it changed. With idle true and no input since the last
  // poll, it may first wait a few milliseconds for the next event.
  void (*poll)(bool idle);
  // Waits the number of milliseconds, keeping the window live.
  void (*delay)(uint32_t milliseconds);
  // Moves the system pointer to the driver position (x, y).
  void (*warpPointer)(int16_t x, int16_t y);
};

// The window backend; the default.
const Backend& WindowBackend();
void UseBackend(const Backend& backend);
const Backend& CurrentBackend();

// The frame or the pointer changed since the picture was last presented.
void MarkScreenChanged();
// Clears the mark and tells whether it was set.
bool TakeScreenChanged();
