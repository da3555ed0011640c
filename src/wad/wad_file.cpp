#include "wad/wad_file.h"

#include "platform/console.h"
#include "platform/process.h"

BinaryFile WadFile;
DirectoryWindowBytes DirectoryWindow;
LevelLumpsRecord LevelLumps;

int32_t FourByteValue(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint32_t value = uint32_t{b0} | uint32_t{b1} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24;
  return static_cast<int32_t>(value);
}

void OpenWad() {
  if (FileOpenReadWrite(WadFile, FindFileName("doom.wad")) != 0) {
    ConsoleWriteLine("DOOM.WAD NOT FOUND !!!");
    EndProgram(0);
  }
  CheckIo(FileSeek(WadFile, 8));
  // The directory offset is read whole: real game files are larger than 16 MiB.
  for (int i = 0; i < 4; ++i) {
    CheckIo(FileReadByte(WadFile, DirectoryWindow.bytes[i]));
  }
  const uint8_t* offset = DirectoryWindow.bytes;
  CheckIo(FileSeek(WadFile, FourByteValue(offset[0], offset[1], offset[2], offset[3])));
}

void FindLump(const std::string& name) {
  for (;;) {
    for (uint8_t& byte : DirectoryWindow.bytes) {
      CheckIo(FileReadByte(WadFile, byte));
    }
    int32_t position = 0;
    CheckIo(FilePosition(WadFile, position));
    CheckIo(FileSeek(WadFile, position - 4));

    std::string entryName;
    for (int i = 8; i < 16 && DirectoryWindow.bytes[i] != 0; ++i) {
      entryName += static_cast<char>(DirectoryWindow.bytes[i]);
    }
    if (entryName == name) return;
  }
}

namespace {
LumpSpan SpanOfWindow() {
  const uint8_t* window = DirectoryWindow.bytes;
  return LumpSpan{FourByteValue(window[0], window[1], window[2], window[3]),
                  FourByteValue(window[16], window[17], window[18], window[19])};
}
}  // namespace

void LocateLevelLumps(const std::string& markerName) {
  FindLump(markerName);
  FindLump("THINGS");
  LevelLumps.things = SpanOfWindow();
  FindLump("LINEDEFS");
  LevelLumps.linedefs = SpanOfWindow();
  FindLump("VERTEXES");
  LevelLumps.vertexes = SpanOfWindow();
}

void CloseWad() { CheckIo(FileClose(WadFile)); }
