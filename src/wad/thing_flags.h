// The flag bits later ports gave a thing, and the modes a thing appears in.
#pragma once

#include <cstdint>

#include "wad/records.h"

// Boom's and MBF's bits of flagsLow.
constexpr int32_t kNotDeathmatch = 0x20, kNotCoop = 0x40, kFriendly = 0x80;
// Set only by editors that filled the upper bits with noise: those ports then ignore them.
constexpr int32_t kPortBitsIgnored = 0x100;

// The ports' bits of the flag word as those ports honour them.
constexpr int32_t PortFlagsOf(int32_t flags) {
  return (flags & kPortBitsIgnored) != 0 ? 0 : flags & (kNotDeathmatch | kNotCoop | kFriendly);
}

enum GameMode : uint8_t { kSinglePlayer = 1, kCoop = 2, kDeathmatch = 4 };
// The modes a thing of these flags appears in, by its flags alone (a type the
// engine keeps out of deathmatch is the caller's to take out).
constexpr uint8_t ModesOfFlags(int32_t flags) {
  const int32_t port = PortFlagsOf(flags);
  uint8_t modes = 0;
  if ((flags & kMultiplayerOnly) == 0) modes |= kSinglePlayer;
  if ((port & kNotCoop) == 0) modes |= kCoop;
  if ((port & kNotDeathmatch) == 0) modes |= kDeathmatch;
  return modes;
}
