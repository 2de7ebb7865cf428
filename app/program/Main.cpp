// The program Trillot. A batch conversion without a screen runs here, with no window system
// loaded; every other start goes on in the window program beside it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/CommandLine.h"
#include "app/core/ProgramRun.h"
#include "platform/io/Paths.h"
#include "platform/mem/SongHeap.h"

namespace {

constexpr char kWindowProgram[] = "TrillotWindows";

/// Replaces this process with the window program, same arguments; returns only when it cannot.
int RunWindowProgram(char** argv) {
  const std::string self = platform::ExecutablePath();
  const size_t slash = self.rfind('/');
  const std::string path = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + kWindowProgram;
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "Trillot: %s: %s\n", path.c_str(), std::strerror(errno));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (HasDisplay()) return RunWindowProgram(argv);
  if (ParseCommandLine(args).outputPath.empty()) return RefuseStartWithoutDisplay(stderr);
  platform::PrepareSongHeap();
  return RunBatchWithoutScreen(args);
}
