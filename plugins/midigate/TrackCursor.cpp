// One input track read event by event.
#include "plugins/midigate/TrackCursor.h"

#include "plugins/midigate/SmfBytes.h"
#include "song/SmfDialect.h"

namespace midigate {

CTrackCursor::CTrackCursor(const uint8_t* begin, const uint8_t* end, uint32_t track)
    : m_pos(begin), m_end(end), m_track(track) {
  ReadDelta();
}

void CTrackCursor::ReadLongDelta() {
  m_delta = ReadVarLen(m_pos, m_end);
  m_nextTick += m_delta;
}

void CTrackCursor::ReadSystemEvent(SmfEvent& event) {
  const uint8_t* start = m_pos;
  uint8_t first = *m_pos;
  if (first != kStatusSysEx && first != kStatusEscape && first != kStatusMeta) {
    Fail();  // system common and real-time messages have no place in a file
  }
  // These carry their own length and leave the running status alone.
  event = SmfEvent{};
  event.tick = m_nextTick;
  event.track = m_track;
  event.status = first;
  ++m_pos;
  if (first == kStatusMeta) {
    if (m_pos >= m_end) Fail();
    event.metaType = *m_pos++;
  }
  ReadLengthBody(event, start);
  if (event.IsMeta(kMetaEndOfTrack)) {
    m_active = false;
    return;
  }
  ReadDelta();
}

void CTrackCursor::ReadLengthBody(SmfEvent& event, const uint8_t* start) {
  uint32_t length = ReadVarLen(m_pos, m_end);
  if (length > static_cast<uint32_t>(m_end - m_pos)) Fail();
  event.data = m_pos;
  event.length = length;
  m_pos += length;
  event.raw = start;
  event.rawLength = static_cast<uint32_t>(m_pos - start);
}

}  // namespace midigate
