// The common walk over every track of an SMF image in time order.
#include "song/SmfMultiTrackWalk.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "song/SmfStreamReaders.h"

SmfLayoutFault FindSmfLayoutFault(const uint8_t* image, uint32_t size,
                                  const std::function<void(const uint8_t*, uint32_t)>& onTrack) {
  using Kind = SmfLayoutFault::Kind;
  // A null image is taken as empty, and because an empty prefix counts as a match, it reports
  // kEndsInHeader rather than kNotSmf.
  if (!image) size = 0;
  // A file cut inside an id still begins as the id does.
  const auto startsAs = [](const uint8_t* p, size_t available, const uint8_t(&id)[4]) {
    return available == 0 || std::memcmp(p, id, std::min<size_t>(available, 4)) == 0;
  };
  if (!startsAs(image, size, kSmfHeaderId)) return {Kind::kNotSmf, 0};
  if (size < kSmfHeaderSize) return {Kind::kEndsInHeader, 0};
  // Bytes 10 and 11 hold the number of track chunks; any data after the last counted chunk is not
  // looked at.
  const uint32_t count = GetBE16(image + 10);
  const uint8_t* end = image + size;
  const uint8_t* p = image + kSmfHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    const auto available = static_cast<size_t>(end - p);
    if (!startsAs(p, available, kSmfTrackId)) return {Kind::kNotTrackChunk, i};
    if (available < kSmfChunkHeaderSize) return {Kind::kEndsInTrack, i};
    const uint32_t length = GetBE32(p + 4);
    p += kSmfChunkHeaderSize;
    // A body longer than what is left is a fault, so onTrack only ever sees chunks that lie wholly
    // in the image.
    if (length > static_cast<size_t>(end - p)) return {Kind::kEndsInTrack, i};
    if (onTrack) onTrack(p, length);
    p += length;
  }
  return {};
}

void CSmfMultiTrackWalk::Open(const uint8_t* image, uint32_t size, uint32_t maxTracks) {
  m_spans.clear();
  m_cursors.clear();
  m_currentTick = 0;
  // State was cleared first, so a throw leaves no spans or cursors from an earlier image.
  if (!ReadSmfHeader(image, size, m_header)) throw kSmfMalformed;
  uint32_t count = m_header.trackCount;
  if (maxTracks != 0 && count > maxTracks) throw kSmfMalformed;
  // Checked before reserving: every track needs at least its chunk header in the image.
  if (uint64_t{count} * kSmfChunkHeaderSize > size - kSmfHeaderSize) throw kSmfMalformed;
  m_spans.reserve(count);
  const SmfLayoutFault fault =
      FindSmfLayoutFault(image, size, [this](const uint8_t* body, uint32_t length) {
        m_spans.push_back({body, body + length});
      });
  if (fault.kind != SmfLayoutFault::Kind::kNone) throw kSmfMalformed;
  // One cursor for each span, in file order; Rewind gives each cursor its index.
  m_cursors.resize(count);
  Rewind();
}

void CSmfMultiTrackWalk::Rewind() {
  m_currentTick = 0;
  for (uint32_t i = 0; i < m_cursors.size(); ++i) m_cursors[i].Start(m_spans[i].data, m_spans[i].end, i);
}
