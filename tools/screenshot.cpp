// Runs Quillmap on the scripted backend in the current folder and saves what
// the screen shows as a PNG: screenshot [-b X1 Y1 X2 Y2] [-k KEYS] [-l LISTKEYS LX LY] OUT.PNG EPISODE LEVEL [X Y [WHEEL X2 Y2]]
// -b first drags a box with the left button from X1 Y1 to X2 Y2.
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
  std::vector<ScriptEvent> script;
  uint32_t start = 0;  // the box's events come before the rest
  if (argc >= 6 && std::string(argv[1]) == "-b") {
    const int16_t corners[4] = {static_cast<int16_t>(std::atoi(argv[2])), static_cast<int16_t>(std::atoi(argv[3])),
                                static_cast<int16_t>(std::atoi(argv[4])), static_cast<int16_t>(std::atoi(argv[5]))};
    ScriptEvent from{500, ScriptEvent::Kind::Move};
    from.x = corners[0];
    from.y = corners[1];
    ScriptEvent to{900, ScriptEvent::Kind::Move};
    to.x = corners[2];
    to.y = corners[3];
    script.insert(script.end(), {from, ScriptEvent{700, ScriptEvent::Kind::Press}, to,
                                 ScriptEvent{1100, ScriptEvent::Kind::Release}});
    start = 1200;
    argc -= 5;
    argv += 5;
  }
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
    std::cerr << "usage: screenshot [-b X1 Y1 X2 Y2] [-k KEYS] [-l LISTKEYS LX LY] OUT.PNG EPISODE LEVEL [X Y [WHEEL X2 Y2]]\n";
    return 2;
  }
  if (argc >= 6) {
    ScriptEvent move{start + 500, ScriptEvent::Kind::Move};
    move.x = static_cast<int16_t>(std::atoi(argv[4]));
    move.y = static_cast<int16_t>(std::atoi(argv[5]));
    script.push_back(move);
  }
  if (argc == 9) {
    ScriptEvent wheel{start + 1000, ScriptEvent::Kind::Wheel};
    wheel.wheel = static_cast<int16_t>(std::atoi(argv[6]));
    script.push_back(wheel);
    ScriptEvent move{start + 1500, ScriptEvent::Kind::Move};
    move.x = static_cast<int16_t>(std::atoi(argv[7]));
    move.y = static_cast<int16_t>(std::atoi(argv[8]));
    script.push_back(move);
  }
  uint32_t keyMs = start + (argc == 9 ? 2000 : 700);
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
