// The one translation from a window's key presses to the program's keys: the
// characters and the extended keys (kExtendedKey, then a scan code) that
// ReadKey gives. Both window backends feed it what the keyboard's own layout
// says a press is, so Shift gives what the layout prints over the key.
#pragma once

#include <cstdint>

// The keys the program reads that are not characters of a layout's keys, or
// whose character (Tab 9, Delete 127) is not what the program reads for them.
enum class NamedKey : uint8_t {
  NotNamed, Home, Up, Down, Left, Right, Insert, Delete, F1, F9, Escape, Tab, Backspace, Enter, PageUp, PageDown,
};

struct WindowKey {
  NamedKey named = NamedKey::NotNamed;
  char32_t character = 0;  // what the layout gives for the key and its modifiers (Unicode); 0 for none
  bool control = false;    // Ctrl was held
};

// What ReadKey gives for a press, in order: none, one character, or kExtendedKey and a scan code.
struct ProgramKeys {
  char codes[2] = {};
  uint8_t count = 0;
};

// A named key gives its code, Ctrl with a letter its control character (Ctrl+Z
// 26), and a printable ASCII character itself; any other press gives nothing:
// Ctrl with another key, and the characters outside ASCII. So a shifted key
// gives its own sign (Shift+1 '!' on a US layout), which binds nothing unless
// the key table names it.
ProgramKeys TranslateKey(const WindowKey& press);

// TranslateKey's keys, queued for ReadKey.
void QueueTranslatedKey(const WindowKey& press);

// Each character of UTF-8 text (a window's text input) as a press of its own
// without Ctrl, queued; a byte that begins no well-formed character gives nothing.
void QueueTranslatedText(const char* utf8);
