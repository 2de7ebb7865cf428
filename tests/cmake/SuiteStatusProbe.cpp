// A test program that CTest does not run by itself: the check of the suite rules
// (ctest-suite-rules) runs its cases by name, to see how CTest counts each mix of passed,
// failed and skipped cases.
#include <gtest/gtest.h>

TEST(SuiteStatusProbe, Passes) { SUCCEED(); }

TEST(SuiteStatusProbe, Skips) { GTEST_SKIP() << "as a case whose tool is missing"; }

TEST(SuiteStatusProbe, Fails) { FAIL() << "on purpose: the check wants a failed suite"; }
