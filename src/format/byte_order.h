// The game file's byte order: every value of a record or of the directory is
// stored lowest byte first. Readers and writers build and split values here only.
#pragma once

#include <array>
#include <cstdint>

constexpr uint16_t UnsignedWordOf(uint8_t low, uint8_t high) { return static_cast<uint16_t>(low | high << 8); }
// 16-bit signed value of a low and a high byte.
constexpr int16_t WordOf(uint8_t low, uint8_t high) { return static_cast<int16_t>(UnsignedWordOf(low, high)); }
// Four bytes, lowest first, as a 32-bit signed value (positions are read whole).
constexpr int32_t FourByteValue(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return static_cast<int32_t>(uint32_t{b0} | uint32_t{b1} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24);
}

// The four bytes a 32-bit field stores, lowest first.
constexpr std::array<uint8_t, 4> FourBytesOf(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

// A 32-bit field in place: read from, or stored at, its four bytes.
constexpr int32_t FieldAt(const uint8_t* bytes) { return FourByteValue(bytes[0], bytes[1], bytes[2], bytes[3]); }
constexpr void PutField(uint8_t* bytes, int32_t value) {
  const auto field = FourBytesOf(static_cast<uint32_t>(value));
  for (int i = 0; i < 4; ++i) bytes[i] = field[i];
}

// The two bytes a 16-bit field stores of a value; higher bits are dropped.
constexpr uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
constexpr uint8_t HighByte(int32_t value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }
