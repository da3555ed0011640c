// The kinds of things, from the standard type numbers of DOOM and DOOM II: the
// type list's kinds and, two kinds sharing a colour where noted, the detail view's colours.
#pragma once

#include <cstdint>

// In the order the type list steps through them. Starts take the teleport
// destinations and the monster spawn spot, which share their colour.
enum class ThingKind : uint8_t {
  Monster, Weapon, Ammunition, HealthOrArmour, Key, PowerUp, Decoration, Start, Other,
};
constexpr int kThingKindCount = static_cast<int>(ThingKind::Other) + 1;

ThingKind KindOfType(uint16_t type);
// The colour of the kind's marks, of the default palette.
// Weapons and ammunition share one, keys and power-ups another.
int16_t KindColor(ThingKind kind);
// The kind's name in the type list, plural ("Monsters").
const char* KindName(ThingKind kind);
