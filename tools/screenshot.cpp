// Runs Quillmap on the scripted backend in the current folder and saves what
// the screen shows as a PNG: screenshot OUT.PNG EPISODE LEVEL [X Y [WHEEL X2 Y2]]
// With X and Y the pointer rests there (its hover label shown); WHEEL turns the
// wheel there by that many steps (negative zooms in), and the pointer then rests at X2 Y2.
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/startup.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/testing/script_backend.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6 && argc != 9) {
    std::cerr << "usage: screenshot OUT.PNG EPISODE LEVEL [X Y [WHEEL X2 Y2]]\n";
    return 2;
  }
  std::vector<ScriptEvent> script;
  if (argc >= 6) {
    ScriptEvent move{500, ScriptEvent::Kind::Move};
    move.x = static_cast<int16_t>(std::atoi(argv[4]));
    move.y = static_cast<int16_t>(std::atoi(argv[5]));
    script.push_back(move);
  }
  if (argc == 9) {
    ScriptEvent wheel{1000, ScriptEvent::Kind::Wheel};
    wheel.wheel = static_cast<int16_t>(std::atoi(argv[6]));
    script.push_back(wheel);
    ScriptEvent move{1500, ScriptEvent::Kind::Move};
    move.x = static_cast<int16_t>(std::atoi(argv[7]));
    move.y = static_cast<int16_t>(std::atoi(argv[8]));
    script.push_back(move);
  }
  UseScriptBackend(script);
  std::istringstream answers(std::string(argv[2]) + "\n" + argv[3] + "\n");
  std::ostringstream console;
  ConsoleAttach(answers, console);
  try {
    StartUp();
  } catch (const ProgramEnd& end) {
    std::cerr << console.str();
    return end.exitCode == 0 ? 1 : end.exitCode;
  } catch (const ScriptExhausted&) {
  }
  if (!SaveScreenPng(argv[1])) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
