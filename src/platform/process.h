// Ending the program: orderly ends and the run time's error report.
#pragma once

#include <cstdint>
#include <string>

#include "platform/run_error_code.h"

// Where a call was made: the caller's file and line, taken as a default argument.
struct CodePlace {
  const char* file;
  unsigned line;
  static constexpr CodePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return CodePlace{file, line};
  }
};

// Thrown to end the program; main turns it into the exit code, tests catch it.
struct ProgramEnd {
  int exitCode;
};

// The exit codes of the program's own ends; the run time's reports end with their code.
constexpr int kExitDone = 0;         // ESC, the window closed, the usage screen
constexpr int kExitFailed = 1;       // a failure told in the program's own words: a catalogue or the
                                     // game file missing or refused, ERROR 1, ERROR 2
constexpr int kExitNoWindow = kExitFailed;  // no desktop, or the window would not open
constexpr int kExitWadChanged = 2;   // an edit refused because doom.wad changed under the program

// Ends the program with the exit code given.
[[noreturn]] void EndProgram(int exitCode);

// The run time's error report: leaves graphics mode if it is on, writes
// "Runtime error <code> at <location>." on the console and ends with <code>.
[[noreturn]] void RunError(RunErrorCode code, CodePlace where = CodePlace::Here());

// A failure end with a message of the program's own: leaves graphics mode as
// RunError does, writes the line on the console and ends with exitCode.
[[noreturn]] void EndWithMessage(const std::string& line, int exitCode);

// A platform result of 0 passes; any other ends the program with the report of
// its ReportCodeOf: the run time's code, or the system's error number.
void CheckIo(int ioResult, CodePlace where = CodePlace::Here());

// "wad/wad_file.cpp:31": the source file relative to src/ and the line.
std::string CodeLocation(const CodePlace& where);

// Called by RunError before the report is written, so that it reaches the terminal.
void SetRunErrorHook(void (*hook)());
