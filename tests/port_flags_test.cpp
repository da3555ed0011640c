// The later ports' bits of a thing's flags in the label, the detail view's
// bottom line and the skill views; without them every one reads as before.
#include <gtest/gtest.h>

#include <string>

#include "editor/labels.h"
#include "editor/view_commands.h"
#include "mapview/skill_view.h"

namespace {
TEST(PortFlags, TheLabelShowsTheStoredBitsTheBottomLineThoseHonoured) {
  struct Case {
    int32_t flags;
    const char* label;
    const char* bottom;
  } cases[] = {
      {7 | 8 | 16, "Imp 90 123 A M", ""},
      {0xFF00 | 7, "Imp 90 123", ""},
      {1 | 0x20, "Imp 90 1 noDM", "  noDM"},
      {2 | 0x40 | 0x80, "Imp 90 2 noCoop friend", "  noCoop  friend"},
      {7 | 0x20 | 0x100, "Imp 90 123 noDM", ""},  // those ports ignore it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(ThingLabel("Imp", 90, c.flags), c.label);
    EXPECT_EQ(PortFlagWords(c.flags), c.bottom);
  }
}

TEST(PortFlags, TheMultiplayerViewLeavesOutAThingOfNoMultiplayerGame) {
  struct Case {
    int32_t flags;
    bool shown;
  } cases[] = {
      {7 | 16, true}, {7 | 16 | 0x20, true}, {7 | 16 | 0x40, true}, {7 | 16 | 0x20 | 0x40, false},
      {7 | 16 | 0x20 | 0x40 | 0x100, true}, {7 | 0x20 | 0x40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(ShownInSkillView(Thing{1, 0, 0, 0, 3001, c.flags}, SkillView::MultiplayerOnly), c.shown);
    EXPECT_EQ(ShownInSkillView(Thing{1, 0, 0, 0, 3001, c.flags}, SkillView::Skill3), (c.flags & 16) == 0);
  }
}
}  // namespace
