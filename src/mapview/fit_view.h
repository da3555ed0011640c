// Choosing the view a level is shown in: the level table's when it frames the level, else one fitted to it.
#pragma once

#include <optional>

#include "mapview/map_view.h"
#include "wad/wad_file.h"

// Sets the current and the opening view: tableView when every vertex projects into 0..639 x 0..479
// under it, else a view fitted to the vertices (std::nullopt: always fitted).
// Reads the vertices DrawLevel reads, by the same walk.
void FitViewToLevel(LevelFile& level, MapView& view, std::optional<LevelView> tableView);
