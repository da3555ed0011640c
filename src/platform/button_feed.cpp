#include "platform/button_feed.h"

#include "platform/mouse_driver.h"

namespace {
constexpr uint8_t kButtons = 3;
uint32_t pressedAtReport[kButtons];
bool releaseHeld[kButtons];
}  // namespace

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
