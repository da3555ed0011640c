/*
 * Runs the program without a real window, on a virtual clock that moves only when the program
 * polls or delays. UseScriptBackend resets the shared script state and installs the backend; from
 * then on AdvanceTo applies the events that have come due, presents when the pacing allows and
 * ends a run that outlives its script. Presents land in a buffer of palette indices that tests can
 * inspect, while ComposeScreen and SaveScreenPng build the picture afresh from the current frame.
 */
#include "platform/testing/script_backend.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/backend.h"
#include "platform/button_feed.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/palette.h"
#include "platform/present_pacing.h"
#include "platform/scaled_picture.h"

namespace {
// Virtual time allowed after the last event: with that event at 2000, the run ends once the clock
// passes 62000.
constexpr uint32_t kExhaustedAfterMs = 60000;

struct ScriptState {
  std::vector<ScriptEvent> events;
  size_t next = 0;
  uint32_t nowMs = 0;
  bool open = false;
  std::string title;
  int presents = 0;
  bool refuse = false;
  std::string refusal;
  std::string displayRefusal;
  bool windowReleases = false;
  int scale = 1;
  std::vector<uint8_t> presented;
  uint64_t presentedPixels = 0;
  std::function<void()> afterPresent;
  std::unique_ptr<PresentedPicture> picture = std::make_unique<PresentedPicture>();
};
ScriptState script;
uint8_t composed[kScreenHeight][kScreenWidth];

// The window backend's present, into palette indices.
void Present() {
  ScaledTarget target;
  target.pixels = script.presented.data();
  target.width = kScreenWidth * script.scale;
  target.height = kScreenHeight * script.scale;
  target.pitch = target.width;
  target.scale = script.scale;
  // Each colour maps to its own number, so the buffer holds indices 0 to 15 instead of RGB values.
  for (uint32_t i = 0; i < 16; ++i) target.colors[i] = i;
  PresentChanges(MouseDriver, *script.picture, target);
  for (const TargetRect& written : script.picture->written) {
    script.presentedPixels += uint64_t(written.width) * written.height;
  }
}

void Apply(const ScriptEvent& event) {
  switch (event.kind) {
    case ScriptEvent::Kind::Move: MovePointer(MouseDriver, event.x, event.y); break;
    case ScriptEvent::Kind::Press:
      // Set before the press, so that whatever handles the press already sees the right shift
      // state.
      SetShiftHeld(event.shift);
      PressButton(MouseDriver, event.button);
      break;
    case ScriptEvent::Kind::Release: ReleaseButton(MouseDriver, event.button, script.windowReleases); break;
    case ScriptEvent::Kind::Key: QueueKey(event.key); break;
    // Closing the window reaches the program as an Escape key, not as a separate signal.
    case ScriptEvent::Kind::Close: QueueKey(kEscapeKey); break;
    case ScriptEvent::Kind::Wheel: TurnWheel(MouseDriver, event.wheel); break;
    case ScriptEvent::Kind::Call: event.call(); break;
  }
}

void AdvanceTo(uint32_t nowMs) {
  script.nowMs = nowMs;
  while (script.next < script.events.size() && script.events[script.next].atMs <= nowMs) {
    // The index moves on before the event runs, so a Call that polls again does not repeat itself.
    Apply(script.events[script.next++]);
  }
  // Comes after the events, so the picture shows their effect. A long delay is one step:
  // DelayMs(1000) applies all events of that second and then presents at most once. The clock is
  // widened before it becomes microseconds, which would overflow 32 bits after about 71 minutes.
  if (script.open && PresentDue(uint64_t{nowMs} * 1000)) {
    ++script.presents;
    Present();
    NotePresented(uint64_t{nowMs} * 1000);
    if (script.afterPresent) script.afterPresent();
  }
  uint32_t lastMs = script.events.empty() ? 0 : script.events.back().atMs;
  // Thrown only once every event has been applied; the 64-bit sum keeps a late last event from
  // wrapping round.
  if (script.next == script.events.size() && uint64_t{nowMs} > uint64_t{lastMs} + kExhaustedAfterMs) {
    throw ScriptExhausted{};
  }
}

bool OpenWindow(const std::string& title, std::string& failure) {
  if (script.refuse) {
    // The refusal is used up here, so the next attempt to open succeeds.
    script.refuse = false;
    failure = script.refusal;
    return false;
  }
  script.open = true;
  script.title = title;
  ResetPresentPacing();
  return true;
}

void CloseWindow() { script.open = false; }
void Poll(bool mayWait) {
  if (mayWait) NoteProgramWaits();
  // Each poll costs one millisecond, so a program spinning on input still reaches its events: from
  // 0, one at 500 arrives with the 500th poll.
  AdvanceTo(script.nowMs + 1);
}
// No time passes: the queries around a wait move the clock, as they always did.
void Wait() {
  NoteProgramWaitBegins(MouseDriver);
  NoteProgramWaited(MouseDriver);
}
void DelayMs(uint32_t milliseconds) {
  NoteProgramWaits();
  AdvanceTo(script.nowMs + milliseconds);
}
void WarpPointer(int16_t, int16_t) {}
void SetTitle(const std::string& title) { script.title = title; }
bool DisplayAvailable(std::string& failure) {
  // Unlike a refused window, this refusal stays until another script is installed.
  if (script.displayRefusal.empty()) return true;
  failure = script.displayRefusal;
  return false;
}

// The script's events come at their times on the virtual clock: none waits to be dropped.
void DiscardInput() {}
void TakeFocus() {}

// Filled by position, so the order must follow Backend; several entries share a signature, and the
// compiler would not notice two of them swapped.
const Backend scriptBackend{OpenWindow,  CloseWindow,      Poll,     Wait,        DelayMs,
                            WarpPointer, DisplayAvailable, SetTitle, DiscardInput, TakeFocus};
}  // namespace

