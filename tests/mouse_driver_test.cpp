// The pointer layer's driver calls against the emulated interrupt 33h driver:
// buttons, the crosshair, the range, showing and hiding, and the frame kept clean.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graph.h"
#include "platform/intr.h"
#include "platform/mouse_driver.h"
#include "platform/testing/script_backend.h"
#include "pointer/mouse.h"
#include "support/system_reset.h"

namespace {
uint8_t screen[kScreenHeight][kScreenWidth];

class MouseDriverTest : public ::testing::Test {
 protected:
  // The registers are shared by the pointer calls, so values left by an earlier test are cleared.
  // The masks are filled here because MouseSetCursor hands over the shape held in Pointer().
  void SetUp() override {
    ResetSystem({});
    Pointer().registers = {};
    FillCursorMasks(Pointer());
  }
  void TearDown() override { ResetGraphics(); }

  // As the start-up does once graphics are on.
  static void CrosshairAt(int16_t x, int16_t y) {
    // The reset comes first because it hides the pointer and brings back the default shape. It
    // also clears the count of shows and hides, so one MouseShow is enough when a test calls this
    // several times.
    MouseReset(Pointer());
    // The hot spot (7, 7) is the position's offset within the cell: at (100, 100) the 16 by 16
    // cell starts at (93, 93).
    MouseSetCursor(Pointer(), 7, 7);
    MouseShow(Pointer());
    MouseMoveTo(Pointer(), x, y);
  }
};

void PaintFrame() {
  for (int y = 0; y < kScreenHeight; ++y) {
    // Values run from 0 to 15. Inverting v gives 15 - v, which cannot equal v because 15 is odd,
    // so an inverted pixel shows up as changed: (100, 100) holds 300 % 16 = 12 and turns into 3.
    for (int x = 0; x < kScreenWidth; ++x) Frame[y][x] = static_cast<uint8_t>((x + 2 * y) % 16);
  }
}

// Refills screen at every call and counts where it differs from Frame, so the result is the
// pointer's visible footprint.
int ChangedPixels() {
  ComposeScreen(screen);
  int changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) changed += screen[y][x] != Frame[y][x];
  }
  return changed;
}

bool PointerVisible() { return ChangedPixels() > 0; }

// A mask passes when the buttons it names are down, whatever the others do: bit 0 is left, bit 1
// right. Mask 0 names none and passes with nothing pressed; mask 4 names a button neither flag
// sets, so it fails with both down.
TEST_F(MouseDriverTest, ButtonMasksNeedEveryButtonTheyName) {
  const struct {
    bool left, right;
    uint8_t mask;
    bool expected;
  } cases[] = {
      {false, false, 0, true}, {true, true, 0, true},
      {false, false, 1, false}, {true, false, 1, true}, {true, true, 1, true}, {false, true, 1, false},
      {false, true, 2, true}, {true, false, 2, false},
      {true, false, 3, false}, {false, true, 3, false}, {true, true, 3, true},
      {true, true, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "left " << c.left << " right " << c.right << " mask " << int{c.mask});
    SetButton(MouseDriver, 0, c.left);
    SetButton(MouseDriver, 1, c.right);
    EXPECT_EQ(MouseButtonDown(Pointer(), c.mask), c.expected);
  }
}

TEST_F(MouseDriverTest, ScriptedPressesAndMovesReachTheQueries) {
  // The times are virtual milliseconds. The queries themselves move the clock on, which is why the
  // loops below end: a loop stopping at 9 ms leaves the next query to reach 10 ms and take the
  // press.
  ResetSystem({
      {5, ScriptEvent::Kind::Move, 100, 50},
      {10, ScriptEvent::Kind::Press, 0, 0, 0},
      {20, ScriptEvent::Kind::Release, 0, 0, 0},
  });
  EXPECT_EQ(MouseX(Pointer()), 320) << "a driver starts centred";
  while (VirtualNowMs() < 5) MouseX(Pointer());
  EXPECT_EQ(MouseX(Pointer()), 100);
  EXPECT_EQ(MouseY(Pointer()), 50);
  while (VirtualNowMs() < 9) MouseX(Pointer());
  EXPECT_TRUE(MouseButtonDown(Pointer(), 1)) << "at 10 ms";
  while (VirtualNowMs() < 19) EXPECT_TRUE(MouseButtonDown(Pointer(), 1));
  EXPECT_FALSE(MouseButtonDown(Pointer(), 1)) << "at 20 ms";
}

TEST_F(MouseDriverTest, TheCrosshairInvertsTwentyNinePixelsOfItsCell) {
  PaintFrame();
  CrosshairAt(100, 100);
  ComposeScreen(screen);
  int changed = 0;
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      int x = 100 - 7 + column;
      int y = 100 - 7 + row;
      // Both arms are 15 pixels long and cross at row 7, column 7, so column 15 and row 15 stay
      // untouched: 15 + 15 - 1 shared pixel = 29.
      bool onCross = (row == 7 && column < 15) || (column == 7 && row < 15);
      SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
      EXPECT_EQ(screen[y][x], onCross ? 15 - Frame[y][x] : Frame[y][x]);
      changed += screen[y][x] != Frame[y][x];
    }
  }
  EXPECT_EQ(changed, 29);
  EXPECT_EQ(ChangedPixels(), 29) << "nothing outside the cell";
  EXPECT_EQ(screen[100][100], 15 - Frame[100][100]) << "the hot spot is the crossing point";
}

