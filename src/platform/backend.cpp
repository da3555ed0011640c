#include "platform/backend.h"

#include <cstdlib>
#include <cstring>

namespace {
const Backend* current = nullptr;
}  // namespace

void UseBackend(const Backend& backend) { current = &backend; }

// An X display of its own, unless SDL is asked for another driver or a
// Wayland session is named, where SDL picks what suits it.
const Backend& WindowBackend() {
  static const Backend& chosen = [] () -> const Backend& {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool x11 = display != nullptr && *display != '\0' && (wayland == nullptr || *wayland == '\0') &&
                     (driver == nullptr || *driver == '\0' || std::strcmp(driver, "x11") == 0);
    return x11 ? X11Backend() : SdlBackend();
  }();
  return chosen;
}

const Backend& CurrentBackend() { return current != nullptr ? *current : WindowBackend(); }
