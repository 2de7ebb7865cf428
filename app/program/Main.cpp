// The program Trillot. A batch conversion without a screen runs here, with no window system
// loaded; every other start goes on in the window program beside it.
#include <string>
#include <vector>

#include "app/core/CommandLine.h"
#include "app/core/ProgramRun.h"
#include "platform/mem/SongHeap.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  PrepareProcess(args);
  if (HasDisplay()) return ExecProgramBeside("TrillotWindows", argv);
  if (ParseCommandLine(args).outputPath.empty()) return RefuseStartWithoutDisplay(stderr);
  platform::PrepareSongHeap();
  return RunBatchWithoutScreen(args);
}
