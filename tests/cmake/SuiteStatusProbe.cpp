// A test program that CTest does not run by itself: the check of the suite rules
// (ctest-suite-rules) runs its cases by name, to see how CTest counts each mix of passed,
// failed and skipped cases.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A static constructor that ends the program before its main, for the one run that asks.
[[maybe_unused]] const bool g_exitedAtStart = [] {
  if (std::getenv("SUITE_STATUS_PROBE_EXIT_AT_START")) std::exit(77);
  return false;
}();

}  // namespace

TEST(SuiteStatusProbe, Passes) { SUCCEED(); }

TEST(SuiteStatusProbe, Skips) { GTEST_SKIP() << "as a case whose tool is missing"; }

TEST(SuiteStatusProbe, Fails) { FAIL() << "on purpose: the check wants a failed suite"; }

TEST(SuiteStatusProbe, ExitsWithTheSkipCode) { std::exit(77); }

// The child of a death test, forked or started again, ends with the status it asks for.
TEST(SuiteStatusProbeDeathTest, ExitsAsItsStatementAsks) {
  for (const char* style : {"fast", "threadsafe"}) {
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EXIT(std::exit(77), ::testing::ExitedWithCode(77), "") << style;
    EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "") << style;
  }
}
