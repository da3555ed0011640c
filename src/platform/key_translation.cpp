/*
 * Turns a key press into at most two chars and queues them for ReadKey. A named key is settled
 * first and ignores Ctrl and the character; otherwise Ctrl, then the character, decides. Text
 * takes the same path, decoded from UTF-8 into one press per character. Nothing is kept between
 * calls.
 */
#include "platform/key_translation.h"

#include "platform/crt.h"

namespace {
ProgramKeys Character(char code) { return ProgramKeys{{code, 0}, 1}; }
ProgramKeys Extended(char scanCode) { return ProgramKeys{{kExtendedKey, scanCode}, 2}; }

ProgramKeys NamedKeyCodes(NamedKey key) {
  switch (key) {
    case NamedKey::NotNamed: return {};
    case NamedKey::Home: return Extended(kHomeScanCode);
    case NamedKey::PageUp: return Extended(kPageUpScanCode);
    case NamedKey::PageDown: return Extended(kPageDownScanCode);
    case NamedKey::Up: return Extended(kUpScanCode);
    case NamedKey::Down: return Extended(kDownScanCode);
    case NamedKey::Left: return Extended(kLeftScanCode);
    case NamedKey::Right: return Extended(kRightScanCode);
    case NamedKey::Insert: return Extended(kInsertScanCode);
    case NamedKey::Delete: return Extended(kDeleteScanCode);
    case NamedKey::F1: return Extended(kF1ScanCode);
    case NamedKey::F9: return Extended(kF9ScanCode);
    case NamedKey::Escape: return Character(kEscapeKey);
    case NamedKey::Tab: return Character(kTabKey);
    case NamedKey::Backspace: return Character(kBackspaceKey);
    case NamedKey::Enter: return Character('\r');
  }
  return {};
}
}  // namespace

ProgramKeys TranslateKey(const WindowKey& press) {
  if (press.named != NamedKey::NotNamed) return NamedKeyCodes(press.named);
  const char32_t c = press.character;
  if (press.control) {
    // As a terminal gives them: Ctrl+Z 26, with Shift or without.
    if (c >= U'a' && c <= U'z') return Character(static_cast<char>(c - U'a' + 1));
    if (c >= U'A' && c <= U'Z') return Character(static_cast<char>(c - U'A' + 1));
    return {};
  }
  if (c >= 0x20 && c < 0x7F) return Character(static_cast<char>(c));
  return {};
}

void QueueTranslatedKey(const WindowKey& press) {
  const ProgramKeys keys = TranslateKey(press);
  for (uint8_t i = 0; i < keys.count; ++i) QueueKey(keys.codes[i]);
}

void QueueTranslatedText(const char* utf8) {
  for (const auto* at = reinterpret_cast<const unsigned char*>(utf8); *at != 0;) {
    const unsigned char lead = *at;
    // The lead's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0xA9 gets 0, which taken never equals, so its press is empty.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    int taken = 1;
    // Six bits join per byte: C3 A9 gives 3 << 6 | 0x29 = 0xE9. The closing zero is no
    // continuation byte, so a cut-off sequence stops before reading past it.
    for (; taken < length && (at[taken] & 0xC0) == 0x80; ++taken) character = character << 6 | (at[taken] & 0x3F);
    WindowKey press;
    press.character = taken == length ? character : 0;
    QueueTranslatedKey(press);
    // At least 1, so the loop advances; a byte that broke a sequence is read again as a lead.
    at += taken;
  }
}
