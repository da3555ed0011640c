#include "platform/present_pacing.h"

#include "platform/graph.h"

namespace {
constexpr uint64_t kFrameUs = 1000000 / 60 + 1;

bool programWaits = false;
bool presentedOnce = false;
uint64_t lastPresentUs = 0;
}  // namespace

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
