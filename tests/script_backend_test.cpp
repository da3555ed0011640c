// The scripted backend: its virtual clock, keys, the end of a used-up script,
// the pacing of presents and the PNG of the composed screen.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "platform/backend.h"
#include "platform/button_feed.h"
#include "platform/mouse_driver.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/testing/script_backend.h"
#include "pointer/mouse.h"
#include "support/system_reset.h"
#include "support/temp_folder.h"

namespace {
using Kind = ScriptEvent::Kind;

class ScriptBackendTest : public ::testing::Test {
 protected:
  // gtest runs this even after a failed ASSERT has left the test body early, so the next test does
  // not inherit the graphics state.
  void TearDown() override { ResetGraphics(); }
};

// The key is set by name because the positional members after the kind are x and y, as the Move
// events below use them.
ScriptEvent Key(uint32_t atMs, char key) {
  ScriptEvent event{atMs, Kind::Key};
  event.key = key;
  return event;
}

// Each query costs one millisecond and Delay costs its argument, which gives 0, 1, 2 and then 102.
// All three events are due by then, and the keys are read in script order: 'a' from 50 ms before
// the ESC from 60 ms.
TEST_F(ScriptBackendTest, QueriesAndDelaysAdvanceTheVirtualClock) {
  ResetSystem({Key(50, 'a'), {60, Kind::Close}, {70, Kind::Move, 10, 20}});
  EXPECT_EQ(VirtualNowMs(), 0u);
  MouseX(Pointer());
  EXPECT_EQ(VirtualNowMs(), 1u);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(VirtualNowMs(), 2u);
  Delay(100);
  EXPECT_EQ(VirtualNowMs(), 102u);
  EXPECT_EQ(MouseX(Pointer()), 10) << "events that came due during the delay are in";
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), 27) << "closing the window reads as ESC";
  EXPECT_FALSE(KeyPressed());
}

// A blocking read moves the clock straight to the key's time: it ends at exactly 500, with no
// extra millisecond for the query.
TEST_F(ScriptBackendTest, ReadKeyWaitsForItsKey) {
  ResetSystem({Key(500, 'q')});
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(VirtualNowMs(), 500u);
}

// The limit counts from the last event, or from 0 for an empty script, and the exception comes on
// the first millisecond beyond it: 1000 + 60000 + 1 = 61001. Neither script brings button 2 down,
// so the polling loop can end only by the exception.
TEST_F(ScriptBackendTest, AUsedUpScriptEndsTheRunAfterSixtySeconds) {
  const struct {
    std::vector<ScriptEvent> script;
    uint32_t endMs;
  } cases[] = {
      {{}, 60001},
      {{{1000, Kind::Press}}, 61001},
  };
  for (const auto& c : cases) {
    ResetSystem(c.script);
    EXPECT_THROW(
        while (!MouseButtonDown(Pointer(), 2)) {
        },
        ScriptExhausted);
    EXPECT_EQ(VirtualNowMs(), c.endMs);
  }
  ResetSystem({});
  EXPECT_THROW(Delay(60001), ScriptExhausted);
}

// A click shorter than one pass of a polling loop (press and release in one
// millisecond, at any query of the pass) is found down by every query of one
// whole pass under the window's rule, however many queries a pass makes.
TEST_F(ScriptBackendTest, AClickShorterThanAPassIsSeenByAWholePass) {
  for (int queries : {1, 3, 8, 20}) {
    for (int at = 0; at < queries; ++at) {
      SCOPED_TRACE(testing::Message() << queries << " queries a pass, the click at query " << at);
      // The polling below stops at 9 ms and each query adds 1, so 10 + at moves the click through
      // the queries of a pass from one round to the next.
      const uint32_t clickMs = 10 + static_cast<uint32_t>(at);
      ResetSystem({{clickMs, Kind::Press}, {clickMs, Kind::Release}}, {.windowReleases = true});
      while (VirtualNowMs() < 9) MouseX(Pointer());
      ReleaseTimeSlice();
      int wholePasses = 0;
      int passesSeeing = 0;
      for (int pass = 0; pass < 4; ++pass) {
        int down = 0;
        for (int q = 0; q < queries; ++q) down += MouseButtonDown(Pointer(), 1);
        // A pass counts as whole when each of its queries found the button down, and as seeing
        // when at least one did. The limit of 2 leaves room for a partly seeing pass, in which the
        // click arrives, next to the whole one.
        wholePasses += down == queries;
        passesSeeing += down > 0;
        ReleaseTimeSlice();
      }
      EXPECT_GE(wholePasses, 1);
      EXPECT_LE(passesSeeing, 2) << "and then it is up";
      // Once the passes are over, no held-back release may remain, or it would leak into whatever
      // polls next.
      EXPECT_FALSE(ReleasePending(MouseDriver));
    }
  }
  ResetSystem({{5, Kind::Press}, {5, Kind::Release}, {20, Kind::Press}});
  while (VirtualNowMs() < 10) EXPECT_FALSE(MouseButtonDown(Pointer(), 1)) << "without the rule the click is lost";
  while (!MouseButtonDown(Pointer(), 1)) {
  }
  EXPECT_EQ(VirtualNowMs(), 20u) << "a later press counts at once";
}

