// Many things at once on the E1M1 scene: a box, Shift and a click, Ctrl+A; the
// group moved, turned, switched, copied, pasted and removed, each one step of
// the journal, and undo back to the original file byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/keys.h"
#include "platform/crt.h"
#include "support/e1m1_scene.h"
#include "support/edit_steps.h"
#include "support/program_run.h"
#include "support/things_list.h"
#include "support/wad_builder.h"

namespace {
ThingSpec MovedTo(ThingSpec thing, int x, int y) {
  thing.x = UnprojectedX(x);
  thing.y = UnprojectedY(y);
  return thing;
}
ThingSpec With(ThingSpec thing, int16_t angle, int16_t flags) {
  thing.angle = angle;
  thing.flags = flags;
  return thing;
}

// The left button pressed at one point and released at another.
Adds Box(int x1, int y1, int x2, int y2) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x1, y1));
    script.push_back(PressAt(at + 100, 0));
    script.push_back(MoveAt(at + 300, (x1 + x2) / 2, (y1 + y2) / 2));
    script.push_back(MoveAt(at + 500, x2, y2));
    script.push_back(ReleaseAt(at + 700, 0));
  };
}
Adds ShiftClickOn(int x, int y) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x, y));
    script.push_back(ShiftPressAt(at + 500, 0));
    script.push_back(ReleaseAt(at + 520, 0));
  };
}
Adds KeyAtPoint(int x, int y, char key) {
  return [=](std::vector<ScriptEvent>& script, uint32_t at) {
    script.push_back(MoveAt(at, x, y));
    script.push_back(KeyAt(at + 500, key));
  };
}

class SelectionTest : public E1M1SceneTest {
 protected:
  void Run(const std::vector<Adds>& steps) {
    folder.Write("doom.wad", original);
    std::filesystem::remove_all(folder.JournalFolder());
    const ProgramResult result = RunProgram("1\n1\n", ScriptOf(steps));
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
  }
};

