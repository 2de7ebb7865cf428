// The main of the test programs without windows: GoogleTest's, with the skip code for a run
// whose every test skipped.
#include <gtest/gtest.h>

#include "tests/SuiteStatus.h"

int main(int argc, char** argv) {
  trillot_tests::InitSuite(&argc, argv);
  return trillot_tests::SuiteStatus(RUN_ALL_TESTS());
}
