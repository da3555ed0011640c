/*
 * Copies getenv's answer, so unset and empty variables read alike.
 */
#include "platform/environment.h"

#include <cstdlib>

std::string EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}
