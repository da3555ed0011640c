// Catching the program's end and what it wrote on the console.
#pragma once

#include <sstream>
#include <string>

#include "platform/console.h"
#include "platform/process.h"

// The exit code the call ended the program with, or -1 when it returned.
template <class Call>
int ExitCodeOf(Call&& call) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    return end.exitCode;
  }
  return -1;
}

// Routes the console through strings for as long as it lives.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = {}, bool terminal = false) : in_(input) {
    ConsoleAttach(in_, out_, terminal);
  }
  ~ConsoleCapture() { ConsoleAttachStandard(); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string Output() const { return out_.str(); }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};
