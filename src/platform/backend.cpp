#include "platform/backend.h"

#include <cstdint>

#include "platform/mouse_driver.h"

namespace {
constexpr uint64_t kFrameUs = 1000000 / 60 + 1;

const Backend* current = nullptr;
bool programWaits = false;
bool presentedOnce = false;
uint64_t lastPresentUs = 0;
constexpr uint8_t kButtons = 3;
uint32_t pressedAtReport[kButtons];
bool releaseHeld[kButtons];
}  // namespace

void UseBackend(const Backend& backend) { current = &backend; }

const Backend& CurrentBackend() { return current != nullptr ? *current : WindowBackend(); }

void NoteProgramWaits() { programWaits = true; }

uint64_t MicrosecondsUntilPresent(uint64_t nowUs) {
  if (!programWaits || !ScreenChanged()) return UINT64_MAX;
  if (!presentedOnce || PendingChanges().pointerChanged || nowUs >= lastPresentUs + kFrameUs) return 0;
  return lastPresentUs + kFrameUs - nowUs;
}

bool PresentDue(uint64_t nowUs) { return MicrosecondsUntilPresent(nowUs) == 0; }

void NotePresented(uint64_t nowUs) {
  ClearScreenChanges();
  presentedOnce = true;
  lastPresentUs = nowUs;
}

void ResetPresentPacing() {
  MarkScreenChanged();
  programWaits = false;
  presentedOnce = false;
  lastPresentUs = 0;
}

void PressButton(uint8_t button) {
  if (button >= kButtons) return;
  releaseHeld[button] = false;
  pressedAtReport[button] = MouseDriver.reports;
  SetButton(MouseDriver, button, true);
}

void ReleaseButton(uint8_t button, uint32_t reportsBeforeRelease) {
  if (button >= kButtons) return;
  releaseHeld[button] = true;
  ApplyDueReleases(reportsBeforeRelease);
}

void ApplyDueReleases(uint32_t reportsBeforeRelease) {
  for (uint8_t button = 0; button < kButtons; ++button) {
    if (releaseHeld[button] && MouseDriver.reports - pressedAtReport[button] >= reportsBeforeRelease) {
      releaseHeld[button] = false;
      SetButton(MouseDriver, button, false);
    }
  }
}

bool ReleasePending() { return releaseHeld[0] || releaseHeld[1] || releaseHeld[2]; }

void ClearPendingReleases() {
  for (bool& held : releaseHeld) held = false;
  for (uint32_t& reports : pressedAtReport) reports = 0;
}
