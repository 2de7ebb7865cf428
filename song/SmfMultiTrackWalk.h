// The common walk over every track of an SMF image in time order: by tick, then by track,
// then in file order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "song/SmfDialect.h"
#include "song/SmfTrackCursor.h"

/// Where an image stops being the header and track chunks of a Standard MIDI File: its first
/// fault in file order. The format is not looked at.
struct SmfLayoutFault {
  enum class Kind {
    kNone,
    kNotSmf,         // the bytes there do not begin with "MThd"
    kEndsInHeader,   // the image ends before its 14-byte header does
    kNotTrackChunk,  // a chunk the header counts as a track is not "MTrk"
    kEndsInTrack,    // the image ends before a track chunk (its header or its body) does
  };
  Kind kind = Kind::kNone;
  uint32_t track = 0;  // for the chunk faults: the track, counted from 0
};

/// Steps over the header and every track chunk the header counts, each checked against the
/// image's end before it is read, handing each track's body to `onTrack`. The first fault, or
/// kNone when every counted track lies within the image.
SmfLayoutFault FindSmfLayoutFault(
    const uint8_t* image, uint32_t size,
    const std::function<void(const uint8_t* body, uint32_t length)>& onTrack = {});

class CSmfMultiTrackWalk {
 public:
  CSmfMultiTrackWalk() = default;
  virtual ~CSmfMultiTrackWalk() = default;

  /// Reads the header and sets a cursor on every track chunk. maxTracks 0 allows any count.
  /// Throws kSmfMalformed for an image under 14 bytes, without "MThd", of a format above 1, with
  /// more tracks than allowed, a chunk that is not "MTrk" or a chunk longer than the image.
  void Open(const uint8_t* image, uint32_t size, uint32_t maxTracks = 0);
  /// Puts every cursor back on its track's first event.
  void Rewind();

  /// Calls handle(event, cursor) for every event in time order. The handler may End() the
  /// cursor. Throws kSmfMalformed for a malformed track (events already handled stay handled).
  template <typename Handler>
  void Walk(Handler&& handle);

  /// Walk, but in an image of one track the channel events well before its end go to
  /// channel(tick, status, data) as they are read (data: their one or two data bytes), with no
  /// event record made for each; every other event goes to handle as in Walk. In an image of
  /// more tracks it is Walk.
  template <typename Handler, typename Channel>
  void WalkChannelRuns(Handler&& handle, Channel&& channel);

  /// Calls handle(event, cursor) for every meta and SysEx event in the order of Walk, passing
  /// over channel events with the same checks; stops early when the handler returns true.
  /// Throws kSmfMalformed for a malformed track.
  template <typename Handler>
  void WalkOthers(Handler&& handle);

  const SmfHeader& GetHeader() const { return m_header; }
  uint32_t GetTrackCount() const { return static_cast<uint32_t>(m_cursors.size()); }
  uint32_t GetCurrentTick() const { return m_currentTick; }

 private:
  struct TrackSpan {
    const uint8_t* data;
    const uint8_t* end;
  };
  using DueTrack = std::pair<uint32_t, uint32_t>;  // next tick, track index

  /// Walk, or WalkOthers when kOthersOnly.
  template <bool kOthersOnly, typename Handler>
  void WalkInOrder(Handler&& handle);

  SmfHeader m_header;
  std::vector<TrackSpan> m_spans;
  std::vector<CSmfTrackCursor> m_cursors;
  uint32_t m_currentTick = 0;
};

template <typename Handler>
void CSmfMultiTrackWalk::Walk(Handler&& handle) {
  WalkInOrder<false>(std::forward<Handler>(handle));
}

template <typename Handler, typename Channel>
void CSmfMultiTrackWalk::WalkChannelRuns(Handler&& handle, Channel&& channel) {
  if (m_cursors.size() != 1) {
    Walk(std::forward<Handler>(handle));
    return;
  }
  // One track is walked in file order.
  CSmfTrackCursor& cursor = m_cursors[0];
  SmfEvent event;
  while (cursor.IsActive()) {
    cursor.ReadChannelRun(channel);
    if (!cursor.IsActive()) break;
    m_currentTick = cursor.GetTick();
    if (!cursor.ReadEvent(event)) break;
    handle(static_cast<const SmfEvent&>(event), cursor);
  }
}

template <typename Handler>
void CSmfMultiTrackWalk::WalkOthers(Handler&& handle) {
  WalkInOrder<true>(std::forward<Handler>(handle));
}

template <bool kOthersOnly, typename Handler>
void CSmfMultiTrackWalk::WalkInOrder(Handler&& handle) {
  // Active tracks wait in a heap by (next tick, index): the walk jumps from one due tick to the
  // next, ended tracks cost nothing, and ties go to the lower track. Passing over channel
  // events, each track's next tick is that of its next meta or SysEx event: the order of those
  // events among themselves stays that of the whole walk.
  std::vector<DueTrack> due;
  due.reserve(m_cursors.size());
  for (uint32_t i = 0; i < m_cursors.size(); ++i) {
    if constexpr (kOthersOnly) m_cursors[i].SkipChannelEvents();
    if (m_cursors[i].IsActive()) due.emplace_back(m_cursors[i].GetTick(), i);
  }
  std::make_heap(due.begin(), due.end(), std::greater<>());
  SmfEvent event;
  while (!due.empty()) {
    std::pop_heap(due.begin(), due.end(), std::greater<>());
    uint32_t track = due.back().second;
    due.pop_back();
    CSmfTrackCursor& cursor = m_cursors[track];
    // The track goes on without the heap while it stays ahead of every other (a song of one
    // track never touches it).
    do {
      m_currentTick = cursor.GetTick();
      while (cursor.IsActive() && cursor.GetTick() <= m_currentTick) {
        if (!cursor.ReadEvent(event)) break;
        if constexpr (kOthersOnly) {
          if (handle(static_cast<const SmfEvent&>(event), cursor)) return;
          cursor.SkipChannelEvents();
        } else {
          handle(static_cast<const SmfEvent&>(event), cursor);
        }
      }
    } while (cursor.IsActive() && (due.empty() || DueTrack(cursor.GetTick(), track) < due.front()));
    if (cursor.IsActive()) {
      due.emplace_back(cursor.GetTick(), track);
      std::push_heap(due.begin(), due.end(), std::greater<>());
    }
  }
}
