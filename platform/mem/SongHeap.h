// The heap of a run that reads and converts songs.
#pragma once

namespace platform {

/// A song is read and converted as many small records and a few large buffers: the heap grows
/// in one large step, keeps large buffers in itself so that the next one reuses their space,
/// and asks for huge pages where the system offers them, so that the records' pages are not
/// faulted in one at a time. Call once, first thing in main: it leaves up to 2 MiB of the
/// heap's address space unused (never touched, so no memory).
void PrepareSongHeap();

}  // namespace platform
