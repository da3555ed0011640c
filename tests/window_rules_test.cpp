// The window backends' shared rules, on a display of our own making: how many
// passes the input of one wake gets before the program sleeps again, and the
// layout and keys both backends give.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/button_feed.h"
#include "platform/crt.h"
#include "platform/mouse_driver.h"
#include "platform/window_rules.h"
#include "support/system_reset.h"

namespace {
struct Input {
  bool action;  // anything but a pointer move
  std::function<void()> feed;
};
// What one wake of the display brings, and what a pass takes in by a look of its own.
struct Wake {
  std::vector<Input> events;
  std::vector<Input> duringFirstPass;
};

std::deque<Wake> wakes;
std::vector<Input> arrived;
std::vector<Input> duringNextPass;
bool nothingLeft = false;
WindowWaits waits;

void TakeWaiting() {
  for (const Input& input : arrived) {
    input.feed();
    NoteInput(waits, input.action);
  }
  arrived.clear();
}

void SleepOnDisplay(uint64_t) {
  if (wakes.empty()) {
    nothingLeft = true;
    waits.shown = false;  // ends the sleep: the program would sleep from here on
    return;
  }
  arrived = wakes.front().events;
  duringNextPass = wakes.front().duringFirstPass;
  wakes.pop_front();
}

void Present() {}

struct PassRecord {
  int keys = 0;
  bool buttonDown = false;
};

// The program's loop: a pass reads the driver and at most one key, then
// waits. With dropping, a pass that finds the button down waits in it until
// it is up, as a drop does, and the drop is done at the next pass.
std::vector<PassRecord> PassesUntilAsleep(std::deque<Wake> script, bool dropping = false, bool* dropDone = nullptr) {
  bool dropPending = false;
  wakes = std::move(script);
  arrived.clear();
  duringNextPass.clear();
  nothingLeft = false;
  waits = WindowWaits{};
  waits.shown = true;
  waits.takeWaiting = TakeWaiting;
  waits.sleepOnDisplay = SleepOnDisplay;
  waits.present = Present;
  std::vector<PassRecord> passes;
  for (;;) {
    WaitForWindow(waits);
    if (nothingLeft) return passes;
    // What comes while the pass runs is taken before its queries, as a pause of its own would.
    if (!duringNextPass.empty()) {
      arrived = duringNextPass;
      duringNextPass.clear();
      TakeWaiting();
    }
    PassRecord pass;
    pass.buttonDown = (MouseDriver.buttons & 1) != 0;
    if (dropPending && dropDone != nullptr) *dropDone = true;
    if (dropping && pass.buttonDown) {
      while ((MouseDriver.buttons & 1) != 0 && !nothingLeft) WaitForWindow(waits);
      dropPending = true;
    }
    if (KeysQueued()) {
      ReadKey();
      pass.keys = 1;
    }
    passes.push_back(pass);
    if (passes.size() > 20) return passes;
  }
}

class WindowRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetSystem({}); }
};

TEST_F(WindowRulesTest, EachWakeGetsThePassesItsInputNeedsAndNoMore) {
  const Input move{false, [] { MovePointer(MouseDriver, 100, 100); }};
  const Input key{true, [] { QueueKey('a'); }};
  const Input press{true, [] { PressButton(MouseDriver, 0); }};
  const Input release{true, [] { ReleaseButton(MouseDriver, 0, true); }};
  struct Case {
    const char* what;
    std::deque<Wake> script;
    size_t passes;
    int keys;
  };
  const std::vector<Case> cases = {
      {"a move", {{{move}, {}}}, 1, 0},
      {"two moves at two wakes", {{{move}, {}}, {{move}, {}}}, 2, 0},
      {"two keys at one wake: one a pass", {{{key, key}, {}}}, 2, 2},
      {"a key that comes while the pass runs", {{{move}, {key}}}, 2, 1},
      {"a key: its pass and one more", {{{key}, {}}}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSystem({});
    const std::vector<PassRecord> passes = PassesUntilAsleep(c.script);
    EXPECT_EQ(passes.size(), c.passes);
    int keys = 0;
    for (const PassRecord& pass : passes) keys += pass.keys;
    EXPECT_EQ(keys, c.keys);
  }
  // A click within one wake, or whose release comes while the pass after the
  // press runs: that pass sees the button down, a later one up, and then the program sleeps.
  for (const std::deque<Wake>& script : {std::deque<Wake>{{{press, release}, {}}}, std::deque<Wake>{{{press}, {release}}}}) {
    ResetSystem({});
    const std::vector<PassRecord> passes = PassesUntilAsleep(script);
    ASSERT_GE(passes.size(), 2u);
    EXPECT_TRUE(passes.front().buttonDown);
    EXPECT_FALSE(passes.back().buttonDown);
    EXPECT_FALSE(ReleasePending(MouseDriver));
  }
  // A drop: the release comes at a wait inside the pass, and the loop's next
  // pass, which writes the drop, comes before the program sleeps.
  ResetSystem({});
  bool dropDone = false;
  PassesUntilAsleep({{{press}, {}}, {{release}, {}}}, true, &dropDone);
  EXPECT_TRUE(dropDone) << "the program slept with the drop unwritten";
}

TEST_F(WindowRulesTest, ThePictureIsCentredAtTheLargestWholeScale) {
  struct Case {
    int width, height;
    WindowLayout layout;
  };
  for (const Case& c : std::vector<Case>{{640, 480, {1, 0, 0}},
                                         {1300, 1000, {2, 10, 20}},
                                         {2560, 1000, {2, 640, 20}},
                                         {600, 400, {1, -20, -40}}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const WindowLayout layout = FittedLayout(c.width, c.height);
    EXPECT_EQ(layout.scale, c.layout.scale);
    EXPECT_EQ(layout.originX, c.layout.originX);
    EXPECT_EQ(layout.originY, c.layout.originY);
  }
  EXPECT_EQ(PictureCoordinate(9, 10, 2), -1) << "left of the picture rounds down";
  EXPECT_EQ(PictureCoordinate(13, 10, 2), 1);
  EXPECT_EQ(FittingScale(2600, 2000), 4);
  EXPECT_EQ(FittingScale(1024, 768), 1);
  EXPECT_EQ(FittingScale(0, 0), 0) << "a desktop of unknown size";
}
}  // namespace
