/*
 * Picks the WAD files that supply sprites, decodes them into the run's pictures and equips the
 * type list to draw from them. Files are read in list order, so PictureFiles decides whose sprites
 * come last. The type list's callback keeps a pointer into the run, which must outlive it.
 */
#include "editor/game_pictures.h"

#include "editor/play_level.h"
#include "mapview/thing_kinds.h"
#include "wad/sprites.h"
#include "wad/wad_file.h"

std::vector<std::string> PictureFiles(LevelFile& level, const std::string& markerName,
                                      const std::vector<std::string>& iwadFolders) {
  if (WadFileIsIwad(level)) return {level.file.name};
  std::vector<std::string> files;
  if (std::string iwad = FindIwadFor(markerName, iwadFolders); !iwad.empty()) files.push_back(iwad);
  files.push_back(level.file.name);
  return files;
}

void LoadGamePictures(const std::vector<std::string>& files, ThingPictures& pictures) {
  SpriteLumps lumps;
  const std::vector<std::string> frames = SpriteFramesWanted();
  // All files fill one set of lumps before anything is built, so sprites a PWAD lacks still come
  // from the IWAD.
  for (const std::string& file : files) ReadSpriteLumps(file, frames, lumps);
  BuildThingPictures(lumps, pictures);
}

TypeListAids TypeListAidsFor(const EditorRun& run) {
  TypeListAids aids;
  for (int kind = 0; kind < kThingKindCount; ++kind) {
    // Added in kind order, so the number kindOf returns indexes this list.
    aids.kindNames.emplace_back(KindName(static_cast<ThingKind>(kind)));
  }
  aids.kindOf = [](int32_t type) { return static_cast<int>(KindOfType(static_cast<uint16_t>(type))); };
  const ThingPictures* pictures = &run.pictures;
  const int16_t crossColor = run.view.maxColor;
  aids.drawPicture = [pictures, crossColor](int32_t type, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawPictureInBox(*pictures, type, x1, y1, x2, y2, crossColor);
  };
  aids.pictureBoxAtOnce = run.view.detail;
  return aids;
}
