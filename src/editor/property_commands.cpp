// The property keys: turns and flag switches, on the carried thing or the one named.
#include "editor/carry.h"
#include "editor/commands.h"
#include "wad/records.h"
#include "wad/thing_flags.h"

// Binds each property key to one call of EditProperty, which takes a number of turn steps and a
// mask of flags to switch. The two turn commands pass 1 or -1 with an empty mask; the switches
// pass no turn and their own mask, so no key changes both.
void TurnCounterClockwiseCommand(EditorRun& run) { EditProperty(run, 1, 0); }
void TurnClockwiseCommand(EditorRun& run) { EditProperty(run, -1, 0); }
void SwitchSkillsEasyCommand(EditorRun& run) { EditProperty(run, 0, kSkillsEasy); }
void SwitchSkillMediumCommand(EditorRun& run) { EditProperty(run, 0, kSkillMedium); }
void SwitchSkillsHardCommand(EditorRun& run) { EditProperty(run, 0, kSkillsHard); }
void SwitchAmbushCommand(EditorRun& run) { EditProperty(run, 0, kAmbush); }
void SwitchMultiplayerOnlyCommand(EditorRun& run) { EditProperty(run, 0, kMultiplayerOnly); }
void SwitchNotDeathmatchCommand(EditorRun& run) { EditProperty(run, 0, kNotDeathmatch); }
void SwitchNotCoopCommand(EditorRun& run) { EditProperty(run, 0, kNotCoop); }
void SwitchFriendlyCommand(EditorRun& run) { EditProperty(run, 0, kFriendly); }
