// The game file: the header, the directory walk and the level's lump spans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/layout.h"
#include "platform/binfile.h"
#include "wad/thing.h"

// The bytes of one directory step: one entry and the next entry's lump position.
struct DirectoryWindowBytes {
  uint8_t bytes[kDirectoryStepBytes];
};

// The directory as the header gives it.
struct DirectoryWalkRecord {
  int32_t start;
  int32_t entryCount;
};

struct LumpSpan {
  int32_t start;
  int32_t end;  // the lump's position plus its size, or the next entry's lump position when that comes first
};
// The span rule: a lump ends at its position plus its size, or at the next
// entry's position when that lies after its own and comes first.
LumpSpan SpanOfEntry(int32_t position, int32_t sizeBytes, int32_t nextPosition);

struct LevelLumpsRecord {
  LumpSpan things;
  LumpSpan linedefs;
  LumpSpan vertexes;
};

// The level's marker, THINGS, LINEDEFS and VERTEXES steps as LocateLevelLumps
// found them: each entry's place in the directory and its 20 window bytes.
constexpr int kLevelEntries = 4;
struct LevelDirectoryRecord {
  int32_t entryOffset[kLevelEntries];  // from the directory's start
  uint8_t window[kLevelEntries][kDirectoryStepBytes];
};

// The level's file: made by its run, handed to every procedure that reads or writes it.
struct LevelFile {
  BinaryFile file;  // the open "doom.wad", shared by every pass over a lump; each pass seeks first
  DirectoryWindowBytes window{};  // the last step of the directory search
  DirectoryWalkRecord walk{};
  LevelLumpsRecord lumps{};
  LevelDirectoryRecord entries{};  // checked before each write-back
  // Editable things: every record of the THINGS lump after the reserved ones.
  int32_t thingCount = 0;
  LevelThings things;  // the lump as the last walk read it
  // Set when the THINGS entry was taken as another instance's step left it; the window clears it.
  bool thingsEntryTaken = false;
  bool thingsSpanFollowed = false;  // the span is one FollowThingsEntry read, not the entry checked
};

// The bytes from start to end, 0 when the end does not lie after the start.
int32_t SpanBytes(const LumpSpan& span);


// "ExMy" or "MAPxx" with digits: the entry that begins a level.
bool IsLevelMarker(const std::string& entryName);

// The game file: the path $QUILLMAP_WAD gives, else doom.wad in the current
// folder (matched as FindFileName does); and how the messages name it, the
// path as given or "DOOM.WAD".
std::string GameFileName();
std::string GameFileMessageName();
// Opens the game file for reading and writing, takes the entry count and the directory
// offset from the header and leaves the file at the first directory entry;
// "<name> NOT FOUND !!!" and the end, exit code 1, when it cannot be opened.
void OpenWad(LevelFile& level);
// Walks forward from the current position to the first entry of this name; past
// the header's entry count it ends with report 100, as at the end of the file.
void FindLump(LevelFile& level, const std::string& name);
// The marker, THINGS, LINEDEFS and VERTEXES searches, in this order; a lump
// searched for beyond the next level marker, or a THINGS span (with every
// record its count names) over the header or the directory, ends with report 100.
void LocateLevelLumps(LevelFile& level, const std::string& markerName);
// Whether one of the header's count of entries is named so; a directory cut
// short by the end of the file holds only what precedes the end. Leaves the file
// at the first directory entry, as OpenWad does.
bool DirectoryHolds(LevelFile& level, const std::string& name);
// Before a write-back: the name still opens this file and the header's directory
// still holds the level's entries as LocateLevelLumps found them; otherwise a
// message and the end with kExitWadChanged, nothing written. A file cut
// short ends with report 100. Leaves the file position anywhere.
// Returns the directory's start as the header now gives it.
int32_t CheckWadStillOpenFile(LevelFile& level);
// Whether the bytes from start to end lie where nothing of the file points:
// not the header, not the directory, no entry's lump (by its own size).
bool SpaceUnreferenced(LevelFile& level, int64_t start, int64_t end);
// The same, but the entry at this file offset (the THINGS entry) is not counted.
bool SpaceUnreferencedBut(LevelFile& level, int64_t start, int64_t end, int64_t entryAt);
// The end of the last byte the header, the directory or an entry points to.
int64_t ReferencedEnd(LevelFile& level);
// Cuts the file to keepBytes, or to the last byte anything points to when that
// lies after; never makes it longer.
void GiveBackSpace(LevelFile& level, int64_t keepBytes);
// After the program rewrote the THINGS entry's position and size: the span, the
// count and the entries checked before a write-back take them.
void TakeOwnThingsEntry(LevelFile& level, int32_t position, int32_t sizeBytes);
// For a read of the level's things that found the file ended before the list:
// when the THINGS entry (name and next position as found) now names another
// list, as another instance's undo leaves it after cutting off the one this run
// took, the span and the count take it, for reading only (thingsSpanFollowed);
// the entries checked before a write-back keep theirs. Returns whether they did. Leaves the file
// position anywhere.
bool FollowThingsEntry(LevelFile& level);
// The file position of the level's THINGS entry, in the directory as it was opened.
int32_t ThingsEntryOffset(const LevelFile& level);
// The file at the first directory entry, as OpenWad leaves it, for a search of another level's entries.
void RewindDirectory(LevelFile& level);
void CloseWad(LevelFile& level);
// Whether the header's first four bytes read "IWAD", a game's own file, as
// against a PWAD of levels that goes over one. Leaves the file position anywhere.
bool WadFileIsIwad(LevelFile& level);
// The level markers ("ExMy", "MAPxx") among the header's count of entries, each
// once, in the order they first appear; a directory cut short by the end of the
// file holds only what precedes the end. Leaves the file at the first directory
// entry, as OpenWad does.
std::vector<std::string> DirectoryLevelMarkers(LevelFile& level);
// The marker of the level whose THINGS lump holds the file position, or whose
// THINGS entry stands at it (where a journal step of that level writes); ""
// when no level's does. Leaves the file at the first directory entry.
std::string LevelHoldingPlace(LevelFile& level, int32_t position);
