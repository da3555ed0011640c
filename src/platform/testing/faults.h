// Faults made on purpose, for tests: failing writes and refused memory, through
// the system-call table (platform/system_calls.h).
#pragma once

// The countdown-th write call to the system from now on fails with errno error,
// after moving shortBytes bytes when shortBytes > 0. countdown 0 disarms.
void InjectWriteFault(int countdown, int error, int shortBytes = 0);
// The same for the writes of the program's own state files (the journal).
void InjectStateWriteFault(int countdown, int error);
// The countdown-th block asked for from now on is refused (0 disarms).
void InjectMemoryFault(int countdown);
// Every fault disarmed and the plain system calls back in use.
void ClearFaults();
