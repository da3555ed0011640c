// A level of more things than 16 bits count: drawn, named, found and edited like any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/graph.h"
#include "support/catalogue_file.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"

namespace {
// In the E1M1 view a screen point (x, y) is stored as (8x - 1004, -1576 - 8y).
ThingSpec ThingAt(int x, int y, int16_t type) {
  return {static_cast<int16_t>(8 * x - 1004), static_cast<int16_t>(-1576 - 8 * y), 0, type, 7};
}
constexpr int kThings = 40000;
constexpr int16_t kImp = 3001, kBarrel = 2035;
constexpr int kBarrelX = 300, kBarrelY = 300;

class BigLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<ThingSpec> things = {ThingAt(400, 300, 1), {}, {}, {}};
    // Imps over a block of the window, two to a pixel at most; the last thing a Barrel apart.
    for (int i = 1; i < kThings; ++i) things.push_back(ThingAt(50 + i % 200, 50 + i / 200 % 150, kImp));
    things.push_back(ThingAt(kBarrelX, kBarrelY, kBarrel));
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{-500, -3500}, {1500, -3500}});
    original = wad.WriteTo(folder);
    thingsStart = wad.LumpStart(1);
    folder.Write("editor.dat", SealedCatalogue({{0, 0, "Trash"}, {185, 11, "Imp"}, {243, 7, "Barrel"}}));
  }

  static ScriptEvent Look(uint32_t atMs, std::vector<std::string>& seen) {
    return CallAt(atMs, [&seen] { seen.push_back(TestRun().session.hover.label); });
  }

  TempFolder folder;
  std::string original;
  int32_t thingsStart = 0;
  std::vector<std::string> seen;
};

TEST_F(BigLevelTest, TheLastOfFortyThousandThingsIsDrawnNamedFoundAndEdited) {
  std::vector<ScriptEvent> script;
  bool drawn = false;
  script.push_back(MoveAt(500, kBarrelX, kBarrelY));
  script.push_back(CallAt(900, [&drawn] {
    drawn = GetPixel(kBarrelX - 1, kBarrelY) != 0 && GetPixel(kBarrelX + 1, kBarrelY) != 0 &&
            GetPixel(kBarrelX, kBarrelY - 1) != 0 && GetPixel(kBarrelX, kBarrelY + 1) != 0;
  }));
  script.push_back(Look(1000, seen));
  script.push_back(MoveAt(1100, 600, 450));
  script.push_back(KeyAt(1300, 'f'));
  ClickOn(script, 1500, 110, 106 + 10 + 2, 0);  // the second name, Barrel
  script.push_back(Look(2500, seen));
  script.push_back(KeyAt(2700, '1'));
  script.push_back(Look(3000, seen));
  script.push_back(KeyAt(3300, kEscapeKey));
  const ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_TRUE(drawn) << "the last thing's cross is on the map";
  const std::vector<std::string> expected = {"Barrel 0 123", "Barrel 1/1 0 123", "Barrel 1/1 0 23"};
  EXPECT_EQ(seen, expected);
  // The one byte the key changed: the easy skills' bit of the last record's flags.
  std::string edited = original;
  const size_t flagsAt = static_cast<size_t>(ThingRecordOffset(thingsStart, kThings)) + 8;
  edited[flagsAt] = static_cast<char>(edited[flagsAt] ^ 1);
  EXPECT_TRUE(folder.Read("doom.wad") == edited) << "only the last record's flags changed";
}

TEST_F(BigLevelTest, AThingAddedAfterFortyThousandIsNamedAndRemovedAgain) {
  std::vector<ScriptEvent> script;
  script.push_back(MoveAt(500, 400, 400));
  script.push_back(KeyAt(700, ' '));
  ClickOn(script, 900, 110, 106 + 2, 0);  // the first name, Imp
  script.push_back(MoveAt(1900, 401, 400));
  script.push_back(MoveAt(2100, 400, 400));
  script.push_back(Look(2400, seen));
  ExtendedKeyAt(script, 2600, kDeleteScanCode);
  script.push_back(MoveAt(2900, 401, 400));
  script.push_back(MoveAt(3100, 400, 400));
  script.push_back(Look(3400, seen));
  script.push_back(KeyAt(3600, kEscapeKey));
  const ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  const std::vector<std::string> expected = {"Imp 0 123", "nothing"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(result.console.find("no room"), std::string::npos);
}
}  // namespace
