// The program's own client of the ALSA sequencer: whether there is a sequencer, and what it
// says of one port.
#pragma once

#include <mutex>

typedef struct _snd_seq snd_seq_t;

namespace platform {

/// One client with no ports of its own, opened once and kept; its calls are serialised, so any
/// thread may use it.
class AlsaSequencer {
 public:
  AlsaSequencer() = default;
  ~AlsaSequencer();
  AlsaSequencer(const AlsaSequencer&) = delete;
  AlsaSequencer& operator=(const AlsaSequencer&) = delete;

  /// Opens the client on the first call; false when there is no sequencer to open. libasound's
  /// own lines about a sequencer it cannot open are not printed.
  bool Open();

 private:
  std::mutex m_mutex;
  snd_seq_t* m_seq = nullptr;  // under m_mutex
  bool m_tried = false;        // under m_mutex
};

}  // namespace platform
