/*
 * Presses reach the driver at once, while a release may wait in releasesHeld until a wait ends.
 * The two wait calls work as a pair: NoteProgramWaitBegins works out downAtWait from downForPass,
 * and NoteProgramWaited uses it before taking a new downForPass.
 */
#include "platform/button_feed.h"

namespace {
constexpr uint8_t kButtons = 3;

uint8_t Bit(uint8_t button) { return static_cast<uint8_t>(1 << button); }
}  // namespace

void PressButton(MouseDriverState& driver, uint8_t button) {
  if (button >= kButtons) return;
  driver.releasesHeld = static_cast<uint8_t>(driver.releasesHeld & ~Bit(button));
  SetButton(driver, button, true);
}

void ReleaseButton(MouseDriverState& driver, uint8_t button, bool holdUnseen) {
  if (button >= kButtons) return;
  if (holdUnseen && (driver.downAtWait & Bit(button)) == 0 && (driver.buttons & Bit(button)) != 0) {
    driver.releasesHeld |= Bit(button);
    return;
  }
  SetButton(driver, button, false);
}

void NoteProgramWaitBegins(MouseDriverState& driver) {
  // A button pressed during the pass is missing from downForPass, so its bit stays 0 here and its
  // release is held for one more pass.
  driver.downAtWait = static_cast<uint8_t>(driver.downForPass & driver.buttons);
}

bool NoteProgramWaited(MouseDriverState& driver) {
  const auto released = static_cast<uint8_t>(driver.releasesHeld & driver.downAtWait);
  for (uint8_t button = 0; button < kButtons; ++button) {
    if ((released & Bit(button)) != 0) SetButton(driver, button, false);
  }
  // Releases not yet due keep their bits for a later wait.
  driver.releasesHeld = static_cast<uint8_t>(driver.releasesHeld & ~released);
  driver.downForPass = driver.buttons;
  return released != 0;
}

bool ReleasePending(const MouseDriverState& driver) { return driver.releasesHeld != 0; }
