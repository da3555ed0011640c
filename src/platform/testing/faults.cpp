/*
 * Counts calls down in file-level counters and acts on the call that brings its counter to zero;
 * the others pass through to the plain table. Each Inject function arms its own counter but
 * installs the same faulty table, so write, state and memory faults can be armed together, and a
 * counter at zero leaves its call working.
 */
#include "platform/testing/faults.h"

#include <cerrno>

#include "platform/system_calls.h"

namespace {
int writeFaultCountdown = 0;
int writeFaultError = 0;
int writeFaultShortBytes = 0;
int memoryFaultCountdown = 0;
int stateFaultCountdown = 0;
int stateFaultError = 0;

int64_t FaultyWrite(int handle, const uint8_t* bytes, size_t count, int64_t offset) {
  if (writeFaultCountdown > 0 && --writeFaultCountdown == 0) {
    // With countdown 1, 10 short bytes and a write of 100, this call moves 10 and sets the
    // countdown back to 1, so the next write gets the error. A write of 10 bytes or fewer has
    // nothing to shorten and fails at once.
    if (writeFaultShortBytes > 0 && static_cast<size_t>(writeFaultShortBytes) < count) {
      // A short write: some bytes move, and the next call meets the error.
      const auto moved = static_cast<size_t>(writeFaultShortBytes);
      writeFaultShortBytes = 0;
      writeFaultCountdown = 1;
      return PlainSystemCalls().write(handle, bytes, moved, offset);
    }
    errno = writeFaultError;
    return -1;
  }
  return PlainSystemCalls().write(handle, bytes, count, offset);
}

int64_t FaultyStateWrite(int handle, const uint8_t* bytes, size_t count, int64_t offset) {
  if (stateFaultCountdown > 0 && --stateFaultCountdown == 0) {
    errno = stateFaultError;
    return -1;
  }
  return PlainSystemCalls().stateWrite(handle, bytes, count, offset);
}

void* FaultyAllocate(size_t sizeBytes) {
  if (memoryFaultCountdown > 0 && --memoryFaultCountdown == 0) return nullptr;
  return PlainSystemCalls().allocate(sizeBytes);
}

const SystemCalls faultyCalls{FaultyWrite, FaultyStateWrite, FaultyAllocate};
}  // namespace

void InjectWriteFault(int countdown, int error, int shortBytes) {
  writeFaultCountdown = countdown;
  writeFaultError = error;
  writeFaultShortBytes = shortBytes;
  UseSystemCalls(faultyCalls);
}

void InjectStateWriteFault(int countdown, int error) {
  stateFaultCountdown = countdown;
  stateFaultError = error;
  UseSystemCalls(faultyCalls);
}

void InjectMemoryFault(int countdown) {
  memoryFaultCountdown = countdown;
  UseSystemCalls(faultyCalls);
}

void ClearFaults() {
  writeFaultCountdown = 0;
  writeFaultError = 0;
  writeFaultShortBytes = 0;
  memoryFaultCountdown = 0;
  stateFaultCountdown = 0;
  stateFaultError = 0;
  UseSystemCalls(PlainSystemCalls());
}
