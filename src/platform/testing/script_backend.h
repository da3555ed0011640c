// The scripted backend for tests: input from a list of timed events, a virtual
// clock (no real time passes), and the composed screen as pixels or a PNG file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graph.h"

struct ScriptEvent {
  enum class Kind { Move, Press, Release, Key, Close, Wheel, Call };
  uint32_t atMs;
  Kind kind;
  int16_t x = 0, y = 0;  // Move: the position wanted, clamped to the driver's range
  uint8_t button = 0;    // Press, Release: 0 left, 1 right, 2 middle
  bool shift = false;    // Press: Shift held
  char key = 0;          // Key: the character queued; Close queues ESC
  int16_t wheel = 0;     // Wheel: steps, negative away from the user
  std::function<void()> call = nullptr;  // Call: run at its time, as another program acting meanwhile
};

// Ends a run whose script is used up, once the virtual clock passes 60 s after
// the last event (or after 0 for an empty script), so that no test can hang.
struct ScriptExhausted {};

struct ScriptOptions {
  // Releases held as the window backend holds them (until the program has
  // waited once with the button down); otherwise a release counts at once.
  bool windowReleases = false;
  // Not empty: the display probe fails with this reason, as with no desktop.
  std::string displayRefusal{};
  // The presented window is kept at this whole scale of 640 x 480 (1 to 4).
  int scale = 1;
  // Called after each present, when the presented window is up to date.
  std::function<void()> afterPresent = nullptr;
};

// Installs the scripted backend with the script: the clock at 0, no present
// made yet. The rest of the system is left as it is; tests start from the one
// reset (ResetSystem in tests/support/system_reset.h), which ends here. Events
// are applied in order of atMs: each poll advances the clock by 1 ms and applies
// every event whose time has come; Delay advances it by its milliseconds.
void UseScriptBackend(std::vector<ScriptEvent> script, ScriptOptions options = {});

uint32_t VirtualNowMs();
// Presents made since UseScriptBackend: none before the program first waits
// for input, then at once for a change of the pointer, else at most one a
// frame of 1000/60 ms.
int PresentCount();
// The presented window as the window backend sends it: palette indices, each
// picture pixel a scale x scale block, updated only where the screen changed.
const std::vector<uint8_t>& PresentedWindow();
int PresentedScale();
// Window pixels sent by the presents so far.
uint64_t PresentedPixelCount();
bool ScriptWindowOpen();
std::string ScriptWindowTitle();  // the title the window was last given
// The next window opening fails with this reason, as a missing display would.
void RefuseScriptWindow(const std::string& reason);

// Opens graphics on the scripted backend as the program does (driver, InitGraph).
void OpenScriptGraphics(const std::string& title = "Quillmap");

// The frame with the pointer composed over it, as the user would see it.
void ComposeScreen(uint8_t out[kScreenHeight][kScreenWidth]);
// An 8-bit palette PNG of the composed screen; false when it cannot be written.
bool SaveScreenPng(const std::string& path);