TEST_F(SelectionTest, EachGroupEditIsOneStepAndUndoingAllGivesBackTheOriginal) {
  const std::vector<ThingSpec> reserved(kSceneThings.begin(), kSceneThings.begin() + 4);
  const ThingSpec imp = kSceneThings[4], human = kSceneThings[5], other = kSceneThings[6];
  auto list = [&](const std::vector<ThingSpec>& things) {
    std::vector<ThingSpec> all = reserved;
    all.insert(all.end(), things.begin(), things.end());
    return all;
  };
  // Moved by (40, 22) pixels, 8 map units each at the scene's scale.
  const ThingSpec imp1 = MovedTo(imp, 300, 200), human1 = MovedTo(human, 310, 200);
  const ThingSpec imp2 = With(imp1, 45, 0x0C04), human2 = With(human1, 135, 0x0102);       // turned clockwise
  const ThingSpec imp3 = With(imp2, 45, 0x0C0C), human3 = With(human2, 135, 0x010A);       // ambush on both
  const ThingSpec imp4 = With(imp3, 45, 0x0C0E), human4 = human3;                          // skill 3: the imp lacked it
  const ThingSpec imp5 = With(imp4, 45, 0x0C0C), human5 = With(human4, 135, 0x0108);       // all had it: cleared
  // Pasted in record order, the first at the pointer and the rest at their offsets from it.
  const ThingSpec pastedImp = MovedTo(imp5, 400, 300), pastedHuman = MovedTo(human5, 410, 300),
                  other1 = With(other, 270, 0);
  ThingSpec pastedOther = other1;  // the same map offset from the first, which need not fall on a pixel
  pastedOther.x = static_cast<int16_t>(pastedImp.x + (other1.x - imp5.x));
  pastedOther.y = static_cast<int16_t>(pastedImp.y + (other1.y - imp5.y));
  const std::vector<ThingSpec> pasted = list({imp5, human5, other1, pastedImp, pastedHuman, pastedOther});
  struct Step {
    const char* what;
    Adds add;
    std::vector<ThingSpec> things;
    const char* hover = nullptr;  // checked when given
  } steps[] = {
      {"a box over the imp and the former human", Box(255, 170, 275, 185), list({imp, human, other}),
       "2 things selected"},
      {"the group moved", Move(260, 300, 200), list({imp1, human1, other}), "moved 2 things"},
      {"put down where it stood: nothing written, nothing told", [](std::vector<ScriptEvent>& script, uint32_t at) {
         script.push_back(MoveAt(at, 400, 400));
         ClickOn(script, at + 500, 300, 200, 0);
         ClickOn(script, at + 1500, 300, 200, 0);
       },
       list({imp1, human1, other}), "Imp 90 3"},
      {"turned clockwise", KeyAtPoint(400, 400, '.'), list({imp2, human2, other}), "turned 2 things"},
      {"ambush: set on both", KeyAtPoint(400, 400, 'a'), list({imp3, human3, other})},
      {"skill 3: set where it lacks", KeyAtPoint(310, 200, '2'), list({imp4, human4, other})},
      {"skill 3 again: cleared on both", KeyAtPoint(400, 400, '2'), list({imp5, human5, other})},
      {"a key on a thing not selected acts on it alone", KeyAtPoint(280, kRow, 'm'), list({imp5, human5, other1})},
      {"Shift and a click add it", ShiftClickOn(280, kRow), list({imp5, human5, other1}), "Trash 270 -"},
      {"copied and pasted", [](std::vector<ScriptEvent>& script, uint32_t at) {
         script.push_back(MoveAt(at, 400, 400));
         script.push_back(KeyAt(at + 300, kControlC));
         script.push_back(MoveAt(at + 600, 400, 300));
         script.push_back(KeyAt(at + 900, kControlV));
       },
       pasted, "pasted 3 things"},
      {"Ctrl+A and Delete remove every thing", [](std::vector<ScriptEvent>& script, uint32_t at) {
         script.push_back(MoveAt(at, 500, 400));
         script.push_back(KeyAt(at + 300, kControlA));
         ExtendedKeyAt(script, at + 600, kDeleteScanCode);
       },
       list({}), "deleted 6 things"},
      {"u: all back", Key('u'), pasted, "undid removal of 6 things"},
      {"u: the paste", Key('u'), list({imp5, human5, other1}), "undid addition of 3 things"},
      {"u", Key('u'), list({imp5, human5, other})},
      {"u", Key('u'), list({imp4, human4, other})},
      {"u", Key('u'), list({imp3, human3, other})},
      {"u", Key('u'), list({imp2, human2, other})},
      {"u", Key('u'), list({imp1, human1, other})},
      {"u: the original", Key('u'), list({imp, human, other}), "undid move of 2 things"},
      {"r: the move again", Key('r'), list({imp1, human1, other}), "redid move of 2 things"},
  };
  const size_t originalAt = 18;
  for (size_t last = 0; last < std::size(steps); ++last) {
    const Step& step = steps[last];
    SCOPED_TRACE("step " + std::to_string(last + 1) + ": " + step.what);
    std::vector<Adds> adds;
    for (size_t i = 0; i <= last; ++i) adds.push_back(steps[i].add);
    Run(adds);
    ExpectOnlyThingsChanged(original, folder.Read("doom.wad"), step.things, true);
    if (last == originalAt) {
      EXPECT_TRUE(folder.Read("doom.wad") == original) << "byte for byte, its length included";
    }
    if (step.hover != nullptr) {
      EXPECT_EQ(TestRun().session.hover.label, step.hover);
    }
  }
}

TEST_F(SelectionTest, ARightClickOnASelectedThingRetypesTheGroupAsOneStep) {
  const ThingSpec imp = kSceneThings[4], human = kSceneThings[5], other = kSceneThings[6];
  auto barrel = [](ThingSpec thing) {
    thing.type = 2035;
    thing.flags = static_cast<int16_t>((thing.flags & 0xFF00) | 7);  // every skill, as a single retype
    return thing;
  };
  std::vector<ThingSpec> retyped(kSceneThings.begin(), kSceneThings.begin() + 4);
  retyped.insert(retyped.end(), {barrel(imp), barrel(human), other});
  Run({Box(255, 170, 275, 185), RetypeToBarrel(270)});
  ExpectOnlyThingsChanged(original, folder.Read("doom.wad"), retyped, true);
  EXPECT_EQ(TestRun().session.hover.label, "retyped 2 things");
  Run({Box(255, 170, 275, 185), RetypeToBarrel(270), Key('u')});
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "one undo takes back both";
  Run({Box(255, 170, 275, 185), RetypeToBarrel(270), Key('u'), Key('r')});
  ExpectOnlyThingsChanged(original, folder.Read("doom.wad"), retyped, true);
}

