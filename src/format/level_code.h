// The level codes: an ExMy level is episode * 10 + level (11 to 49), a map
// MAPxx of a Doom II file 100 + its number (101 to 132), clear of the episodes'.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kLastMap = 32;
inline constexpr int kMapCodeBase = 100;

constexpr int16_t EpisodeLevelCode(int episode, int level) { return static_cast<int16_t>(episode * 10 + level); }
constexpr int EpisodeOf(int16_t levelCode) { return levelCode / 10; }
constexpr int LevelOf(int16_t levelCode) { return levelCode % 10; }
constexpr int16_t MapLevelCode(int map) { return static_cast<int16_t>(kMapCodeBase + map); }
constexpr int MapOf(int16_t levelCode) { return levelCode - kMapCodeBase; }

// E4M1 to E4M9, offered only when the game file holds them; always fitted to the window.
constexpr bool IsFourthEpisodeLevel(int16_t levelCode) {
  return levelCode >= EpisodeLevelCode(4, 1) && levelCode <= EpisodeLevelCode(4, 9);
}
// MAP01 to MAP32; no row in the level table, always fitted to the window.
constexpr bool IsMapLevel(int16_t levelCode) {
  return levelCode > kMapCodeBase && levelCode <= MapLevelCode(kLastMap);
}

// "E2M3", "MAP07": the marker that begins the level of a code of either kind.
inline std::string LevelMarkerName(int16_t levelCode) {
  auto twoDigits = [](int n) { return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; };
  if (IsMapLevel(levelCode)) return "MAP" + twoDigits(MapOf(levelCode));
  return "E" + std::to_string(EpisodeOf(levelCode)) + "M" + std::to_string(LevelOf(levelCode));
}
