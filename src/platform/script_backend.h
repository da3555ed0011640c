// The scripted backend for tests: input from a list of timed events, a virtual
// clock, and the composed screen as pixels or a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptEvent {
  enum class Kind { Move, Press, Release, Key, Close };
  uint32_t atMs;
  Kind kind;
  int16_t x = 0, y = 0;  // Move: the driver position wanted (clamped to the range)
  uint8_t button = 0;    // Press, Release: 0 left, 1 right, 2 middle
  char key = 0;          // Key: the character queued; Close queues ESC (27)
};

// Ends a scripted run whose script is used up 60 virtual seconds after its last event.
struct ScriptExhausted {};

// Installs the scripted backend with the clock at 0, a fresh mouse driver and
// an empty key queue. Events must be in order of atMs.
void UseScriptBackend(std::vector<ScriptEvent> script);
// Puts the window backend back (and closes graphics if open).
void UseWindowBackendAgain();
uint32_t VirtualNowMs();
// Times the picture was presented, the title of the open "window".
int PresentCount();
std::string ScriptWindowTitle();

// The frame with the pointer composed over it, as the user would see it.
void ComposeScreen(uint8_t out[480][640]);
bool SaveScreenPng(const std::string& path);
