/*
 * Hands files to user and group 65534, which normally takes root.
 */
#include "platform/testing/owners.h"

#include <unistd.h>

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

bool TestsRunAsRoot() { return geteuid() == 0; }

bool GiveToNobody(const std::string& path) { return chown(path.c_str(), kNobody, kNobody) == 0; }
