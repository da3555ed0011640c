// The keyboard's layout as xkbcommon reads it: the X server's keymap of a
// connection, or one compiled from layout names. It tells what a key press
// is (WindowKey) under the modifiers and the layout group the event carries.
#pragma once

#include <cstdint>

#include "platform/key_translation.h"

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

struct XkbKeyboard {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  xcb_connection_t* connection = nullptr;  // none for a keymap compiled from names
  int32_t deviceId = -1;  // the server's core keyboard
  uint8_t firstEvent = 0;  // the event type of the XKB extension's events; 0 without them
};

// The core keyboard's keymap from the server, with notice of its changes asked
// for (TakeXkbEvent reads them). Without the XKB extension, the keymap that
// xkbcommon compiles from its defaults (XKB_DEFAULT_LAYOUT, else US), which
// fits a server with evdev's key codes. False when neither can be had.
bool OpenXkbKeyboard(XkbKeyboard& keyboard, xcb_connection_t* connection);
// A keymap compiled from RMLVO names, as setxkbmap gives them (layout "de",
// variant "" or "nodeadkeys"), on evdev's key codes. False when the names
// compile to nothing.
bool OpenXkbKeyboardFromNames(XkbKeyboard& keyboard, const char* layout, const char* variant);
void CloseXkbKeyboard(XkbKeyboard& keyboard);

// Whether the event (an xcb_generic_event_t) is one of the XKB extension's; a
// new keyboard or a changed map of the core keyboard reads the keymap again.
bool TakeXkbEvent(XkbKeyboard& keyboard, const void* event);

// The press of the key code under the modifiers and group of a core event's
// state field (bits 0 to 7 the modifiers, bits 13 and 14 the group).
WindowKey XkbKeyPress(XkbKeyboard& keyboard, uint8_t keycode, uint16_t state);
