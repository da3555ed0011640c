/*
 * Keeps typed keys in one queue: KeyPressed polls the backend before it looks there, ReadKey only
 * while the queue is empty.
 */
#include "platform/crt.h"

#include <deque>

#include "platform/backend.h"
#include "platform/intr.h"

namespace {
std::deque<char> keys;
bool shiftHeld = false;
}

bool ShiftKeyHeld() { return shiftHeld; }
void SetShiftHeld(bool held) { shiftHeld = held; }

void QueueKey(char key) { keys.push_back(key); }
void PutBackKey(char key) { keys.push_front(key); }
bool KeysQueued() { return !keys.empty(); }
void ClearKeyQueue() {
  keys.clear();
  shiftHeld = false;
}

bool KeyPressed() {
  CurrentBackend().poll(true);
  return !keys.empty();
}

char ReadKey() {
  while (keys.empty()) {
    CurrentBackend().poll(true);
    // The poll may just have queued a key, so the wait is taken only when it brought none.
    if (keys.empty()) ReleaseTimeSlice();
  }
  char key = keys.front();
  keys.pop_front();
  return key;
}

void Delay(uint16_t milliseconds) { CurrentBackend().delay(milliseconds); }

void ReleaseTimeSlice() {
  Registers r{};
  r.ax = kReleaseTimeSlice;
  Intr(kMultiplexInterrupt, r);
}
