// The signals that would end the process in the middle of a write.
#pragma once

// Called first in main: a write past a file-size limit then fails with EFBIG
// (report 101, undone by the file layer) instead of ending the process.
void OwnFatalSignals();

// Holds back, in this thread, the asynchronous signals that end a process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM...) while it lives; one that
// arrives meanwhile takes effect when it ends. Not nested.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld();
  ~FatalSignalsHeld();
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;
};