void UseScriptBackend(std::vector<ScriptEvent> events, ScriptOptions options) {
  // Wipes everything from an earlier script, a pending RefuseScriptWindow too, so that call must
  // come after this one.
  script = ScriptState{};
  script.windowReleases = options.windowReleases;
  script.displayRefusal = options.displayRefusal;
  script.scale = std::clamp(options.scale, 1, 4);
  // Both sides grow with the scale, so scale 2 needs four times the bytes.
  script.presented.assign(size_t{kScreenWidth} * kScreenHeight * script.scale * script.scale, 0);
  script.afterPresent = std::move(options.afterPresent);
  // AdvanceTo stops at the first event still to come and takes the last one as the latest, so
  // order by time is required; the stable sort keeps events of the same millisecond as given.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.atMs < b.atMs; });
  script.events = std::move(events);
  UseBackend(scriptBackend);
}

uint32_t VirtualNowMs() { return script.nowMs; }
int PresentCount() { return script.presents; }
// A reference to the live buffer: later presents change it, so copy it to compare two moments.
const std::vector<uint8_t>& PresentedWindow() { return script.presented; }
int PresentedScale() { return script.scale; }
uint64_t PresentedPixelCount() { return script.presentedPixels; }
bool ScriptWindowOpen() { return script.open; }
std::string ScriptWindowTitle() { return script.title; }

void RefuseScriptWindow(const std::string& reason) {
  script.refuse = true;
  script.refusal = reason;
}

void OpenScriptGraphics(const std::string& title) {
  int16_t graphDriver = VGA;
  int16_t graphMode = VGAHi;
  // The driver is registered and the title set before InitGraph, which opens the graphics with
  // them.
  RegisterBGIdriver(EgaVgaDriverProc());
  SetGraphTitle(title);
  InitGraph(graphDriver, graphMode, "");
}

void ComposeScreen(uint8_t out[kScreenHeight][kScreenWidth]) { ComposePicture(MouseDriver, Frame, out); }

bool SaveScreenPng(const std::string& path) {
  ComposeScreen(composed);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;  // survives the error return of libpng
  // An error inside libpng jumps back here with a nonzero value, which skips the block and goes on
  // to the cleanup.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[16];
    for (int i = 0; i < 16; ++i) {
      // Palette entries hold red in the high byte, and the casts keep the low eight bits: 0xAA5500
      // gives AA, 55 and 00.
      colors[i].red = static_cast<png_byte>(kPalette[i] >> 16);
      colors[i].green = static_cast<png_byte>(kPalette[i] >> 8);
      colors[i].blue = static_cast<png_byte>(kPalette[i]);
    }
    png_set_PLTE(png, info, colors, 16);
    png_write_info(png, info);
    for (int y = 0; y < kScreenHeight; ++y) png_write_row(png, composed[y]);
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // Closing comes first so that it happens after a failed write too; its result counts because
  // buffered bytes may only fail to reach the disk here.
  return std::fclose(file) == 0 && written;
}
