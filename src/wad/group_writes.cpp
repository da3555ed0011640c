/*
 * Carries a list of thing records across a group of edits in either direction, or applies a group
 * of pure changes straight to the file. Where a part names bytes that should already be there,
 * they are compared first, and a mismatch gives false. ListAcross works in memory and takes a
 * part's at as a record index, while RewriteInPlace works on the file and takes it as a byte
 * offset.
 */
#include "wad/group_writes.h"

#include <algorithm>
#include <cstring>

#include "format/layout.h"
#include "platform/process.h"

namespace {
using Bytes = std::vector<uint8_t>;

bool HoldsAt(const Bytes& list, size_t record, const RecordBytes& bytes) {
  return std::equal(bytes.begin(), bytes.end(), list.begin() + static_cast<std::ptrdiff_t>(record * kThingBytes));
}

void Append(Bytes& out, const RecordBytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void AppendRecord(Bytes& out, const Bytes& list, size_t record) {
  const auto from = list.begin() + static_cast<std::ptrdiff_t>(record * kThingBytes);
  out.insert(out.end(), from, from + kThingBytes);
}
}  // namespace

bool ListAcross(const Bytes& list, const std::vector<ThingPart>& parts, bool forward, Bytes& out) {
  // Changes and removals by rising place, then the additions.
  const auto firstAddition = std::find_if(parts.begin(), parts.end(), [](const ThingPart& p) { return p.kind == PartKind::Addition; });
  const auto placed = static_cast<size_t>(firstAddition - parts.begin());
  for (size_t i = 0; i < parts.size(); ++i) {
    // Once the first addition is met, the rest must be additions too. The walks below take parts
    // in one pass, so places before that must rise strictly, without duplicates.
    if ((i >= placed) != (parts[i].kind == PartKind::Addition) || parts[i].at < 0) return false;
    if (i > 0 && i < placed && parts[i].at <= parts[i - 1].at) return false;
  }
  const size_t additions = parts.size() - placed;
  const size_t records = list.size() / kThingBytes;
  const size_t tailBytes = list.size() % kThingBytes;  // a part record after the last, kept last
  // Cleared while list is still to be read, so the two must be different vectors. After a false
  // return, out may hold a half-built list.
  out.clear();
  out.reserve(list.size() + additions * kThingBytes);
  size_t p = 0;
  if (forward) {
    for (size_t r = 0; r < records; ++r) {
      if (p < placed && static_cast<size_t>(parts[p].at) == r) {
        const ThingPart& part = parts[p++];
        if (!HoldsAt(list, r, part.before)) return false;
        if (part.kind == PartKind::Change) Append(out, part.after);
        continue;
      }
      AppendRecord(out, list, r);
    }
    // A part placed at or past the end of the list was never reached by the loop.
    if (p != placed) return false;
    const size_t kept = out.size() / kThingBytes;
    for (size_t j = 0; j < additions; ++j) {
      const ThingPart& part = parts[placed + j];
      // Additions are numbered in the finished list: five records less one removal leave kept at
      // 4, so the first addition must say 4.
      if (static_cast<size_t>(part.at) != kept + j) return false;
      Append(out, part.after);
    }
  } else {
    if (additions > records) return false;
    const size_t kept = records - additions;
    for (size_t j = 0; j < additions; ++j) {
      const ThingPart& part = parts[placed + j];
      if (static_cast<size_t>(part.at) != kept + j || !HoldsAt(list, kept + j, part.after)) return false;
    }
    size_t a = 0;  // the next record of the list kept
    // Here r counts places in the list before and a the records taken from this one. With A C D E
    // X, B removed at 1 and X added at 4, kept is 4: A is copied, B comes from its part, then C, D
    // and E follow.
    for (size_t r = 0; a < kept || p < placed; ++r) {
      if (p < placed && static_cast<size_t>(parts[p].at) == r) {
        const ThingPart& part = parts[p++];
        if (part.kind == PartKind::Change) {
          if (a == kept || !HoldsAt(list, a, part.after)) return false;
          ++a;
        }
        Append(out, part.before);
        continue;
      }
      if (p < placed && static_cast<size_t>(parts[p].at) < r) return false;
      if (a == kept) return false;
      AppendRecord(out, list, a++);
    }
  }
  out.insert(out.end(), list.end() - static_cast<std::ptrdiff_t>(tailBytes), list.end());
  return true;
}

bool RewriteInPlace(LevelFile& level, UndoJournalRecord& journal, const std::vector<ThingPart>& parts, bool forward,
                    const JournalStep& step) {
  const int32_t first = parts.front().at;
  // Parts at 100 and 130 give a range of 40 bytes, with records at 0 and 30 in it. The parts must
  // not be empty.
  const int64_t rangeBytes = int64_t{parts.back().at} + kThingBytes - first;
  Bytes range(static_cast<size_t>(rangeBytes));
  CheckIo(FileSeek(level.file, first, static_cast<int32_t>(rangeBytes)));
  CheckIo(FileReadBytes(level.file, range.data(), static_cast<int>(rangeBytes)));
  for (const ThingPart& part : parts) {
    const auto at = static_cast<size_t>(part.at - first);
    const RecordBytes& from = forward ? part.before : part.after;
    const RecordBytes& to = forward ? part.after : part.before;
    if (std::memcmp(range.data() + at, from.data(), kThingBytes) != 0) return false;
    std::memcpy(range.data() + at, to.data(), kThingBytes);
  }
  // Reached only when every record matched, so a refused group leaves no step in the journal.
  JournalStepTaken(journal, step);
  // One write: a kill leaves every record old or every one new.
  CheckIo(FileWriteBlock(level.file, first, range.data(), static_cast<int32_t>(rangeBytes)));
  return true;
}
