#include "wad/things_lump.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "format/byte_order.h"
#include "format/layout.h"
#include "platform/process.h"
#include "wad/group_writes.h"

namespace {
constexpr int kThingsEntry = 1;  // of the level's entries as LocateLevelLumps noted them

using Bytes = std::vector<uint8_t>;

// The bytes from start on, at most count of them: fewer where the file ends.
Bytes ReadUpTo(LevelFile& level, int64_t start, int64_t count, int64_t fileBytes) {
  const int64_t held = std::clamp<int64_t>(fileBytes - start, 0, count);
  Bytes bytes(static_cast<size_t>(held));
  if (held == 0) return bytes;
  CheckIo(FileSeek(level.file, static_cast<int32_t>(start), static_cast<int32_t>(held)));
  CheckIo(FileReadBytes(level.file, bytes.data(), static_cast<int>(held)));
  return bytes;
}

// Every byte is attempted, then the flush; a failure leaves the file's length as it was.
void WriteAt(LevelFile& level, int64_t start, const uint8_t* bytes, size_t count, int64_t fileBytes) {
  CheckIo(FileSeek(level.file, static_cast<int32_t>(start), static_cast<int32_t>(count)));
  int result = 0;
  for (size_t i = 0; i < count; ++i) {
    const int byteResult = FileWriteByte(level.file, bytes[i]);
    if (result == 0) result = byteResult;
  }
  if (int flushed = FileFlush(level.file); result == 0) result = flushed;
  if (result != 0 && start + static_cast<int64_t>(count) > fileBytes) {
    FileTruncate(level.file, static_cast<int32_t>(fileBytes));
  }
  CheckIo(result);
}

// Whether an entry of these fields gives the list: its span holds exactly the list's bytes.
bool EntryGivesList(int32_t position, int32_t sizeBytes, int32_t nextPosition, int32_t listBytes) {
  const LumpSpan span = SpanOfEntry(position, sizeBytes, nextPosition);
  return span.start == position && SpanBytes(span) == listBytes;
}

// Where the space the program appended begins, as the history knows it: the
// file's length before the first list or record it wrote past the end; the
// file's end when the history holds none.
int64_t AppendedFrom(const EditHistory& history, int64_t fileBytes) {
  int64_t from = fileBytes;
  for (const RecordChange& edit : history.edits) {
    if (edit.lump && edit.lump->to.fileBytes > edit.lump->from.fileBytes) {
      from = std::min<int64_t>(from, edit.lump->from.fileBytes);
    }
    if (edit.group && edit.group->list && edit.group->list->to.fileBytes > edit.group->list->from.fileBytes) {
      from = std::min<int64_t>(from, edit.group->list->from.fileBytes);
    }
  }
  return from;
}

LumpState StateOf(int32_t position, int32_t sizeBytes, int64_t fileBytes, const Bytes& list) {
  return LumpState{position, sizeBytes, static_cast<int32_t>(fileBytes), BytesCheck(list.data(), list.size())};
}

// The list states of an edit of the history, for this THINGS entry, as the edit made them.
const ListRewrite* ListOf(const RecordChange& edit, int32_t entryAt, ListRewrite& scratch) {
  if (edit.lump && edit.lump->entryOffset == entryAt) {
    scratch = ListRewrite{entryAt, edit.lump->from, edit.lump->to};
    return &scratch;
  }
  if (edit.group && edit.group->list && edit.group->list->entryOffset == entryAt) return &*edit.group->list;
  return nullptr;
}

// Whether an undo or a redo may put the THINGS entry on this state of the
// journal's: a size of whole records (and the part record the list had before
// the history's first change of it), inside the file's length the state records,
// overlapping neither the header, the directory nor any other lump.
bool StateTheProgramWrote(LevelFile& level, const EditHistory& history, const ThingsListRecord& held,
                          const LumpState& state, size_t listBytes) {
  int32_t firstSize = -1;
  ListRewrite scratch{};
  for (const RecordChange& edit : history.edits) {
    if (const ListRewrite* list = ListOf(edit, held.entryOffset, scratch)) {
      firstSize = list->from.sizeBytes;
      break;
    }
  }
  // A part record after the last (a lump of 7 bytes) stays last in every list the program writes.
  const int32_t tailBytes = state.sizeBytes % kThingBytes;
  if (state.sizeBytes < 0 || (tailBytes != 0 && (firstSize < 0 || tailBytes != firstSize % kThingBytes))) return false;
  // An undo may put a list back past the end of the file the program cut, but
  // never past the length the file had when the program wrote it there.
  const int64_t end = int64_t{state.position} + state.sizeBytes;
  if (state.position < 0 || end > state.fileBytes || static_cast<int64_t>(listBytes) > state.sizeBytes) return false;
  return end == state.position || SpaceUnreferencedBut(level, state.position, end, held.entryOffset);
}

// The list a step leads to from the list it leaves; false when the list does not hold the step's bytes.
bool ListAfterStep(const JournalStep& step, const Bytes& from, Bytes& out) {
  if (step.group) return ListAcross(from, step.group->parts, step.kind != StepKind::Undo, out);
  if (!step.lump) return false;
  const LumpChange& change = *step.lump;
  const int64_t at = int64_t{change.record} * kThingBytes;
  out = from;
  if (change.record < 0 || at + (change.adds ? 0 : kThingBytes) > static_cast<int64_t>(from.size())) return false;
  const auto place = out.begin() + static_cast<std::ptrdiff_t>(at);
  if (change.adds) {
    out.insert(place, change.bytes.begin(), change.bytes.end());
    return true;
  }
  if (!std::equal(change.bytes.begin(), change.bytes.end(), place)) return false;
  out.erase(place, place + kThingBytes);
  return true;
}
}  // namespace

