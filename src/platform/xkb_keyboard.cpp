#include "platform/xkb_keyboard.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", a C++ keyword; the field is not used here.
#define explicit xcb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {
constexpr uint16_t kCoreControlMask = XCB_MOD_MASK_CONTROL;

NamedKey NamedKeyOf(xkb_keysym_t sym) {
  switch (sym) {
    case XKB_KEY_Home: return NamedKey::Home;
    case XKB_KEY_Page_Up: return NamedKey::PageUp;
    case XKB_KEY_Page_Down: return NamedKey::PageDown;
    case XKB_KEY_Up: return NamedKey::Up;
    case XKB_KEY_Down: return NamedKey::Down;
    case XKB_KEY_Left: return NamedKey::Left;
    case XKB_KEY_Right: return NamedKey::Right;
    case XKB_KEY_Insert: return NamedKey::Insert;
    case XKB_KEY_Delete: return NamedKey::Delete;
    case XKB_KEY_F1: return NamedKey::F1;
    case XKB_KEY_F9: return NamedKey::F9;
    case XKB_KEY_Escape: return NamedKey::Escape;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: return NamedKey::Tab;  // Shift+Tab, on most layouts
    case XKB_KEY_BackSpace: return NamedKey::Backspace;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return NamedKey::Enter;
    default: return NamedKey::NotNamed;
  }
}

void DropKeymap(XkbKeyboard& keyboard) {
  xkb_state_unref(keyboard.state);
  xkb_keymap_unref(keyboard.keymap);
  keyboard.state = nullptr;
  keyboard.keymap = nullptr;
}

bool UseKeymap(XkbKeyboard& keyboard, xkb_keymap* keymap) {
  if (keymap == nullptr) return false;
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return false;
  }
  DropKeymap(keyboard);
  keyboard.keymap = keymap;
  keyboard.state = state;
  return true;
}

bool ReadServerKeymap(XkbKeyboard& keyboard) {
  return UseKeymap(keyboard, xkb_x11_keymap_new_from_device(keyboard.context, keyboard.connection, keyboard.deviceId,
                                                            XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool CompileKeymap(XkbKeyboard& keyboard, const char* layout, const char* variant) {
  const xkb_rule_names names{nullptr, nullptr, layout, variant, nullptr};
  return UseKeymap(keyboard, xkb_keymap_new_from_names(keyboard.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

bool NewContext(XkbKeyboard& keyboard) {
  CloseXkbKeyboard(keyboard);
  keyboard.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  return keyboard.context != nullptr;
}

// Notice of a new keyboard and of a changed map (setxkbmap sends both).
void SelectKeymapEvents(XkbKeyboard& keyboard) {
  constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
  constexpr uint16_t kMapParts =
      XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
      XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_KEY_BEHAVIORS |
      XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  // With every detail of both selected (selectAll), the request carries no details.
  xcb_xkb_select_events(keyboard.connection, static_cast<xcb_xkb_device_spec_t>(keyboard.deviceId), kEvents, 0,
                        kEvents, kMapParts, kMapParts, nullptr);
}
}  // namespace

bool OpenXkbKeyboard(XkbKeyboard& keyboard, xcb_connection_t* connection) {
  if (!NewContext(keyboard)) return false;
  uint8_t firstEvent = 0;
  if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent,
                                  nullptr) == 1) {
    keyboard.connection = connection;
    keyboard.deviceId = xkb_x11_get_core_keyboard_device_id(connection);
    if (keyboard.deviceId >= 0 && ReadServerKeymap(keyboard)) {
      keyboard.firstEvent = firstEvent;
      SelectKeymapEvents(keyboard);
      return true;
    }
    keyboard.connection = nullptr;
  }
  return CompileKeymap(keyboard, nullptr, nullptr);
}

bool OpenXkbKeyboardFromNames(XkbKeyboard& keyboard, const char* layout, const char* variant) {
  return NewContext(keyboard) && CompileKeymap(keyboard, layout, variant);
}

void CloseXkbKeyboard(XkbKeyboard& keyboard) {
  DropKeymap(keyboard);
  xkb_context_unref(keyboard.context);
  keyboard = XkbKeyboard{};
}

bool TakeXkbEvent(XkbKeyboard& keyboard, const void* event) {
  const auto* generic = static_cast<const xcb_generic_event_t*>(event);
  if (keyboard.firstEvent == 0 || (generic->response_type & 0x7F) != keyboard.firstEvent) return false;
  // Every XKB event begins as this one does: its kind, then, after the time, its device.
  const auto* xkb = static_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
  const bool keymapChanged = xkb->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb->xkbType == XCB_XKB_MAP_NOTIFY;
  // A keymap that cannot be read keeps the one we have.
  if (keymapChanged && xkb->deviceID == keyboard.deviceId) ReadServerKeymap(keyboard);
  return true;
}

WindowKey XkbKeyPress(XkbKeyboard& keyboard, uint8_t keycode, uint16_t state) {
  // The core state's modifier bits are xkbcommon's first eight modifiers, in X's order.
  xkb_state_update_mask(keyboard.state, state & 0xFF, 0, 0, 0, 0, (state >> 13) & 3);
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyboard.state, keycode);
  WindowKey press;
  press.named = NamedKeyOf(sym);
  // The symbol's own character: xkbcommon's Ctrl transformation of it would
  // give Ctrl+[ as ESC, which TranslateKey leaves to the Ctrl+letter rule.
  press.character = press.named == NamedKey::NotNamed ? xkb_keysym_to_utf32(sym) : 0;
  press.control = (state & kCoreControlMask) != 0;
  return press;
}
