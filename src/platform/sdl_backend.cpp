// The window backend: the only code that talks to SDL.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/button_feed.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/present_pacing.h"
#include "platform/scaled_picture.h"

namespace {
// Without a window, or when waiting for an event fails, a poll sleeps this long.
constexpr uint32_t kNoWindowWaitMs = 4;
constexpr int kMaxScale = 16;
constexpr int kDisplayAttempts = 5;
constexpr uint32_t kDisplayRetryMs = 200;
// Right only while one pass of the editing loop (edit_loop.cpp) makes seven position queries.
constexpr uint32_t kReportsBeforeRelease = 8;
// After input, polls that may wait go on without waiting this many times, so
// that every query of a loop's pass has seen it before the backend sleeps (the
// editing loop polls eight times a pass: seven position queries, one key check).
constexpr uint32_t kPollsBeforeSleep = 16;
// Room left for the window's title bar when the scale is fitted to the desktop.
constexpr int kDecorationAllowance = 48;

SDL_Window* window = nullptr;
bool windowShown = false;   // open for the program
bool windowMapped = false;  // shown on the screen
bool warpPending = false;   // a pointer move made before the window was on the screen
int16_t warpX = 0;
int16_t warpY = 0;
uint32_t quietPolls = 0;  // polls that may wait since the last input, up to kPollsBeforeSleep
uint32_t reportsAtLastPoll = 0;
uint32_t pollsSinceReport = 0;  // up to kPollsBeforeSleep
int scale = 1;
int originX = 0;
int originY = 0;
uint8_t picture[kScreenHeight][kScreenWidth];

uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

int FloorDiv(int value, int divisor) {
  int quotient = value / divisor;
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// The largest scale that fits the desktop; 0 when the desktop's size is not known.
int FittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 0;
  int fits = std::min(usable.w / kScreenWidth, (usable.h - kDecorationAllowance) / kScreenHeight);
  return std::clamp(fits, 1, kMaxScale);
}

int ChosenScale() {
  if (const char* text = std::getenv("QUILLMAP_SCALE"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end == '\0' && text[0] >= '0' && text[0] <= '9' && value >= 1 && value <= kMaxScale) {
      int fits = FittingScale();
      if (fits == 0 || value <= fits) return static_cast<int>(value);
      ConsoleWriteLine("QUILLMAP_SCALE=" + std::to_string(value) + " does not fit the desktop; scale " +
                       std::to_string(fits) + " is used.");
      return fits;
    }
    ConsoleWriteLine("QUILLMAP_SCALE must be a whole number from 1 to 16; the largest scale that fits is used.");
  }
  return std::max(FittingScale(), 1);
}

// The largest whole scale that fits the window, centred, with black bars around it.
void UpdateLayout() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  scale = std::clamp(std::min(width / kScreenWidth, height / kScreenHeight), 1, kMaxScale);
  originX = (width - kScreenWidth * scale) / 2;
  originY = (height - kScreenHeight * scale) / 2;
}

// The system pointer onto the centre of the picture's pixel (x, y).
void WarpTo(int16_t x, int16_t y) {
  // Motion already queued is older than the new position and must not undo it.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_MOUSEMOTION);
  SDL_WarpMouseInWindow(window, originX + x * scale + scale / 2, originY + y * scale + scale / 2);
}

// The window is shown with its first present, so that the first picture seen is the drawn map.
void ShowOnFirstPresent() {
  if (windowMapped) return;
  SDL_ShowWindow(window);
  windowMapped = true;
  UpdateLayout();
  MarkScreenChanged();
  if (warpPending) {
    warpPending = false;
    WarpTo(warpX, warpY);
  }
}

// Scales and sends only what changed since the last present.
void Present() {
  ShowOnFirstPresent();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  const ScreenChanges& changes = PendingChanges();
  ScaledTarget target;
  target.pitch = surface->pitch;
  target.bytesPerPixel = surface->format->BytesPerPixel;
  target.width = surface->w;
  target.height = surface->h;
  target.originX = originX;
  target.originY = originY;
  target.scale = scale;
  for (int i = 0; i < 16; ++i) {
    target.colors[i] = SDL_MapRGB(surface->format, static_cast<uint8_t>(kPalette[i] >> 16),
                                  static_cast<uint8_t>(kPalette[i] >> 8), static_cast<uint8_t>(kPalette[i]));
  }
  if (changes.wholeWindow) SDL_FillRect(surface, nullptr, target.colors[0]);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  target.pixels = static_cast<uint8_t*>(surface->pixels);
  SDL_Rect rects[kMaxChangedAreas];
  int count = 0;
  const int areas = changes.wholeWindow ? 1 : changes.count;
  for (int i = 0; i < areas; ++i) {
    const FrameArea& area = changes.wholeWindow ? kWholeFrame : changes.areas[i];
    ComposePictureArea(MouseDriver, Frame, area, picture);
    TargetRect written = ScaleArea(picture, area, target);
    if (written.width > 0) rects[count++] = SDL_Rect{written.x, written.y, written.width, written.height};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (changes.wholeWindow) {
    SDL_UpdateWindowSurface(window);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window, rects, count);
  }
}

