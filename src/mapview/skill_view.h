// Which things are shown: every thing, or those of one skill or of multiplayer only.
#pragma once

#include <cstdint>
#include <string>

#include "wad/thing.h"

enum class SkillView : uint8_t { Every, Skill12, Skill3, Skill45, MultiplayerOnly };

// Every, then each of the others in turn, then Every again.
SkillView NextSkillView(SkillView view);
// "" for Every, else the words the window title ends in ("skill 3").
std::string SkillViewName(SkillView view);
// Whether the thing appears in the view, by the skill bits of its flags; the
// multiplayer-only view leaves out a thing the later ports' bits keep out of
// both co-op and deathmatch.
bool ShownInSkillView(const Thing& thing, SkillView view);