TEST_F(MouseDriverTest, TheCrosshairIsClippedAtTheScreensEdges) {
  PaintFrame();
  const struct {
    int16_t x, y;
    // Pixels left after clipping. At (0, 0) each arm keeps offsets 7 to 14, so 8 + 8 - 1 = 15. At
    // (3, 240) the horizontal arm runs from x -4 to 10 and keeps 11, the vertical one keeps 15: 11
    // + 15 - 1 = 25.
    int expected;
  } cases[] = {{0, 0, 15}, {639, 479, 15}, {639, 0, 15}, {3, 240, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    CrosshairAt(c.x, c.y);
    EXPECT_EQ(ChangedPixels(), c.expected);
  }
}

TEST_F(MouseDriverTest, ConfiningClampsThePosition) {
  MouseReset(Pointer());
  MouseMoveTo(Pointer(), 10, 10);
  MouseConfine(Pointer(), 105, 535, 106, 374);
  EXPECT_EQ(MouseX(Pointer()), 105) << "the pointer is brought inside at once";
  EXPECT_EQ(MouseY(Pointer()), 106);
  const struct {
    int16_t x, y, expectedX, expectedY;
  } cases[] = {
      {0, 0, 105, 106}, {639, 479, 535, 374}, {320, 240, 320, 240}, {-32768, 32767, 105, 374}, {535, 106, 535, 106},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    MouseMoveTo(Pointer(), c.x, c.y);
    EXPECT_EQ(MouseX(Pointer()), c.expectedX);
    EXPECT_EQ(MouseY(Pointer()), c.expectedY);
    // Changes the driver's position without a call through the pointer layer, so the clamp has to
    // hold in the driver too.
    MovePointer(MouseDriver, c.x, c.y);  // as the mouse itself moves
    EXPECT_EQ(MouseX(Pointer()), c.expectedX);
    EXPECT_EQ(MouseY(Pointer()), c.expectedY);
  }
  // The ends are put in order, not taken as an empty range: (0, 0) still lands on (105, 106).
  MouseConfine(Pointer(), 535, 105, 374, 106);  // a reversed pair
  MouseMoveTo(Pointer(), 0, 0);
  EXPECT_EQ(MouseX(Pointer()), 105);
  EXPECT_EQ(MouseY(Pointer()), 106);
  MouseConfine(Pointer(), 0, 639, 0, 479);
  MouseMoveTo(Pointer(), 639, 479);
  EXPECT_EQ(MouseX(Pointer()), 639);
  EXPECT_EQ(MouseY(Pointer()), 479);
}

TEST_F(MouseDriverTest, ShowsAndHidesPairUp) {
  enum Call { Show, Hide, Reset };
  const struct {
    std::vector<Call> calls;
    // Visibility follows a count that a reset sets one below shown. Show, Hide, Hide, Show goes
    // -1, 0, -1, -2, -1 and stays hidden; a further Show reaches 0. Shows stop counting at 0, so
    // after two of them one Hide is enough.
    bool shown;
  } cases[] = {
      {{}, false},
      {{Show}, true},
      {{Show, Hide}, false},
      {{Show, Hide, Show}, true},
      {{Show, Hide, Hide, Show}, false},
      {{Show, Hide, Hide, Show, Show}, true},
      {{Show, Show, Hide}, false},  // never more shown than shown
      {{Show, Reset}, false},
      {{Hide, Hide, Reset, Show}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case with " << c.calls.size() << " calls");
    MouseReset(Pointer());
    for (Call call : c.calls) {
      if (call == Show) MouseShow(Pointer());
      if (call == Hide) MouseHide(Pointer());
      if (call == Reset) MouseReset(Pointer());
    }
    EXPECT_EQ(PointerVisible(), c.shown);
  }
}

TEST_F(MouseDriverTest, AResetRestoresTheDefaultShapeAndTheWholeScreen) {
  const MouseDriverState fresh = FreshMouseDriver();
  CrosshairAt(200, 200);
  MouseConfine(Pointer(), 105, 535, 106, 374);
  MouseReset(Pointer());
  EXPECT_FALSE(PointerVisible());
  EXPECT_EQ(std::memcmp(MouseDriver.screenMask, fresh.screenMask, sizeof fresh.screenMask), 0);
  EXPECT_EQ(std::memcmp(MouseDriver.cursorMask, fresh.cursorMask, sizeof fresh.cursorMask), 0);
  // Shows that the crosshair and the default shape differ, without which the two comparisons above
  // could pass with the reset having done nothing.
  EXPECT_NE(std::memcmp(MouseDriver.cursorMask, Pointer().masks.cursorMask, sizeof Pointer().masks.cursorMask), 0);
  // The old range would hold this at (105, 374).
  MouseMoveTo(Pointer(), 0, 479);
  EXPECT_EQ(MouseX(Pointer()), 0);
  EXPECT_EQ(MouseY(Pointer()), 479);
  MouseMoveTo(Pointer(), 300, 200);
  MouseShow(Pointer());
  EXPECT_TRUE(PointerVisible()) << "the default pointer shows white on black";
}

TEST_F(MouseDriverTest, ThePointerNeverEntersTheFrame) {
  std::vector<uint8_t> before(ImageSize(0, 0, 639, 200));
  GetImage(0, 0, 639, 200, before.data());
  CrosshairAt(320, 100);
  EXPECT_EQ(ChangedPixels(), 29);
  for (const auto& row : Frame) {
    for (uint8_t pixel : row) ASSERT_EQ(pixel, 0);
  }
  std::vector<uint8_t> after(before.size());
  GetImage(0, 0, 639, 200, after.data());
  EXPECT_EQ(after, before);
  SetColor(15);
  // The glyph covers (316, 96) to (323, 103), around the hot spot. Hiding must not put back pixels
  // saved before it was drawn.
  OutTextXY(316, 96, "X");  // drawn under the pointer
  MouseHide(Pointer());
  EXPECT_EQ(ChangedPixels(), 0) << "hidden, the screen is the frame";
}

TEST_F(MouseDriverTest, OtherInterruptsAndUnknownFunctionsChangeNothing) {
  Registers before{0x1234, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (uint8_t interrupt : {uint8_t{0x10}, uint8_t{0x21}}) {
    Registers r = before;
    Intr(interrupt, r);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  }
  Registers r = before;
  r.ax = 0x0B;  // motion counters: not emulated
  Intr(0x33, r);
  EXPECT_EQ(r.cx, 2);
  EXPECT_EQ(r.dx, 3);
}

TEST_F(MouseDriverTest, FarAddressesResolveToWhatWasHandedOver) {
  uint16_t segment = Seg(&Pointer().masks);
  EXPECT_NE(segment, 0);
  EXPECT_EQ(Seg(&Pointer().masks), segment) << "the same address, the same segment";
  EXPECT_EQ(FarAddress(segment, Ofs(&Pointer().masks)), static_cast<const void*>(&Pointer().masks));
  int other = 0;
  EXPECT_NE(Seg(&other), segment);
  EXPECT_EQ(FarAddress(0, 0), nullptr);
  EXPECT_EQ(FarAddress(0xFFFF, 0), nullptr);
  // A shape handed over at no known address leaves the shape as it was.
  CrosshairAt(100, 100);
  // Function 9 takes the shape from the far address in ES:DX. Segment 0 resolves to null, so the
  // crosshair's 29 pixels remain.
  Pointer().registers.ax = 9;
  Pointer().registers.es = 0;
  Intr(0x33, Pointer().registers);
  EXPECT_EQ(ChangedPixels(), 29);
}
}  // namespace

TEST_F(MouseDriverTest, TheWheelIsReportedInBHOnceFunction11hAsked) {
  MouseReset(Pointer());
  TurnWheel(MouseDriver, -3);
  MouseX(Pointer());
  EXPECT_EQ(Pointer().registers.bx >> 8, 0) << "a driver not asked reports no wheel";
  EXPECT_EQ(MouseWheelSteps(Pointer()), 0);

  ASSERT_TRUE(MouseReportWheel(Pointer()));
  EXPECT_EQ(Pointer().registers.ax, kWheelDriverSignature);
  SetButton(MouseDriver, 0, true);
  TurnWheel(MouseDriver, -3);
  EXPECT_TRUE(MouseButtonDown(Pointer(), kLeftButton)) << "the buttons stay in BL";
  EXPECT_EQ(static_cast<int8_t>(Pointer().registers.bx >> 8), -3);
  MouseY(Pointer());
  EXPECT_EQ(Pointer().registers.bx >> 8, 0) << "each report takes the count";
  TurnWheel(MouseDriver, 2);
  MouseX(Pointer());
  TurnWheel(MouseDriver, 1);
  MouseY(Pointer());
  EXPECT_EQ(MouseWheelSteps(Pointer()), -3 + 2 + 1) << "whichever query took them, every step is kept";
  EXPECT_EQ(MouseWheelSteps(Pointer()), 0);

  // BH is read as a signed byte, so a report carries at most 127 steps upwards: 300 goes out as
  // 127, 127 and 46.
  TurnWheel(MouseDriver, 300);  // more than BH holds: handed over in three reports
  MouseX(Pointer());
  EXPECT_EQ(static_cast<int8_t>(Pointer().registers.bx >> 8), 127);
  MouseX(Pointer());
  MouseX(Pointer());
  EXPECT_EQ(MouseWheelSteps(Pointer()), 300);

  // Five steps wait at the reset and five come after it; neither lot may be counted.
  TurnWheel(MouseDriver, 5);
  MouseReset(Pointer());
  TurnWheel(MouseDriver, 5);
  MouseX(Pointer());
  EXPECT_EQ(MouseWheelSteps(Pointer()), 0) << "a reset stops the reports until function 11h again";
  SetButton(MouseDriver, 0, false);
}
