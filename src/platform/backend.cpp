#include "platform/backend.h"

#include <cstdlib>

namespace {
const Backend* current = nullptr;
}  // namespace

void UseBackend(const Backend& backend) { current = &backend; }

// An X display on a connection of its own, unless a Wayland session is named
// or SDL_VIDEODRIVER asks for SDL's own choice of driver.
const Backend& WindowBackend() {
  static const Backend& chosen = [] () -> const Backend& {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool x11 = display != nullptr && *display != '\0' && (wayland == nullptr || *wayland == '\0') &&
                     (driver == nullptr || *driver == '\0');
    return x11 ? X11Backend() : SdlBackend();
  }();
  return chosen;
}

const Backend& CurrentBackend() { return current != nullptr ? *current : WindowBackend(); }
