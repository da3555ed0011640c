// The writes of a step of several changes, shared by the edit and its undo and redo.
#pragma once

#include <cstdint>
#include <vector>

#include "history/journal.h"
#include "wad/wad_file.h"

// The list a group's parts lead to from this one: forward from the list before
// (to the list after), else back from the list after. False when the list does
// not hold the parts' bytes where they say, or the parts are out of order.
bool ListAcross(const std::vector<uint8_t>& list, const std::vector<ThingPart>& parts, bool forward,
                std::vector<uint8_t>& out);

// Record changes in place: checks that every record holds its bytes on the side
// the step leaves (forward: before), then, with the step in the journal, writes the bytes from the first record to the last in one write,
// those between as the file holds them. False, nothing written, when a record
// does not; the parts must lie in the level's THINGS lump, by rising offset.
bool RewriteInPlace(LevelFile& level, UndoJournalRecord& journal, const std::vector<ThingPart>& parts, bool forward,
                    const JournalStep& step);
