// A record added to the level's THINGS lump or taken out of it, in the file at
// once and never half-written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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
// shownFirst: a thing removed must hold the bytes the last walk read for it
// (the list may have moved under the run's numbers).
ThingWrite ResizeThings(LevelFile& level, UndoJournalRecord& journal, int32_t n, const ThingChange& change,
                        bool shownFirst = false);

// Under a journal hold, before a write reads the level: when the THINGS entry
// no longer names the list the run knows but a list a step of the journal's
// history left, for this entry and with the bytes the step recorded (another
// instance's step on this file), the run takes the entry as the file holds it
// and sets level.thingsEntryTaken. Returns whether it did; any other change is
// left to CheckWadStillOpenFile. Leaves the file position anywhere.
bool TakeJournaledThingsEntry(LevelFile& level, const EditHistory& history);
// At start-up, after OpenJournal: the space the journal's settleBytes names is
// given back only when the file shows it is the step's own: the list appended
// (or its start, a write cut short) or the list given back, by their length and
// their check. Bytes the program did not append are never cut.
void SettleAppendedSpace(LevelFile& level, const UndoJournalRecord& journal);
// Whether editable thing n holds these bytes in the lump as the last walk read it.
bool ShownAs(const LevelFile& level, int32_t n, const RecordBytes& bytes);

// The most records a THINGS lump can hold: its size field is 32-bit.
constexpr int64_t kMostRecords = INT32_MAX / kThingBytes;

// The THINGS list as the file holds it now, and its directory entry's fields.
struct ThingsListRecord {
  int32_t position, sizeBytes, nextPosition, entryOffset;
  int64_t fileBytes;
  std::vector<uint8_t> bytes;
  LumpState now;
};
// Checks the file as a write-back does, then reads the list whole.
ThingsListRecord ReadThingsList(LevelFile& level);
// Where a new list goes, by ResizeThings' rules, and the lump's states around it.
struct ListPlan {
  int32_t target, sizeField;
  LumpState from, to;
  size_t first, last;  // the bytes of the list that differ from what the target holds
};
// journaled: an undo's or a redo's state, where the journal put the list (from
// is then the journal's own); else from is the list's state now, and atEnd says
// the new list only grows or shrinks at its end. Nothing when it cannot be
// written: no room below 2 GiB, or its place is pointed to.
std::optional<ListPlan> PlanList(LevelFile& level, const UndoJournalRecord& journal, const ThingsListRecord& held,
                                 const std::vector<uint8_t>& list, const LumpState* journaled, const LumpState& from,
                                 bool atEnd);
// Once the journal holds the step: the list, then the entry, each handed to the disk.
void WriteList(LevelFile& level, const ThingsListRecord& held, const std::vector<uint8_t>& list, const ListPlan& plan);