void PresentWhenDue() {
  uint64_t now = NowUs();
  if (!PresentDue(now)) return;
  Present();
  NotePresented(now);
}

// The system pointer's window position, as a driver position one scaled pixel to a pixel.
void PointerAt(int windowX, int windowY) {
  MovePointer(MouseDriver, FloorDiv(windowX - originX, scale), FloorDiv(windowY - originY, scale));
}

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Shift gives a letter's capital and, as on a US keyboard, the signs the key
// table names over the keys that carry them (? < > +).
char ShiftedKey(char key, bool shift) {
  if (!shift) return key;
  if (key >= 'a' && key <= 'z') return static_cast<char>(key - 'a' + 'A');
  switch (key) {
    case '/': return '?';
    case ',': return '<';
    case '.': return '>';
    case '=': return '+';
    default: return key;
  }
}

// The keys that read as kExtendedKey and a scan code, and the keypad's signs.
// Ctrl with a letter gives its control character (Ctrl+Z 26), as a terminal does.
void QueueKeyOf(SDL_Keycode sym, uint16_t mod) {
  if ((mod & KMOD_CTRL) != 0 && sym >= SDLK_a && sym <= SDLK_z) {
    QueueKey(static_cast<char>(sym - SDLK_a + 1));
    return;
  }
  switch (sym) {
    case SDLK_HOME: QueueKey(kExtendedKey); QueueKey(kHomeScanCode); return;
    case SDLK_UP: QueueKey(kExtendedKey); QueueKey(kUpScanCode); return;
    case SDLK_LEFT: QueueKey(kExtendedKey); QueueKey(kLeftScanCode); return;
    case SDLK_RIGHT: QueueKey(kExtendedKey); QueueKey(kRightScanCode); return;
    case SDLK_DOWN: QueueKey(kExtendedKey); QueueKey(kDownScanCode); return;
    case SDLK_INSERT: QueueKey(kExtendedKey); QueueKey(kInsertScanCode); return;
    case SDLK_DELETE: QueueKey(kExtendedKey); QueueKey(kDeleteScanCode); return;
    case SDLK_F9: QueueKey(kExtendedKey); QueueKey(kF9ScanCode); return;
    case SDLK_KP_PLUS: QueueKey('+'); return;
    case SDLK_KP_MINUS: QueueKey('-'); return;
    case SDLK_F1: QueueKey(kExtendedKey); QueueKey(kF1ScanCode); return;
    default:
      if (sym > 0 && sym < 128) QueueKey(ShiftedKey(static_cast<char>(sym), (mod & KMOD_SHIFT) != 0));
  }
}

