#include "platform/window_rules.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/button_feed.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/present_pacing.h"

namespace {
// Room left for the window's title bar when the scale is fitted to the desktop.
constexpr int kDecorationAllowance = 48;
// A loop that queries without waiting still takes in input, after this long.
constexpr uint64_t kStaleLookUs = 10000;

// Until input comes, presenting whenever a present falls due meanwhile.
void SleepUntilInput(WindowWaits& waits) {
  while (!waits.inputInPass && waits.shown) {
    waits.sleepOnDisplay(MicrosecondsUntilPresent(NowUs()));
    waits.takeWaiting();
    PresentWhenDue(waits);
  }
}
}  // namespace

int FittingScale(int usableWidth, int usableHeight) {
  if (usableWidth <= 0 || usableHeight <= 0) return 0;
  int fits = std::min(usableWidth / kScreenWidth, (usableHeight - kDecorationAllowance) / kScreenHeight);
  return std::clamp(fits, 1, kMaxScale);
}

int ChosenScale(int fittingScale) {
  if (const char* text = std::getenv("QUILLMAP_SCALE"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*end == '\0' && text[0] >= '0' && text[0] <= '9' && value >= 1 && value <= kMaxScale) {
      if (fittingScale == 0 || value <= fittingScale) return static_cast<int>(value);
      ConsoleWriteLine("QUILLMAP_SCALE=" + std::to_string(value) + " does not fit the desktop; scale " +
                       std::to_string(fittingScale) + " is used.");
      return fittingScale;
    }
    ConsoleWriteLine("QUILLMAP_SCALE must be a whole number from 1 to 16; the largest scale that fits is used.");
  }
  return std::max(fittingScale, 1);
}

WindowLayout FittedLayout(int width, int height) {
  WindowLayout layout;
  layout.scale = std::clamp(std::min(width / kScreenWidth, height / kScreenHeight), 1, kMaxScale);
  layout.originX = (width - kScreenWidth * layout.scale) / 2;
  layout.originY = (height - kScreenHeight * layout.scale) / 2;
  return layout;
}

void BarsAround(const WindowLayout& layout, int width, int height, BarRect bars[4]) {
  const int pictureWidth = kScreenWidth * layout.scale;
  const int pictureHeight = kScreenHeight * layout.scale;
  bars[0] = {0, 0, width, layout.originY};
  bars[1] = {0, layout.originY + pictureHeight, width, height - layout.originY - pictureHeight};
  bars[2] = {0, layout.originY, layout.originX, pictureHeight};
  bars[3] = {layout.originX + pictureWidth, layout.originY, width - layout.originX - pictureWidth, pictureHeight};
}

int PictureCoordinate(int windowCoordinate, int origin, int scale) {
  const int value = windowCoordinate - origin;
  const int quotient = value / scale;
  return (value % scale != 0 && value < 0) ? quotient - 1 : quotient;
}

void NoteOpened(WindowWaits& waits, void (*takeWaiting)(), void (*sleepOnDisplay)(uint64_t waitUs),
                void (*present)()) {
  waits.takeWaiting = takeWaiting;
  waits.sleepOnDisplay = sleepOnDisplay;
  waits.present = present;
  waits.shown = true;
  waits.inputInPass = true;  // the program has seen nothing of the window yet
  waits.lastLookUs = 0;
  ResetPresentPacing();
}

void NoteMapped(WindowWaits& waits, void (*warpTo)(int16_t x, int16_t y)) {
  waits.mapped = true;
  MarkScreenChanged();
  if (waits.warpPending) {
    waits.warpPending = false;
    warpTo(waits.warpX, waits.warpY);
  }
}

void WarpOrHold(WindowWaits& waits, int16_t x, int16_t y, void (*warpTo)(int16_t x, int16_t y)) {
  if (!waits.shown) return;
  if (waits.mapped) {
    warpTo(x, y);
    return;
  }
  waits.warpPending = true;
  waits.warpX = x;
  waits.warpY = y;
}

void NoteClosed(WindowWaits& waits) {
  waits.shown = false;
  waits.mapped = false;
  waits.warpPending = false;
}

uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// A query's clock: a few milliseconds coarse, but read without asking the time source.
uint64_t CoarseNowUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

void PresentWhenDue(WindowWaits& waits) {
  uint64_t now = NowUs();
  if (!PresentDue(now)) return;
  waits.present();
  NotePresented(now);
}

// A query or a key test reads the driver's state and the key queue only; a
// loop that never waits still takes in input once the last look is old.
void PollWindow(WindowWaits& waits, bool mayWait) {
  if (!waits.shown) {
    if (mayWait) std::this_thread::sleep_for(std::chrono::milliseconds(kNoWindowWaitMs));
    return;
  }
  if (mayWait) NoteProgramWaits();
  if (CoarseNowUs() - waits.lastLookUs < kStaleLookUs) return;
  waits.takeWaiting();
  PresentWhenDue(waits);
}

// A pointer move the wait takes, the pass after it sees whole: a pass acts on
// a move within itself. Other input may leave work that the program does at
// its next pass (a drop is written, a view redrawn), so the pass after it is
// followed by one more before the program sleeps. Nor does the wait sleep
// when the pass may not have seen all of its own: what came while it ran, a
// key behind the one it read, a release still held for it, or one that went
// at the wait before.
void WaitForWindow(WindowWaits& waits) {
  if (!waits.shown) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kNoWindowWaitMs));
    return;
  }
  NoteProgramWaits();
  NoteProgramWaitBegins(MouseDriver);
  const bool quiet =
      !waits.inputInPass && !waits.actionSinceWait && !ReleasePending(MouseDriver) && !KeysQueued();
  waits.inputInPass = false;
  waits.actionSinceWait = false;
  PresentWhenDue(waits);
  if (quiet) SleepUntilInput(waits);
  waits.inputInPass = false;
  // A release let go now is input of its own: the pass after the next sees it whole.
  if (NoteProgramWaited(MouseDriver)) waits.inputInPass = true;
}

void NoteInput(WindowWaits& waits, bool action) {
  waits.inputInPass = true;
  if (action) waits.actionSinceWait = true;
}

void DelayInWindow(WindowWaits& waits, uint32_t milliseconds) {
  if (!waits.shown) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  NoteProgramWaits();
  uint64_t deadline = NowUs() + uint64_t{milliseconds} * 1000;
  for (;;) {
    waits.takeWaiting();
    PresentWhenDue(waits);
    uint64_t now = NowUs();
    if (now >= deadline) return;
    waits.sleepOnDisplay(std::min(deadline - now, MicrosecondsUntilPresent(now)));
  }
}
