// The type picker's hit areas, its opening and its return, seen through the
// whole program: thing 1 of the E1M1 scene retyped in place with the right button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/program_run.h"
#include "support/wad_builder.h"

namespace {

constexpr int16_t kListedTypeHigh = 20;

// Entry k (1 to names) is "Name k" of type low k, high 20; the seal is entry 0,
// which the picker never lists, so lastIndex is names. Negative names: as many,
// then an empty closing entry of type 0, as the delivered catalogues end.
std::string ListedCatalogue(int names) {
  std::vector<CatalogueEntry> listed;
  for (int k = 1; k <= std::abs(names); ++k) {
    listed.push_back({static_cast<int16_t>(k), kListedTypeHigh, "Name " + std::to_string(k)});
  }
  if (names < 0) listed.push_back({0, 0, ""});
  std::vector<CatalogueEntry> entries = {SealEntry({}, listed)};
  entries.insert(entries.end(), listed.begin(), listed.end());
  return CatalogueText(entries);
}

// Thing 1 after a retype in place at its cross, (260, 178), to entry k.
std::string RetypedThing1(int k) {
  return ThingBytes({UnprojectedX(260), UnprojectedY(kRow), 90, static_cast<int16_t>(k + 256 * kListedTypeHigh),
                     0x0C07});
}

// The right button on thing 1 at 1000 ms opens the picker; events from 1500 ms act in it.
std::vector<ScriptEvent> InPicker(const std::vector<ScriptEvent>& events) {
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 260, kRow, 1);
  script.insert(script.end(), events.begin(), events.end());
  return script;
}

// The pointer moved to (x, y) at atMs and the left button clicked there 500 ms later.
std::vector<ScriptEvent> LeftClickOn(uint32_t atMs, int x, int y) {
  std::vector<ScriptEvent> script;
  ClickOn(script, atMs, x, y, 0);
  return script;
}

