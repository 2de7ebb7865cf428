// Notes of one key and channel kept apart on the VELK grid.
#pragma once

#include "plugins/velkgate/MidiList.h"

namespace velkgate {

/// Rounded to whole VELK ticks, a short note and the next one on its key and channel can
/// overlap, and a reader ties overlapping notes into one. In the tick-ordered score list each
/// such note is made to end where the next one starts; a note that would start together with
/// the one before it starts a tick later (ending no earlier than a tick after that) and goes
/// behind the events of that tick's predecessors, so that every note is written and lasts at
/// least a tick. Notes of zero length, which are not written, are left as they are.
/// Throws -108 without memory, before the list is changed.
void SeparateSameKeyNotes(CEventList& score);

}  // namespace velkgate
