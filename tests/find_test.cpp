// Find: f chooses a type and goes to its first thing, n and N to the next and
// the one before; without a type n and N visit every thing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/keys.h"
#include "mapview/thing_at_point.h"
#include "platform/crt.h"
#include "support/catalogue_file.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"

namespace {
// In the E1M1 view a screen point (x, y) is stored as (8x - 1004, -1576 - 8y).
ThingSpec ThingAt(int x, int y, int16_t type, int16_t flags) {
  return {static_cast<int16_t>(8 * x - 1004), static_cast<int16_t>(-1576 - 8 * y), 0, type, flags};
}
constexpr int16_t kImp = 3001, kFormerHuman = 3004, kBarrel = 2035;
constexpr int kThings = 6;

// Imps are things 1, 3 (hard skills only), 5 (right of the window) and 6 (easy skills only).
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<ThingSpec> things = {
        ThingAt(400, 300, 1, 7), {}, {}, {},
        ThingAt(100, 100, kImp, 7), ThingAt(150, 100, kFormerHuman, 7), ThingAt(200, 150, kImp, 4),
        ThingAt(250, 150, kBarrel, 7), ThingAt(900, 300, kImp, 7), ThingAt(300, 300, kImp, 1),
    };
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{-500, -3500}, {1500, -3500}});
    wad.WriteTo(folder);
    folder.Write("editor.dat", SealedCatalogue({{0, 0, "Trash"}, {185, 11, "Imp"}, {188, 11, "Former human"},
                                                {243, 7, "Barrel"}, {209, 7, "Shotgun"}}));
  }

  // f, then the name of entry `entry` clicked in the list.
  static void FindAt(std::vector<ScriptEvent>& script, uint32_t atMs, int entry) {
    script.push_back(KeyAt(atMs, 'f'));
    ClickOn(script, atMs + 200, 110, 106 + 10 * (entry - 1) + 2, 0);
  }

  // After each step: the thing the pointer stands on the centre of, and the hover label.
  struct Seen {
    int thing;
    std::string hover;
  };
  static ScriptEvent Look(uint32_t atMs, std::vector<Seen>& seen) {
    return CallAt(atMs, [&seen] {
      const PassState& pass = TestRun().session.pass;
      seen.push_back({FindThingAt(Level(), View(), pass.pointerX, pass.pointerY).thing, TestRun().session.hover.label});
    });
  }

  std::vector<Seen> Run(std::vector<ScriptEvent> script) {
    script.push_back(KeyAt(script.back().atMs + 1000, kEscapeKey));
    const ProgramResult result = RunProgram("1\n1\n", script);
    EXPECT_EQ(result.exitCode, 0) << result.console;
    return seen;
  }

  TempFolder folder;
  std::vector<Seen> seen;
};

TEST_F(FindTest, FAndNAndShiftNGoRoundTheThingsOfTheType) {
  struct Case {
    const char* what;
    bool skill12;           // s first: the easy skills' view
    std::vector<char> keys;  // after f chose Imp
    std::vector<Seen> expected;
  } cases[] = {
      {"f, then n round and past the last",
       false,
       {'n', 'n', 'n', 'n'},
       {{1, "Imp 1/4 0 123"}, {3, "Imp 2/4 0 3"}, {5, "Imp 3/4 0 123"}, {6, "Imp 4/4 0 1"}, {1, "Imp 1/4 0 123"}}},
      {"N from the first goes round to the last", false, {'N', 'N'}, {{1, "Imp 1/4 0 123"}, {6, "Imp 4/4 0 1"}, {5, "Imp 3/4 0 123"}}},
      {"in a skill view only its things", true, {'n', 'n', 'n'},
       {{1, "Imp 1/3 0 123"}, {5, "Imp 2/3 0 123"}, {6, "Imp 3/3 0 1"}, {1, "Imp 1/3 0 123"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen.clear();
    std::vector<ScriptEvent> script;
    uint32_t at = 500;
    if (c.skill12) script.push_back(KeyAt(at, 's'));
    FindAt(script, at += 300, 1);
    script.push_back(Look(at += 1000, seen));
    for (char key : c.keys) {
      script.push_back(KeyAt(at += 300, key));
      script.push_back(Look(at += 300, seen));
    }
    const std::vector<Seen> got = Run(script);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].thing, c.expected[i].thing) << "step " << i;
      EXPECT_EQ(got[i].hover, c.expected[i].hover) << "step " << i;
    }
    EXPECT_EQ(View().current.scale, View().opening.scale) << "the zoom stays";
  }
}

