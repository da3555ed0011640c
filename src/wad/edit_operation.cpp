/*
 * Turns a list of thing edits into one journal step and one write of the list. Edits are first
 * applied in order to copies of the records, and the net result of each touched thing then becomes
 * a part, with additions last. If no thing is added or removed, the parts are rewritten in place;
 * otherwise a whole new list is built, planned, journaled and then written. A separate count sorts
 * a group's parts into kinds.
 */
#include "wad/edit_operation.h"

#include <algorithm>
#include <map>
#include <optional>

#include "format/layout.h"
#include "wad/group_writes.h"
#include "wad/things_lump.h"

namespace {
// A thing the operation touches: its record as the file holds it and as the edits leave it.
struct TouchedThing {
  // held stays as read while now gathers the edits, so several edits of one thing end as a single
  // before-and-after pair.
  ThingRecord held, now;
  bool removed = false;
};

// Starts afresh rather than reusing a half-filled result, so a refusal still has one entry per
// edit, all marked unwritten.
OperationWrite Refused(const EditOperation& operation) {
  OperationWrite refused{false, {}};
  for (const ThingEdit& edit : operation.edits) refused.writes.push_back(ThingWrite{edit.n, {}, {}, false});
  return refused;
}

// Does no range check: the caller must pass a record that lies wholly inside the list.
ThingRecord RecordAt(const std::vector<uint8_t>& list, size_t record) {
  RecordBytes bytes{};
  std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(record * kThingBytes), kThingBytes, bytes.begin());
  return RecordOf(bytes);
}

bool SamePlace(const RecordBytes& a, const RecordBytes& b) { return std::equal(a.begin(), a.begin() + 4, b.begin()); }
bool SameType(const RecordBytes& a, const RecordBytes& b) { return a[6] == b[6] && a[7] == b[7]; }
}  // namespace