// Common start of the presenting tests. Call it after ResetSystem, as the callers do, since it
// draws on the freshly reset system.
void ShowCrosshair() {
  OpenScriptGraphics();
  FillCursorMasks(Pointer());
  MouseReset(Pointer());
  MouseSetCursor(Pointer(), 7, 7);
  MouseShow(Pointer());
}

TEST_F(ScriptBackendTest, PointerMovesArePresentedAtOnceAndDrawingAtMostSixtyTimesASecond) {
  std::vector<ScriptEvent> script;
  // One move in each millisecond from 200 to 1199, 1000 in all. The x value differs from the one
  // before even where it wraps from 599 to 0, so each event really moves the pointer; with the
  // first picture that makes 1001 presents.
  for (uint32_t ms = 200; ms < 1200; ++ms) script.push_back({ms, Kind::Move, static_cast<int16_t>(ms % 600), 100});
  ResetSystem(script);
  ShowCrosshair();
  SetColor(4);
  Line(0, 10, 639, 10);
  MouseMoveTo(Pointer(), 100, 100);
  EXPECT_EQ(PresentCount(), 0) << "nothing before the program first waits for input";
  while (VirtualNowMs() < 100) MouseX(Pointer());
  EXPECT_EQ(PresentCount(), 1) << "then the finished picture, once";
  while (VirtualNowMs() < 1200) MouseX(Pointer());
  EXPECT_EQ(PresentCount(), 1001) << "every move of the pointer at once";
  // Drawing while the pointer rests: at most one present a frame.
  int before = PresentCount();
  // Each pass draws one line and makes one query, so the picture changes in every millisecond. At
  // one present per 17 ms, 1000 ms have room for 1000 / 17, about 58.8.
  for (int row = 0; VirtualNowMs() < 2200; row = (row + 1) % 480) {
    Line(0, row, 639, row);
    MouseX(Pointer());
  }
  int drawing = PresentCount() - before;
  EXPECT_GE(drawing, 58);  // one every 17 whole milliseconds
  EXPECT_LE(drawing, 61);
  while (VirtualNowMs() < 2217) MouseX(Pointer());
  // The polling went on for another 17 ms after the last line, long enough for a held-back present
  // to go out. Only then is the count a fair base for the idle check.
  EXPECT_FALSE(ScreenChanged());
  int settled = PresentCount();
  for (int i = 0; i < 1000; ++i) MouseX(Pointer());
  EXPECT_EQ(PresentCount(), settled) << "nothing changes, nothing is presented";
}

// A present sends the changed areas only: the pointer's old and new cells, a
// label's row, a panel; a change of the whole window sends it all.
TEST_F(ScriptBackendTest, PresentsSendOnlyWhatChanged) {
  // The expected areas follow from the sizes drawn. The pointer cell is 16 by 16, so a move of 5
  // joins both cells into 21 by 16, while a long move sends two cells. Bar includes both ends: 540
  // - 100 + 1 = 441. The clipped label keeps 640 - 630 = 10 columns and 480 - 475 = 5 rows.
  const struct Case {
    const char* what;
    void (*change)();
    uint64_t pixels;  // at scale 1
  } cases[] = {
      {"a pointer move of 5 to the right", [] { MouseMoveTo(Pointer(), 105, 100); }, 21 * 16},
      {"a pointer move across the screen", [] { MouseMoveTo(Pointer(), 500, 400); }, 2 * 16 * 16},
      {"a label", [] { OutTextXY(0, 10, "Imp"); }, 24 * 8},
      {"a label and a cross far apart", [] { OutTextXY(0, 10, "Imp"); PutPixel(400, 300, 15); }, 24 * 8 + 1},
      {"a panel", [] { SetFillStyle(SolidFill, 1); Bar(100, 100, 540, 380); }, 441 * 281},
      {"a label partly off the frame", [] { OutTextXY(630, 475, "Imp"); }, 10 * 5},
      {"nothing on the frame", [] { Line(-50, -5, -10, -20); }, 0},
      {"the whole window", [] { MarkScreenChanged(); }, 640 * 480},
      {"a redraw of everything that adds one line: its band of tiles", [] {
         // Clearing touches the whole frame, yet the black parts equal what the window already
         // shows. Only the tiles crossed by the line differ, a band 16 rows high over the full
         // width.
         ClearDevice();
         SetColor(4);
         Line(0, 200, 639, 200);
       }, 640 * 16},
  };
  for (int scale : {1, 3}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " at scale " << scale);
      ResetSystem({}, {.scale = scale});
      ShowCrosshair();
      MouseMoveTo(Pointer(), 100, 100);
      while (VirtualNowMs() < 20) MouseX(Pointer());
      // A change still waiting here would be counted with the case's own pixels, so the case stops
      // instead of comparing a false number.
      ASSERT_FALSE(ScreenChanged());
      uint64_t before = PresentedPixelCount();
      c.change();
      while (VirtualNowMs() < 40) MouseX(Pointer());
      // The counter keeps running, so only the difference belongs to the change. It counts window
      // pixels: the label's 192 become 1728 at scale 3.
      EXPECT_EQ(PresentedPixelCount() - before, c.pixels * scale * scale);
    }
  }
}

