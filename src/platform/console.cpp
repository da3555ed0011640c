/*
 * Text goes out and numbers come in through two stream pointers, which start at cout and cin and
 * can be pointed elsewhere. Whether they are terminals is asked once, on first need, and
 * remembered until the streams are attached again. Writes and typed line ends together keep
 * midLine up to date, so that a report knows whether it must first end a prompt's line.
 */
#include "platform/console.h"

#include <unistd.h>

#include <climits>
#include <iostream>

#include "platform/process.h"

namespace {
std::istream* consoleIn = &std::cin;
std::ostream* consoleOut = &std::cout;
bool consoleIsTerminal = false;
bool inputIsTerminal = false;
bool terminalChecked = false;
// The last text written has no line end yet (a prompt).
bool midLine = false;
std::vector<std::string> commandArguments;

void CheckTerminals() {
  if (!terminalChecked) {
    // A stream other than cout or cin is not asked about, since isatty would describe the
    // process's own descriptors instead.
    consoleIsTerminal = consoleOut == &std::cout && isatty(STDOUT_FILENO) == 1;
    inputIsTerminal = consoleIn == &std::cin && isatty(STDIN_FILENO) == 1;
    terminalChecked = true;
  }
}

bool IsTerminal() {
  CheckTerminals();
  return consoleIsTerminal;
}

// A line end typed on the terminal the console writes to is echoed there and ends the prompt's line.
int NextInput(std::istream& in) {
  const int c = in.get();
  if (c == '\n') {
    CheckTerminals();
    if (inputIsTerminal && consoleIsTerminal) midLine = false;
  }
  return c;
}

void CheckWritten() {
  if (!*consoleOut) RunError(101);
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

void ConsoleAttach(std::istream& input, std::ostream& output, bool terminal) {
  consoleIn = &input;
  consoleOut = &output;
  consoleIsTerminal = terminal;
  inputIsTerminal = false;
  // Marks the question as answered, so that CheckTerminals does not overwrite the caller's choice.
  terminalChecked = true;
  midLine = false;
}

void ConsoleAttachStandard() {
  consoleIn = &std::cin;
  consoleOut = &std::cout;
  terminalChecked = false;
  midLine = false;
}

void ConsoleWrite(std::string_view text) {
  *consoleOut << text;
  // The flush comes before CheckWritten, because a buffered write shows its failure only when it
  // is handed on.
  consoleOut->flush();
  // An empty text leaves the line as it was, so midLine keeps its value.
  if (!text.empty()) midLine = text.back() != '\n';
  CheckWritten();
}

void ConsoleWriteLine(std::string_view text) {
  *consoleOut << text << '\n';
  consoleOut->flush();
  midLine = false;
  CheckWritten();
}

void ConsoleWriteReport(std::string_view line) {
  if (midLine) *consoleOut << '\n';
  *consoleOut << line << '\n';
  consoleOut->flush();
  midLine = false;
  // When the console itself failed, standard error is the one place left to say so.
  if (!*consoleOut) std::cerr << line << '\n' << std::flush;
}

int32_t ConsoleReadInteger(CodePlace where) {
  std::istream& in = *consoleIn;
  int c = NextInput(in);
  while (c != EOF && IsBlank(c)) {
    c = NextInput(in);
  }
  if (c == EOF) {
    RunError(100, where);
  }
  std::string token;
  while (c != EOF && !IsBlank(c)) {
    token.push_back(static_cast<char>(c));
    c = NextInput(in);
  }
  // Discard the rest of the line, its line end included.
  while (c != EOF && c != '\n') {
    c = NextInput(in);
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
    // Stops growing past INT32_MAX, so value is at most 21474836479 and fits 64 bits however many
    // digits follow. Those digits are still checked above.
    if (value <= INT32_MAX) {
      value = value * 10 + (digit - '0');
    }
  }
  if (negative) {
    value = -value;
  }
  // The sign is applied before the limits, so "-2147483648" is returned exactly and "-2147483649"
  // becomes INT32_MIN.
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
      // Reading the bytes as unsigned makes those above 127 count as visible, so a name in UTF-8
      // is an argument.
      if (c > ' ' && c != 127) {
        ++count;
        break;
      }
    }
  }
  return count;
}