OperationWrite CommitOperation(LevelFile& level, UndoJournalRecord& journal, const EditOperation& operation) {
  // No edits count as written, with an empty list of writes.
  if (operation.edits.empty()) return {};
  if (operation.edits.size() == 1) {
    const ThingEdit& edit = operation.edits.front();
    const ThingWrite write = WriteBackThing(level, journal, edit.n, edit.change);
    return OperationWrite{write.written, {write}};
  }
  // From the reads of the records to their write: another instance's change in between would be lost to undo.
  const JournalHold hold(journal, level.file);
  const bool shownFirst = TakeJournaledThingsEntry(level, journal.history);
  const ThingsListRecord held = ReadThingsList(level);
  const size_t records = held.bytes.size() / kThingBytes;

  std::map<int32_t, TouchedThing> touched;  // by place in the list, from 0
  std::vector<ThingRecord> added;
  OperationWrite result{true, {}};
  size_t removals = 0;
  for (const ThingEdit& edit : operation.edits) {
    const ThingChange& change = edit.change;
    if (change.lumpStep) return Refused(operation);
    if (change.added) {
      added.push_back(*change.added);
      result.writes.push_back(ThingWrite{0, *change.added, *change.added, true});
      continue;
    }
    if (edit.n < 1 || edit.n > level.thingCount) return Refused(operation);
    // Thing 1 lies just past the reserved records, at place kReservedThings.
    const int32_t place = edit.n + kReservedThings - 1;
    // Must be asked before the lookup below, which inserts an entry for a new place.
    const bool seen = touched.contains(place);
    TouchedThing& thing = touched[place];
    if (!seen) thing.held = thing.now = RecordAt(held.bytes, static_cast<size_t>(place));
    if (shownFirst && !change.expected && !ShownAs(level, edit.n, BytesOf(thing.held))) return Refused(operation);
    if (thing.removed || (change.removed && seen)) return Refused(operation);
    // Compared with now, not held: a second edit of a thing must expect what the first one left.
    if (change.expected && BytesOf(thing.now) != BytesOf(*change.expected)) return Refused(operation);
    if (change.removed) {
      thing.removed = true;
      ++removals;
      result.writes.push_back(ThingWrite{edit.n, thing.now, thing.now, true});
      continue;
    }
    const ThingRecord before = thing.now;
    thing.now = ApplyChange(thing.now, change);
    result.writes.push_back(ThingWrite{edit.n, before, thing.now, true});
  }

  // In the list the step names: changes and removals by place, then the additions.
  std::vector<ThingPart> parts;
  const bool resizes = removals > 0 || !added.empty();
  // The map runs in ascending place, so the parts do too. Edits that cancel out leave equal bytes
  // and yield no part.
  for (const auto& [place, thing] : touched) {
    const RecordBytes before = BytesOf(thing.held), after = BytesOf(thing.now);
    if (thing.removed) {
      parts.push_back(ThingPart{PartKind::Removal, place, before, before});
    } else if (after != before) {
      // A Change carries a list place when the list is rebuilt, but a file offset when it is
      // rewritten in place.
      const int32_t at = resizes ? place : level.lumps.things.start + place * kThingBytes;
      parts.push_back(ThingPart{PartKind::Change, at, before, after});
    }
  }
  // Additions are placed in the new list: with 10 records and 2 removals, the first one lands at
  // 8.
  const auto kept = static_cast<int32_t>(records - removals);
  for (size_t j = 0; j < added.size(); ++j) {
    const int32_t at = kept + static_cast<int32_t>(j);
    parts.push_back(ThingPart{PartKind::Addition, at, BytesOf(added[j]), BytesOf(added[j])});
  }
  // The inverse of the place reckoning above, giving additions their numbers after the removals
  // have closed up.
  int32_t nextAdded = kept - kReservedThings + 1;
  for (ThingWrite& write : result.writes) {
    // Zero marks an addition here, since edits of existing things were refused below 1.
    if (write.n == 0) write.n = nextAdded++;
  }
  // A change of no byte: nothing to undo, and nothing to write.
  if (parts.empty()) return result;
  // The sum is taken in 64 bits so that it cannot overflow before the comparison.
  if (parts.size() > kJournalParts || int64_t{kept} + int64_t(added.size()) > kMostRecords) return Refused(operation);

  if (!resizes) {
    // One record changed is journaled as a single edit is.
    const ThingPart& only = parts.front();
    const JournalStep step = parts.size() == 1
                                 ? JournalStep{StepKind::Edit, only.at, only.before, only.after}
                                 : JournalStep{StepKind::Edit, only.at, {}, {}, {}, GroupChange{{}, parts}};
    if (!RewriteInPlace(level, journal, parts, true, step)) return Refused(operation);
    return result;
  }
  std::vector<uint8_t> list;
  if (!ListAcross(held.bytes, parts, true, list)) return Refused(operation);
  // In place only when one list is the other's start: the bytes both hold are then never rewritten.
  const size_t common = std::min(list.size(), held.bytes.size());
  // Holding A B C, adding D keeps the shared start and gives true; removing B gives A C, which
  // differs at the second record, so false.
  const bool atEnd = std::equal(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(common), held.bytes.begin());
  const std::optional<ListPlan> plan = PlanList(level, journal, held, list, nullptr, held.now, atEnd);
  if (!plan) return Refused(operation);
  // The step records where the new list goes, so it can only be built once the plan exists. parts
  // is moved from here and must not be read afterwards.
  GroupChange group{ListRewrite{held.entryOffset, held.now, plan->to}, std::move(parts)};
  JournalStepTaken(journal, JournalStep{StepKind::Edit, held.entryOffset, {}, {}, {}, std::move(group)});
  WriteList(level, held, list, *plan);
  return result;
}

// Each part adds to exactly one count, the first test that fits winning: a thing both moved and
// retyped is only a retype.
GroupCounts CountGroup(const GroupChange& group) {
  GroupCounts counts;
  for (const ThingPart& part : group.parts) {
    if (part.kind == PartKind::Addition) {
      ++counts.additions;
    } else if (part.kind == PartKind::Removal) {
      ++counts.removals;
    } else if (!SameType(part.before, part.after)) {
      ++counts.retypes;
    } else if (!SamePlace(part.before, part.after)) {
      ++counts.moves;
    } else {
      ++counts.properties;
    }
  }
  return counts;
}
