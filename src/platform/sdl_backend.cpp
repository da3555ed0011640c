// The window backend: the only code that talks to SDL.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/button_feed.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/key_translation.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/present_pacing.h"
#include "platform/scaled_picture.h"
#include "platform/window_rules.h"

namespace {
constexpr int kDisplayAttempts = 5;
constexpr uint32_t kDisplayRetryMs = 200;

// The X connection under SDL's window, to sleep on its socket: SDL's own
// wait looks at the display several times before and after it sleeps.
// Xlib's calls are looked up in the library SDL loaded, so nothing more is linked.
struct DisplaySocket {
  int fd = -1;
  void* display = nullptr;
  int (*eventsQueued)(void* display, int mode) = nullptr;  // XEventsQueued
};

struct WindowBackendState {
  SDL_Window* window = nullptr;
  bool shown = false;   // open for the program
  WindowWaits waits;
  WindowLayout layout;
  DisplaySocket socket;
  std::unique_ptr<PresentedPicture> picture = std::make_unique<PresentedPicture>();
  std::vector<SDL_Rect> rects;  // of a present, kept for the next
  bool controlAtKeyDown = false;  // Ctrl was held at the last key's press, which its text follows
};
WindowBackendState w;

// The largest scale that fits the desktop; 0 when the desktop's size is not known.
int DesktopFittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
  return FittingScale(usable.w, usable.h);
}

// The largest whole scale that fits the window, centred, with black bars around it.
void UpdateLayout() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(w.window, &width, &height);
  w.layout = FittedLayout(width, height);
}

// The system pointer onto the centre of the picture's pixel (x, y).
void WarpTo(int16_t x, int16_t y) {
  // Motion already queued is older than the new position and must not undo it.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  const WindowLayout& at = w.layout;
  SDL_WarpMouseInWindow(w.window, at.originX + x * at.scale + at.scale / 2, at.originY + y * at.scale + at.scale / 2);
}

// The window is shown with its first present, so that the first picture seen is the drawn map.
void ShowOnFirstPresent() {
  if (w.waits.mapped) return;
  SDL_ShowWindow(w.window);
  UpdateLayout();
  NoteMapped(w.waits, WarpTo);
}

// The bars around the picture, in colour 0.
void FillBars(SDL_Surface* surface, uint32_t black) {
  BarRect bars[4];
  BarsAround(w.layout, surface->w, surface->h, bars);
  for (const BarRect& bar : bars) {
    const SDL_Rect rect{bar.x, bar.y, bar.width, bar.height};
    if (bar.width > 0 && bar.height > 0) SDL_FillRect(surface, &rect, black);
  }
}

// Scales and sends only what changed since the last present.
void Present() {
  ShowOnFirstPresent();
  SDL_Surface* surface = SDL_GetWindowSurface(w.window);
  if (surface == nullptr) return;
  const bool whole = PendingChanges().wholeWindow;
  ScaledTarget target;
  target.pitch = surface->pitch;
  target.bytesPerPixel = surface->format->BytesPerPixel;
  target.width = surface->w;
  target.height = surface->h;
  target.originX = w.layout.originX;
  target.originY = w.layout.originY;
  target.scale = w.layout.scale;
  for (int i = 0; i < 16; ++i) {
    target.colors[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(kPalette[i] >> 16),
                                  static_cast<uint8_t>(kPalette[i] >> 8), static_cast<uint8_t>(kPalette[i]));
  }
  if (whole) FillBars(surface, target.colors[0]);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  target.pixels = static_cast<uint8_t*>(surface->pixels);
  PresentChanges(MouseDriver, *w.picture, target);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(w.window);
    return;
  }
  const std::vector<TargetRect>& written = w.picture->written;
  if (written.empty()) return;
  w.rects.clear();
  for (const TargetRect& rect : written) w.rects.push_back(SDL_Rect{rect.x, rect.y, rect.width, rect.height});
  SDL_UpdateWindowSurfaceRects(w.window, w.rects.data(), static_cast<int>(w.rects.size()));
}

// The system pointer's window position, as a driver position one scaled pixel to a pixel.
void PointerAt(int windowX, int windowY) {
  MovePointer(MouseDriver, PictureCoordinate(windowX, w.layout.originX, w.layout.scale),
              PictureCoordinate(windowY, w.layout.originY, w.layout.scale));
}

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

