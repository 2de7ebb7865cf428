// The exit status of a test program, by which CTest tells a passed, failed or skipped suite.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace trillot_tests {

/// CTest's skip code (SKIP_RETURN_CODE of every suite test).
inline constexpr int kAllSkippedStatus = 77;

namespace suite_status {

// Set once the main has its status; until then an exit of the main's process is no status of
// the suite's.
inline std::atomic<bool> g_mainEnds{false};
inline pid_t g_mainProcess = 0;

inline void OnExitBeforeTheMainEnds() {
  // A case or a static constructor that calls exit: whatever status it asked for (the skip
  // code among them), the run did not finish. A child forked by a case ends as it asks.
  if (!g_mainEnds.load() && ::getpid() == g_mainProcess) ::_exit(1);
}

// Before any static constructor of the program's own: one of them may exit too. Only the test
// mains include this header, one in each program.
[[gnu::constructor(101)]] static void GuardExitsBeforeTheMainEnds() {
  g_mainProcess = ::getpid();
  std::atexit(OnExitBeforeTheMainEnds);
}

}  // namespace suite_status

/// GoogleTest's set-up. A death test's child, started again as this program, ends with the
/// status its statement gives: that status is the death test's to check. Standard output goes
/// out line by line, also into a file or a pipe, so that a run killed as it hangs leaves every
/// line it printed.
inline void InitSuite(int* argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  ::testing::InitGoogleTest(argc, argv);
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) suite_status::g_mainEnds.store(true);
}

/// GoogleTest's own status, except that a run whose every test skipped, and none failed, ends
/// with the skip code: only the status says what happened, never the output. Only this status
/// ends the program; an exit before it ends the program with 1.
inline int SuiteStatus(int runAllTestsStatus) {
  suite_status::g_mainEnds.store(true);
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  const bool allSkipped = run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count();
  return runAllTestsStatus == 0 && allSkipped ? kAllSkippedStatus : runAllTestsStatus;
}

}  // namespace trillot_tests
