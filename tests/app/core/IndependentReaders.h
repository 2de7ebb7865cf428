// Test helper: runs the independent readers of what the program writes (python3 with mido,
// midicsv) and gives what they print.
#pragma once

#include <stdio.h>

#include <string>

namespace startuptest {

/// Runs a command and gives its standard output; the status in `status`.
inline std::string Capture(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  status = ::pclose(pipe);
  return out;
}

/// A python3 that has mido, or empty.
inline std::string PythonWithMido() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    int status = 0;
    Capture(std::string(python) + " -c 'import mido' 2>/dev/null", status);
    if (status == 0) return python;
  }
  return {};
}

}  // namespace startuptest
