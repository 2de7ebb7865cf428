// The common walk over the tracks of an SMF image.
#include "song/SmfMultiTrackWalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SmfTestImages.h"
#include "song/SmfStreamReaders.h"

namespace {

using smftest::Bytes;
using smftest::Track;

// One delivered event; the defaulted comparison lets whole lists be checked with EXPECT_EQ.
struct Seen {
  uint32_t tick;
  uint32_t track;
  uint8_t status;
  uint8_t data1;
  bool operator==(const Seen&) const = default;
};

// Opens the image with the given track limit and records each event Walk delivers, in delivery
// order. Anything thrown by Open or Walk reaches the caller, and the failure tests rely on that.
std::vector<Seen> WalkAll(const Bytes& image, uint32_t maxTracks = 0) {
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()), maxTracks);
  std::vector<Seen> seen;
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    seen.push_back({e.tick, e.track, e.status, e.Data1()});
  });
  return seen;
}

// The meta and SysEx events that WalkOthers hands over, with their delta times.
std::vector<std::pair<Seen, uint32_t>> OthersOf(const Bytes& image) {
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  std::vector<std::pair<Seen, uint32_t>> seen;
  // Returning false keeps the walk going. Meta events are recorded by their meta type in place of
  // the first data byte.
  walk.WalkOthers([&](const SmfEvent& e, CSmfTrackCursor&) {
    seen.push_back({{e.tick, e.track, e.status, e.IsMeta() ? e.metaType : e.Data1()}, e.delta});
    return false;
  });
  return seen;
}

// The same, picked out of Walk.
std::vector<std::pair<Seen, uint32_t>> OthersOfWalk(const Bytes& image) {
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  std::vector<std::pair<Seen, uint32_t>> seen;
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    // Keeps only meta and SysEx events, so the list can be compared with what WalkOthers gives.
    if (!e.IsChannel()) seen.push_back({{e.tick, e.track, e.status, e.IsMeta() ? e.metaType : e.Data1()}, e.delta});
  });
  return seen;
}

TEST(SmfMultiTrackWalk, OrdersByTickThenTrackThenFileOrder) {
  Track t0, t1, t2;
  t0.Event(10, {0x90, 60, 100}).Event(0, {0x90, 61, 100}).Event(20, {0x80, 60, 0});
  t1.Event(0, {0x91, 40, 100}).Event(10, {0x91, 41, 100}).Event(20, {0x81, 40, 0});
  t2.Event(5, {0xC2, 7});
  // Absolute ticks are 10, 10 and 30 on track 0, 0, 10 and 30 on track 1, and 5 on track 2. At
  // tick 10 both of track 0's events come before track 1's, and in file order.
  std::vector<Seen> expected = {
      {0, 1, 0x91, 40},  {5, 2, 0xC2, 7},   {10, 0, 0x90, 60}, {10, 0, 0x90, 61},
      {10, 1, 0x91, 41}, {30, 0, 0x80, 60}, {30, 1, 0x81, 40},
  };
  EXPECT_EQ(WalkAll(smftest::Image({t0, t1, t2})), expected);
}

TEST(SmfMultiTrackWalk, RunningStatusReadsAsIfTheStatusStoodThere) {
  Track t;
  // 62 100 and 64 0 take 0x92 from the note before them, since the meta in between leaves it in
  // force; 10 takes 0xC3.
  t.Event(0, {0x92, 60, 100}).Event(5, {62, 100}).Event(0, {0xFF, 0x01, 0x01, 'x'})
      .Event(5, {64, 0}).Event(0, {0xC3, 9}).Event(1, {10});
  CSmfMultiTrackWalk walk;
  Bytes image = smftest::Image({t});
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  std::vector<std::pair<uint8_t, uint32_t>> statusAndSize;
  std::vector<bool> running;
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    // ChannelSize counts the status byte even where running status left it out, so each note is 3
    // and each program change 2; the meta's dataSize is its one text byte.
    statusAndSize.emplace_back(e.status, e.IsChannel() ? e.ChannelSize() : e.dataSize);
    running.push_back(e.runningStatus);
  });
  std::vector<std::pair<uint8_t, uint32_t>> expected = {
      {0x92, 3}, {0x92, 3}, {0xFF, 1}, {0x92, 3}, {0xC3, 2}, {0xC3, 2}};
  EXPECT_EQ(statusAndSize, expected);
  EXPECT_EQ(running, (std::vector<bool>{false, true, false, true, false, true}));
}

