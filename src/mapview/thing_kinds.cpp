#include "mapview/thing_kinds.h"

namespace {
struct TypeRange {
  uint16_t first, last;
  ThingKind kind;
};

// Every type number the two games define; any other is of no known kind.
constexpr TypeRange kTypeRanges[] = {
    {1, 4, ThingKind::Start},       // player starts 1 to 4
    {5, 6, ThingKind::Key},                   // blue and yellow keycards
    {7, 7, ThingKind::Monster},               // spider mastermind
    {8, 8, ThingKind::Ammunition},            // backpack
    {9, 9, ThingKind::Monster},               // shotgun guy
    {10, 10, ThingKind::Decoration},          // bloody mess
    {11, 11, ThingKind::Start},     // deathmatch start
    {12, 12, ThingKind::Decoration},          // bloody mess
    {13, 13, ThingKind::Key},                 // red keycard
    {14, 14, ThingKind::Start},     // teleport destination
    {15, 15, ThingKind::Decoration},          // dead player
    {16, 16, ThingKind::Monster},             // cyberdemon
    {17, 17, ThingKind::Ammunition},          // cell pack
    {18, 37, ThingKind::Decoration},          // corpses, blood, impaled bodies, columns
    {38, 40, ThingKind::Key},                 // skull keys
    {41, 57, ThingKind::Decoration},          // eye, skull, trees, torches, hanging bodies
    {58, 58, ThingKind::Monster},             // spectre
    {59, 63, ThingKind::Decoration},          // hanging bodies
    {64, 69, ThingKind::Monster},             // arch-vile, revenant, mancubus, arachnotron, heavy weapon dude, hell knight
    {70, 70, ThingKind::Decoration},          // burning barrel
    {71, 72, ThingKind::Monster},             // pain elemental, commander keen
    {73, 81, ThingKind::Decoration},          // hanging bodies, pools
    {82, 82, ThingKind::Weapon},              // super shotgun
    {83, 83, ThingKind::PowerUp},             // megasphere
    {84, 84, ThingKind::Monster},             // wolfenstein SS
    {85, 86, ThingKind::Decoration},          // tech lamps
    {87, 87, ThingKind::Start},     // monster spawn spot
    {88, 89, ThingKind::Monster},             // boss brain, its spawn shooter
    {2001, 2006, ThingKind::Weapon},          // shotgun, chaingun, launcher, plasma, chainsaw, BFG
    {2007, 2008, ThingKind::Ammunition},      // clip, shells
    {2010, 2010, ThingKind::Ammunition},      // rocket
    {2011, 2012, ThingKind::HealthOrArmour},  // stimpack, medikit
    {2013, 2013, ThingKind::PowerUp},         // soulsphere
    {2014, 2015, ThingKind::HealthOrArmour},  // health and armour bonuses
    {2018, 2019, ThingKind::HealthOrArmour},  // green and blue armour
    {2022, 2026, ThingKind::PowerUp},         // invulnerability, berserk, invisibility, suit, map
    {2028, 2028, ThingKind::Decoration},      // floor lamp
    {2035, 2035, ThingKind::Decoration},      // barrel
    {2045, 2045, ThingKind::PowerUp},         // light amplification visor
    {2046, 2049, ThingKind::Ammunition},      // box of rockets, cell, box of bullets, box of shells
    {3001, 3006, ThingKind::Monster},         // imp, demon, baron, zombieman, cacodemon, lost soul
};
}  // namespace

ThingKind KindOfType(uint16_t type) {
  for (const TypeRange& range : kTypeRanges) {
    if (type >= range.first && type <= range.last) return range.kind;
  }
  return ThingKind::Other;
}

int16_t KindColor(ThingKind kind) {
  switch (kind) {
    case ThingKind::Monster: return 12;          // light red
    case ThingKind::Weapon:
    case ThingKind::Ammunition: return 14;       // yellow
    case ThingKind::HealthOrArmour: return 10;   // light green
    case ThingKind::Key:
    case ThingKind::PowerUp: return 11;          // light cyan
    case ThingKind::Start: return 15;            // white
    case ThingKind::Decoration: return 7;        // light grey
    case ThingKind::Other: return 13;            // light magenta
  }
  return 13;
}

const char* KindName(ThingKind kind) {
  switch (kind) {
    case ThingKind::Monster: return "Monsters";
    case ThingKind::Weapon: return "Weapons";
    case ThingKind::Ammunition: return "Ammunition";
    case ThingKind::HealthOrArmour: return "Health and armour";
    case ThingKind::Key: return "Keys";
    case ThingKind::PowerUp: return "Power-ups";
    case ThingKind::Decoration: return "Decorations";
    case ThingKind::Start: return "Starts";
    case ThingKind::Other: return "Others";
  }
  return "Others";
}
