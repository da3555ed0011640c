// The one translation from a window's keys to the program's: what a press the
// layout has named gives ReadKey, and what real layouts (US, German, French,
// compiled by xkbcommon as setxkbmap names them) give for their keys and Shift.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editor/keys.h"
#include "platform/crt.h"
#include "platform/key_translation.h"
#include "platform/xkb_keyboard.h"
#include "support/system_reset.h"

namespace {
// The count sets the length, not a terminator, so a press that gives nothing becomes an empty
// string.
std::string Codes(const ProgramKeys& keys) { return std::string(keys.codes, keys.count); }
// The braces build a string of exactly two characters: the extended-key prefix, then the scan
// code.
std::string Extended(char scanCode) { return std::string{kExtendedKey, scanCode}; }

// What the queue holds, taken from it.
std::string Queued() {
  // Reads until the queue is empty, so nothing is left over for the next case.
  std::string keys;
  while (KeysQueued()) keys += ReadKey();
  return keys;
}

TEST(KeyTranslationTest, APressGivesItsNamedKeyItsControlCharacterOrItsPrintableCharacter) {
  // In ASCII a letter's control character is its low five bits, so 'a' and 'A' both give 1 and
  // Shift makes no difference. The same sum turns '[' (0x5B) into 0x1B, which is ESC, so Ctrl has
  // to be limited to letters. Without Ctrl only the printable range passes: space and ~ are its
  // two ends, and 0x7F lies just past it.
  struct Case {
    const char* what;
    // Holds the named key, the character the layout gives, and whether Ctrl is down. A named key
    // decides alone: Ctrl+Home is still Home.
    WindowKey press;
    std::string keys;
  } cases[] = {
      {"Home", {NamedKey::Home, 0, false}, Extended(kHomeScanCode)},
      {"Up", {NamedKey::Up, 0, false}, Extended(kUpScanCode)},
      {"Down", {NamedKey::Down, 0, false}, Extended(kDownScanCode)},
      {"Left", {NamedKey::Left, 0, false}, Extended(kLeftScanCode)},
      {"Right", {NamedKey::Right, 0, false}, Extended(kRightScanCode)},
      {"Insert", {NamedKey::Insert, 0, false}, Extended(kInsertScanCode)},
      {"Delete", {NamedKey::Delete, 0, false}, Extended(kDeleteScanCode)},
      {"F1", {NamedKey::F1, 0, false}, Extended(kF1ScanCode)},
      {"F9", {NamedKey::F9, 0, false}, Extended(kF9ScanCode)},
      {"ESC", {NamedKey::Escape, 0, false}, std::string{kEscapeKey}},
      {"Tab", {NamedKey::Tab, 0, false}, std::string{kTabKey}},
      {"Backspace", {NamedKey::Backspace, 0, false}, std::string{kBackspaceKey}},
      {"Enter", {NamedKey::Enter, 0, false}, "\r"},
      {"Ctrl+Home is Home", {NamedKey::Home, 0, true}, Extended(kHomeScanCode)},
      {"Ctrl+Z", {NamedKey::NotNamed, U'z', true}, std::string{kControlZ}},
      {"Ctrl+Shift+Z", {NamedKey::NotNamed, U'Z', true}, std::string{kControlZ}},
      {"Ctrl+Y", {NamedKey::NotNamed, U'y', true}, std::string{kControlY}},
      {"Ctrl+C", {NamedKey::NotNamed, U'c', true}, std::string{kControlC}},
      {"Ctrl+V", {NamedKey::NotNamed, U'v', true}, std::string{kControlV}},
      {"Ctrl+A", {NamedKey::NotNamed, U'a', true}, std::string{1}},
      {"Ctrl+1 gives nothing", {NamedKey::NotNamed, U'1', true}, ""},
      {"Ctrl+[ gives nothing, not ESC", {NamedKey::NotNamed, U'[', true}, ""},
      {"Ctrl+ä gives nothing", {NamedKey::NotNamed, U'\u00E4', true}, ""},
      {"a", {NamedKey::NotNamed, U'a', false}, "a"},
      {"N", {NamedKey::NotNamed, U'N', false}, "N"},
      {"space", {NamedKey::NotNamed, U' ', false}, " "},
      {"~", {NamedKey::NotNamed, U'~', false}, "~"},
      {"! stays !", {NamedKey::NotNamed, U'!', false}, "!"},
      {"_ stays _", {NamedKey::NotNamed, U'_', false}, "_"},
      {"ß gives nothing", {NamedKey::NotNamed, U'\u00DF', false}, ""},
      {"the euro sign gives nothing", {NamedKey::NotNamed, U'\u20AC', false}, ""},
      {"a control character of the layout gives nothing", {NamedKey::NotNamed, 0x7F, false}, ""},
      {"a press with no character gives nothing", {NamedKey::NotNamed, 0, false}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Codes(TranslateKey(c.press)), c.keys);
  }
}

TEST(KeyTranslationTest, TheSignsOfAUsLayoutsShiftedKeysThatNameNoCommandBindNothing) {
  // The signs +, <, > and ? are also typed with Shift on a US keyboard but are not in this list.
  for (char sign : std::string("!@#$%^&*()_{}|:\"~`")) {
    SCOPED_TRACE(std::string("sign ") + sign);
    // The sign itself must arrive, and the next check shows that it then finds no binding. A
    // translation that turned "!" back into "1" would fail here.
    EXPECT_EQ(Codes(TranslateKey({NamedKey::NotNamed, static_cast<char32_t>(sign), false})), std::string{sign});
    EXPECT_EQ(BindingOfKey(InputKind::Key, sign), nullptr);
  }
}

TEST(KeyTranslationTest, TextGivesEachOfItsCharactersAsAPressOfItsOwn) {
  // The queue is shared state that outlasts one call, so the test starts from a reset; after that
  // each case empties the queue through Queued.
  ResetSystem();
  struct Case {
    const char* what;
    // UTF-8 bytes. Some literals are split because a hex escape takes every hex digit that
    // follows: "\xA9b" would be read as one escape, so the "b" starts a new literal.
    const char* text;
    std::string keys;
  } cases[] = {
      {"ASCII", "?>N", "?>N"},
      {"characters outside ASCII give nothing", "a\xC3\xA9" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "d", "abcd"},
      {"a stray continuation byte gives nothing", "\x80x", "x"},
      {"a lead byte without its continuation gives nothing", "\xC3y", "y"},
      {"control characters give nothing", "\x1A\t", ""},
  };
  // A character outside ASCII must vanish whole, whether it has two, three or four bytes, and a
  // broken one must not take its neighbour with it: after the lone lead byte 0xC3 the "y" still
  // arrives.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QueueTranslatedText(c.text);
    EXPECT_EQ(Queued(), c.keys);
  }
}

