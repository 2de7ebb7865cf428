// The exit status of a test program, by which CTest tells a passed, failed or skipped suite.
#pragma once

#include <gtest/gtest.h>

namespace trillot_tests {

/// CTest's skip code (SKIP_RETURN_CODE of every suite test).
inline constexpr int kAllSkippedStatus = 77;

/// GoogleTest's own status, except that a run whose every test skipped, and none failed, ends
/// with the skip code: only the status says what happened, never the output.
inline int SuiteStatus(int runAllTestsStatus) {
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  const bool allSkipped = run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count();
  return runAllTestsStatus == 0 && allSkipped ? kAllSkippedStatus : runAllTestsStatus;
}

}  // namespace trillot_tests