class PickerTest : public E1M1SceneTest {
 protected:
  // A catalogue of names entries, the events in the picker, ESC at 5000 ms: thing 1
  // gets entry chosen, nothing else changes, and the pointer returns to where the loop last read it.
  void ExpectChosen(int names, const std::vector<ScriptEvent>& events, int chosen) {
    folder.Write("doom.wad", original);
    folder.Write("editor.dat", ListedCatalogue(names));
    std::vector<ScriptEvent> script = InPicker(events);
    script.push_back(KeyAt(5000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Record(1), RetypedThing1(chosen));
    ExpectOnlyRecordsChanged({1});
    EXPECT_EQ(MouseDriver.x, 260);
    EXPECT_EQ(MouseDriver.y, kRow);
  }
};

TEST_F(PickerTest, WhereTheLeftButtonChooses) {
  struct Case {
    const char* what;
    int names;
    std::vector<ScriptEvent> events;
    int chosen;
  } cases[] = {
      {"(105, 106) is position 0", 100, LeftClickOn(1500, 105, 106), 1},
      {"(535, 374) is position 80", 100, LeftClickOn(1500, 535, 374), 81},
      {"x 239 is column 0", 100, LeftClickOn(1500, 239, 116), 2},
      {"x 240 is column 1", 100, LeftClickOn(1500, 240, 116), 29},
      {"the last row ends at y 374", 100, LeftClickOn(1500, 105, 374), 27},
      {"(639, 479) is held at position 80", 100, LeftClickOn(1500, 639, 479), 81},
      {"lastIndex 30: position 29 is the last name", 30, LeftClickOn(1500, 240, 126), 30},
      {"lastIndex 30: position 32 holds no name and does not close",
       30,
       [] {
         std::vector<ScriptEvent> events = LeftClickOn(1500, 240, 156);
         const std::vector<ScriptEvent> then = LeftClickOn(2500, 105, 106);
         events.insert(events.end(), then.begin(), then.end());
         return events;
       }(),
       1},
      {"a press held while the pointer moves keeps its choice",
       100,
       {MoveAt(1500, 105, 106), PressAt(2000, 0), MoveAt(2100, 240, 116), MoveAt(2200, 535, 374),
        ReleaseAt(2300, 0)},
       1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectChosen(c.names, c.events, c.chosen);
    // The pointer's range is free over the whole screen again.
    EXPECT_EQ(MouseDriver.xMin, 0);
    EXPECT_EQ(MouseDriver.xMax, 639);
    EXPECT_EQ(MouseDriver.yMin, 0);
    EXPECT_EQ(MouseDriver.yMax, 479);
  }
}

TEST_F(PickerTest, OpeningAt320By240HighlightsPosition40WhenItHoldsAName) {
  struct Case {
    const char* what;
    int names;
    bool highlighted;
  } cases[] = {
      {"40 names: position 40 is empty", 40, false},
      {"41 names: entry 41", 41, true},
      {"100 names: entry 41 on the first page", 100, true},
  };
  // Position 40 is column 1, row 13: its text stands at (255, 236), "Name 41" 56 pixels wide.
  const int textX = 255, textY = 236, textWidth = 56;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("editor.dat", ListedCatalogue(c.names));
    // The run ends with the picker open.
    ProgramResult result = RunProgram("1\n1\n", InPicker({}));
    ASSERT_TRUE(result.scriptExhausted) << result.console;
    EXPECT_EQ(MouseDriver.x, 320);
    EXPECT_EQ(MouseDriver.y, 240);
    EXPECT_EQ(MouseDriver.xMin, 105);
    EXPECT_EQ(MouseDriver.xMax, 535);
    EXPECT_EQ(MouseDriver.yMin, 106);
    EXPECT_EQ(MouseDriver.yMax, 374);
    int highlight = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (Frame[y][x] != 3) continue;
        ++highlight;
        EXPECT_TRUE(x >= textX && x < textX + textWidth && y >= textY && y < textY + 8)
            << "colour 3 outside position 40 at " << x << "," << y;
      }
    }
    EXPECT_EQ(highlight > 0, c.highlighted);
    // No fourth column right of the border at x 540: entry 82 stands on the second page.
    int fourthColumn = 0;
    for (int y = 106; y < 114; ++y) {
      for (int x = 541; x < kScreenWidth; ++x) fourthColumn += Frame[y][x] == 15;
    }
    EXPECT_EQ(fourthColumn, 0);
  }
}

// A right click in the picker at atMs.
std::vector<ScriptEvent> PageTurnsAt(uint32_t atMs, int turns) {
  std::vector<ScriptEvent> script;
  for (int turn = 0; turn < turns; ++turn) ClickAt(script, atMs + 100 * static_cast<uint32_t>(turn), 1);
  return script;
}

