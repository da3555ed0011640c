// The text console: writes, the integer prompt reader, screen clearing and the command line.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

// Writes the text without a line end and shows it at once.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text = {});
// Both end the program with report 101 when the console takes fewer bytes than written.

// A line of a failure end, unchecked (it may report a failed console write):
// on a line of its own after a prompt, and on standard error when the console failed.
void ConsoleWriteReport(std::string_view line);

// Reads a whole number: blanks, tabs and line ends before it are passed over,
// the number ends at a blank, tab or line end, and the rest of its line is
// discarded. An optional sign and decimal digits; anything else ends the program
// with the run time's error report 106, the end of the input with 100.
// Values beyond 32 bits saturate, so range tests refuse them.
int32_t ConsoleReadInteger(CodePlace where = CodePlace::Here());

// ANSI clear on a terminal; nothing when the output is not one.
void ConsoleClearScreen();

// Arguments made only of blanks and control characters do not count.
int ArgumentCount();
void SetArguments(std::vector<std::string> arguments);

// Tests route the console through streams of their own; the defaults are stdin and stdout.
void ConsoleAttach(std::istream& input, std::ostream& output, bool terminal = false);
void ConsoleAttachStandard();
