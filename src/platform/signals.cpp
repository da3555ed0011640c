#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace {
sigset_t savedMask;
}

void OwnFatalSignals() { signal(SIGXFSZ, SIG_IGN); }

// Every signal but those a fault of this thread raises, whose blocking is undefined.
FatalSignalsHeld::FatalSignalsHeld() {
  sigset_t held;
  sigfillset(&held);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) sigdelset(&held, fault);
  pthread_sigmask(SIG_BLOCK, &held, &savedMask);
}

FatalSignalsHeld::~FatalSignalsHeld() { pthread_sigmask(SIG_SETMASK, &savedMask, nullptr); }
