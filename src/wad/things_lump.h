// A record added to the level's THINGS lump or taken out of it, in the file at
// once and never half-written.
#pragma once

#include <cstdint>

#include "history/journal.h"
#include "wad/records.h"
#include "wad/wad_file.h"

// Called by WriteBackThing for a change that adds or removes a record. The new
// list is written where no entry points (just after the lump when nothing is
// there, else at the end of the file) and handed to the disk; then the THINGS
// entry's position and size are rewritten in place and handed to the disk, so
// at every instant the entry names the old list or the new one. The journal
// holds the step before either write. An undo that takes back space the
// program appended, with the file as the program left it, gives that space
// back. Refused (written false, nothing written) when the lump is not the
// step's from, the thing is not one of the level's, or the lump is full.
ThingWrite ResizeThings(LevelFile& level, UndoJournalRecord& journal, int16_t n, const ThingChange& change);
