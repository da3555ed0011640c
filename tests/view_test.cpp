#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "mapview/view.h"
#include "support/capture.h"

namespace {
struct Stored {
  uint8_t xLow, xHigh, yLow, yHigh;
};
Stored BytesOf(int32_t x, int32_t y) {
  const auto low = [](int32_t v) { return static_cast<uint8_t>(v & 0xFF); };
  const auto high = [](int32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); };
  return {low(x), high(x), low(y), high(y)};
}
ScreenPoint Project(int32_t x, int32_t y) {
  const Stored s = BytesOf(x, y);
  return ProjectPoint(s.xLow, s.xHigh, s.yLow, s.yHigh);
}
}  // namespace

TEST(LevelTableTest, RowsInOrderWithTheirViews) {
  EXPECT_EQ(SelectLevel(11), "E1M1");
  EXPECT_EQ(currentView.scale, 8);
  EXPECT_EQ(currentView.xOffset, -1556);
  EXPECT_EQ(currentView.yOffset, 984);
  EXPECT_EQ(SelectLevel(24), "E2M4");
  EXPECT_EQ(currentView.yOffset, 3358);
  EXPECT_EQ(SelectLevel(39), "E3M9");
  EXPECT_EQ(currentView.scale, 13);
  EXPECT_EQ(currentView.xOffset, 584);
  EXPECT_EQ(currentView.yOffset, 6432);
  int i = 0;
  for (int episode = 1; episode <= 3; ++episode) {
    for (int level = 1; level <= 9; ++level, ++i) {
      const LevelTableRow& row = LevelTable[i];
      EXPECT_EQ(row.levelCode, episode * 10 + level);
      EXPECT_EQ(std::string(row.mapName), std::string("E").append(std::to_string(episode)).append("M").append(std::to_string(level)));
      EXPECT_GE(row.view.scale, 5);
      EXPECT_LE(row.view.scale, 13);
    }
  }
}

TEST(LevelTableTest, ACodeWithoutARowEndsWithError1) {
  for (int16_t code : {10, 20, 30, 40, 0, 41, -11}) {
    ConsoleCapture console("", true);
    currentView = {8, 1, 2};
    EXPECT_EQ(ExitCodeOf([&] { SelectLevel(code); }), 0) << code;
    EXPECT_EQ(console.Output(), "\x1b[2J\x1b[HERROR 1 !!! Please report !!!\n") << code;
    EXPECT_EQ(currentView.xOffset, 1);
  }
}

TEST(ProjectPointTest, WorkedExamplesOfE1M1) {
  SelectLevel(11);
  struct Case {
    int32_t x, y, sx, sy;
  } cases[] = {
      {1000, -3000, 250, 178},
      {1008, -3000, 251, 178},
      {1000, -2992, 250, 177},
      {996, -3000, 250, 178},
      {30208, 0, -4290, -197},       // the biased x wraps to -32,768
      {32767, 0, -3970, -197},
      {-32768, 0, -3970, -197},
      {0, 30208, 125, 4219},         // a wrapped y lands far below the screen
      {-1004, -1576, 0, 0},          // top-left corner
      {-1004 - 7, -1576 + 7, 0, 0},  // truncation toward zero: column 0 is wider
      {-1004 - 8, -1576 + 8, -1, -1},
  };
  for (const Case& c : cases) {
    const ScreenPoint p = Project(c.x, c.y);
    EXPECT_EQ(p.sx, c.sx) << c.x << "," << c.y;
    EXPECT_EQ(p.sy, c.sy) << c.x << "," << c.y;
  }
  // x = -100 is stored as 9C FF; its biased word is 0x099C.
  EXPECT_EQ(ProjectPoint(0x9C, 0xFF, 0, 0).sx, (2460 - 1556) / 8);
}

TEST(UnprojectPointTest, WorkedExamplesOfE1M1) {
  SelectLevel(11);
  struct Case {
    int16_t px, py;
    int32_t x, y;
  } cases[] = {
      {0, 0, -1004, -1576},
      {250, 178, 996, -3000},
      {639, 479, 639 * 8 + 1556 - 2560, 984 - 479 * 8 - 2560},
      {5000, 0, static_cast<int16_t>(40000) + 1556 - 2560, -1576},  // the product is 16 bits
  };
  for (const Case& c : cases) {
    const MapPoint m = UnprojectPoint(c.px, c.py);
    EXPECT_EQ(m.x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(m.y, c.y) << c.px << "," << c.py;
  }
}

TEST(TransformTest, UnprojectThenProjectGivesThePixelBackOnEveryLevel) {
  for (const LevelTableRow& row : LevelTable) {
    SelectLevel(row.levelCode);
    int misses = 0;
    for (int16_t py = 0; py < 480; ++py) {
      for (int16_t px = 0; px < 640; ++px) {
        const MapPoint m = UnprojectPoint(px, py);
        const ScreenPoint p = Project(m.x, m.y);
        if (p.sx != px || p.sy != py) ++misses;
      }
    }
    EXPECT_EQ(misses, 0) << row.mapName;
  }
}

TEST(TransformTest, ProjectThenUnprojectSnapsToTheGrid) {
  SelectLevel(11);
  const ScreenPoint p = Project(1000, -3000);
  const MapPoint m = UnprojectPoint(static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy));
  EXPECT_EQ(m.x, 996);
  EXPECT_EQ(m.y, -3000);
  const ScreenPoint again = Project(m.x, m.y);
  EXPECT_EQ(again.sx, p.sx);
  EXPECT_EQ(again.sy, p.sy);
}

TEST(TransformTest, EveryStoredValueProjectsWithin16Bits) {
  for (const LevelTableRow& row : LevelTable) {
    SelectLevel(row.levelCode);
    int32_t widest = 0;
    for (int32_t v = -32768; v <= 32767; ++v) {
      const ScreenPoint p = Project(v, v);
      widest = std::max({widest, std::abs(p.sx), std::abs(p.sy)});
    }
    EXPECT_LE(widest, 7243) << row.mapName;
  }
}
