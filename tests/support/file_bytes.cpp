/*
 * Copies the raw stream buffer, so whitespace and zero bytes come through unchanged.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