// Feeds one event to the driver or the key queue; true when it was input.
bool Feed(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      PointerAt(event.motion.x, event.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (int index = ButtonIndex(event.button.button); index >= 0) PressButton(static_cast<uint8_t>(index));
      return true;
    case SDL_MOUSEBUTTONUP:
      if (int index = ButtonIndex(event.button.button); index >= 0) {
        ReleaseButton(static_cast<uint8_t>(index), kReportsBeforeRelease);
      }
      return true;
    case SDL_KEYDOWN:
      QueueKeyOf(event.key.keysym.sym, event.key.keysym.mod);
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
        if (SDL_GetMouseFocus() == window) {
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

// Feeds the event; input starts the count of quiet polls again.
bool Take(const SDL_Event& event) {
  const bool input = Feed(event);
  if (input) quietPolls = 0;
  return input;
}

// Takes every waiting event; true when one was input.
bool TakeWaiting() {
  bool input = false;
  SDL_Event event;
  // One look at the display per poll: SDL_PollEvent would look again for every event taken.
  SDL_PumpEvents();
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) input = Take(event) || input;
  return input;
}

// Waits at most waitUs (at least 1 ms) for an event; true when one came.
bool WaitEventFor(uint64_t waitUs, SDL_Event& event) {
  return SDL_WaitEventTimeout(&event, static_cast<int>(std::max<uint64_t>(1, (waitUs + 999) / 1000))) != 0;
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

bool StartVideo(std::string& failure) {
  if (!StartVideoDriver(failure)) return false;
  int chosen = ChosenScale();
  window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * chosen,
                            kScreenHeight * chosen, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    failure = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();
  return true;
}

bool OpenWindow(const std::string& title, std::string& failure) {
  if (window == nullptr && !StartVideo(failure)) return false;
  SDL_SetWindowTitle(window, title.c_str());
  windowShown = true;
  UpdateLayout();
  ResetPresentPacing();
  return true;
}

// The window is hidden, not destroyed: SDL may still have a wake-up message to
// it in flight on its second display connection, and one that reaches a
// destroyed window is an X error that ends the process with code 1.
void CloseWindow() {
  if (!windowShown) return;
  if (windowMapped) SDL_HideWindow(window);
  windowShown = false;
  windowMapped = false;
  warpPending = false;
}

// The program has seen all input so far, and no release it is counting out
// by its own position queries is held (a loop that makes none is not waited for).
bool MaySleep() {
  if (quietPolls < kPollsBeforeSleep) return false;
  return !ReleasePending() || pollsSinceReport >= kPollsBeforeSleep;
}

// Blocks until the next event; only a changed picture still to be presented sets a limit.
void SleepUntilEvent() {
  SDL_Event event;
  uint64_t untilPresentUs = MicrosecondsUntilPresent(NowUs());
  bool woken = false;
  if (untilPresentUs == UINT64_MAX) {
    woken = SDL_WaitEvent(&event) != 0;
    if (!woken) SDL_Delay(kNoWindowWaitMs);  // no busy loop if the event queue fails
  } else {
    woken = WaitEventFor(untilPresentUs, event);
  }
  if (woken) Take(event);
  TakeWaiting();
}

void Poll(bool mayWait) {
  if (!windowShown) {
    if (mayWait) std::this_thread::sleep_for(std::chrono::milliseconds(kNoWindowWaitMs));
    return;
  }
  ApplyDueReleases(kReportsBeforeRelease);
  // While the program is still taking in the last input (the count of quiet
  // polls), the display is not asked again: a look costs several system calls,
  // and the look made before the backend may sleep sees what came meanwhile.
  const bool takingIn = mayWait && quietPolls > 0 && quietPolls < kPollsBeforeSleep;
  bool input = !takingIn && TakeWaiting();
  if (mayWait) {
    NoteProgramWaits();
    pollsSinceReport = MouseDriver.reports != reportsAtLastPoll ? 0 : std::min(pollsSinceReport + 1, kPollsBeforeSleep);
    reportsAtLastPoll = MouseDriver.reports;
    if (!input) quietPolls = std::min(quietPolls + 1, kPollsBeforeSleep);
  }
  PresentWhenDue();
  if (mayWait && !input && MaySleep()) {
    SleepUntilEvent();
    PresentWhenDue();
  }
}

void DelayMs(uint32_t milliseconds) {
  if (!windowShown) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  NoteProgramWaits();
  uint64_t deadline = NowUs() + uint64_t{milliseconds} * 1000;
  for (;;) {
    TakeWaiting();
    PresentWhenDue();
    uint64_t now = NowUs();
    if (now >= deadline) return;
    uint64_t waitUs = std::min(deadline - now, MicrosecondsUntilPresent(now));
    SDL_Event event;
    if (WaitEventFor(waitUs, event)) Take(event);
  }
}

void WarpPointer(int16_t x, int16_t y) {
  if (!windowShown) return;
  if (windowMapped) {
    WarpTo(x, y);
    return;
  }
  warpPending = true;
  warpX = x;
  warpY = y;
}

void SetTitle(const std::string& title) {
  if (window != nullptr) SDL_SetWindowTitle(window, title.c_str());
}

void DiscardInput() {
  if (window == nullptr) return;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);  // the keyboard's events, then the mouse's
}

const Backend windowBackend{OpenWindow,       CloseWindow, Poll,    DelayMs, WarpPointer,
                            StartVideoDriver, SetTitle,    DiscardInput};
}  // namespace

const Backend& WindowBackend() { return windowBackend; }

uint32_t WindowReportsBeforeRelease() { return kReportsBeforeRelease; }
