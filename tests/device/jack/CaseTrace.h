// One case of a table of cases in a JACK test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <source_location>

namespace jacktest {

/// Names the case in what fails while it runs, as SCOPED_TRACE does, and prints its name as it
/// begins, so that the output of a run killed as it hangs says in which case it hung.
class CaseTrace {
 public:
  explicit CaseTrace(const char* name, std::source_location where = std::source_location::current())
      : m_trace(where.file_name(), static_cast<int>(where.line()), name) {
    std::printf("[ case     ] %s\n", name);
    std::fflush(stdout);
  }
  CaseTrace(const CaseTrace&) = delete;
  CaseTrace& operator=(const CaseTrace&) = delete;

 private:
  ::testing::ScopedTrace m_trace;
};

}  // namespace jacktest
