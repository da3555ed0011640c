// Runs Quillmap on the scripted backend in the current folder and saves what
// the screen shows as a PNG: screenshot [-k KEYS] [-l LISTKEYS LX LY] OUT.PNG EPISODE LEVEL [X Y [WHEEL X2 Y2]]
// With X and Y the pointer rests there (its hover label shown); WHEEL turns the
// wheel there by that many steps (negative zooms in), and the pointer then rests at X2 Y2.
// KEYS are typed, one a tenth of a second, once the pointer rests (for a Doom II
// file EPISODE is the map number and LEVEL is not read). With -l the right button
// then opens the type list at the pointer (on a thing), LISTKEYS are typed in it
// and the pointer rests on (LX, LY) in the list.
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
  std::string keys;
  if (argc >= 3 && std::string(argv[1]) == "-k") {
    keys = argv[2];
    argc -= 2;
    argv += 2;
  }
  bool list = false;
  std::string listKeys;
  int16_t listX = 0, listY = 0;
  if (argc >= 5 && std::string(argv[1]) == "-l") {
    list = true;
    listKeys = argv[2];
    listX = static_cast<int16_t>(std::atoi(argv[3]));
    listY = static_cast<int16_t>(std::atoi(argv[4]));
    argc -= 4;
    argv += 4;
  }
  if (argc != 4 && argc != 6 && argc != 9) {
    std::cerr << "usage: screenshot [-k KEYS] [-l LISTKEYS LX LY] OUT.PNG EPISODE LEVEL [X Y [WHEEL X2 Y2]]\n";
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
  uint32_t keyMs = argc == 9 ? 2000 : 700;
  for (char key : keys) {
    ScriptEvent press{keyMs, ScriptEvent::Kind::Key};
    press.key = key;
    script.push_back(press);
    keyMs += 100;
  }
  if (list) {
    ScriptEvent press{keyMs += 300, ScriptEvent::Kind::Press};
    press.button = 1;
    ScriptEvent release{keyMs += 20, ScriptEvent::Kind::Release};
    release.button = 1;
    script.push_back(press);
    script.push_back(release);
    keyMs += 300;
    for (char key : listKeys) {
      ScriptEvent typed{keyMs += 100, ScriptEvent::Kind::Key};
      typed.key = key;
      script.push_back(typed);
    }
    ScriptEvent move{keyMs += 300, ScriptEvent::Kind::Move};
    move.x = listX;
    move.y = listY;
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
