// The graphics layer: lines and their clipping, text, bars, the screen save
// bitmaps, colours, and opening and closing graphics.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/process.h"
#include "platform/testing/script_backend.h"
#include "support/capture.h"
#include "support/system_reset.h"

namespace {
__extension__ typedef __int128 Wide;

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystem({}); }
  void TearDown() override { ResetGraphics(); SetRunErrorHook(nullptr); }
};

std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(&Frame[0][0], &Frame[0][0] + sizeof Frame); }

int LitPixels() {
  int lit = 0;
  for (const auto& row : Frame) {
    for (uint8_t pixel : row) lit += pixel != 0;
  }
  return lit;
}

// The frame a line should leave on a black screen, from the closed form of the
// rasterisation: step i of the longer axis moves the shorter one by i * d / D
// rounded half up, for every i that lands on the screen.
std::vector<uint8_t> ExpectedLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t color) {
  std::vector<uint8_t> frame(kScreenWidth * kScreenHeight, 0);
  int64_t dx = x2 >= x1 ? x2 - x1 : x1 - x2;
  int64_t dy = y2 >= y1 ? y2 - y1 : y1 - y2;
  bool xMajor = dx >= dy;
  int64_t length = xMajor ? dx : dy;
  int64_t minorLength = xMajor ? dy : dx;
  int64_t major0 = xMajor ? x1 : y1;
  int64_t minor0 = xMajor ? y1 : x1;
  int64_t majorStep = (xMajor ? x2 >= x1 : y2 >= y1) ? 1 : -1;
  int64_t minorStep = (xMajor ? y2 >= y1 : x2 >= x1) ? 1 : -1;
  int64_t limit = xMajor ? kScreenWidth : kScreenHeight;
  for (int64_t major = 0; major < limit; ++major) {
    int64_t i = (major - major0) * majorStep;
    if (i < 0 || i > length) continue;
    int64_t offset = length == 0 ? 0 : static_cast<int64_t>((Wide(2) * i * minorLength + length) / (Wide(2) * length));
    int64_t minor = minor0 + minorStep * offset;
    int64_t x = xMajor ? major : minor;
    int64_t y = xMajor ? minor : major;
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) frame[y * kScreenWidth + x] = color;
  }
  return frame;
}

TEST_F(GraphTest, LinesSetBothEndPointsAndClipToTheScreen) {
  struct Case {
    int32_t x1, y1, x2, y2;
  } cases[] = {
      {10, 10, 10, 10},                          // one pixel
      {0, 0, 4, 2},                              // shallow
      {4, 2, 0, 0},                              // the same, backwards
      {3, 1, 5, 9},                              // steep
      {0, 479, 639, 0},                          // corner to corner
      {-3000, -2000, 4000, 2500},                // through the screen from far off
      {320, 240, 320, -40000},                   // leaves at the top
      {-700, 100, 1300, 101},                    // long and nearly flat
      {700, -5, 900, 600},                       // wholly off to the right
      {-32768, -32768, 32767, 32767},            // 16-bit extremes
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MIN, 100, INT32_MAX, 300},
      {200, INT32_MAX, 201, INT32_MIN},
      {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX},  // off the bottom
      // The shorter axis enters, leaves or passes the screen by while the longer crosses it.
      {-100, -50, 800, 300},                     // in through the top, out through the right
      {800, 300, -100, -50},                     // the same, backwards
      {100, -300, 500, 700},                     // steep, through the top and the bottom
      {-50, 479, 700, 481},                      // flat, leaving below at one pixel
      {-50, 480, 700, 478},                      // flat, entering from below
      {0, -1, 639, 0},                           // half a step above
      {0, 480, 639, 479},
      {-1, 0, 0, 479},                           // steep, half a step beside
      {300, -1000, 310, 1500},
      {-2000, -10, 2000, 10},                    // the shorter axis moves once in 200 steps
      {10, 500, 630, 900},                       // under the screen all along its columns
      {-5, -5, 700, -1},                         // above it
      {-40000, 240, 40000, 241},
      {-3, 2, 5, -4},                            // 45 degrees near the corner
      {-1, 0, 639, 479},                         // its first step beside the screen
      {3, -2, 5, 479},                           // steep, its first two above
      {INT32_MIN, 0, INT32_MAX, 1},
      {INT32_MIN, INT32_MIN / 2, INT32_MAX, INT32_MAX / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    ResetGraphics();
    SetColor(14);
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Snapshot(), ExpectedLine(c.x1, c.y1, c.x2, c.y2, 14));
  }
}