// X key codes of evdev's keyboard (the Linux key number + 8), as Xvfb and
// nearly every server have them; the names are XKB's.
constexpr uint8_t kEsc = 9, kAE01 = 10, kAE02 = 11, kAE10 = 19, kAE11 = 20, kAE12 = 21, kBackspace = 22,
                  kTab = 23, kAD01 = 24, kAD06 = 29, kAD12 = 35, kReturn = 36, kAC01 = 38, kAB01 = 52, kAB06 = 57,
                  kAB07 = 58, kAB08 = 59, kAB09 = 60, kAB10 = 61, kKPSubtract = 82, kKPAdd = 86, kLSGT = 94,
                  kF1 = 67, kF9 = 75, kHome = 110, kUp = 111, kLeft = 113, kRight = 114, kDown = 116,
                  kInsert = 118, kDelete = 119;
// A core event's state: the modifiers, and the layout group in bits 13 and 14.
constexpr uint16_t kShift = 1, kLock = 2, kControl = 4, kAltGr = 128, kSecondGroup = 1 << 13;

TEST(KeyTranslationTest, AKeyGivesWhatTheLayoutPrintsOnItUnderItsModifiers) {
  // A key code names a place on the keyboard, not a letter. Key 52 with Ctrl is Ctrl+Z under "us"
  // but Ctrl+Y under "de", and key 24 with Ctrl is Ctrl+A under "fr", because the letter comes
  // from the layout before Ctrl is applied.
  struct Case {
    const char* layout;
    uint8_t keycode;
    // Modifier bits are added together: Ctrl with Shift is 4 + 1 = 5, and Shift in the second
    // group is 1 + 8192 = 8193. Under "us,de" that group bit alone turns "_" into "?" for the same
    // key.
    uint16_t state;
    std::string keys;
  } cases[] = {
      // US: the keys of the key list as before, and the shifted signs as themselves.
      {"us", kAE01, 0, "1"}, {"us", kAE02, 0, "2"}, {"us", kAE01, kShift, "!"}, {"us", kAE02, kShift, "@"},
      {"us", kAE11, 0, "-"}, {"us", kAE11, kShift, "_"}, {"us", kAE12, 0, "="}, {"us", kAE12, kShift, "+"},
      {"us", kAB08, 0, ","}, {"us", kAB08, kShift, "<"}, {"us", kAB09, 0, "."}, {"us", kAB09, kShift, ">"},
      {"us", kAB10, 0, "/"}, {"us", kAB10, kShift, "?"}, {"us", kAB06, 0, "n"}, {"us", kAB06, kShift, "N"},
      {"us", kAC01, 0, "a"}, {"us", kAC01, kLock, "A"}, {"us", kKPAdd, 0, "+"}, {"us", kKPSubtract, 0, "-"},
      {"us", kAB01, kControl, std::string{kControlZ}}, {"us", kAB01, kControl | kShift, std::string{kControlZ}},
      {"us", kAE01, kControl, ""}, {"us", kAE10, kShift, ")"},
      {"us", kEsc, 0, std::string{kEscapeKey}}, {"us", kTab, 0, std::string{kTabKey}},
      {"us", kTab, kShift, std::string{kTabKey}}, {"us", kBackspace, 0, std::string{kBackspaceKey}},
      {"us", kReturn, 0, "\r"}, {"us", kHome, 0, Extended(kHomeScanCode)}, {"us", kUp, 0, Extended(kUpScanCode)},
      {"us", kDown, 0, Extended(kDownScanCode)}, {"us", kLeft, 0, Extended(kLeftScanCode)},
      {"us", kRight, 0, Extended(kRightScanCode)}, {"us", kInsert, 0, Extended(kInsertScanCode)},
      {"us", kDelete, 0, Extended(kDeleteScanCode)}, {"us", kF1, 0, Extended(kF1ScanCode)},
      {"us", kF9, 0, Extended(kF9ScanCode)},
      // German: ? is Shift with ß, > Shift with the key beside the left Shift, Z and Y change places.
      {"de", kAE11, kShift, "?"}, {"de", kAE11, 0, ""}, {"de", kAE01, kShift, "!"}, {"de", kAE02, kShift, "\""},
      {"de", kAB10, 0, "-"}, {"de", kAB10, kShift, "_"}, {"de", kAD12, 0, "+"}, {"de", kLSGT, 0, "<"},
      {"de", kLSGT, kShift, ">"}, {"de", kAB09, 0, "."}, {"de", kAB09, kShift, ":"}, {"de", kAB08, kShift, ";"},
      {"de", kAD06, kControl, std::string{kControlZ}}, {"de", kAB01, kControl, std::string{kControlY}},
      {"de", kAD01, kAltGr, "@"}, {"de", kAE02, kAltGr, ""},
      // French: the digits are Shift on the top row, ? is Shift with the comma, . Shift with ;.
      {"fr", kAE01, 0, "&"}, {"fr", kAE01, kShift, "1"}, {"fr", kAE02, kShift, "2"}, {"fr", kAB07, 0, ","},
      {"fr", kAB07, kShift, "?"}, {"fr", kAB08, kShift, "."}, {"fr", kAD01, 0, "a"}, {"fr", kAC01, 0, "q"},
      {"fr", kAD01, kControl, std::string{1}},
      // Two layouts: the group the event carries chooses.
      {"us,de", kAE11, kShift, "_"}, {"us,de", kAE11, kShift | kSecondGroup, "?"},
  };
  std::map<std::string, XkbKeyboard> keyboards;  // one keymap for each layout
  for (const Case& c : cases) {
    // The key code is cast to int because a uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << c.layout << ", key code " << int(c.keycode) << ", state " << c.state);
    // Adds an empty keyboard only if the layout has no entry yet; otherwise it finds the one
    // already there. "us,de" is a key of its own, apart from "us" and "de".
    auto [at, added] = keyboards.try_emplace(c.layout);
    // The order matters: a keyboard is opened only when it was just added, so later cases of a
    // layout reuse its keymap.
    if (added && !OpenXkbKeyboardFromNames(at->second, c.layout, "")) {
      // Skips instead of failing, because the layouts come from data installed on the machine and
      // not from the program.
      GTEST_SKIP() << "xkbcommon compiles no keymap for the layout " << c.layout << " (is xkb-data installed?)";
    }
    // Two steps as for a real press: the layout turns key code and state into a named key or a
    // character, then TranslateKey turns that into the program's codes.
    EXPECT_EQ(Codes(TranslateKey(XkbKeyPress(at->second, c.keycode, c.state))), c.keys);
  }
  // Closed only after the last case, as the cases of one layout share a keyboard.
  for (auto& [layout, keyboard] : keyboards) CloseXkbKeyboard(keyboard);
}
}  // namespace
