/*
 * Cycles through the skill views, names them, and decides from a thing's flags whether a view
 * shows it, a test that drawing and the hit test share so that they agree.
 */
#include "mapview/skill_view.h"

#include "wad/records.h"
#include "wad/thing_flags.h"


SkillView NextSkillView(SkillView view) {
  switch (view) {
    case SkillView::Every: return SkillView::Skill12;
    case SkillView::Skill12: return SkillView::Skill3;
    case SkillView::Skill3: return SkillView::Skill45;
    case SkillView::Skill45: return SkillView::MultiplayerOnly;
    case SkillView::MultiplayerOnly: return SkillView::Every;
  }
  // Reached only by a value that is none of the enumerators.
  return SkillView::Every;
}

std::string SkillViewName(SkillView view) {
  switch (view) {
    case SkillView::Every: return "";
    case SkillView::Skill12: return "skill 1-2";
    case SkillView::Skill3: return "skill 3";
    case SkillView::Skill45: return "skill 4-5";
    case SkillView::MultiplayerOnly: return "multiplayer only";
  }
  return "";
}

bool ShownInSkillView(const Thing& thing, SkillView view) {
  const int32_t flags = thing.flags;
  // The three skill views drop a thing with the multiplayer-only bit whatever its skill bits say;
  // the last view requires that bit and ignores the skill bits.
  const bool singlePlayer = (flags & kMultiplayerOnly) == 0;
  switch (view) {
    case SkillView::Every: return true;
    case SkillView::Skill12: return singlePlayer && (flags & kSkillsEasy) != 0;
    case SkillView::Skill3: return singlePlayer && (flags & kSkillMedium) != 0;
    case SkillView::Skill45: return singlePlayer && (flags & kSkillsHard) != 0;
    // Kept out of co-op and deathmatch by the later ports' bits, it is in no game of this view.
    case SkillView::MultiplayerOnly: return !singlePlayer && (ModesOfFlags(flags) & (kCoop | kDeathmatch)) != 0;
  }
  return true;
}
