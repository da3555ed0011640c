#include "history/journal.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "format/byte_order.h"

namespace {
constexpr char kMagic[kJournalMagicBytes] = {'Q', 'M', 'J', 'O', 'U', 'R', 'N', '1'};
constexpr size_t kMaxPathBytes = 4096;
// The most a journal can hold before it is rewritten, with room for a header.
constexpr size_t kMaxJournalBytes =
    kMaxPathBytes + kJournalHeaderFixedBytes + (2 * kJournalEdits + 1) * kJournalStepBytes;

void PutLe32(std::string& out, uint32_t value) {
  for (uint8_t byte : FourBytesOf(value)) out += static_cast<char>(byte);
}

uint32_t Le32At(const std::string& bytes, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
  return static_cast<uint32_t>(FourByteValue(byte(0), byte(1), byte(2), byte(3)));
}

uint32_t Check(uint32_t seed, const char* bytes, size_t count) {
  return static_cast<uint32_t>(crc32(seed, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count)));
}

// Each step's check starts from the header's, so a step copied from another journal fails it.
uint32_t HeaderCheck(const std::string& header) { return Le32At(header, header.size() - 4); }

bool Follows(const RecordChange& edit, int32_t offset, const RecordBytes& from, const RecordBytes& to) {
  return edit.offset == offset && edit.before == from && edit.after == to;
}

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
}  // namespace

bool ApplyStep(EditHistory& history, const JournalStep& step) {
  if (step.offset < 0) return false;
  switch (step.kind) {
    case StepKind::Edit:
      if (step.from == step.to) return false;
      history.edits.resize(history.done);
      history.edits.push_back(RecordChange{step.offset, step.from, step.to});
      ++history.done;
      if (history.edits.size() > kJournalEdits) {
        history.edits.pop_front();
        --history.done;
      }
      return true;
    case StepKind::Undo:
      if (history.done == 0 || !Follows(history.edits[history.done - 1], step.offset, step.to, step.from)) return false;
      --history.done;
      return true;
    case StepKind::Redo:
      if (history.done == history.edits.size() || !Follows(history.edits[history.done], step.offset, step.from, step.to))
        return false;
      ++history.done;
      return true;
  }
  return false;
}

bool NextUndo(const EditHistory& history, JournalStep& step) {
  if (history.done == 0) return false;
  const RecordChange& edit = history.edits[history.done - 1];
  step = JournalStep{StepKind::Undo, edit.offset, edit.after, edit.before};
  return true;
}

bool NextRedo(const EditHistory& history, JournalStep& step) {
  if (history.done == history.edits.size()) return false;
  const RecordChange& edit = history.edits[history.done];
  step = JournalStep{StepKind::Redo, edit.offset, edit.before, edit.after};
  return true;
}

std::string JournalHeader(const std::string& gamePath) {
  std::string header(kMagic, sizeof kMagic);
  PutLe32(header, static_cast<uint32_t>(gamePath.size()));
  header += gamePath;
  PutLe32(header, Check(0, header.data(), header.size()));
  return header;
}

std::string EncodeStep(const std::string& header, const JournalStep& step) {
  std::string bytes(1, static_cast<char>(step.kind));  // kStepKindAt
  PutLe32(bytes, static_cast<uint32_t>(step.offset));  // kStepOffsetAt
  bytes.append(reinterpret_cast<const char*>(step.from.data()), step.from.size());
  bytes.append(reinterpret_cast<const char*>(step.to.data()), step.to.size());
  PutLe32(bytes, Check(HeaderCheck(header), bytes.data(), bytes.size()));
  return bytes;
}

JournalReading ReadJournal(const std::string& bytes, const std::string& gamePath) {
  JournalReading reading;
  const std::string header = JournalHeader(gamePath);
  if (bytes.size() < header.size() || bytes.compare(0, header.size(), header) != 0) return reading;
  reading.forThisFile = true;
  const uint32_t seed = HeaderCheck(header);
  size_t at = header.size();
  for (; bytes.size() - at >= kJournalStepBytes; at += kJournalStepBytes) {
    const char* entry = bytes.data() + at;
    if (Check(seed, entry, kStepCheckAt) != Le32At(bytes, at + kStepCheckAt)) break;
    const auto kind = static_cast<StepKind>(entry[kStepKindAt]);
    if (kind != StepKind::Edit && kind != StepKind::Undo && kind != StepKind::Redo) break;
    JournalStep step{kind, static_cast<int32_t>(Le32At(bytes, at + kStepOffsetAt)), {}, {}};
    std::memcpy(step.from.data(), entry + kStepFromAt, step.from.size());
    std::memcpy(step.to.data(), entry + kStepToAt, step.to.size());
    if (!ApplyStep(reading.history, step)) break;
    reading.last = step;
    ++reading.steps;
  }
  reading.soundBytes = at;
  return reading;
}

