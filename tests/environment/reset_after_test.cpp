// Linked into every test program: whatever a test leaves behind, even when it
// fails half-way, the next test of the same process starts from a fresh system.
#include <gtest/gtest.h>

#include "support/system_reset.h"

namespace {
class ResetAfterTest : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { EndTestRun(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAfterTest);
  return true;
}();
}  // namespace
