// Notes kept apart on the VELK grid: from the other notes of their key, and from the program
// changes and the values of their channel that follow them.
#pragma once

#include <cstdint>
#include <vector>

#include "plugins/velkgate/MidiList.h"

namespace velkgate {

/// Rounded to whole VELK ticks, a short note and the next one on its key and channel can
/// overlap, and a reader ties overlapping notes into one. In the tick-ordered score list each
/// such note is made to end where the next one starts; a note that would start together with
/// the one before it starts a tick later (ending no earlier than a tick after that) and goes
/// behind the events of that tick's predecessors, so that every note is written and lasts at
/// least a tick. Notes of zero length, which are not written, are left as they are.
///
/// A note that the grid lengthened to its tick or moved a tick on can also end a tick after a
/// program change of its channel that follows it, and a reader refuses a change under a
/// sounding note. Such a change waits for the note's end, a tick later, and the events of its
/// channel behind it in its tick go with it, in their order; the bank selects before it are
/// written with it anyway. A change that a note sounds across by more than a tick was so in the
/// song itself and is left where it is.
///
/// A note struck and released in one tick, or shorter than half a tick, is written a tick long
/// (`lengthened` holds the positions of such notes in the list, in order), and a note moved a
/// tick on can be made to last a tick past where it ended. Either sounds with the values its
/// channel set before it in the song, and none set after it: a control change, program change
/// or pitch bend that follows it in the list and would land before its end waits for that end,
/// and one that would land before the start of a note moved on waits for that start, behind the
/// note; the events of the channel behind it go with it, in their order. A control change or
/// pitch bend that follows a note of a tick in its tick, when one of its kind (the same
/// controller) came before that note there, waits for the note's end in the same way. A note
/// moved a tick on keeps what it heard where it stood, so a value of such a kind behind it waits
/// for its end too.
/// Throws -108 without memory, before the list is changed.
void SeparateNotesOnGrid(CEventList& score, const std::vector<uint32_t>& lengthened);

}  // namespace velkgate
