// The process's environment, as the user's shell handed it over.
#pragma once

#include <string>

// The value of the environment variable, empty when it is unset.
std::string EnvironmentValue(const std::string& name);