void SettleAppendedSpace(LevelFile& level, const UndoJournalRecord& journal) {
  if (journal.settleBytes < 0) return;
  const auto states = ListStatesOf(journal.settleStep);
  if (!states) return;
  const auto& [from, to] = *states;
  int64_t fileBytes = 0;
  CheckIo(FileSize(level.file, fileBytes));
  const int32_t nextPosition = FieldAt(level.entries.window[kThingsEntry] + kStepNextPositionAt);
  const auto checked = [&](const LumpState& state, Bytes& list) {
    if (state.position < 0) return false;
    const LumpSpan span = SpanOfEntry(state.position, state.sizeBytes, nextPosition);
    list = ReadUpTo(level, span.start, SpanBytes(span), fileBytes);
    return static_cast<int64_t>(list.size()) == SpanBytes(span) && BytesCheck(list.data(), list.size()) == state.check;
  };
  Bytes list;
  if (journal.settleDone) {
    // Given back but not cut: the file still ends with the list the step left, as the journal knows it.
    if (fileBytes != from.fileBytes || !checked(from, list) ||
        from.position + static_cast<int64_t>(list.size()) != from.fileBytes) {
      return;
    }
  } else {
    // Appended but never named: what follows the old length is the start of the list the step wrote.
    Bytes appended;
    if (fileBytes <= from.fileBytes || fileBytes > to.fileBytes || to.position > from.fileBytes ||
        !checked(from, list) || !ListAfterStep(journal.settleStep, list, appended) ||
        static_cast<int64_t>(appended.size()) != to.fileBytes - to.position ||
        BytesCheck(appended.data(), appended.size()) != to.check) {
      return;
    }
    const Bytes tail = ReadUpTo(level, from.fileBytes, fileBytes - from.fileBytes, fileBytes);
    if (!std::equal(tail.begin(), tail.end(), appended.begin() + (from.fileBytes - to.position))) return;
  }
  GiveBackSpace(level, journal.settleBytes);
}

