// The scan that drops events without audible effect and settles mono-mode note conflicts.
#pragma once

#include <cstdint>

#include "plugins/velkgate/PtrArray.h"

class CSeqEvent;

namespace velkgate {

inline constexpr uint8_t kNoForcedMono = 255;

/// What becomes of the events RemoveRedundantEvents takes out of the array.
enum class RemovedEvents {
  kKeep,    // they stay with their owner
  kDelete,  // the array held them: they are deleted
};

/// Marks redundant events of the tick-ordered array as dropped and removes them from it. Sets
/// CNVF_MONO_NOTES_DROPPED in flags when a mono channel had two note-ons on one tick. Returns 1.
int RemoveRedundantEvents(CPtrArray<CSeqEvent>& events, uint8_t forcedMonoChannel,
                          uint32_t& flags, RemovedEvents removed = RemovedEvents::kKeep);

}  // namespace velkgate
