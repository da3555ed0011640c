#include "platform/backend.h"

#include <cstdint>

namespace {
constexpr uint64_t kFrameUs = 1000000 / 60 + 1;

const Backend* current = nullptr;
bool screenChanged = true;
bool presentedOnce = false;
uint64_t lastPresentUs = 0;
}  // namespace

void UseBackend(const Backend& backend) { current = &backend; }

const Backend& CurrentBackend() { return current != nullptr ? *current : WindowBackend(); }

void MarkScreenChanged() { screenChanged = true; }
bool ScreenChanged() { return screenChanged; }

uint64_t MicrosecondsUntilPresent(uint64_t nowUs) {
  if (!screenChanged) return UINT64_MAX;
  if (!presentedOnce || nowUs >= lastPresentUs + kFrameUs) return 0;
  return lastPresentUs + kFrameUs - nowUs;
}

bool PresentDue(uint64_t nowUs) { return MicrosecondsUntilPresent(nowUs) == 0; }

void NotePresented(uint64_t nowUs) {
  screenChanged = false;
  presentedOnce = true;
  lastPresentUs = nowUs;
}

void ResetPresentPacing() {
  screenChanged = true;
  presentedOnce = false;
  lastPresentUs = 0;
}