bool TakeJournaledThingsEntry(LevelFile& level, const EditHistory& history) {
  uint8_t offset[4];
  if (FileSeek(level.file, kHeaderDirectoryAt, 4) != 0 || FileReadBytes(level.file, offset, 4) != 0) return false;
  const int64_t entryAt = int64_t{FieldAt(offset)} + level.entries.entryOffset[kThingsEntry];
  if (entryAt < 0 || entryAt > INT32_MAX) return false;
  const uint8_t* known = level.entries.window[kThingsEntry];
  uint8_t window[kDirectoryStepBytes];
  if (FileSeek(level.file, static_cast<int32_t>(entryAt), sizeof window) != 0 ||
      FileReadBytes(level.file, window, sizeof window) != 0) {
    return false;
  }
  if (std::equal(window, window + sizeof window, known)) {
    // The entry the run knows: a list a read followed (FollowThingsEntry) is not the one written to.
    if (level.thingsSpanFollowed) TakeOwnThingsEntry(level, FieldAt(known + kEntryPositionAt), FieldAt(known + kEntrySizeAt));
    return false;
  }
  // Only the position and size fields may differ: the name and the next entry's position are the level's.
  if (!std::equal(window + kEntryNameAt, window + sizeof window, known + kEntryNameAt)) return false;
  const int32_t position = FieldAt(window + kEntryPositionAt), sizeBytes = FieldAt(window + kEntrySizeAt);
  std::vector<uint32_t> checks;
  const auto note = [&](int32_t stepEntry, const LumpState& state) {
    if (stepEntry == entryAt && state.position == position && state.sizeBytes == sizeBytes) checks.push_back(state.check);
  };
  for (const RecordChange& edit : history.edits) {
    if (edit.lump) {
      note(edit.lump->entryOffset, edit.lump->from);
      note(edit.lump->entryOffset, edit.lump->to);
    }
    if (edit.group && edit.group->list) {
      note(edit.group->list->entryOffset, edit.group->list->from);
      note(edit.group->list->entryOffset, edit.group->list->to);
    }
  }
  if (checks.empty()) return false;
  const LumpSpan span = SpanOfEntry(position, sizeBytes, FieldAt(window + kStepNextPositionAt));
  int64_t fileBytes = 0;
  if (FileSize(level.file, fileBytes) != 0 || span.start < 0 || int64_t{span.start} + SpanBytes(span) > fileBytes) {
    return false;
  }
  const Bytes list = ReadUpTo(level, span.start, SpanBytes(span), fileBytes);
  if (std::find(checks.begin(), checks.end(), BytesCheck(list.data(), list.size())) == checks.end()) return false;
  TakeOwnThingsEntry(level, position, sizeBytes);
  level.thingsEntryTaken = true;
  return true;
}

bool ShownAs(const LevelFile& level, int32_t n, const RecordBytes& bytes) {
  const std::vector<uint8_t>& shown = level.things.bytes;
  const int64_t at = (int64_t{n} + kReservedThings - 1) * kThingBytes;
  if (n < 1 || at + kThingBytes > static_cast<int64_t>(shown.size())) return false;
  return std::equal(bytes.begin(), bytes.end(), shown.begin() + at);
}

ThingsListRecord ReadThingsList(LevelFile& level) {
  const int32_t directoryStart = CheckWadStillOpenFile(level);
  const uint8_t* entry = level.entries.window[kThingsEntry];
  ThingsListRecord held{FieldAt(entry + kEntryPositionAt), FieldAt(entry + kEntrySizeAt),
                        FieldAt(entry + kStepNextPositionAt), directoryStart + level.entries.entryOffset[kThingsEntry],
                        0, {}, {}};
  CheckIo(FileSize(level.file, held.fileBytes));
  const LumpSpan& span = level.lumps.things;
  held.bytes = ReadUpTo(level, span.start, SpanBytes(span), held.fileBytes);
  if (static_cast<int64_t>(held.bytes.size()) != SpanBytes(span)) RunError(RunErrorCode::DiskRead);
  held.now = StateOf(held.position, held.sizeBytes, held.fileBytes, held.bytes);
  return held;
}

