// One track of an SMF image being walked.
#include "song/SmfTrackCursor.h"

#include "song/SmfStreamReaders.h"

void CSmfTrackCursor::Start(const uint8_t* data, const uint8_t* end, uint32_t track) {
  m_position = data;
  m_end = end;
  m_tick = 0;
  m_delta = 0;
  m_track = track;
  m_runningStatus = 0;
  m_pendingDelta = 0;
  m_active = m_position < m_end;
  if (m_active) ReadDelta();
}

void CSmfTrackCursor::ReadDelta() {
  m_delta = ReadVarLen(&m_position, m_end);
  // Ticks only grow; a track whose ticks would wrap is not a song.
  if (m_delta > UINT32_MAX - m_tick) throw kSmfMalformed;
  m_tick += m_delta;
}

bool CSmfTrackCursor::ReadAnyEvent(SmfEvent& event) {
  const uint8_t* start = m_position;
  uint8_t first = GetU8(m_position, m_end);
  BeginEvent(event, start, first);
  if (first >= 0xF0) {
    event.status = first;
    const uint8_t* p = start + 1;
    if (first == 0xFF) event.metaType = GetU8(p++, m_end);
    uint32_t length = ReadVarLen(&p, m_end);
    // A message never runs past its track.
    if (length > static_cast<uint64_t>(m_end - p)) throw kSmfMalformed;
    event.data = p;
    event.dataSize = length;
    m_position = p + length;
  } else {
    if (event.runningStatus) {
      if (m_runningStatus == 0) throw kSmfMalformed;
      event.status = m_runningStatus;
    } else {
      event.status = first;
      m_runningStatus = first;
    }
    uint8_t kind = event.status & 0xF0;
    uint32_t dataSize = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    const uint8_t* p = event.runningStatus ? start : start + 1;
    if (dataSize > static_cast<uint64_t>(m_end - p)) throw kSmfMalformed;
    // A status byte where a data byte belongs is no key or value: the track is broken there.
    for (uint32_t i = 0; i < dataSize; ++i) {
      if (p[i] & 0x80) {
        m_active = false;
        return false;
      }
    }
    event.data = p;
    event.dataSize = dataSize;
    m_position = p + dataSize;
  }
  event.storedSize = static_cast<uint32_t>(m_position - start);
  if (m_position >= m_end) {
    m_active = false;  // no delta time is read past the end
  } else {
    ReadDelta();
  }
  return true;
}

bool CSmfTrackCursor::ReadChannelEvent(SmfEvent& event) {
  const uint8_t* start = m_position;
  uint8_t first = start[0];
  BeginEvent(event, start, first);
  const uint8_t* p = start;
  if (event.runningStatus) {
    if (m_runningStatus == 0) throw kSmfMalformed;
    event.status = m_runningStatus;
  } else {
    event.status = first;
    m_runningStatus = first;
    ++p;
  }
  uint8_t kind = event.status & 0xF0;
  uint32_t dataSize = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  if ((p[0] & 0x80) || (dataSize == 2 && (p[1] & 0x80))) {
    m_active = false;
    return false;
  }
  event.data = p;
  event.dataSize = dataSize;
  p += dataSize;
  event.storedSize = static_cast<uint32_t>(p - start);
  m_position = p;
  // The delta time after it: at least four bytes are there, and most take one.
  uint32_t delta = ReadShortDelta(p);
  m_position = p;
  m_delta = delta;
  if (m_delta > UINT32_MAX - m_tick) throw kSmfMalformed;
  m_tick += m_delta;
  return true;
}

void CSmfTrackCursor::SkipChannelEvents() {
  SmfEvent skipped;
  while (m_active) {
    ReadChannelRun([](uint32_t, uint8_t, const uint8_t*) {});
    if (!m_active || (m_position < m_end && m_position[0] >= 0xF0)) return;
    // Near the end every byte is checked; a status byte there ends the run above next time.
    ReadAnyEvent(skipped);
  }
}