// A game file past 2 GiB: a new list cannot go after it, so a group paste is
// refused for want of room, as a single paste is, not for another program's change.
TEST_F(SelectionTest, APasteWithNoRoomForTheListSaysSo) {
  folder.Write("doom.wad", original);
  const uintmax_t length = (uintmax_t{1} << 31) + 4096;
  std::filesystem::resize_file(folder.File("doom.wad"), length);  // sparse
  std::vector<Adds> steps = {Box(255, 170, 275, 185), [](std::vector<ScriptEvent>& script, uint32_t at) {
                               script.push_back(MoveAt(at, 400, 400));
                               script.push_back(KeyAt(at + 300, kControlC));
                               script.push_back(MoveAt(at + 600, 400, 300));
                               script.push_back(KeyAt(at + 900, kControlV));
                             }};
  const ProgramResult result = RunProgram("1\n1\n", ScriptOf(steps));
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(TestRun().session.hover.label, "no room for more things");
  EXPECT_EQ(std::filesystem::file_size(folder.File("doom.wad")), length);
  std::ifstream file(folder.File("doom.wad"), std::ios::binary);
  std::string head(original.size(), '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  EXPECT_TRUE(head == original) << "nothing written";
}

// A key while the group is carried, the pointer on a thing left out of it: the
// thing keeps its flags, and the drop is the only edit.
TEST_F(SelectionTest, AKeyWhileTheGroupIsCarriedEditsNoThingUnderThePointer) {
  const ThingSpec imp = kSceneThings[4], human = kSceneThings[5], other = kSceneThings[6];
  Run({Box(255, 170, 275, 185), [](std::vector<ScriptEvent>& script, uint32_t at) {
         ClickOn(script, at, 260, kRow, 0);
         script.push_back(MoveAt(at + 600, 280, kRow));
         script.push_back(KeyAt(at + 1200, 'm'));
         ClickOn(script, at + 1800, 280, kRow, 0);
       },
       Key('u')});
  std::vector<ThingSpec> list(kSceneThings.begin(), kSceneThings.begin() + 4);
  list.insert(list.end(), {imp, human, other});
  ExpectOnlyThingsChanged(original, folder.Read("doom.wad"), list, true);
  EXPECT_TRUE(folder.Read("doom.wad") == original) << "one undo takes back all that was written";
}

// In the skill 3 view only the former human is shown: a switch that takes it
// out of the view takes it out of the selection, and a Delete then removes nothing.
TEST_F(SelectionTest, AThingThatLeavesTheSkillViewLeavesTheSelection) {
  const std::vector<ThingSpec> reserved(kSceneThings.begin(), kSceneThings.begin() + 4);
  ThingSpec human = kSceneThings[5];
  human.flags = 0x0100;  // skill 3's bit cleared
  Run({Key('s'), Key('s'), Box(255, 170, 285, 185), PointerTo(420, 420)});
  EXPECT_EQ(TestRun().session.hover.label, "1 thing selected");
  Run({Key('s'), Key('s'), Box(255, 170, 285, 185), KeyAtPoint(420, 420, '2'), PointerTo(421, 420), PointerTo(420, 420),
       ExtendedKey(kDeleteScanCode), PointerTo(422, 420)});
  EXPECT_EQ(TestRun().session.hover.label, "nothing");
  std::vector<ThingSpec> things = reserved;
  things.insert(things.end(), {kSceneThings[4], human, kSceneThings[6]});
  ExpectOnlyThingsChanged(original, folder.Read("doom.wad"), things, true);
}

TEST_F(SelectionTest, WithNothingSelectedAClickOnEmptyFloorDoesNothingAndCtrlDClears) {
  Run({Box(400, 400, 400, 400), PointerTo(420, 420)});
  EXPECT_EQ(TestRun().session.hover.label, "nothing");
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  Run({Box(255, 170, 285, 185), Key(kControlD), PointerTo(420, 420)});
  EXPECT_EQ(TestRun().session.hover.label, "nothing");
  Run({Box(255, 170, 285, 185), Box(400, 400, 400, 400), PointerTo(420, 420)});
  EXPECT_EQ(TestRun().session.hover.label, "nothing") << "a click on empty floor clears the selection";
  Run({Box(255, 170, 285, 185), PointerTo(420, 420)});
  EXPECT_EQ(TestRun().session.hover.label, "3 things selected");
  EXPECT_TRUE(CrossAt(260, kRow, 9) && CrossAt(270, kRow, 9) && CrossAt(280, kRow, 9)) << "drawn in their own colour";
}
}  // namespace
