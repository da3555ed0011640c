// Replays one of a fixed set of scripted sessions in the current folder (which
// holds doom.wad and the catalogues) and writes what a user would have seen:
//   session_replay NAME LOG     after each batch of events the composed screen's
//                               hash and the pointer, then the console and the exit
//   session_replay crosses E L  the centres of the thing crosses the level opens with
// Only the program's entry, the scripted backend and the emulated machine are
// used, so that the same sessions run against any version of the editor.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/intr.h"
#include "platform/process.h"
#include "platform/testing/script_backend.h"

// Turns a named chain of input steps into timed events, runs the whole program on them and writes
// a log that can be compared between runs. Each Session step queues its events and then a Snap, a
// callback that adds one log line while the program runs. StartUp does not return, so a run ends
// in ProgramEnd or ScriptExhausted, and the log file is written after that. The script backend and
// the console must be in place before StartUp. The crosses mode runs with no events and scans the
// screen left behind.
[[noreturn]] void StartUp();

namespace {
// Shared scratch picture: ScreenHash, ToCross and Crosses each compose into it afresh before
// reading, so nothing may rely on its contents between calls.
uint8_t screen[kScreenHeight][kScreenWidth];

// Mixes in each pixel by XOR and then a multiply, row by row, so a pixel's place counts as well as
// its colour. The unsigned product wraps at 64 bits by design of the language. Changing either
// constant makes new logs incomparable with old ones.
uint64_t ScreenHash() {
  ComposeScreen(screen);
  uint64_t hash = 1469598103934665603ull;
  for (const auto& row : screen) {
    for (uint8_t pixel : row) hash = (hash ^ pixel) * 1099511628211ull;
  }
  return hash;
}

// Asks the mouse interrupt, function 3, which answers with the column in CX and the row in DX.
std::pair<int, int> Pointer() {
  Registers registers{};
  registers.ax = 3;
  Intr(0x33, registers);
  return {registers.cx, registers.dx};
}

// A script under construction. The steps return the session itself so that they can be chained,
// and they only queue events; nothing runs until the backend plays the script.
struct Session {
  std::string answers;
  std::vector<ScriptEvent> script;
  // Time of the next step's first event. Snap alone moves it on, by 500, so a step that skipped
  // Snap would share its time with the next one.
  uint32_t at = 0;
  // Not owned: the callbacks write through it during the run, so the vector must outlive the
  // script.
  std::vector<std::string>* log;

