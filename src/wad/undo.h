// Undo and redo of the game file's record changes, through the journal.
#pragma once

#include "wad/journal.h"

enum class UndoOutcome { Done, NothingToDo, ChangedElsewhere };

// Takes back the last edit done, or redoes the last one undone. The record
// must hold exactly the bytes the step starts from (another program may have
// changed it since); otherwise nothing is written. The step is in the journal
// before the record is written, as every edit is. step is the step found.
UndoOutcome UndoLastEdit(JournalStep& step);
UndoOutcome RedoLastUndone(JournalStep& step);