NamedKey NamedKeyOf(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_HOME: return NamedKey::Home;
    case SDLK_PAGEUP: return NamedKey::PageUp;
    case SDLK_PAGEDOWN: return NamedKey::PageDown;
    case SDLK_UP: return NamedKey::Up;
    case SDLK_DOWN: return NamedKey::Down;
    case SDLK_LEFT: return NamedKey::Left;
    case SDLK_RIGHT: return NamedKey::Right;
    case SDLK_INSERT: return NamedKey::Insert;
    case SDLK_DELETE: return NamedKey::Delete;
    case SDLK_F1: return NamedKey::F1;
    case SDLK_F9: return NamedKey::F9;
    case SDLK_ESCAPE: return NamedKey::Escape;
    case SDLK_TAB: return NamedKey::Tab;
    case SDLK_BACKSPACE: return NamedKey::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return NamedKey::Enter;
    default: return NamedKey::NotNamed;
  }
}

// The named keys, and Ctrl with a letter, from the key; what a key prints comes
// as text input (TakeText), where the layout and its Shift have made it.
void TakeKeyDown(const SDL_Keysym& key) {
  WindowKey press;
  press.named = NamedKeyOf(key.sym);
  press.control = (key.mod & KMOD_CTRL) != 0;
  w.controlAtKeyDown = press.control;
  if (press.named == NamedKey::NotNamed) {
    if (!press.control || key.sym < SDLK_a || key.sym > SDLK_z) return;
    press.character = static_cast<char32_t>(key.sym);  // a letter's keycode is the layout's own small letter
  }
  QueueTranslatedKey(press);
}

// The characters of a text input event. With Ctrl held the key's own event
// has given all that the press gives.
void TakeText(const char* text) {
  if (!w.controlAtKeyDown) QueueTranslatedText(text);
}

// Feeds one event to the driver or the key queue; true when it was input.
bool Feed(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      PointerAt(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (int index = ButtonIndex(event.button.button); index >= 0) {
        SetShiftHeld((SDL_GetModState() & KMOD_SHIFT) != 0);
        PressButton(MouseDriver, static_cast<uint8_t>(index));
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (int index = ButtonIndex(event.button.button); index >= 0) {
        ReleaseButton(MouseDriver, static_cast<uint8_t>(index), true);
      }
      return true;
    case SDL_KEYDOWN:
      TakeKeyDown(event.key.keysym);
      return true;
    case SDL_TEXTINPUT:
      TakeText(event.text.text);
      return true;
    case SDL_MOUSEWHEEL: {
      // The driver counts steps away from the user as negative.
      const int32_t away = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      TurnWheel(MouseDriver, -away);
      return true;
    }
    case SDL_QUIT:
      QueueKey(kEscapeKey);
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        QueueKey(kEscapeKey);  // closing the window leaves as ESC does
        return true;
      }
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) MarkScreenChanged();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        UpdateLayout();
        MarkScreenChanged();
        // The picture moved under the system pointer: the driver follows it now, not at the next motion.
        if (SDL_GetMouseFocus() == w.window) {
          int x = 0;
          int y = 0;
          SDL_GetMouseState(&x, &y);
          PointerAt(x, y);
          return true;
        }
      }
      return false;
    default:
      return false;
  }
}

// Takes every event SDL holds, without looking at the display.
void TakeQueued() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (Feed(event)) NoteInput(w.waits, event.type != SDL_MOUSEMOTION);
  }
}

// One look at the display: every event that came is taken.
void TakeWaiting() {
  SDL_PumpEvents();
  w.waits.lastLookUs = CoarseNowUs();
  TakeQueued();
}

// Starts SDL's video once; the display probe and the window share it.
bool StartVideoDriver(std::string& failure) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The plain window framebuffer: no GL context, so the window is never recreated.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A busy display server can refuse a connection for a moment; a display
  // that is named is therefore asked a few times before we give up on it.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool named = display != nullptr && *display != '\0';
  const bool waylandNamed = wayland != nullptr && *wayland != '\0';
  const char* driverNamed = std::getenv("SDL_VIDEODRIVER");
  // With no display named SDL would only fail, after its drivers print their own complaints.
  if (!named && !waylandNamed && (driverNamed == nullptr || *driverNamed == '\0')) {
    failure = "no display is set";
    return false;
  }
  if (named && !waylandNamed) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // SDL_VIDEODRIVER in the environment still wins
  }
  const int attempts = named ? kDisplayAttempts : 1;
  for (int attempt = 1;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      // These drivers show nothing and have no real pointer.
      std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
      if (driver != "offscreen" && driver != "dummy") break;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      failure = "SDL offers only its " + driver + " video driver, which shows nothing";
    } else {
      failure = (named ? "the display " + std::string(display) + " cannot be opened (" : "no display can be opened (") +
                std::string(SDL_GetError()) + ")";
    }
    if (attempt == attempts) return false;
    SDL_Delay(kDisplayRetryMs);
  }
  return true;
}

