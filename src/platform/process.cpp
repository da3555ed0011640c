/*
 * Ends the program by throwing ProgramEnd rather than calling exit, so locals on the stack are
 * destroyed on the way to the catch. The failure ends first run the hook, then write one line,
 * then throw.
 */
#include "platform/process.h"

#include <string_view>

#include "platform/console.h"

namespace {
void (*runErrorHook)() = nullptr;
}

void EndProgram(int exitCode) { throw ProgramEnd{exitCode}; }

// A path under the root loses it; otherwise what follows the last "src/" is kept:
// "/a/src/wad/x.cpp" and 31 give "wad/x.cpp:31".
std::string CodeLocation(const CodePlace& where) {
  std::string_view file = where.file;
  std::string_view root = QUILLMAP_SOURCE_ROOT;
  if (file.starts_with(root)) {
    file.remove_prefix(root.size());
  } else if (auto at = file.rfind("src/"); at != std::string_view::npos) {
    file.remove_prefix(at + 4);
  }
  return std::string(file) + ":" + std::to_string(where.line);
}

void SetRunErrorHook(void (*hook)()) { runErrorHook = hook; }

namespace {
void RunHookOnce() {
  if (runErrorHook != nullptr) {
    auto hook = runErrorHook;
    runErrorHook = nullptr;  // a failure inside the hook must not recurse
    hook();
  }
}
}  // namespace

void RunError(int code, CodePlace where) {
  RunHookOnce();
  ConsoleWriteReport("Runtime error " + std::to_string(code) + " at " + CodeLocation(where) + ".");
  EndProgram(code);
}

void EndWithMessage(const std::string& line, int exitCode) {
  RunHookOnce();
  ConsoleWriteReport(line);
  EndProgram(exitCode);
}

void CheckIo(int ioResult, CodePlace where) {
  if (ioResult != 0) {
    RunError(ioResult, where);
  }
}
