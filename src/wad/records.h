// The level records, read and written byte by byte, and the thing write-back.
#pragma once

#include <array>
#include <cstdint>

#include "platform/process.h"

struct ThingRecord {
  uint8_t xLow, xHigh, yLow, yHigh;
  uint8_t angleLow, angleHigh;
  uint8_t typeLow, typeHigh;
  uint8_t flagsLow, flagsHigh;
};

struct LinedefRecord {
  uint8_t bytes[14];  // 0-1 start vertex, 2-3 end vertex, 4 flagsLow
};

constexpr int32_t kThingBytes = 10;
// The first records of the THINGS lump are never drawn, hit or rewritten:
// editable thing n (from 1) is record n + kReservedThings.
constexpr int kReservedThings = 4;

extern ThingRecord ThingBuffer;
extern LinedefRecord LinedefBuffer;
// Editable things: every record of the THINGS lump after the reserved ones.
extern int16_t thingCount;

// 16-bit signed value of a low and a high byte.
int16_t WordOf(uint8_t low, uint8_t high);

// The readers work at the current position of WadFile; none of them seeks.
void ReadThing();
void WriteThing();
void ReadVertex();  // fills xLow to yHigh of ThingBuffer only
void ReadLinedef();
void CountThings();
// Seeks to the THINGS lump (a failed seek is reported at where) and reads every
// record before editable thing n, so that the next ReadThing reads thing n.
void ReadThingsBefore(int32_t n, CodePlace where = CodePlace::Here());
// Rewrites editable thing n in place and hands it to the system; a change is
// in the journal before the record is written.
void WriteBackThing(int16_t n, int32_t mapX, int32_t mapY, int16_t typeLowValue, int16_t typeHighValue);

// The ten bytes at offset as the file holds them now (another program's
// changes included); the file position is left as it was. Never ends the program.
int ReadRecordAt(int32_t offset, std::array<uint8_t, 10>& bytes);
// Writes the ten bytes at offset as WriteBackThing writes a record, flushed.
void WriteRecordAt(int32_t offset, const std::array<uint8_t, 10>& bytes);
// Where editable thing n is stored; the thing stored at offset, or -1 when no
// editable thing of the level is.
int32_t ThingOffset(int32_t n);
int16_t ThingAtOffset(int32_t offset);
