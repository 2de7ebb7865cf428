// What a JACK test shows of a server that outlived its end: the process that libjack's table of
// servers holds for its name, and what the system tells of a process.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace jacktest {

/// The entries of the machine's table of JACK servers (in /dev/shm, shared by every server of the
/// user) that belong to this user: server name, and the process id the entry holds. libjack
/// refuses a server of a name ("server already active") while a process of that id exists: the
/// server itself, its zombie, or any other process or thread that took the id since; an entry
/// whose process has gone is taken over by the next server of its name. Nothing when the table
/// cannot be read (none yet, or of a layout this reader does not know).
std::optional<std::map<std::string, pid_t>> ServerTable();

/// The state letter of process `pid` as /proc shows it ('R', 'S', 'D', 'T', 'Z', ...); '?' once
/// it is gone.
char ProcessState(pid_t pid);

/// Whether a process of id `pid` exists, as libjack asks it: true for a zombie too.
bool ProcessExists(pid_t pid);

/// Process `pid` as the system shows it, over several lines: its command, state, parent and
/// tracer, pending signals and memory; each thread's state, wait channel, system call and kernel
/// stack (where readable); and the machine's free memory and load. "gone" when it no longer
/// exists.
std::string ProcessReport(pid_t pid);

}  // namespace jacktest