std::optional<ListPlan> PlanList(LevelFile& level, const UndoJournalRecord& journal, const ThingsListRecord& held,
                                 const Bytes& list, const LumpState* journaled, const LumpState& from, bool atEnd) {
  const LumpSpan& span = level.lumps.things;
  const auto newSize = static_cast<int32_t>(list.size());
  ListPlan plan{0, 0, from, {}, 0, 0};
  // Where the new list goes: an undo or a redo where the journal put it, so the
  // record steps around it find their records; a new edit in place when it only
  // grows or shrinks at the end, else at the end of the file. A list grows in
  // place only into space the program appended (or past the file's end): the
  // file's own spare bytes would not come back with an undo.
  if (journaled) {
    plan.target = journaled->position;
    plan.to = *journaled;
  } else {
    const int64_t ours = AppendedFrom(journal.history, held.fileBytes);
    const int64_t listEnd = span.start + static_cast<int64_t>(held.bytes.size());
    const int64_t growthFrom = span.start + int64_t{held.sizeBytes};
    const bool grows = list.size() > held.bytes.size();
    const bool inOurs = held.position >= ours;
    const int64_t roomBefore = inOurs ? held.position - ours : 0;
    const auto free = [&](int64_t at) { return SpaceUnreferenced(level, at, at + newSize); };
    // A list after the program's first one that grows goes back to the first
    // place when it fits there: grown in place it could outgrow that room, and
    // the next list would have to go after it, a third.
    const bool backToFirst = grows && inOurs && roomBefore >= newSize && free(ours);
    const bool inPlace = !backToFirst && atEnd && EntryGivesList(held.position, newSize, held.nextPosition, newSize) &&
                         (!grows || (growthFrom >= ours &&
                                     SpaceUnreferenced(level, growthFrom, span.start + int64_t{newSize})));
    if (!inPlace && held.fileBytes > INT32_MAX) return std::nullopt;
    // Elsewhere: from a list in the program's own space, into that space, at
    // its start when the new list fits before the old one, else just after the
    // old one, and what follows the new list is given back; so the file holds
    // at most two lists of its own, whatever the last change left after the
    // list. From any other list, at the end of the file.
    int64_t elsewhere = held.fileBytes;
    bool givesBack = false;
    if (inOurs) {
      const int64_t start = roomBefore >= newSize ? ours : listEnd;
      if (free(start)) {
        elsewhere = start;
        givesBack = true;
      }
    }
    plan.target = static_cast<int32_t>(inPlace ? held.position : elsewhere);
    const int64_t length = !inPlace && givesBack ? elsewhere + newSize
                                                 : std::max<int64_t>(held.fileBytes, int64_t{plan.target} + newSize);
    plan.to = StateOf(plan.target, newSize, length, list);
  }
  // An undo or a redo puts back the entry's own fields as they were.
  plan.sizeField = journaled ? journaled->sizeBytes : newSize;
  if (int64_t{plan.target} + newSize > INT32_MAX) return std::nullopt;
  if (journaled && (BytesCheck(list.data(), list.size()) != journaled->check ||
                    !StateTheProgramWrote(level, journal.history, held, *journaled, list.size()))) {
    return std::nullopt;
  }
  if (!EntryGivesList(plan.target, plan.sizeField, held.nextPosition, newSize)) return std::nullopt;

  // Only the bytes that differ from what the target holds are written, and only where nothing points.
  const Bytes there = ReadUpTo(level, plan.target, newSize, held.fileBytes);
  size_t first = 0;
  while (first < there.size() && there[first] == list[first]) ++first;
  size_t last = list.size();
  if (there.size() == list.size()) {
    while (last > first && there[last - 1] == list[last - 1]) --last;
  }
  if (first < last && !SpaceUnreferenced(level, int64_t{plan.target} + first, int64_t{plan.target} + last)) {
    return std::nullopt;
  }
  plan.first = first;
  plan.last = last;
  return plan;
}