TEST(SmfMultiTrackWalk, JumpsOverLongGapsAfterATrackEnded) {
  // One track ends at once; the other waits a quarter of the tick range. Stepping one tick at
  // a time would take ages; the walk must visit only the due ticks.
  Track early, late;
  early.Event(0, {0x90, 60, 1});
  late.Event(0x0FFFFFFF, {0x90, 61, 1}).Event(0x0FFFFFFF, {0x80, 61, 0});
  // 0x0FFFFFFF is the largest four-byte delta, and the note off lands at twice that, 0x1FFFFFFE.
  std::vector<Seen> expected = {{0, 0, 0x90, 60}, {0x0FFFFFFF, 1, 0x90, 61},
                                {0x1FFFFFFE, 1, 0x80, 61}};
  EXPECT_EQ(WalkAll(smftest::Image({early, late})), expected);
}

TEST(SmfMultiTrackWalk, DataByteWithBitSevenEndsItsTrack) {
  // A status byte where a key or value belongs never reaches a handler: its track ends there,
  // the other tracks go on.
  struct Case {
    const char* name;
    Bytes broken;
  } cases[] = {
      {"key", {0x99, 0xF0, 100}},
      {"velocity", {0x99, 60, 0x80}},
      {"program", {0xC0, 0x90}},
      {"under running status", {1, 0x81}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Track broken, other;
    // The broken event sits at tick 1, and the note off after it at tick 2 is never delivered; the
    // other track's note at tick 5 still is.
    broken.Event(0, {0x99, 1, 100}).Event(1, c.broken).Event(1, {0x89, 1, 0});
    other.Event(5, {0x90, 60, 1});
    std::vector<Seen> expected = {{0, 0, 0x99, 1}, {5, 1, 0x90, 60}};
    EXPECT_EQ(WalkAll(smftest::Image({broken, other})), expected);
  }
}

TEST(SmfMultiTrackWalk, WalkOthersKeepsTheOrderAndEndsOfWalk) {
  // Tracks that lead in turn, long runs of channel events (read past at once), running status,
  // a broken event that ends its track before a marker, and events near a track's end.
  Track t0, t1, t2;
  t0.Meta(0, 0x03, "zero").Event(0, {0x90, 60, 100});
  // Twenty note offs one tick apart, each followed by a running-status event.
  for (int i = 0; i < 20; ++i) t0.Event(1, {0x80, 60, 0}).Event(0, {61, 1});
  t0.Meta(0, 0x06, "A").Event(3, {0xF0, 0x02, 0x01, 0xF7}).Event(0, {0xC0, 1}).Meta(0, 0x06, "B");
  t1.Event(0, {0x91, 40, 1}).Meta(5, 0x06, "C").Event(0, {0x91, 0x80, 1}).Meta(0, 0x06, "lost");
  t2.Event(25, {0xC2, 7}).Event(0, {3}).Meta(0, 0x06, "D").Event(40, {0xB2, 7, 100}).EndOfTrack();
  Bytes image = smftest::Image({t0, t1, t2});
  auto others = OthersOf(image);
  EXPECT_EQ(others, OthersOfWalk(image));
  // Track 0 gives the 0x03 meta, two 0x06 metas and the SysEx. Track 1 gives one meta before its
  // broken note ends it, so "lost" is never seen. Track 2 gives its 0x06 meta and the end of
  // track. That makes seven.
  EXPECT_EQ(others.size(), 7u);
  EXPECT_EQ(OthersOf(smftest::Image({t2})), OthersOfWalk(smftest::Image({t2})));
}

TEST(SmfMultiTrackWalk, WalkOthersStopsWhenTheHandlerSaysSo) {
  Track t0, t1;
  t0.Meta(0, 0x06, "A").Event(10, {0x90, 60, 1}).Meta(10, 0x06, "C");
  t1.Meta(5, 0x06, "B").Event(0, {0xFF, 0x99});  // broken after B: never reached
  Bytes image = smftest::Image({t0, t1});
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  std::vector<uint32_t> ticks;
  walk.WalkOthers([&](const SmfEvent& e, CSmfTrackCursor&) {
    ticks.push_back(e.tick);
    // Returning true at tick 5 ends the walk there, so C at tick 20 and track 1's broken event
    // after B are never read and nothing throws.
    return e.tick == 5;
  });
  EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 5}));
}

TEST(SmfMultiTrackWalk, HandlerMayEndATrack) {
  Track t;
  // The end-of-track meta at tick 1 is followed by a note at the same tick.
  t.Event(0, {0x90, 60, 1}).EndOfTrack(1).Event(0, {0x90, 61, 1});
  Bytes image = smftest::Image({t});
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  int events = 0;
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor& cursor) {
    ++events;
    // Ending the cursor from the handler keeps the note after the end-of-track meta from being
    // delivered, so the count is two.
    if (e.IsMeta() && e.metaType == 0x2F) cursor.End();
  });
  EXPECT_EQ(events, 2);
}