TEST_F(FindTest, AThingOutsideTheWindowIsBroughtIntoItAtTheSameZoom) {
  std::vector<ScriptEvent> script;
  FindAt(script, 500, 1);
  script.push_back(KeyAt(1500, 'n'));
  script.push_back(KeyAt(1800, 'n'));
  script.push_back(Look(2200, seen));
  Run(script);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].thing, 5);
  EXPECT_EQ(seen[0].hover, "Imp 3/4 0 123");
  EXPECT_NE(View().current.xOffset, View().opening.xOffset) << "panned";
  EXPECT_EQ(View().current.scale, View().opening.scale);
}

TEST_F(FindTest, ATypeTheLevelDoesNotHoldIsSaidSo) {
  std::vector<ScriptEvent> script;
  script.push_back(MoveAt(500, 450, 400));
  FindAt(script, 800, 4);  // Shotgun
  script.push_back(Look(2000, seen));
  Run(script);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].thing, -1);
  EXPECT_EQ(seen[0].hover, "no Shotgun on this level");
}

// The notice names no thing: the keys and the right button that act on the
// thing named act on nothing, though an imp stands under the pointer.
TEST_F(FindTest, AfterAFindThatFoundNothingTheKeysActOnNothing) {
  const std::string before = folder.Read("doom.wad");
  std::vector<ScriptEvent> script;
  script.push_back(MoveAt(500, 100, 100));
  FindAt(script, 800, 4);  // Shotgun
  script.push_back(MoveAt(1900, 100, 100));
  script.push_back(Look(2000, seen));
  uint32_t at = 2200;
  for (char key : {'1', 'a', '.', kControlC, kBackspaceKey}) script.push_back(KeyAt(at += 200, key));
  ExtendedKeyAt(script, at += 200, kDeleteScanCode);
  script.push_back(PressAt(at += 200, 1));
  script.push_back(ReleaseAt(at += 20, 1));
  ClickOn(script, at += 300, 110, 108, 0);  // a name, should the list have opened
  Run(script);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].hover, "no Shotgun on this level");
  EXPECT_TRUE(folder.Read("doom.wad") == before) << "nothing written";
}

// The four reserved records first, named as fixed, then the editable things.
TEST_F(FindTest, WithoutAFindNVisitsEveryThingOnceARound) {
  constexpr int kRecords = kThings + 4;
  std::vector<ScriptEvent> script;
  uint32_t at = 500;
  for (int i = 0; i < 2 * kRecords; ++i) {
    script.push_back(KeyAt(at += 300, 'n'));
    script.push_back(Look(at += 300, seen));
  }
  Run(script);
  ASSERT_EQ(seen.size(), 2u * kRecords);
  for (int i = 0; i < 2 * kRecords; ++i) {
    const int record = i % kRecords;
    EXPECT_EQ(seen[i].thing, record < 4 ? -1 : record - 3) << "press " << i + 1;
  }
  EXPECT_EQ(seen[0].hover, "Trash 1/10 0 123 fixed");
  EXPECT_EQ(seen[1].hover, "Trash 2/10 0 - fixed");
  EXPECT_EQ(seen[4].hover, "Imp 5/10 0 123");
  EXPECT_EQ(seen[7].hover, "Barrel 8/10 0 123");
}
}  // namespace