void WriteList(LevelFile& level, const ThingsListRecord& held, const Bytes& list, const ListPlan& plan) {
  if (plan.first < plan.last) {
    WriteAt(level, int64_t{plan.target} + plan.first, list.data() + plan.first, plan.last - plan.first, held.fileBytes);
  }
  if (plan.target != held.position || plan.sizeField != held.sizeBytes) {
    uint8_t fields[8];
    PutField(fields + kEntryPositionAt, plan.target);
    PutField(fields + kEntrySizeAt, plan.sizeField);
    // Handed to the disk with the record write's protection: a torn write is put back.
    WriteAt(level, held.entryOffset + kEntryPositionAt, fields, sizeof fields, held.fileBytes);
  }
  TakeOwnThingsEntry(level, plan.target, plan.sizeField);
  // Only space the program appended, and only when the file is as it left it.
  if (plan.to.fileBytes < plan.from.fileBytes && held.fileBytes == plan.from.fileBytes) {
    GiveBackSpace(level, plan.to.fileBytes);
  }
}

ThingWrite ResizeThings(LevelFile& level, UndoJournalRecord& journal, int32_t n, const ThingChange& change,
                        bool shownFirst) {
  const ThingWrite refused{n, {}, {}, false};
  const ThingsListRecord held = ReadThingsList(level);
  const Bytes& lump = held.bytes;
  const LumpState& now = held.now;

  LumpChange lumpChange{held.entryOffset, now, {}, 0, change.added.has_value(), {}};
  bool adds = change.added.has_value();
  if (change.lumpStep) {
    const LumpChange& step = *change.lumpStep;
    if (step.entryOffset != held.entryOffset || step.from.position != now.position ||
        step.from.sizeBytes != now.sizeBytes || step.from.check != now.check) {
      return refused;
    }
    // The journal's own from, file length included, so the step follows its edit.
    lumpChange = step;
    adds = step.adds;
  } else if (change.added) {
    lumpChange.record = static_cast<int32_t>(lump.size() / kThingBytes);
    if (lumpChange.record + 1 > kMostRecords) return refused;
    lumpChange.bytes = BytesOf(*change.added);
  } else {
    if (n < 1 || n > level.thingCount) return refused;
    lumpChange.record = n + kReservedThings - 1;
  }
  const size_t at = static_cast<size_t>(lumpChange.record) * kThingBytes;
  Bytes list = lump;
  if (adds) {
    if (at > list.size()) return refused;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), lumpChange.bytes.begin(), lumpChange.bytes.end());
  } else {
    if (at + kThingBytes > list.size()) return refused;
    if (!change.lumpStep) std::copy_n(list.begin() + static_cast<std::ptrdiff_t>(at), kThingBytes, lumpChange.bytes.begin());
    if (shownFirst && !ShownAs(level, n, lumpChange.bytes)) return refused;
    if (!std::equal(lumpChange.bytes.begin(), lumpChange.bytes.end(), list.begin() + static_cast<std::ptrdiff_t>(at))) {
      return refused;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at), list.begin() + static_cast<std::ptrdiff_t>(at + kThingBytes));
  }
  const bool atEnd = adds ? at == lump.size() : at + kThingBytes == lump.size();
  const std::optional<ListPlan> plan =
      PlanList(level, journal, held, list, change.lumpStep ? &lumpChange.to : nullptr, lumpChange.from, atEnd);
  if (!plan) return refused;
  lumpChange.to = plan->to;
  JournalStepTaken(journal, JournalStep{change.journalAs, held.entryOffset, {}, {}, lumpChange});
  WriteList(level, held, list, *plan);
  const ThingRecord record = RecordOf(lumpChange.bytes);
  return ThingWrite{lumpChange.record - kReservedThings + 1, record, record, true};
}
