// The heap of a run that reads and converts songs.
#pragma once

namespace platform {

/// A song is read and converted as many small records and a few large buffers: the heap grows
/// in one large step, keeps large buffers and freed memory in itself so that the next ones reuse
/// their space, and asks for huge pages where the system offers them, so that the records'
/// pages are not faulted in and looked up one small page at a time. For a run that converts and
/// ends (batch conversion) only: a long-running program gives freed memory back. Call once,
/// early in main; it keeps for good the room the heap's free end had, and up to 2 MiB more of
/// its address space that it never touches (so no memory). A heap whose free end has room for a
/// block of the largest size it serves itself (32 MiB) gets no advice.
void PrepareSongHeap();

}  // namespace platform
