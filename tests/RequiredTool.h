// Test helper: a test that needs a program scripts/deps.sh installs skips without it, saying
// which, except under CI=true: there CI must not pass without it, so the test fails, naming it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testtools {

inline bool RunsInCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

}  // namespace testtools

/// Ends the current test (or its SetUp) when `present` is false: a skip that names `what`, or
/// under CI=true a failure naming it. `what` streams, as in "needs " << tools.
#define TRILLOT_REQUIRE_TOOL(present, what)                                                      \
  do {                                                                                           \
    if (!(present)) {                                                                            \
      if (::testtools::RunsInCi()) FAIL() << what << " (CI=true: scripts/deps.sh installs it)"; \
      GTEST_SKIP() << what << " (scripts/deps.sh installs it)";                                  \
    }                                                                                            \
  } while (false)
