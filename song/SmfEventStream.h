// The events of the first track of an SMF image, classified for the voice-usage scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/ByteBuffer.h"
#include "song/HeapBlock.h"

/// One event of the stream: its tick and kind, and where its bytes (status first) lie in the
/// image. Events always start with their own status byte, so the image holds every byte.
class CSmfEvent {
 public:
  CSmfEvent(uint32_t tick, uint32_t kind, uint32_t size, uint32_t offset)
      : m_tick(tick), m_kind(kind), m_size(size), m_offset(offset) {}

  uint32_t GetKind() const { return m_kind; }
  uint32_t GetTick() const { return m_tick; }
  uint32_t GetSize() const { return m_size; }
  /// From the start of the image.
  uint32_t GetOffset() const { return m_offset; }

 private:
  uint32_t m_tick;
  uint32_t m_kind;
  uint32_t m_size;
  uint32_t m_offset;
};

class CSmfEventStream {
 public:
  /// Called for each event in file order with its record and its bytes in the image.
  using EventSink = void (*)(void* context, const CSmfEvent& event, const uint8_t* bytes);

  CSmfEventStream();
  CSmfEventStream(const CSmfEventStream&) = delete;
  CSmfEventStream& operator=(const CSmfEventStream&) = delete;
  virtual ~CSmfEventStream();

  /// Reads the division and the events of the first track (data from offset 22, its length at
  /// offset 18, bounded by size). Returns 1 when the track was read to its end-of-track event
  /// or to the end of its data; 0 for a malformed or cut track, keeping the events read so far.
  /// The records point into the image, which must outlive them.
  int Parse(const uint8_t* image, uint32_t size);

  /// The same walk without keeping the records: each event goes to sink as it is read, so a
  /// single pass costs no memory per event. A malformed or cut track returns 0 after the events
  /// before it have been given; what sink throws passes through.
  int Walk(const uint8_t* image, uint32_t size, EventSink sink, void* context);

  /// Event i (0-based), or null past the end.
  const CSmfEvent* GetAt(uint32_t i) const { return i < m_events.size() ? &m_events[i] : nullptr; }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_events.size()); }
  /// The bytes of an event of this stream, in the image given to Parse.
  const uint8_t* GetData(const CSmfEvent& event) const { return m_image + event.GetOffset(); }
  /// The tick of the last note off (or note on with velocity 0).
  uint32_t GetLastNoteEnd() const { return m_lastNoteRelease; }
  uint16_t GetDivision() const { return m_division; }
  void SetDivision(uint16_t division) { m_division = division; }

  /// The value of n bytes of a variable-length number; one byte is taken whole.
  static uint32_t DecodeVarLen(const uint8_t* bytes, uint32_t n);

 private:
  /// Walks events from pos up to end; returns true at the end-of-track event.
  bool ReadEvents(const uint8_t* data, uint32_t pos, uint32_t end, EventSink sink, void* context);
  /// Bytes of the event whose status is at data[pos]; throws when it does not end before end.
  uint32_t EventSize(const uint8_t* data, uint32_t pos, uint32_t end) const;
  void Clear();

  std::string m_text;
  // 16 bytes an event: the bytes themselves stay in the image.
  std::vector<CSmfEvent> m_events;
  const uint8_t* m_image = nullptr;
  uint16_t m_division = 0;
  CByteBuffer m_buffer;
  uint32_t m_lastNoteRelease = 0;
};
