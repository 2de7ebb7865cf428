// What a JACK test shows of a server that outlived its end: the process that libjack's table of
// servers holds for its name, and what the system tells of a process.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace jacktest {

/// The process id that the machine's table of JACK servers (in /dev/shm, shared by every server
/// of the user) holds for server `name`. libjack refuses a server of that name ("server already
/// active") while a process of that id exists: the server itself, its zombie, or any other process
/// or thread that took the id since. Nothing when no entry has the name, or the table cannot be
/// read (none yet, or of a layout this reader does not know).
std::optional<pid_t> ServerTableHolder(const std::string& name);

/// Process `pid` as the system shows it, over several lines: its command, state, parent and
/// tracer, pending signals and memory; each thread's state, wait channel, system call and kernel
/// stack (where readable); and the machine's free memory and load. "gone" when it no longer
/// exists.
std::string ProcessReport(pid_t pid);

}  // namespace jacktest