std::string CompactJournal(const std::string& gamePath, const EditHistory& history) {
  const std::string header = JournalHeader(gamePath);
  std::string bytes = header;
  for (const RecordChange& edit : history.edits) {
    bytes += EncodeStep(header, JournalStep{StepKind::Edit, edit.offset, edit.before, edit.after});
  }
  for (size_t i = history.edits.size(); i > history.done; --i) {
    const RecordChange& edit = history.edits[i - 1];
    bytes += EncodeStep(header, JournalStep{StepKind::Undo, edit.offset, edit.after, edit.before});
  }
  return bytes;
}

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
  const JournalHold hold(journal, gameFile);
}

namespace {
// The journal as it stands, read again into the history; rewritten whole when
// it is not sound to its end, holds a step that never reached the file, or
// has grown past its size.
void SyncJournal(UndoJournalRecord& journal, BinaryFile& gameFile) {
  std::string bytes;
  const int readResult = ReadStateFile(journal.folder, journal.name, kMaxJournalBytes + 1, bytes);
  if (readResult != 0 && readResult != ENOENT) {
    GiveUpFile(journal, journal.path + ": " + std::strerror(readResult));
    return;
  }
  JournalReading reading = ReadJournal(bytes, journal.gamePath);
  bool rewrite = !reading.forThisFile || reading.soundBytes != bytes.size() || reading.steps > 2 * kJournalEdits;
  // A step written to the journal whose record never followed (the run ended between the two).
  if (reading.steps > 0 && !RecordHolds(gameFile, reading.last.offset, reading.last.to) &&
      RecordHolds(gameFile, reading.last.offset, reading.last.from)) {
    reading = ReadJournal(bytes.substr(0, reading.soundBytes - kJournalStepBytes), journal.gamePath);
    rewrite = true;
  }
  journal.history = reading.history;
  journal.stepsInFile = reading.steps;
  if (rewrite) {
    const std::string compact = CompactJournal(journal.gamePath, journal.history);
    if (int result = ReplaceStateFile(journal.folder, journal.name, compact); result != 0) {
      GiveUpFile(journal, journal.path + ": " + std::strerror(result));
      return;
    }
    journal.stepsInFile = (compact.size() - journal.header.size()) / kJournalStepBytes;
  }
}
}  // namespace

JournalHold::JournalHold(UndoJournalRecord& journal, BinaryFile& gameFile) : journal_(journal) {
  if (!KeptInFile(journal)) return;
  if (int result = LockStateFolder(journal.folder); result != 0) {
    GiveUpFile(journal, journal.path + ": " + std::strerror(result));
    return;
  }
  if (journal.folder.lockDepth == 1) SyncJournal(journal, gameFile);
}

JournalHold::~JournalHold() {
  if (KeptInFile(journal_)) UnlockStateFolder(journal_.folder);
}

void JournalStepTaken(UndoJournalRecord& journal, const JournalStep& step) {
  if (!ApplyStep(journal.history, step)) return;
  if (!KeptInFile(journal)) return;
  int result = 0;
  if (journal.stepsInFile >= 2 * kJournalEdits) {
    // Rewritten whole now and then, so the file keeps to the last edits.
    const std::string compact = CompactJournal(journal.gamePath, journal.history);
    result = ReplaceStateFile(journal.folder, journal.name, compact);
    journal.stepsInFile = (compact.size() - journal.header.size()) / kJournalStepBytes;
  } else {
    result = AppendStateFile(journal.folder, journal.name, EncodeStep(journal.header, step));
    ++journal.stepsInFile;
  }
  if (result != 0) GiveUpFile(journal, journal.path + ": " + std::strerror(result));
}

void CloseJournal(UndoJournalRecord& journal) { CloseStateFolder(journal.folder); }