std::vector<ScriptEvent> Then(std::vector<ScriptEvent> first, const std::vector<ScriptEvent>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(PickerTest, PagesOf81TurnWithTheRightButtonAndCountTheResultAcrossThem) {
  struct Case {
    const char* what;
    int names;
    std::vector<ScriptEvent> events;
    int chosen;
  } cases[] = {
      {"81 names: one page, the right button turns nothing", 81,
       Then(PageTurnsAt(1500, 1), LeftClickOn(2000, 535, 374)), 81},
      {"82 names: entry 82 first on page 2", 82, Then(PageTurnsAt(1500, 1), LeftClickOn(2000, 105, 106)), 82},
      {"82 names: page 2 holds nothing past entry 82", 82,
       Then(PageTurnsAt(1500, 1), Then(LeftClickOn(2000, 105, 116), LeftClickOn(3000, 105, 106))), 82},
      {"82 names: from the last page back to the first", 82,
       Then(PageTurnsAt(1500, 2), LeftClickOn(2000, 105, 106)), 1},
      {"123 names: entry 123 at column 1, row 14 of page 2", 123,
       Then(PageTurnsAt(1500, 1), LeftClickOn(2000, 240, 246)), 123},
      {"123 names: page 1 still ends at entry 81", 123, LeftClickOn(1500, 535, 374), 81},
      {"200 names: page 3 from entry 163", 200, Then(PageTurnsAt(1500, 2), LeftClickOn(2000, 105, 106)), 163},
      {"200 names: entry 200 at column 1, row 10 of page 3", 200,
       Then(PageTurnsAt(1500, 2), LeftClickOn(2000, 240, 206)), 200},
      {"200 names: page 2's last position", 200, Then(PageTurnsAt(1500, 1), LeftClickOn(2000, 535, 374)), 162},
      {"200 names: three turns come back to page 1", 200,
       Then(PageTurnsAt(1500, 3), LeftClickOn(2000, 535, 374)), 81},
      {"pages: the empty closing entry is no name", -90,
       Then(PageTurnsAt(1500, 1), Then(LeftClickOn(2000, 105, 196), LeftClickOn(3000, 105, 186))), 90},
      {"a held right button turns one page", 200,
       {PressAt(1500, 1), MoveAt(1600, 300, 300), MoveAt(1700, 105, 106), ReleaseAt(1800, 1), PressAt(2000, 0),
        ReleaseAt(2020, 0)},
       82},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectChosen(c.names, c.events, c.chosen);
  }
}

// The panel of one page ends at y 380; that of a list of pages reaches y 392, its
// number standing right-aligned at y 382.
constexpr int kPanelLeft = 100, kPanelTop = 100, kPanelRight = 540, kPanelBottom = 380, kPagedPanelBottom = 392;

std::vector<uint8_t> FrameCopy() { return {&Frame[0][0], &Frame[0][0] + kScreenWidth * kScreenHeight}; }

int ChangedOutsidePanel(const std::vector<uint8_t>& before, int bottom) {
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= kPanelLeft && x <= kPanelRight && y >= kPanelTop && y <= bottom;
      if (!inside) changed += Frame[y][x] != before[static_cast<size_t>(y * kScreenWidth + x)];
    }
  }
  return changed;
}

TEST_F(PickerTest, UpToOnePageThePanelIsTheRectangleFrom100To540And100To380) {
  for (int names : {30, 81}) {
    SCOPED_TRACE(std::to_string(names) + " names");
    folder.Write("editor.dat", ListedCatalogue(names));
    folder.Write("doom.wad", original);
    ASSERT_TRUE(RunProgram("1\n1\n", {MoveAt(500, 260, kRow)}).scriptExhausted);
    const std::vector<uint8_t> before = FrameCopy();
    folder.Write("doom.wad", original);
    ASSERT_TRUE(RunProgram("1\n1\n", InPicker({})).scriptExhausted);
    EXPECT_EQ(ChangedOutsidePanel(before, kPanelBottom), 0);
    // The border in the drawing colour the loop left set, the panel blue inside it.
    for (const auto& [x, y] : {std::pair{300, kPanelTop}, {300, kPanelBottom}, {kPanelLeft, 200}, {kPanelRight, 200}}) {
      EXPECT_EQ(Frame[y][x], 15) << "the border at " << x << "," << y;
    }
    EXPECT_EQ(Frame[kPanelBottom - 1][300], 1);
  }
}

TEST_F(PickerTest, UpToOnePageALongNameRunsOnPastTheBorder) {
  // Entry 55 opens the third column, at (405, 106); 30 glyphs reach past x 540 to the screen's edge.
  const std::string longName(30, 'W');
  std::vector<CatalogueEntry> listed;
  for (int k = 1; k <= 81; ++k) listed.push_back({static_cast<int16_t>(k), kListedTypeHigh, longName});
  std::vector<CatalogueEntry> entries = {SealEntry({}, listed)};
  entries.insert(entries.end(), listed.begin(), listed.end());
  folder.Write("editor.dat", CatalogueText(entries));
  ASSERT_TRUE(RunProgram("1\n1\n", InPicker({})).scriptExhausted);
  int pastTheBorder = 0;
  for (int row = 0; row < 8; ++row) {
    const uint8_t bits = GlyphRow(static_cast<unsigned char>('W'), row);
    for (int x = 405; x < kScreenWidth; ++x) {
      if (!(bits & (0x80 >> ((x - 405) % 8)))) continue;
      EXPECT_EQ(Frame[106 + row][x], 15) << "glyph pixel " << x << "," << 106 + row;
      pastTheBorder += x > kPanelRight;
    }
  }
  EXPECT_GT(pastTheBorder, 0);
}

