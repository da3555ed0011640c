/*
 * Keeps the undo and redo history in memory and mirrors it in a state folder as a log of
 * checksummed steps, so that a later run can go on from it. JournalHold locks the folder and reads
 * the log again if its stamp has changed; JournalStepTaken applies a step to the history, then
 * appends it or rewrites the log in compact form. ReadJournal replays the log through the same
 * ApplyStep, so both ways lead to the same history. When a file operation reports failure, the
 * folder is given up and the history goes on in memory alone.
 */
#include "history/journal.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "format/byte_order.h"

namespace {
constexpr char kMagic[kJournalMagicBytes] = {'Q', 'M', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr size_t kMaxPathBytes = 4096;
// The most a journal can hold before it is rewritten, with room for a header.
// A file holds at most 2 * kJournalEdits + 1 steps and 2 * kJournalParts parts.
constexpr size_t kMaxJournalBytes = kMaxPathBytes + kJournalHeaderFixedBytes +
                                    (2 * kJournalEdits + 1) * std::max(kJournalLumpStepBytes, kGroupStepFixedBytes) +
                                    2 * kJournalParts * kGroupPartBytes;

void PutLe32(std::string& out, uint32_t value) {
  for (uint8_t byte : FourBytesOf(value)) out += static_cast<char>(byte);
}

uint32_t Le32At(const std::string& bytes, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
  return static_cast<uint32_t>(FourByteValue(byte(0), byte(1), byte(2), byte(3)));
}

// A running CRC-32: with an earlier check as the seed, the result is that of the earlier bytes
// with these added behind them.
uint32_t Check(uint32_t seed, const char* bytes, size_t count) {
  return static_cast<uint32_t>(crc32(seed, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
}

// Each step's check starts from the header's, so a step copied from another journal fails it.
uint32_t HeaderCheck(const std::string& header) { return Le32At(header, header.size() - 4); }

// Whether an undo or redo step fits this edit of the history. Record and lump undos carry their
// two sides swapped: the undo of an edit from A to B goes from B to A, so the edit's before is
// compared with the step's to. A group is stored the same way round in every kind of step and is
// compared as it stands.
bool Follows(const RecordChange& edit, const JournalStep& step, bool forward) {
  if (edit.group || step.group) return edit.group && step.group && *edit.group == *step.group;
  if (edit.lump || step.lump) {
    return edit.lump && step.lump && *step.lump == (forward ? *edit.lump : Reversed(*edit.lump));
  }
  return edit.offset == step.offset && edit.before == (forward ? step.from : step.to) &&
         edit.after == (forward ? step.to : step.from);
}

void PutState(std::string& out, const LumpState& state) {
  PutLe32(out, static_cast<uint32_t>(state.position));
  PutLe32(out, static_cast<uint32_t>(state.sizeBytes));
  PutLe32(out, static_cast<uint32_t>(state.fileBytes));
  PutLe32(out, state.check);
}

LumpState StateAt(const std::string& bytes, size_t at) {
  return LumpState{static_cast<int32_t>(Le32At(bytes, at)), static_cast<int32_t>(Le32At(bytes, at + 4)),
                   static_cast<int32_t>(Le32At(bytes, at + 8)), Le32At(bytes, at + 12)};
}

bool IsLumpKind(char kind) { return kind == 'e' || kind == 'u' || kind == 'r'; }
// The case of the letter tells the layouts apart: an edit of a record begins with 'E', an edit of
// a lump with 'e'.
char LumpKindOf(StepKind kind) { return static_cast<char>(static_cast<char>(kind) - 'A' + 'a'); }

bool IsStepKind(char kind) { return kind == 'E' || kind == 'U' || kind == 'R'; }

bool IsPartKind(char kind) { return kind == 'c' || kind == 'a' || kind == 'd'; }

bool DecodeGroupStep(const std::string& bytes, size_t at, uint32_t seed, JournalStep& step, size_t& stepBytes) {
  if (bytes.size() - at < kGroupListAt) return false;
  const size_t count = Le32At(bytes, at + kGroupPartCountAt);
  const char hasList = bytes[at + kGroupHasListAt];
  // The count is read before the check has been verified, so it is bounded first; the step's size
  // and the later resize depend on it.
  if (count == 0 || count > kJournalParts || (hasList != 0 && hasList != 1)) return false;
  const size_t partsAt = kGroupListAt + (hasList == 1 ? kGroupListBytes : 0);
  // A part is a kind byte, a 4-byte place and two 10-byte records, 25 bytes in all: three parts
  // put the check 75 bytes after partsAt. A list rewrite before them takes 36 bytes, its entry
  // offset and two states of 16.
  const size_t checkAt = partsAt + count * kGroupPartBytes;
  stepBytes = checkAt + 4;
  if (bytes.size() - at < stepBytes) return false;
  const char* entry = bytes.data() + at;
  if (Check(seed, entry, checkAt) != Le32At(bytes, at + checkAt)) return false;
  if (!IsStepKind(entry[kGroupKindAt])) return false;
  GroupChange group;
  if (hasList == 1) {
    const size_t listAt = at + kGroupListAt;
    group.list = ListRewrite{static_cast<int32_t>(Le32At(bytes, listAt)), StateAt(bytes, listAt + 4),
                             StateAt(bytes, listAt + 4 + kLumpStateBytes)};
  }
  group.parts.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t partAt = at + partsAt + i * kGroupPartBytes;
    ThingPart& part = group.parts[i];
    if (!IsPartKind(bytes[partAt])) return false;
    part.kind = static_cast<PartKind>(bytes[partAt]);
    // In place, every part is a change of a record.
    if (!group.list && part.kind != PartKind::Change) return false;
    part.at = static_cast<int32_t>(Le32At(bytes, partAt + 1));
    std::memcpy(part.before.data(), bytes.data() + partAt + 5, kThingBytes);
    std::memcpy(part.after.data(), bytes.data() + partAt + 5 + kThingBytes, kThingBytes);
  }
  // count is at least 1 here, so front() exists. ApplyStep refuses a negative offset, which for a
  // group is this one.
  const int32_t offset = group.list ? group.list->entryOffset : group.parts.front().at;
  step = JournalStep{static_cast<StepKind>(entry[kGroupKindAt]), offset, {}, {}, {}, std::move(group)};
  return true;
}

// A step as a journal reads it at `at`; false when it is cut, fails its check or is of no kind.
bool DecodeStep(const std::string& bytes, size_t at, uint32_t seed, JournalStep& step, size_t& stepBytes) {
  // The caller guarantees that at lies inside bytes. A first byte of no known kind is measured as
  // a record step and refused by the kind test further down.
  const char kind = bytes[at];
  if (kind == kGroupStepMark) return DecodeGroupStep(bytes, at, seed, step, stepBytes);
  const bool lump = IsLumpKind(kind);
  stepBytes = lump ? kJournalLumpStepBytes : kJournalStepBytes;
  const size_t checkAt = lump ? kLumpStepCheckAt : kStepCheckAt;
  if (bytes.size() - at < stepBytes) return false;
  const char* entry = bytes.data() + at;
  if (Check(seed, entry, checkAt) != Le32At(bytes, at + checkAt)) return false;
  const auto stepKind = static_cast<StepKind>(lump ? kind - 'a' + 'A' : kind);
  if (stepKind != StepKind::Edit && stepKind != StepKind::Undo && stepKind != StepKind::Redo) return false;
  step = JournalStep{stepKind, 0, {}, {}};
  if (lump) {
    const char adds = entry[kLumpStepAddsAt];
    if (adds != 0 && adds != 1) return false;
    LumpChange change{static_cast<int32_t>(Le32At(bytes, at + kLumpStepEntryAt)), StateAt(bytes, at + kLumpStepFromAt),
                      StateAt(bytes, at + kLumpStepToAt), static_cast<int32_t>(Le32At(bytes, at + kLumpStepRecordAt)),
                      adds == 1, {}};
    std::memcpy(change.bytes.data(), entry + kLumpStepBytesAt, change.bytes.size());
    step.offset = change.entryOffset;
    step.lump = change;
    return true;
  }
  step.offset = static_cast<int32_t>(Le32At(bytes, at + kStepOffsetAt));
  std::memcpy(step.from.data(), entry + kStepFromAt, step.from.size());
  std::memcpy(step.to.data(), entry + kStepToAt, step.to.size());
  return true;
}

// How many steps the compact form of a history holds, and how many parts.
size_t CompactSteps(const EditHistory& history) { return 2 * history.edits.size() - history.done; }
size_t PartsOf(const RecordChange& edit) { return edit.group ? edit.group->parts.size() : 0; }
// history.parts counts each edit once; the undone ones count again, as the compact form writes
// them as an edit and an undo. Steps go the same way: five edits with three done make 2 * 5 - 3 =
// 7 steps.
size_t CompactParts(const EditHistory& history) {
  size_t parts = history.parts;
  for (size_t i = history.done; i < history.edits.size(); ++i) parts += PartsOf(history.edits[i]);
  return parts;
}

// The first reason is kept and a later one does not replace it. KeptInFile goes by the folder's
// handle, so closing the folder is what stops further writing.
void GiveUpFile(UndoJournalRecord& journal, const std::string& reason) {
  if (journal.problem.empty()) journal.problem = reason;
  CloseStateFolder(journal.folder);
}

bool KeptInFile(const UndoJournalRecord& journal) { return journal.folder.handle >= 0; }

// Whether the game file's record holds these bytes now; a record it cannot read does not.
bool RecordHolds(BinaryFile& gameFile, int32_t offset, const RecordBytes& bytes) {
  RecordBytes now{};
  if (FileSeek(gameFile, offset, kThingBytes) != 0) return false;
  return FileReadBytes(gameFile, now.data(), static_cast<int>(now.size())) == 0 && now == bytes;
}

// Whether the THINGS entry's position and size fields hold the state's.
bool EntryHolds(BinaryFile& gameFile, int32_t entryOffset, const LumpState& state) {
  uint8_t now[8]{};
  if (FileSeek(gameFile, entryOffset, sizeof now) != 0 || FileReadBytes(gameFile, now, sizeof now) != 0) return false;
  return FieldAt(now) == state.position && FieldAt(now + 4) == state.sizeBytes;
}

// Whether the file shows the step's after (done) or its before (never done).
bool StepHolds(BinaryFile& gameFile, const JournalStep& step, bool after) {
  if (step.group) {
    // A group keeps the edit's direction even in an undo step. For an undo that was carried out,
    // the kind test is false and after is true, so editAfter is false and the file must show the
    // edit's before.
    const bool editAfter = (step.kind != StepKind::Undo) == after;
    const GroupChange& group = *step.group;
    // A rewritten list is judged by its directory entry alone; the parts are not compared.
    if (group.list) return EntryHolds(gameFile, group.list->entryOffset, editAfter ? group.list->to : group.list->from);
    for (const ThingPart& part : group.parts) {
      if (!RecordHolds(gameFile, part.at, editAfter ? part.after : part.before)) return false;
    }
    return true;
  }
  if (step.lump) return EntryHolds(gameFile, step.lump->entryOffset, after ? step.lump->to : step.lump->from);
  return RecordHolds(gameFile, step.offset, after ? step.to : step.from);
}
}  // namespace

uint32_t BytesCheck(const uint8_t* bytes, size_t count) { return Check(0, reinterpret_cast<const char*>(bytes), count); }

LumpChange Reversed(const LumpChange& change) {
  return LumpChange{change.entryOffset, change.to, change.from, change.record, !change.adds, change.bytes};
}

std::optional<std::pair<LumpState, LumpState>> ListStatesOf(const JournalStep& step) {
  if (step.lump) return std::pair{step.lump->from, step.lump->to};
  if (!step.group || !step.group->list) return std::nullopt;
  const ListRewrite& list = *step.group->list;
  // The pair is the state before the step and the state after it. A lump undo was already reversed
  // by NextUndo, so only a group has to be swapped here.
  return step.kind == StepKind::Undo ? std::pair{list.to, list.from} : std::pair{list.from, list.to};
}

// Edits, undos and redos move the history here, both live and in replay. A refused step returns
// false before anything has changed.
bool ApplyStep(EditHistory& history, const JournalStep& step) {
  if (step.offset < 0) return false;
  switch (step.kind) {
    case StepKind::Edit:
      if (step.group && (step.group->parts.empty() || step.group->parts.size() > kJournalParts)) return false;
      if (!step.lump && !step.group && step.from == step.to) return false;
      // A new edit discards what could still be redone, and those parts must leave the count
      // before resize drops the edits.
      for (size_t i = history.done; i < history.edits.size(); ++i) history.parts -= PartsOf(history.edits[i]);
      history.edits.resize(history.done);
      history.edits.push_back(RecordChange{step.offset, step.from, step.to, step.lump, step.group});
      history.parts += PartsOf(history.edits.back());
      ++history.done;
      // The oldest edits go first, and one large group may push out several small ones, hence the
      // loop. Everything is done at this point, so done falls with the size and stays equal to it.
      // The newest edit is never dropped.
      while (history.edits.size() > kJournalEdits || (history.parts > kJournalParts && history.edits.size() > 1)) {
        history.parts -= PartsOf(history.edits.front());
        history.edits.pop_front();
        --history.done;
      }
      return true;
    case StepKind::Undo:
      if (history.done == 0 || !Follows(history.edits[history.done - 1], step, false)) return false;
      --history.done;
      return true;
    case StepKind::Redo:
      if (history.done == history.edits.size() || !Follows(history.edits[history.done], step, true)) return false;
      ++history.done;
      return true;
  }
  return false;
}

// Describes the undo without moving done; that happens when the step goes through ApplyStep.
// Record bytes and lump states are swapped, while a group is passed on unchanged, with the step's
// kind giving the direction.
bool NextUndo(const EditHistory& history, JournalStep& step) {
  if (history.done == 0) return false;
  const RecordChange& edit = history.edits[history.done - 1];
  step = JournalStep{StepKind::Undo, edit.offset, edit.after, edit.before};
  if (edit.lump) step.lump = Reversed(*edit.lump);
  step.group = edit.group;
  return true;
}

bool NextRedo(const EditHistory& history, JournalStep& step) {
  if (history.done == history.edits.size()) return false;
  const RecordChange& edit = history.edits[history.done];
  step = JournalStep{StepKind::Redo, edit.offset, edit.before, edit.after, edit.lump, edit.group};
  return true;
}

// The header holds the path, so a journal of another game file differs in it, and its closing
// check covers all bytes before it and seeds the check of each step.
std::string JournalHeader(const std::string& gamePath) {
  std::string header(kMagic, sizeof kMagic);
  PutLe32(header, static_cast<uint32_t>(gamePath.size()));
  header += gamePath;
  PutLe32(header, Check(0, header.data(), header.size()));
  return header;
}

// The order of the fields must match what DecodeStep reads. The check comes last and covers every
// byte of the step before it, the kind included.
std::string EncodeStep(const std::string& header, const JournalStep& step) {
  if (step.group) {
    const GroupChange& group = *step.group;
    std::string bytes(1, kGroupStepMark);
    bytes += static_cast<char>(step.kind);                         // kGroupKindAt
    PutLe32(bytes, static_cast<uint32_t>(group.parts.size()));     // kGroupPartCountAt
    bytes += static_cast<char>(group.list ? 1 : 0);                // kGroupHasListAt
    if (group.list) {
      PutLe32(bytes, static_cast<uint32_t>(group.list->entryOffset));  // kGroupListAt
      PutState(bytes, group.list->from);
      PutState(bytes, group.list->to);
    }
    for (const ThingPart& part : group.parts) {
      bytes += static_cast<char>(part.kind);
      PutLe32(bytes, static_cast<uint32_t>(part.at));
      bytes.append(reinterpret_cast<const char*>(part.before.data()), part.before.size());
      bytes.append(reinterpret_cast<const char*>(part.after.data()), part.after.size());
    }
    PutLe32(bytes, Check(HeaderCheck(header), bytes.data(), bytes.size()));
    return bytes;
  }
  if (step.lump) {
    const LumpChange& change = *step.lump;
    std::string bytes(1, LumpKindOf(step.kind));
    PutLe32(bytes, static_cast<uint32_t>(change.entryOffset));  // kLumpStepEntryAt
    PutState(bytes, change.from);                               // kLumpStepFromAt
    PutState(bytes, change.to);                                 // kLumpStepToAt
    PutLe32(bytes, static_cast<uint32_t>(change.record));       // kLumpStepRecordAt
    bytes += static_cast<char>(change.adds ? 1 : 0);           // kLumpStepAddsAt
    bytes.append(reinterpret_cast<const char*>(change.bytes.data()), change.bytes.size());
    PutLe32(bytes, Check(HeaderCheck(header), bytes.data(), bytes.size()));
    return bytes;
  }
  std::string bytes(1, static_cast<char>(step.kind));  // kStepKindAt
  PutLe32(bytes, static_cast<uint32_t>(step.offset));  // kStepOffsetAt
  bytes.append(reinterpret_cast<const char*>(step.from.data()), step.from.size());
  bytes.append(reinterpret_cast<const char*>(step.to.data()), step.to.size());
  PutLe32(bytes, Check(HeaderCheck(header), bytes.data(), bytes.size()));
  return bytes;
}

// Replays the steps up to the end or to the first one that cannot be decoded or does not fit the
// history. What came before it is kept, and soundBytes tells the caller where the usable part
// ends. A different header gives an empty reading with forThisFile left unset.
JournalReading ReadJournal(const std::string& bytes, const std::string& gamePath) {
  JournalReading reading;
  const std::string header = JournalHeader(gamePath);
  if (bytes.size() < header.size() || bytes.compare(0, header.size(), header) != 0) return reading;
  reading.forThisFile = true;
  const uint32_t seed = HeaderCheck(header);
  size_t at = header.size();
  JournalStep step{};
  size_t stepBytes = 0;
  for (; at < bytes.size() && DecodeStep(bytes, at, seed, step, stepBytes); at += stepBytes) {
    // Leaving before at advances keeps the refused step out of soundBytes.
    if (!ApplyStep(reading.history, step)) break;
    reading.last = step;
    reading.lastBytes = stepBytes;
    ++reading.steps;
    if (step.lump) ++reading.lumpSteps;
    if (step.group) reading.parts += step.group->parts.size();
  }
  reading.soundBytes = at;
  return reading;
}

// Writes every edit from the oldest on, then an undo for each one not done, newest first. Edits A,
// B and C with only A done become edit A, edit B, edit C, undo C, undo B, and replaying them ends
// with one done.
std::string CompactJournal(const std::string& gamePath, const EditHistory& history) {
  const std::string header = JournalHeader(gamePath);
  std::string bytes = header;
  for (const RecordChange& edit : history.edits) {
    bytes += EncodeStep(header, JournalStep{StepKind::Edit, edit.offset, edit.before, edit.after, edit.lump, edit.group});
  }
  for (size_t i = history.edits.size(); i > history.done; --i) {
    EditHistory upTo;
    upTo.edits.push_back(history.edits[i - 1]);
    upTo.done = 1;
    JournalStep undo{};
    NextUndo(upTo, undo);
    bytes += EncodeStep(header, undo);
  }
  return bytes;
}

// The hash of the whole path keeps files of the same name in different folders apart; the last
// part of the path is there for the reader. A path ending in "/my doom.wad" gives sixteen hex
// digits, then "-my_doom.wad.journal". The name is at most 16 + 1 + 48 + 8 = 73 characters long.
std::string JournalFileName(const std::string& gamePath) {
  uint64_t hash = 0xcbf29ce484222325u;  // 64-bit FNV-1a
  for (unsigned char c : gamePath) hash = (hash ^ c) * 0x100000001b3u;
  static const char digits[] = "0123456789abcdef";
  std::string name;
  for (int shift = 60; shift >= 0; shift -= 4) name += digits[(hash >> shift) & 0xF];
  std::string last = gamePath.substr(gamePath.rfind('/') + 1);
  if (last.size() > 48) last.resize(48);
  name += '-';
  for (char c : last) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    name += plain ? c : '_';
  }
  return name + ".journal";
}

void OpenJournal(UndoJournalRecord& journal, BinaryFile& gameFile) {
  journal.gamePath = ResolvedPathOf(gameFile);
  if (journal.gamePath.empty()) {
    journal.problem = "the game file's path cannot be resolved";
    return;
  }
  journal.header = JournalHeader(journal.gamePath);
  const std::string folder = StateFolder("quillmap");
  if (folder.empty()) {
    journal.problem = "neither XDG_STATE_HOME nor HOME names a folder";
    return;
  }
  if (const std::string problem = OpenStateFolder(journal.folder, folder); !problem.empty()) {
    GiveUpFile(journal, folder + ": " + problem);
    return;
  }
  if (StateFolderHolds(journal.folder, journal.gamePath)) {
    GiveUpFile(journal, folder + ": the game file's own folder, not used");
    return;
  }
  journal.name = JournalFileName(journal.gamePath);
  journal.path = folder + "/" + journal.name;
  // Making the hold reads the journal into the history, and leaving the function releases the
  // lock. The name and path must be set before it.
  const JournalHold hold(journal, gameFile);
}

namespace {
// The journal as it stands, read again into the history; rewritten whole when
// it is not sound to its end, holds a step that never reached the file, or
// has grown past its size.
void SyncJournal(UndoJournalRecord& journal, BinaryFile& gameFile) {
  std::string bytes;
  const int readResult = ReadStateFile(journal.folder, journal.name, kMaxJournalBytes + 1, bytes);
  // A journal that does not exist yet is no failure: the empty text has no header, so a new
  // journal is written below.
  if (readResult != 0 && readResult != ENOENT) {
    GiveUpFile(journal, journal.path + ": " + std::strerror(readResult));
    return;
  }
  JournalReading reading = ReadJournal(bytes, journal.gamePath);
  bool rewrite = !reading.forThisFile || reading.soundBytes != bytes.size() || reading.steps > 2 * kJournalEdits ||
                 reading.parts > 2 * kJournalParts;
  // A step written to the journal whose record never followed (the run ended between the two).
  if (reading.steps > 0 && !StepHolds(gameFile, reading.last, true) && StepHolds(gameFile, reading.last, false)) {
    // The length the file had before it: what the step may have appended is the program's to give back.
    const auto states = ListStatesOf(reading.last);
    // If the step was to grow the file from 1000 to 1200 bytes, settleBytes becomes 1000, and
    // settleDone is false because the step did not take effect.
    if (states && states->second.fileBytes > states->first.fileBytes) {
      journal.settleBytes = states->first.fileBytes;
      journal.settleStep = reading.last;
      journal.settleDone = false;
    }
    // Reading again without the last step is the way to take it back: an edit may have discarded
    // redoable edits when it was applied, and lowering done would not restore them.
    reading = ReadJournal(bytes.substr(0, reading.soundBytes - reading.lastBytes), journal.gamePath);
    rewrite = true;
  } else if (const auto states = reading.steps > 0 ? ListStatesOf(reading.last) : std::nullopt;
             states && states->second.fileBytes < states->first.fileBytes) {
    // Done, but the run may have ended before the space it took back was cut off.
    journal.settleBytes = states->second.fileBytes;
    journal.settleStep = reading.last;
    // Here the step stays in the history and the shorter length is the one to settle on: 1200
    // before and 1000 after gives 1000.
    journal.settleDone = true;
  }
  // The journal's history replaces the one in memory, so steps that another instance has written
  // are taken over.
  journal.history = reading.history;
  journal.stepsInFile = reading.steps;
  journal.partsInFile = reading.parts;
  if (rewrite) {
    const std::string compact = CompactJournal(journal.gamePath, journal.history);
    if (int result = ReplaceStateFile(journal.folder, journal.name, compact); result != 0) {
      GiveUpFile(journal, journal.path + ": " + std::strerror(result));
      return;
    }
    journal.stepsInFile = CompactSteps(journal.history);
    journal.partsInFile = CompactParts(journal.history);
  }
}
}  // namespace

JournalHold::JournalHold(UndoJournalRecord& journal, BinaryFile& gameFile) : journal_(journal) {
  if (!KeptInFile(journal)) return;
  if (int result = LockStateFolder(journal.folder); result != 0) {
    GiveUpFile(journal, journal.path + ": " + std::strerror(result));
    return;
  }
  // A hold inside another one skips the reading, which belongs to the outermost hold.
  if (journal.folder.lockDepth != 1) return;
  // A journal as this instance left it holds nothing new: a group step of
  // thousands of things is not read back at every edit.
  const StateFileStamp now = StampOfStateFile(journal.folder, journal.name);
  if (now.exists && now == journal.knownStamp) return;
  SyncJournal(journal, gameFile);
  // Taken after the reading, because SyncJournal may have replaced the file.
  if (KeptInFile(journal)) journal.knownStamp = StampOfStateFile(journal.folder, journal.name);
}

JournalHold::~JournalHold() {
  // If the journal was given up during the hold, its folder is already closed and there is no lock
  // left to release here.
  if (KeptInFile(journal_)) UnlockStateFolder(journal_.folder);
}

// The history in memory comes first: a step it refuses is not written, and a failed write costs
// the file but not the undo.
void JournalStepTaken(UndoJournalRecord& journal, const JournalStep& step) {
  if (!ApplyStep(journal.history, step)) return;
  if (!KeptInFile(journal)) return;
  int result = 0;
  const size_t parts = step.group ? step.group->parts.size() : 0;
  // Were kJournalEdits 100, a file of 200 steps would be rewritten instead of taking a 201st. The
  // step is already in the history by then, so the compact form includes it and it must not be
  // appended as well.
  if (journal.stepsInFile >= 2 * kJournalEdits || journal.partsInFile + parts > 2 * kJournalParts) {
    // Rewritten whole now and then, so the file keeps to the last edits.
    const std::string compact = CompactJournal(journal.gamePath, journal.history);
    result = ReplaceStateFile(journal.folder, journal.name, compact);
    journal.stepsInFile = CompactSteps(journal.history);
    journal.partsInFile = CompactParts(journal.history);
  } else {
    result = AppendStateFile(journal.folder, journal.name, EncodeStep(journal.header, step));
    ++journal.stepsInFile;
    journal.partsInFile += parts;
  }
  if (result != 0) {
    GiveUpFile(journal, journal.path + ": " + std::strerror(result));
    return;
  }
  // Without the new stamp, the next hold would take this instance's own write for a change and
  // read the whole journal again.
  journal.knownStamp = StampOfStateFile(journal.folder, journal.name);
}

void CloseJournal(UndoJournalRecord& journal) { CloseStateFolder(journal.folder); }
