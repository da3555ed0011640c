#include "mapview/skill_view.h"

SkillView currentSkillView = SkillView::Every;

namespace {
constexpr uint8_t kSkill12Bit = 0x01;
constexpr uint8_t kSkill3Bit = 0x02;
constexpr uint8_t kSkill45Bit = 0x04;
constexpr uint8_t kMultiplayerOnlyBit = 0x10;
}  // namespace

SkillView NextSkillView(SkillView view) {
  switch (view) {
    case SkillView::Every: return SkillView::Skill12;
    case SkillView::Skill12: return SkillView::Skill3;
    case SkillView::Skill3: return SkillView::Skill45;
    case SkillView::Skill45: return SkillView::MultiplayerOnly;
    case SkillView::MultiplayerOnly: return SkillView::Every;
  }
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

bool ShownInSkillView(const ThingRecord& thing, SkillView view) {
  const uint8_t flags = thing.flagsLow;
  const bool singlePlayer = (flags & kMultiplayerOnlyBit) == 0;
  switch (view) {
    case SkillView::Every: return true;
    case SkillView::Skill12: return singlePlayer && (flags & kSkill12Bit) != 0;
    case SkillView::Skill3: return singlePlayer && (flags & kSkill3Bit) != 0;
    case SkillView::Skill45: return singlePlayer && (flags & kSkill45Bit) != 0;
    case SkillView::MultiplayerOnly: return !singlePlayer;
  }
  return true;
}
