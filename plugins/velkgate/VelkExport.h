// CnvTo's work: song-data SMF bytes into a stamped VELK image.
#pragma once

#include <cstdint>
#include <vector>

#include "app/CnvParam.h"
#include "plugins/velkgate/MidiList.h"
#include "plugins/velkgate/TimeBase.h"

class CSongSetup;

namespace velkgate {

class CScoreTrackChunk;

class CEventsInHand;

class CVelkExport {
 public:
  /// The longest duration, gate time or gap a score stream can carry, in ticks.
  static constexpr uint32_t kMaxSpan = 0x1FFFFF;
  /// The highest note number a written file keeps.
  static constexpr uint8_t kHighestNote = 114;

  explicit CVelkExport(CnvParam& param) : m_param(param) {}

  /// Converts; the byte count written, or a result code. Nothing thrown inside leaves it: an
  /// exception ends the call with the result set so far.
  uint32_t Run() noexcept;

 private:
  uint32_t Convert();
  /// The main list's events (in the array, sized for both lists when it must grow) without
  /// their notes above 114, merged with the stream list's: the stream list gives up its events,
  /// the notes left out are deleted.
  static void MergeLists(CEventList& streamList, CEventArray& events, uint32_t& flags);
  /// Every event on the VELK grid: the master events move to the master list, the others are
  /// compacted in place for the score (the ones marked dropped are deleted); false when a length
  /// or a gap is longer than a stream can carry. `lengthened` gets the score positions, in
  /// order, of the notes that end later on the grid than in the song: their ends rounded to
  /// their starts.
  bool SplitOnVelkGrid(const CMidiList& list, CEventsInHand& hand, CEventList& master,
                       std::vector<uint32_t>& lengthened) const;
  /// False when the contents class asks for an LED channel and none has its mark.
  bool PassesLedCheck(uint8_t contentsClass, const CSongSetup& setup) const;
  /// The "Mwa" chunks of the stream slots into the track; false for a rate out of its limits.
  bool AddStreamWaves(const CSongSetup& setup, CScoreTrackChunk& track) const;

  CnvParam& m_param;
  uint32_t m_in = 0;
  TimeBase m_timeBase;
  uint32_t m_result = CNVERR_FAILED;
};

}  // namespace velkgate