// The frame with the picker open after some page turns, against the frame of the same run just before it opened.
TEST_F(PickerTest, PagesAreDrawnInsideTheirPanelWithThePageNumberAtItsBottomRight) {
  folder.Write("editor.dat", ListedCatalogue(200));
  std::vector<ScriptEvent> hover = {MoveAt(500, 260, kRow)};
  ASSERT_TRUE(RunProgram("1\n1\n", hover).scriptExhausted);
  const std::vector<uint8_t> before = FrameCopy();
  const int bottom = kPagedPanelBottom;
  auto number = [](const std::string& text) {
    std::string drawn;
    for (int y = 382; y < 390; ++y) {
      for (int x = 536 - 8 * static_cast<int>(text.size()); x < 536; ++x) drawn += Frame[y][x] == 15 ? '#' : '.';
    }
    return drawn;
  };
  auto expected = [](const std::string& text) {
    std::string drawn;
    for (int row = 0; row < 8; ++row) {
      for (char c : text) {
        for (int column = 0; column < 8; ++column) drawn += (GlyphRow(static_cast<unsigned char>(c), row) & (0x80 >> column)) ? '#' : '.';
      }
    }
    return drawn;
  };
  for (int turns = 0; turns <= 3; ++turns) {
    SCOPED_TRACE(std::to_string(turns) + " turns");
    folder.Write("doom.wad", original);
    ProgramResult result = RunProgram("1\n1\n", InPicker(PageTurnsAt(1500, turns)));
    ASSERT_TRUE(result.scriptExhausted) << result.console;
    EXPECT_EQ(ChangedOutsidePanel(before, kPagedPanelBottom), 0);
    EXPECT_EQ(Frame[bottom][300], 15) << "the border's bottom line";
    EXPECT_EQ(Frame[bottom - 1][300], 1) << "the panel";
    const std::string text = std::to_string(turns % 3 + 1) + "/3";
    EXPECT_EQ(number(text), expected(text));
  }
}

TEST_F(PickerTest, OnPagesALongNameIsCutAtTheBorder) {
  std::vector<CatalogueEntry> listed;
  for (int k = 1; k <= 90; ++k) listed.push_back({static_cast<int16_t>(k), kListedTypeHigh, std::string(30, 'W')});
  std::vector<CatalogueEntry> entries = {SealEntry({}, listed)};
  entries.insert(entries.end(), listed.begin(), listed.end());
  folder.Write("editor.dat", CatalogueText(entries));
  ASSERT_TRUE(RunProgram("1\n1\n", {MoveAt(500, 260, kRow)}).scriptExhausted);
  const std::vector<uint8_t> before = FrameCopy();
  for (int turns = 0; turns <= 1; ++turns) {
    SCOPED_TRACE(std::to_string(turns) + " turns");
    folder.Write("doom.wad", original);
    ASSERT_TRUE(RunProgram("1\n1\n", InPicker(PageTurnsAt(1500, turns))).scriptExhausted);
    EXPECT_EQ(ChangedOutsidePanel(before, kPagedPanelBottom), 0);
    // The third column's names run on to the last glyph that ends before the border.
    EXPECT_EQ(Frame[106 + 3][405 + 16 * 8 - 2] == 15 || Frame[106 + 4][405 + 16 * 8 - 2] == 15, turns == 0);
  }
}
}  // namespace