// Redraws of everything send only the tiles that differ from the window:
// what they leave out must be what the window already shows.
TEST_F(ScriptBackendTest, RedrawsLeaveTheWindowAsTheComposedScreen) {
  ResetSystem({}, {.scale = 2});
  ShowCrosshair();
  static uint8_t screen[kScreenHeight][kScreenWidth];
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ClearDevice();
    SetColor(static_cast<int16_t>(round + 2));
    // The lines shift with each round, so the window must also lose the old ones: a tile that held
    // a line and is now black has to be sent too.
    for (int i = 0; i < 40; ++i) Line(i * 16 + round * 5, 30, 639 - i * 13, 470 - round * 40);
    MouseMoveTo(Pointer(), static_cast<int16_t>(100 + round * 90), 240);
    // 20 ms is more than the 17 ms between presents of drawing, so the round's picture is out
    // before the comparison.
    const uint32_t until = VirtualNowMs() + 20;
    while (VirtualNowMs() < until) MouseX(Pointer());
    ASSERT_FALSE(ScreenChanged());
    ComposeScreen(screen);
    const std::vector<uint8_t>& window = PresentedWindow();
    int wrong = 0;
    for (size_t y = 0; y < size_t{kScreenHeight} * 2; ++y) {
      // The window holds one byte a pixel in rows of kScreenWidth * 2 without padding. Each
      // picture pixel fills a 2 by 2 block, so halving both coordinates finds its source.
      for (size_t x = 0; x < size_t{kScreenWidth} * 2; ++x) wrong += window[y * kScreenWidth * 2 + x] != screen[y / 2][x / 2];
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(ScriptBackendTest, TheScreenPngHoldsThePaletteColoursAndThePointer) {
  TempFolder folder;
  ResetSystem({});
  OpenScriptGraphics();
  SetColor(4);
  Line(0, 10, 639, 10);
  FillCursorMasks(Pointer());
  MouseReset(Pointer());
  MouseSetCursor(Pointer(), 7, 7);
  MouseShow(Pointer());
  MouseMoveTo(Pointer(), 320, 240);
  ASSERT_TRUE(SaveScreenPng(folder.File("screen.png")));
  EXPECT_FALSE(SaveScreenPng(folder.File("missing/screen.png")));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, folder.File("screen.png").c_str())) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  // The format has to be set between the two read calls: PNG_IMAGE_SIZE and the final read both
  // depend on it. Three bytes a pixel make 640 * 480 * 3 = 921600.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  auto rgb = [&](int x, int y) {
    const uint8_t* at = &pixels[(y * 640 + x) * 3];
    return (at[0] << 16) | (at[1] << 8) | at[2];
  };
  EXPECT_EQ(rgb(5, 10), 0xAA0000) << "colour 4 is red";
  EXPECT_EQ(rgb(5, 11), 0x000000);
  EXPECT_EQ(rgb(320, 240), 0xFFFFFF) << "the crosshair over black shows white";
  EXPECT_EQ(rgb(325, 240), 0xFFFFFF);
  // The pointer is laid over the picture only when the screen is composed; the frame below it
  // keeps its black pixel.
  EXPECT_EQ(Frame[240][320], 0);
}
}  // namespace