// Lines from a fixed seed, at the sizes a zoom gives: most cross the screen's
// columns or rows while their other axis enters, leaves or passes it by.
TEST_F(GraphTest, RandomLinesKeepEveryPixel) {
  uint32_t seed = 12345;
  auto next = [&seed](int32_t span) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(span)) - span / 2 + 320;
  };
  for (int n = 0; n < 400; ++n) {
    const int32_t span = n % 2 == 0 ? 3000 : 200000;
    const int32_t x1 = next(span), y1 = next(span), x2 = next(span), y2 = next(span);
    SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " - " << x2 << "," << y2);
    ResetGraphics();
    SetColor(9);
    Line(x1, y1, x2, y2);
    ASSERT_EQ(Snapshot(), ExpectedLine(x1, y1, x2, y2, 9));
  }
}

TEST_F(GraphTest, ShortLinesHaveTheExpectedPixels) {
  SetColor(15);
  Line(0, 0, 4, 2);
  const int expected[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
  for (const auto& point : expected) EXPECT_EQ(Frame[point[1]][point[0]], 15) << point[0] << "," << point[1];
  EXPECT_EQ(LitPixels(), 5);
  ResetGraphics();
  SetColor(15);
  Line(100, 50, 100, 60);
  EXPECT_EQ(LitPixels(), 11);
  EXPECT_EQ(Frame[50][100], 15);
  EXPECT_EQ(Frame[60][100], 15);
}

TEST_F(GraphTest, ColoursKeepTheirLowFourBits) {
  SetColor(33);
  EXPECT_EQ(GetColor(), 1);
  Line(5, 5, 6, 5);
  EXPECT_EQ(Frame[5][5], 1);
  SetColor(16);
  EXPECT_EQ(GetColor(), 0);
  SetColor(4);
  PutPixel(7, 7, 0x1F);
  EXPECT_EQ(Frame[7][7], 15);
  EXPECT_EQ(GetColor(), 4) << "PutPixel leaves the drawing colour alone";
  PutPixel(-1, 0, 15);
  PutPixel(0, 480, 15);
  PutPixel(INT32_MAX, INT32_MIN, 15);
  EXPECT_EQ(GetPixel(-1, 0), 0);
  EXPECT_EQ(LitPixels(), 3);
}

TEST_F(GraphTest, TextDrawnThenErasedLeavesTheFrameAsBefore) {
  SetColor(4);
  Line(0, 300, 639, 300);
  std::string everyGlyph;
  for (char c = ' '; c <= '~'; ++c) everyGlyph += c;
  const struct {
    int32_t x, y;
    std::string text;
  } cases[] = {
      {0, 0, "Quillmap - E1M6"},
      {0, 10, everyGlyph},
      {-20, 100, "left of the screen"},
      {630, 476, "corner"},
      {100, -5, "above"},
      {INT32_MAX - 3, INT32_MAX - 3, "far"},
      {INT32_MIN, 50, std::string(300, 'W')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> before = Snapshot();
    SetColor(15);
    OutTextXY(c.x, c.y, c.text);
    SetColor(0);
    OutTextXY(c.x, c.y, c.text);
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(GraphTest, EveryPrintableGlyphSetsPixelsOnlyInItsCell) {
  for (char c = ' '; c <= '~'; ++c) {
    SCOPED_TRACE(std::string(1, c));
    ResetGraphics();
    SetColor(15);
    OutTextXY(16, 16, std::string(1, c));
    int inside = 0;
    for (int y = 16; y < 24; ++y) {
      for (int x = 16; x < 24; ++x) inside += Frame[y][x] == 15;
    }
    EXPECT_EQ(inside, LitPixels());
    EXPECT_EQ(inside > 0, c != ' ');
  }
  ResetGraphics();
  SetColor(15);
  OutTextXY(0, 0, "AB");
  EXPECT_EQ(GetPixel(2, 0), 15) << "the top of the A";
  EXPECT_EQ(GetPixel(8, 0), 15) << "B starts 8 pixels on";
}

TEST_F(GraphTest, BarFillsAndRectangleOutlinesWithinTheScreen) {
  SetFillStyle(SolidFill, 1);
  Bar(100, 100, 540, 380);
  EXPECT_EQ(LitPixels(), 441 * 281);
  SetColor(15);
  Rectangle(100, 100, 540, 380);
  EXPECT_EQ(Frame[100][100], 15);
  EXPECT_EQ(Frame[380][540], 15);
  EXPECT_EQ(Frame[240][100], 15);
  EXPECT_EQ(Frame[240][101], 1);
  ResetGraphics();
  SetFillStyle(SolidFill, 2);
  Bar(INT32_MAX, 5, INT32_MIN, -100);
  EXPECT_EQ(LitPixels(), 640 * 6);
  Rectangle(-10, -10, 700, 500);
  EXPECT_EQ(LitPixels(), 640 * 6) << "every side lies off the screen";
}

TEST_F(GraphTest, ImageSizeOfTheScreenSaveStripsFitsSixteenBits) {
  EXPECT_EQ(ImageSize(0, 0, 639, 200), 64326);
  EXPECT_EQ(ImageSize(0, 200, 639, 400), 64326);
  EXPECT_EQ(ImageSize(0, 400, 639, 479), 6 + 320 * 80);
  EXPECT_EQ(ImageSize(0, 0, 0, 0), 6 + 4);
  EXPECT_EQ(ImageSize(9, 0, 0, 0), ImageSize(0, 0, 9, 0)) << "corners in either order";
  EXPECT_EQ(ImageSize(0, 0, 639, 479), 0) << "the whole screen needs more than 16 bits";
  EXPECT_EQ(ImageSize(INT32_MIN, 0, INT32_MAX, 0), 0);
}

TEST_F(GraphTest, GetImageWritesExactlyImageSizeBytes) {
  const struct {
    int32_t x1, y1, x2, y2;
  } cases[] = {
      {0, 0, 639, 200}, {0, 400, 639, 479}, {5, 5, 5, 5}, {3, 4, 17, 9},
      {-8, -8, 8, 8},   {630, 470, 700, 520}, {0, 0, 639, 479}, {INT32_MIN, 0, INT32_MAX, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    size_t size = ImageSize(c.x1, c.y1, c.x2, c.y2);
    std::vector<uint8_t> block(size + 64, 0xA5);
    GetImage(c.x1, c.y1, c.x2, c.y2, block.data());
    for (size_t i = size; i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5) << "byte " << i;
  }
}

TEST_F(GraphTest, GetImageAndPutImageRoundTrip) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) Frame[y][x] = static_cast<uint8_t>((x * 7 + y * 3) & 15);
  }
  std::vector<uint8_t> screen = Snapshot();

  // The picker's three strips, saved, drawn over and put back.
  const int strips[3][2] = {{0, 200}, {200, 400}, {400, 479}};
  std::vector<std::vector<uint8_t>> saved;
  for (const auto& strip : strips) {
    saved.emplace_back(ImageSize(0, strip[0], 639, strip[1]));
    GetImage(0, strip[0], 639, strip[1], saved.back().data());
  }
  SetFillStyle(SolidFill, 1);
  Bar(100, 100, 540, 380);
  for (int i = 0; i < 3; ++i) PutImage(0, strips[i][0], saved[i].data(), CopyPut);
  EXPECT_EQ(Snapshot(), screen);

  // An odd-sized block put elsewhere on a black screen, partly off it.
  std::vector<uint8_t> block(ImageSize(3, 4, 17, 9));
  GetImage(3, 4, 17, 9, block.data());
  const int places[][2] = {{630, 476}, {-5, -3}, {200, 100}, {INT32_MIN, INT32_MAX}};
  for (const auto& place : places) {
    SCOPED_TRACE(testing::Message() << place[0] << "," << place[1]);
    std::memset(Frame, 0, sizeof Frame);
    PutImage(place[0], place[1], block.data(), CopyPut);
    std::vector<uint8_t> expected(sizeof Frame, 0);
    for (int64_t y = 0; y < 6; ++y) {
      for (int64_t x = 0; x < 15; ++x) {
        int64_t atX = place[0] + x;
        int64_t atY = place[1] + y;
        if (atX >= 0 && atX < 640 && atY >= 0 && atY < 480) expected[atY * 640 + atX] = screen[(4 + y) * 640 + 3 + x];
      }
    }
    EXPECT_EQ(Snapshot(), expected);
  }
}

TEST_F(GraphTest, InitGraphOpensTheTitledWindowAndCloseGraphClosesIt) {
  int16_t driver = VGA;
  int16_t mode = VGAHi;
  EXPECT_GE(RegisterBGIdriver(EgaVgaDriverProc()), 0);
  EXPECT_LT(RegisterBGIdriver(nullptr), 0);
  SetGraphTitle("Quillmap - E1M6");
  InitGraph(driver, mode, "");
  EXPECT_TRUE(GraphicsActive());
  EXPECT_TRUE(ScriptWindowOpen());
  EXPECT_EQ(ScriptWindowTitle(), "Quillmap - E1M6");
  EXPECT_EQ(GetMaxColor(), 15);
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  CloseGraph();
  EXPECT_FALSE(GraphicsActive());
  EXPECT_FALSE(ScriptWindowOpen());
}

TEST_F(GraphTest, NoWindowEndsWithOneLineAndCodeOne) {
  RefuseScriptWindow("No available video device");
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf([] { OpenScriptGraphics(); }), 1);
  EXPECT_EQ(console.Output(), "Cannot open the graphics window: No available video device\n");
  EXPECT_FALSE(GraphicsActive());
}

TEST_F(GraphTest, ARunTimeErrorClosesTheWindowBeforeItsReport) {
  OpenScriptGraphics();
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf([] { RunError(RunErrorCode::DiskWrite); }), 101);
  EXPECT_FALSE(ScriptWindowOpen());
  EXPECT_TRUE(console.Output().starts_with("Runtime error 101 at ")) << console.Output();
}
}  // namespace

