/*
 * Stores the arguments without the program name, runs StartUp and turns a thrown ProgramEnd into
 * the exit code.
 */
#include <string>
#include <vector>

#include "editor/startup.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  OwnFatalSignals();
  SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  try {
    StartUp();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
}
