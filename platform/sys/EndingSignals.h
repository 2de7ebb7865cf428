// The signals that end the program, and the ones that would end it in a write.
#pragma once

#include <string>

namespace platform {

/// Ignores SIGXFSZ, so that a write past the file-size limit fails with EFBIG and is reported
/// as any failed write is. Makes SIGTERM, SIGINT, SIGHUP, SIGQUIT and SIGABRT stop every write
/// before it puts a file in place, remove the temporary file of every write in progress (a file
/// that is in place stays, and what it marks is marked) and print `stopped` (with the signal's
/// name, "SIGTERM", in place of its "%s") and the nothing-written line, when one is set, before
/// the signal ends the program as its default action does. The lines are whole lines, each
/// ending in '\n'.
void InstallEndingSignalHandlers(const std::string& stopped);

/// Ignores SIGPIPE: a line written to a pipe whose reader has gone is lost, and the program
/// goes on.
void IgnoreBrokenPipes();

/// The line a signal prints after the stop line while the run's output is not written. A
/// signal that comes while the line is replaced prints the old one or the new one.
void SetNothingWrittenLine(const std::string& line);

/// The output has been written: a signal no longer says that nothing was.
void ForgetNothingWrittenLine();

}  // namespace platform