// The display's socket under an X11 window; none (fd -1) under other drivers.
DisplaySocket FindDisplaySocket(SDL_Window* window) {
  DisplaySocket socket;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return socket;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return socket;
  auto connectionNumber = reinterpret_cast<int (*)(void*)>(dlsym(xlib, "XConnectionNumber"));
  auto eventsQueued = reinterpret_cast<int (*)(void*, int)>(dlsym(xlib, "XEventsQueued"));
  dlclose(xlib);  // SDL keeps the library loaded
  if (connectionNumber == nullptr || eventsQueued == nullptr) return socket;
  socket.display = info.info.x11.display;
  socket.fd = connectionNumber(socket.display);
  socket.eventsQueued = eventsQueued;
  return socket;
}

bool StartVideo(std::string& failure) {
  if (!StartVideoDriver(failure)) return false;
  int chosen = ChosenScale(DesktopFittingScale());
  w.window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * chosen,
                              kScreenHeight * chosen, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (w.window == nullptr) {
    failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();  // the printed characters come as text, as the layout makes them
  w.socket = FindDisplaySocket(w.window);
  return true;
}

// Sleeps until the display has an event for us or waitUs pass (UINT64_MAX: no limit).
void SleepOnDisplay(uint64_t waitUs) {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  const int timeoutMs = waitUs == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>((waitUs + 999) / 1000, 60000));
  if (w.socket.fd >= 0) {
    // Events a reply brought in wait in Xlib's queue, where the socket does not show them.
    if (w.socket.eventsQueued(w.socket.display, 0 /* QueuedAlready */) > 0) return;
    pollfd entry{w.socket.fd, POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) < 0 && errno != EINTR) SDL_Delay(kNoWindowWaitMs);
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs) != 0) {
    if (Feed(event)) NoteInput(w.waits, event.type != SDL_MOUSEMOTION);
  } else if (timeoutMs < 0) {
    SDL_Delay(kNoWindowWaitMs);  // no busy loop if the event queue fails
  }
}

bool OpenWindow(const std::string& title, std::string& failure) {
  if (w.window == nullptr && !StartVideo(failure)) return false;
  SDL_SetWindowTitle(w.window, title.c_str());
  UpdateLayout();
  NoteOpened(w.waits, TakeWaiting, SleepOnDisplay, Present);
  return true;
}

// The window is hidden, not destroyed: SDL may still have a wake-up message to
// it in flight on its second display connection, and one that reaches a
// destroyed window is an X error that ends the process with code 1.
void CloseWindow() {
  if (!w.waits.shown) return;
  if (w.waits.mapped) SDL_HideWindow(w.window);
  NoteClosed(w.waits);
}

void Poll(bool mayWait) { PollWindow(w.waits, mayWait); }
void Wait() { WaitForWindow(w.waits); }
void DelayMs(uint32_t milliseconds) { DelayInWindow(w.waits, milliseconds); }

void WarpPointer(int16_t x, int16_t y) { WarpOrHold(w.waits, x, y, WarpTo); }

void SetTitle(const std::string& title) {
  if (w.window != nullptr) SDL_SetWindowTitle(w.window, title.c_str());
}

void DiscardInput() {
  if (w.window == nullptr) return;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);  // the keyboard's events, then the mouse's
}

void TakeFocus() {
  if (w.window == nullptr) return;
  SDL_RaiseWindow(w.window);
  SDL_SetWindowInputFocus(w.window);
}

const Backend windowBackend{OpenWindow, CloseWindow,      Poll,     Wait,        DelayMs,
                            WarpPointer, StartVideoDriver, SetTitle, DiscardInput, TakeFocus};
}  // namespace

const Backend& SdlBackend() { return windowBackend; }