  // Looks at the screen 250 after the step's events, halfway to the next step, which leaves the
  // program time to react. With at = 500 the line reads t=750 and the next step starts at 1000.
  void Snap() {
    ScriptEvent call{at + 250, ScriptEvent::Kind::Call};
    std::vector<std::string>* lines = log;
    const uint32_t when = at + 250;
    // Captures copies, not the session: at has moved on by the time this runs, and Build hands the
    // session out by value.
    call.call = [lines, when] {
      const auto [x, y] = Pointer();
      char line[96];
      std::snprintf(line, sizeof line, "t=%u screen=%016llx pointer=%d,%d", when,
                    static_cast<unsigned long long>(ScreenHash()), x, y);
      lines->push_back(line);
    };
    script.push_back(call);
    at += 500;
  }
  Session& Move(int x, int y) {
    ScriptEvent event{at, ScriptEvent::Kind::Move};
    event.x = static_cast<int16_t>(x);
    event.y = static_cast<int16_t>(y);
    script.push_back(event);
    Snap();
    return *this;
  }
  Session& Click(int button) {
    ScriptEvent press{at, ScriptEvent::Kind::Press};
    press.button = static_cast<uint8_t>(button);
    ScriptEvent release{at + 20, ScriptEvent::Kind::Release};
    release.button = static_cast<uint8_t>(button);
    script.push_back(press);
    script.push_back(release);
    Snap();
    return *this;
  }
  Session& Keys(const std::string& keys) {
    // One snapshot a key, so "uuuu" gives four log lines.
    for (char key : keys) {
      ScriptEvent event{at, ScriptEvent::Kind::Key};
      event.key = key;
      script.push_back(event);
      Snap();
    }
    return *this;
  }
  Session& Extended(char scanCode) {
    // An extended key arrives as two characters, a zero and then the scan code, so this event
    // keeps the default key and must be queued first.
    ScriptEvent zero{at, ScriptEvent::Kind::Key};
    ScriptEvent code{at, ScriptEvent::Kind::Key};
    code.key = scanCode;
    script.push_back(zero);
    script.push_back(code);
    Snap();
    return *this;
  }
  Session& Wheel(int steps) {
    ScriptEvent event{at, ScriptEvent::Kind::Wheel};
    event.wheel = static_cast<int16_t>(steps);
    script.push_back(event);
    Snap();
    return *this;
  }
  // The pointer set on the thing cross nearest to it, as found on the screen.
  Session& ToCross() {
    ScriptEvent call{at, ScriptEvent::Kind::Call};
    // The search has to wait for the run, since the crosses depend on what the earlier steps left
    // on the screen.
    call.call = [] {
      ComposeScreen(screen);
      const auto [px, py] = Pointer();
      long best = -1;
      // Starts at the pointer's own place, so it stays put when no cross is found.
      int bx = px, by = py;
      for (int y = 1; y + 1 < kScreenHeight; ++y) {
        for (int x = 1; x + 1 < kScreenWidth; ++x) {
          const uint8_t c = screen[y][x - 1];
          // A match needs four neighbours of one colour other than 0; the centre is not compared.
          // The loops leave out the border so that every neighbour exists.
          if (c == 0 || screen[y][x + 1] != c || screen[y - 1][x] != c || screen[y + 1][x] != c) continue;
          const long d = long{x - px} * (x - px) + long{y - py} * (y - py);
          // Squared distance is enough for ranking: from 100,100 a cross at 103,104 (25) beats one
          // at 106,100 (36). The spot under the pointer (0) is passed over, and a tie keeps the
          // first found, the upper one.
          if (d > 0 && (best < 0 || d < best)) best = d, bx = x, by = y;
        }
      }
      Registers registers{};
      // Function 4 of the mouse interrupt sets the pointer's position.
      registers.ax = 4;
      registers.cx = static_cast<uint16_t>(bx);
      registers.dx = static_cast<uint16_t>(by);
      Intr(0x33, registers);
    };
    script.push_back(call);
    Snap();
    return *this;
  }
  Session& Rest() {
    Snap();
    return *this;
  }
};

// Screen points found with "crosses" on the installed files' levels.
Session Build(const std::string& name, std::vector<std::string>& log) {
  Session s{"1\n1\n", {}, 500, &log};
  s.Rest();  // the pointer on thing 1, its label shown
  if (name == "hover") {
    s.Move(130, 64).Move(244, 88).Move(250, 88).Move(100, 100).Move(0, 0).Move(639, 479);
  } else if (name == "pickdrop") {
    s.Move(130, 64).Click(0).Move(300, 250).Click(0).Rest().Move(244, 88).Click(0).Move(420, 300).Click(0).Rest();
  } else if (name == "retype") {
    s.Move(170, 64).Click(1).Move(110, 126).Click(0).Rest().Move(202, 64).Click(0).Move(320, 200).Click(1)
        .Move(200, 300).Click(0).Move(330, 210).Click(0).Rest();
  } else if (name == "properties") {
    s.Move(234, 64).Keys(",,..123am").Move(138, 66).Click(0).Keys(",1a").Move(350, 260).Click(0).Rest();
  } else if (name == "undoredo") {
    s.Move(194, 66).Keys(",a").Move(162, 70).Click(0).Move(330, 240).Click(0).Keys("uuuu").Keys("rr")
        .Keys(std::string(1, 26)).Keys(std::string(1, 25)).Move(168, 70).Click(0).Keys("u").Rest();
  } else if (name == "tab") {
    s.Move(250, 88).Keys("\t\t\t").Move(202, 70).Keys("\t\t").Keys(",").Click(0).Move(310, 230).Click(0)
        .Keys("\t").Rest();
  } else if (name == "skill") {
    s.Keys("ssss").Keys("s").Move(232, 74).Click(0).Move(280, 280).Click(0).Keys("ss").Rest();
  } else if (name == "zoom") {
    s.Move(490, 74).Wheel(-1).Wheel(-2).ToCross().Click(0).Move(330, 250).Click(0).Wheel(3).Keys("+=-").Wheel(1)
        .Wheel(-4).ToCross().Keys(",").Click(0).Move(300, 220).Click(0).Rest();
  } else if (name == "pan") {
    s.Extended(72).Extended(75).Extended(80).Extended(77).Extended(77).Keys("+").Extended(80).Move(320, 240)
        .ToCross().Click(0).Move(330, 260).Click(0).Extended(71).Rest();
  } else if (name == "doom2") {
    // One console answer here, where the other sessions give an episode and a level.
    s.answers = "1\n";
    s.Move(392, 103).Keys(".").Click(0).Move(320, 260).Click(0).Move(261, 225).Click(1).Move(110, 126)
        .Click(0).Keys("s").Wheel(-2).Keys("m").Rest();
  } else if (name == "e2m3") {
    s.answers = "2\n3\n";
    s.Move(408, 95).Click(0).Move(400, 200).Click(0).Keys("ur").Rest();
  } else if (name == "exhaust") {
    s.Move(428, 80).Click(0).Move(310, 250).Rest();
    return s;  // no ESC: the script runs out while carrying
  } else if (name == "escape") {
  } else {
    // Leaves before the log file is opened, so an earlier log stays as it was.
    std::cerr << "no session " << name << "\n";
    std::exit(2);
  }
  // Comes after the last snapshot: hover takes seven, the last at 3750, and its ESC falls at 4000.
  ScriptEvent escape{s.at, ScriptEvent::Kind::Key};
  escape.key = 27;
  s.script.push_back(escape);
  return s;
}

int Crosses(const std::string& episode, const std::string& level) {
  // With no events the run stops once it wants input, leaving the level's opening picture to scan.
  UseScriptBackend({});
  std::istringstream answers(episode + "\n" + level + "\n");
  std::ostringstream console;
  ConsoleAttach(answers, console);
  try {
    StartUp();
  } catch (const ProgramEnd&) {
  } catch (const ScriptExhausted&) {
  }
  ComposeScreen(screen);
  for (int y = 1; y + 1 < kScreenHeight; ++y) {
    for (int x = 1; x + 1 < kScreenWidth; ++x) {
      const uint8_t c = screen[y][x - 1];
      // Unlike ToCross, this wants a centre that differs from its arms, which keeps the inside of
      // plain filled areas out of the list.
      if (c != 0 && screen[y][x + 1] == c && screen[y - 1][x] == c && screen[y + 1][x] == c && screen[y][x] != c) {
        std::cout << x << " " << y << "\n";
      }
    }
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "crosses") return Crosses(argv[2], argv[3]);
  if (argc != 3) {
    std::cerr << "usage: session_replay NAME LOG | session_replay crosses EPISODE LEVEL\n";
    return 2;
  }
  std::vector<std::string> log;
  // Declared after log, whose address its callbacks hold.
  Session session = Build(argv[1], log);
  UseScriptBackend(session.script);
  std::istringstream answers(session.answers);
  std::ostringstream console;
  ConsoleAttach(answers, console);
  std::string end;
  try {
    StartUp();
  } catch (const ProgramEnd& programEnd) {
    end = "exit " + std::to_string(programEnd.exitCode);
  } catch (const ScriptExhausted&) {
    end = "script exhausted";
  }
  std::ofstream out(argv[2]);
  for (const std::string& line : log) out << line << "\n";
  // This hash is not padded to 16 digits as the snapshot lines are, so leading zeros are missing
  // here.
  out << "final screen=" << std::hex << ScreenHash() << std::dec << "\n";
  out << "console:\n" << console.str() << "\n" << end << "\n";
  return 0;
}
