// The handlers of the key table: each takes the run, and reads the pass's
// pointer and state from it. Each is defined in the file of its capability.
#pragma once

#include "editor/editor_run.h"

// history_commands.cpp
void UndoCommand(EditorRun& run);
void RedoCommand(EditorRun& run);
// property_commands.cpp
void TurnCounterClockwiseCommand(EditorRun& run);
void TurnClockwiseCommand(EditorRun& run);
void SwitchSkillsEasyCommand(EditorRun& run);
void SwitchSkillMediumCommand(EditorRun& run);
void SwitchSkillsHardCommand(EditorRun& run);
void SwitchAmbushCommand(EditorRun& run);
void SwitchMultiplayerOnlyCommand(EditorRun& run);
void SwitchNotDeathmatchCommand(EditorRun& run);
void SwitchNotCoopCommand(EditorRun& run);
void SwitchFriendlyCommand(EditorRun& run);
// view_commands.cpp
void ZoomInCommand(EditorRun& run);
void ZoomOutCommand(EditorRun& run);
void NextSkillViewCommand(EditorRun& run);
void OpeningViewCommand(EditorRun& run);
void PanUpCommand(EditorRun& run);
void PanDownCommand(EditorRun& run);
void PanLeftCommand(EditorRun& run);
void PanRightCommand(EditorRun& run);
void SwitchDetailViewCommand(EditorRun& run);
// find_commands.cpp
void NextInStackCommand(EditorRun& run);
void FindTypeCommand(EditorRun& run);
void FindNextCommand(EditorRun& run);
void FindPreviousCommand(EditorRun& run);
// list_commands.cpp
void InsertThingCommand(EditorRun& run);
void DeleteThingCommand(EditorRun& run);
void CopyThingCommand(EditorRun& run);
void PasteThingCommand(EditorRun& run);
// selection.cpp
void SelectAllCommand(EditorRun& run);
void ClearSelectionCommand(EditorRun& run);
// levels.cpp
void NextLevelCommand(EditorRun& run);
void PreviousLevelCommand(EditorRun& run);
void LevelListCommand(EditorRun& run);
void OpenOfferedLevelCommand(EditorRun& run);
// check_commands.cpp
void CheckLevelCommand(EditorRun& run);
// edit_loop.cpp
[[noreturn]] void QuitCommand(EditorRun& run);
void PlayLevelCommand(EditorRun& run);
void ShowKeysCommand(EditorRun& run);