TEST(SmfMultiTrackWalk, RewindWalksTheSameEventsAgain) {
  Track t0, t1;
  t0.Event(3, {0x90, 60, 1});
  t1.Event(1, {0x91, 61, 1});
  Bytes image = smftest::Image({t0, t1});
  CSmfMultiTrackWalk walk;
  walk.Open(image.data(), static_cast<uint32_t>(image.size()));
  std::vector<uint32_t> ticks;
  auto record = [&](const SmfEvent& e, CSmfTrackCursor&) { ticks.push_back(e.tick); };
  walk.Walk(record);
  // Rewind puts every track back at its start, so the second walk delivers ticks 1 and 3 again in
  // the same order.
  walk.Rewind();
  walk.Walk(record);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{1, 3, 1, 3}));
}

TEST(SmfMultiTrackWalk, MalformedImagesFail) {
  Track good;
  good.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack();
  Bytes valid = smftest::Image({good});
  // Builds a one-track image around raw track bytes, with the chunk length set to their size, so
  // only the events themselves are malformed.
  auto withTrack = [](const Bytes& trackBytes, uint16_t tracks = 1) {
    Bytes out = smftest::Header(0, tracks, 480);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    smftest::PutBE(out, static_cast<uint32_t>(trackBytes.size()), 4);
    out.insert(out.end(), trackBytes.begin(), trackBytes.end());
    return out;
  };
  Bytes pastEnd = valid;
  // MThd is at 0 to 3, its length at 4 to 7, the format at 8 to 9, the track count at 10 to 11 and
  // the division at 12 to 13. MTrk follows at 14 with its length at 18 to 21, so byte 21 is the
  // low byte of the track length.
  pastEnd[21] += 1;  // track length one past the image
  Bytes notTrack = valid;
  notTrack[14] = 'X';
  Bytes format2 = valid;
  format2[9] = 2;
  Bytes moreTracks = valid;
  moreTracks[11] = 2;  // header says two tracks, the image holds one
  Bytes wrapping;
  // Seventeen deltas of 0x0FFFFFFF: sixteen reach 0xFFFFFFF0, and the seventeenth passes the range
  // of a uint32_t tick.
  for (int i = 0; i < 17; ++i) wrapping.insert(wrapping.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 1});
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"13 bytes", Bytes(valid.begin(), valid.begin() + 13)},
      {"no MThd", Bytes(14, 0)},
      {"format 2", format2},
      {"track length past the end", pastEnd},
      {"chunk not MTrk", notTrack},
      {"missing track", moreTracks},
      {"five-byte delta", withTrack({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100})},
      {"five-byte delta after a note",
       withTrack({0x00, 0x90, 60, 100, 0x81, 0x80, 0x80, 0x80, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00})},
      {"five-byte meta length", withTrack({0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00})},
      {"data byte without status", withTrack({0x00, 60, 100})},
      {"SysEx past its track", withTrack({0x00, 0xF0, 0x05, 0x43, 0x79, 0xF7})},
      {"note cut short", withTrack({0x00, 0x90, 60})},
      {"delta cut short", withTrack({0x00, 0x90, 60, 1, 0x81})},
      {"ticks wrap", withTrack(wrapping)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool others : {false, true}) {
      // -1 stays when nothing is thrown, so a walk that succeeds fails the check.
      int thrown = -1;
      try {
        if (others) {
          OthersOf(c.image);
        } else {
          WalkAll(c.image);
        }
      } catch (int e) {
        thrown = e;
      }
      EXPECT_EQ(thrown, kSmfMalformed) << (others ? "WalkOthers" : "Walk");
    }
  }
  // The untouched image walks to its three events (note on, note off and end of track), so each
  // case fails only by its one change.
  EXPECT_EQ(WalkAll(valid).size(), 3u);
}

TEST(SmfMultiTrackWalk, EveryTruncationFailsOrWalksWithinTheImage) {
  Track t0, t1;
  t0.Event(0, {0xF0, 0x07, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x64, 0xF7})
      .Event(0, {0x90, 60, 100}).Event(200, {60, 0}).Meta(0, 0x07, "STOP").EndOfTrack();
  t1.Event(5, {0xC1, 3}).Event(300, {0x81, 40, 0}).EndOfTrack();
  Bytes valid = smftest::Image({t0, t1});
  for (size_t n = 0; n < valid.size(); ++n) {
    SCOPED_TRACE(n);
    // Copied so that the sanitizer sees any read past the cut.
    Bytes cut(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(n));
    // Every proper prefix must throw, from both Walk and WalkOthers.
    EXPECT_THROW(WalkAll(cut), int);
    EXPECT_THROW(OthersOf(cut), int);
  }
}

