/*
 * Each step is a function that appends its events from a given start time, and ScriptOf calls the
 * steps in order with times 2500 ms apart.
 */
#include "support/edit_steps.h"

#include "support/e1m1_scene.h"

// The second click ends 1520 ms after the step's start, well before the next step.
Adds Move(int fromX, int x, int y) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    ClickOn(script, at, fromX, kRow, 0);
    ClickOn(script, at + 1000, x, y, 0);
  };
}

Adds RetypeToBarrel(int x) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    ClickOn(script, at, x, kRow, 1);
    ClickOn(script, at + 1000, 110, 126, 0);  // "Barrel" in the picker
  };
}

Adds Key(char key) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) { script.push_back(KeyAt(at, key)); };
}

Adds ExtendedKey(char scanCode) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) { ExtendedKeyAt(script, at, scanCode); };
}

Adds PointerTo(int x, int y) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) { script.push_back(MoveAt(at, x, y)); };
}

// Two steps start at 500 and 3000, and ESC follows at 5500.
std::vector<ScriptEvent> ScriptOf(const std::vector<Adds>& steps) {
  std::vector<ScriptEvent> script;
  uint32_t at = 500;
  for (const Adds& add : steps) {
    add(script, at);
    at += 2500;
  }
  script.push_back(KeyAt(at, 27));
  return script;
}
