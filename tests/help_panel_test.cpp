// The list of keys inside the program, and the README and manual page that list
// the same keys: all three come from the one key table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/help_panel.h"
#include "editor/keys.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "support/e1m1_scene.h"
#include "support/program_run.h"

namespace {
using KeyList = std::vector<std::pair<std::string, std::string>>;

// Keeps the table's own order, because the other lists are compared with this one entry by entry.
KeyList TableKeys() {
  KeyList keys;
  for (const Binding& binding : kBindings) keys.emplace_back(binding.name, binding.meaning);
  return keys;
}

std::vector<std::string> LinesOf(const std::string& file) {
  const std::filesystem::path source = std::filesystem::path(QUILLMAP_DATA_DIR).parent_path();
  std::ifstream in(source / file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A file that can't be opened yields no lines. ASSERT can't be used in a function that returns a
  // value, so the failure is recorded and the caller goes on with an empty list.
  EXPECT_FALSE(lines.empty()) << file;
  return lines;
}

// The rows "| `name` | meaning |" of the README's key section.
KeyList ReadmeKeys() {
  KeyList keys;
  bool inSection = false;
  for (const std::string& line : LinesOf("README.md")) {
    // Each "## " heading decides anew, so the section ends at the next one; a "###" heading does
    // not match and changes nothing.
    if (line.starts_with("## ")) inSection = line == "## Keys and buttons";
    if (!inSection || !line.starts_with("| `")) continue;
    const size_t nameEnd = line.find("` | ", 3);
    if (nameEnd == std::string::npos || !line.ends_with(" |")) continue;
    // For "| `h` | Help |", 14 characters long, nameEnd is 4: the name is the 1 character at 3,
    // the meaning starts at 8 and is 14 - 4 - 6 = 4 long. The 6 counts the "` | " between them and
    // the closing " |".
    keys.emplace_back(line.substr(3, nameEnd - 3), line.substr(nameEnd + 4, line.size() - nameEnd - 6));
  }
  return keys;
}

std::string Unescaped(const std::string& troff) {
  std::string text;
  for (size_t i = 0; i < troff.size(); ++i) {
    // The backslash is dropped and the next character kept unread, so "\-" gives "-" and a doubled
    // backslash gives one. A lone backslash at the end stays.
    if (troff[i] == '\\' && i + 1 < troff.size()) ++i;
    text += troff[i];
  }
  return text;
}

// The ".TP", ".B name", "meaning" entries of the manual page's key list.
KeyList ManualKeys() {
  KeyList keys;
  const std::vector<std::string> lines = LinesOf("man/quillmap.1");
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH") || lines[i].starts_with(".SS")) inSection = lines[i] == ".SS Key list";
    // The bound on i + 2 comes before lines[i + 1] is read. Only one line is taken as the meaning,
    // so an entry whose meaning wraps would not match the table.
    if (!inSection || lines[i] != ".TP" || i + 2 >= lines.size() || !lines[i + 1].starts_with(".B ")) continue;
    keys.emplace_back(Unescaped(lines[i + 1].substr(3)), Unescaped(lines[i + 2]));
  }
  return keys;
}

// Joins a list into one text, so that a single comparison covers names, meanings, order and count,
// and a failure prints both lists whole.
std::string Listed(const KeyList& keys) {
  std::ostringstream out;
  for (const auto& [name, meaning] : keys) out << name << " : " << meaning << "\n";
  return out.str();
}

TEST(KeyListTest, ThePanelTheReadmeAndTheManualPageListTheKeyTable) {
  const KeyList table = TableKeys();
  const std::vector<std::string> lines = HelpLines();
  // Fatal, because the loop uses the index of a panel line to read the table.
  ASSERT_EQ(lines.size(), table.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // The added space makes the whole name match: "h" must not pass for a line that starts with a
    // longer name.
    EXPECT_TRUE(lines[i].starts_with(table[i].first + " ")) << lines[i];
    EXPECT_TRUE(lines[i].ends_with(" " + table[i].second)) << lines[i];
    EXPECT_LE(lines[i].size(), 78u) << "fits the screen: " << lines[i];
  }
  EXPECT_EQ(Listed(ReadmeKeys()), Listed(table)) << "README.md, section Keys and buttons";
  EXPECT_EQ(Listed(ManualKeys()), Listed(table)) << "man/quillmap.1, section Key list";
}

using HelpPanelTest = E1M1SceneTest;

// Takes its copy of the screen at the moment it is constructed; the pixels live on the heap, and
// two copies are equal only if every byte is.
struct FrameCopy {
  std::unique_ptr<uint8_t[]> pixels{new uint8_t[sizeof Frame]};
  FrameCopy() { std::memcpy(pixels.get(), Frame, sizeof Frame); }
  bool operator==(const FrameCopy& other) const { return std::memcmp(pixels.get(), other.pixels.get(), sizeof Frame) == 0; }
};

TEST_F(HelpPanelTest, AnyKeyOrClickClosesTheListAndActsOnNothingElse) {
  struct Case {
    const char* what;
    char openKey;  // 0: F1
    bool closeWithClick;
  } cases[] = {{"h, closed with u", 'h', false}, {"?, closed with a click", '?', true}, {"F1, closed with u", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Pointers, so that each copy is made when its scripted call runs and not here. One still null
    // after the run means that its call never happened.
    std::unique_ptr<FrameCopy> before, open, after;
    std::vector<ScriptEvent> script;
    script.push_back(MoveAt(500, 260, kRow));  // on thing 1, the imp
    script.push_back(CallAt(1000, [&] { before = std::make_unique<FrameCopy>(); }));
    if (c.openKey == 0) {
      ExtendedKeyAt(script, 1100, kF1ScanCode);
    } else {
      script.push_back(KeyAt(1100, c.openKey));
    }
    script.push_back(CallAt(1500, [&] { open = std::make_unique<FrameCopy>(); }));
    if (c.closeWithClick) {
      ClickAt(script, 2000, 0);
    } else {
      script.push_back(KeyAt(2000, 'u'));
    }
    script.push_back(CallAt(2500, [&] { after = std::make_unique<FrameCopy>(); }));
    script.push_back(KeyAt(3000, kEscapeKey));
    const ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    ASSERT_TRUE(before && open && after);
    EXPECT_FALSE(*open == *before) << "the list is shown";
    int blue = 0;
    // Each byte of the frame counts as one pixel, and a comparison adds 1 or 0.
    for (size_t i = 0; i < sizeof Frame; ++i) blue += open->pixels[i] == Blue;
    EXPECT_GT(blue, kScreenWidth * kScreenHeight / 2) << "a blue panel over most of the screen";
    EXPECT_TRUE(*after == *before) << "the screen is as it was";
    // The closing 'u' would otherwise be a command of its own; an unchanged label shows that it
    // went to the panel alone.
    EXPECT_EQ(TestRun().session.hover.label, "Imp 90 3") << "the closing key undid nothing";
    EXPECT_FALSE(TestRun().session.carry.carrying) << "the closing click picked nothing up";
    EXPECT_TRUE(folder.Read("doom.wad") == original);
  }
}
}  // namespace