TEST(SmfMultiTrackWalk, TrackLimitIsEnforced) {
  Track t;
  t.Event(0, {0x90, 60, 1});
  Bytes two = smftest::Image({t, t});
  // Two tracks over a limit of one throw, and an image with no tracks walks to nothing.
  EXPECT_THROW(WalkAll(two, 1), int);
  EXPECT_EQ(WalkAll(two, 2).size(), 2u);
  Bytes none = smftest::Image({});
  EXPECT_TRUE(WalkAll(none, 1).empty());
}

}  // namespace

namespace {

using Fault = SmfLayoutFault::Kind;

// Runs the layout check over the whole vector.
SmfLayoutFault FaultOf(const Bytes& image) {
  return FindSmfLayoutFault(image.data(), static_cast<uint32_t>(image.size()));
}

TEST(SmfMultiTrackWalk, LayoutFaultSaysWhereAnImageEnds) {
  Track t0, t1;
  t0.Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).EndOfTrack();
  t1.Event(5, {0xC1, 3}).EndOfTrack();
  const Bytes valid = smftest::Image({t0, t1});
  const size_t track1 = kSmfHeaderSize + 8 + t0.Data().size();  // where track 1's chunk starts
  // Every prefix: inside the header, then inside track 0's chunk, then inside track 1's.
  for (size_t n = 0; n <= valid.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(n));
    const SmfLayoutFault fault = FaultOf(cut);
    // The loop includes n == valid.size(), so the whole image is checked too and must give kNone.
    if (n < kSmfHeaderSize) {
      EXPECT_EQ(fault.kind, Fault::kEndsInHeader);
    } else if (n < valid.size()) {
      EXPECT_EQ(fault.kind, Fault::kEndsInTrack);
      EXPECT_EQ(fault.track, n < track1 ? 0u : 1u);
    } else {
      EXPECT_EQ(fault.kind, Fault::kNone);
    }
  }
  // The bodies handed over are the tracks' own.
  std::vector<Bytes> bodies;
  // The optional third argument is called with each track's body and length; the bodies collected
  // equal the data of t0 and t1, in order.
  FindSmfLayoutFault(valid.data(), static_cast<uint32_t>(valid.size()),
                     [&](const uint8_t* body, uint32_t length) { bodies.emplace_back(body, body + length); });
  EXPECT_EQ(bodies, (std::vector<Bytes>{t0.Data(), t1.Data()}));
}

TEST(SmfMultiTrackWalk, LayoutFaultTellsOtherBytesFromACutFile) {
  Track t;
  t.Event(0, {0x90, 60, 100}).EndOfTrack();
  const Bytes valid = smftest::Image({t});
  Bytes notTrack = valid;
  // Byte 15 is the T of MTrk.
  notTrack[15] = 'X';
  Bytes format2 = valid;
  format2[9] = 2;
  Bytes twoCounted = valid;
  // Low byte of the track count: the header counts two tracks while the image holds one.
  twoCounted[11] = 2;
  const std::string text = "MIDI is not what this text is\n";
  struct Case {
    const char* name;
    Bytes image;
    Fault kind;
    uint32_t track;
  } cases[] = {
      {"text", Bytes(text.begin(), text.end()), Fault::kNotSmf, 0},
      {"one byte of text", {'x'}, Fault::kNotSmf, 0},
      {"a cut id that is not MThd", {'M', 'T', 'r'}, Fault::kNotSmf, 0},
      {"a cut MThd", {'M', 'T'}, Fault::kEndsInHeader, 0},
      {"a chunk that is not MTrk", notTrack, Fault::kNotTrackChunk, 0},
      {"a second track counted but missing", twoCounted, Fault::kEndsInTrack, 1},
      // The format is the reader's to refuse, not the layout's.
      {"format 2", format2, Fault::kNone, 0},
  };
  // An id that cannot begin MThd, such as text or MTr, gives kNotSmf, while MT could still be MThd
  // cut short and gives kEndsInHeader.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SmfLayoutFault fault = FaultOf(c.image);
    EXPECT_EQ(fault.kind, c.kind);
    EXPECT_EQ(fault.track, c.track);
  }
  // A null image of length zero counts as one ending in the header.
  EXPECT_EQ(FindSmfLayoutFault(nullptr, 0).kind, Fault::kEndsInHeader);
}

}  // namespace
