#include "platform/console.h"

#include <unistd.h>

#include <climits>
#include <iostream>

#include "platform/process.h"

namespace {
std::istream* consoleIn = &std::cin;
std::ostream* consoleOut = &std::cout;
bool consoleIsTerminal = false;
bool terminalChecked = false;
std::vector<std::string> commandArguments;

bool IsTerminal() {
  if (!terminalChecked) {
    consoleIsTerminal = consoleOut == &std::cout && isatty(STDOUT_FILENO) == 1;
    terminalChecked = true;
  }
  return consoleIsTerminal;
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

void ConsoleAttach(std::istream& input, std::ostream& output, bool terminal) {
  consoleIn = &input;
  consoleOut = &output;
  consoleIsTerminal = terminal;
  terminalChecked = true;
}

void ConsoleAttachStandard() {
  consoleIn = &std::cin;
  consoleOut = &std::cout;
  terminalChecked = false;
}

void ConsoleWrite(std::string_view text) {
  *consoleOut << text;
  consoleOut->flush();
}

void ConsoleWriteLine(std::string_view text) {
  *consoleOut << text << '\n';
  consoleOut->flush();
}

int32_t ConsoleReadInteger(CodePlace where) {
  std::istream& in = *consoleIn;
  int c = in.get();
  while (c != EOF && IsBlank(c)) {
    c = in.get();
  }
  if (c == EOF) {
    RunError(100, where);
  }
  std::string token;
  while (c != EOF && !IsBlank(c)) {
    token.push_back(static_cast<char>(c));
    c = in.get();
  }
  // Discard the rest of the line, its line end included.
  while (c != EOF && c != '\n') {
    c = in.get();
  }

  size_t at = 0;
  bool negative = false;
  if (token[at] == '+' || token[at] == '-') {
    negative = token[at] == '-';
    ++at;
  }
  if (at == token.size()) {
    RunError(106, where);
  }
  int64_t value = 0;
  for (; at < token.size(); ++at) {
    char digit = token[at];
    if (digit < '0' || digit > '9') {
      RunError(106, where);
    }
    if (value <= INT32_MAX) {
      value = value * 10 + (digit - '0');
    }
  }
  if (negative) {
    value = -value;
  }
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void ConsoleClearScreen() {
  if (IsTerminal()) {
    ConsoleWrite("\x1b[2J\x1b[H");
  }
}

void SetArguments(std::vector<std::string> arguments) { commandArguments = std::move(arguments); }

int ArgumentCount() {
  int count = 0;
  for (const std::string& argument : commandArguments) {
    for (unsigned char c : argument) {
      if (c > ' ' && c != 127) {
        ++count;
        break;
      }
    }
  }
  return count;
}