namespace {
// More separate changes than the record holds: areas merge, and every changed
// pixel stays inside one of them.
TEST_F(GraphTest, TheChangeRecordCoversEveryChangedPixelInAtMostItsAreas) {
  ClearScreenChanges();
  EXPECT_FALSE(ScreenChanged());
  std::vector<std::pair<int, int>> drawn;
  for (int i = 0; i < 40; ++i) {
    int x = (i * 97) % 640;
    int y = (i * 61) % 480;
    PutPixel(x, y, 15);
    drawn.push_back({x, y});
  }
  OutTextXY(632, 0, "Imp");  // clipped to the frame's last column
  drawn.push_back({639, 7});
  const ScreenChanges& changes = PendingChanges();
  EXPECT_FALSE(changes.wholeWindow);
  EXPECT_FALSE(changes.pointerChanged);
  EXPECT_LE(changes.count, kMaxChangedAreas);
  for (auto [x, y] : drawn) {
    bool covered = false;
    for (int i = 0; i < changes.count; ++i) {
      const FrameArea& a = changes.areas[i];
      EXPECT_TRUE(a.left >= 0 && a.right < kScreenWidth && a.top >= 0 && a.bottom < kScreenHeight);
      covered = covered || (x >= a.left && x <= a.right && y >= a.top && y <= a.bottom);
    }
    EXPECT_TRUE(covered) << x << "," << y;
  }
  MarkScreenChanged();
  EXPECT_TRUE(changes.wholeWindow);
  EXPECT_EQ(changes.count, 0);
  ClearScreenChanges();
  EXPECT_FALSE(ScreenChanged());
}
}  // namespace
