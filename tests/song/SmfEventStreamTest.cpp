// Walking the first track of an SMF image, including cut and lying inputs.
#include "song/SmfEventStream.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Track events with their sizes, in order.
const std::vector<Bytes> kEvents = {
    {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},                          // tick 0 tempo
    {0x00, 0xF0, 0x08, 0x43, 0x79, 0x06, 0x7F, 0x00, 0x64, 0x00, 0xF7},  // tick 0 master volume
    {0x00, 0xC0, 0x05},                                                  // tick 0 program
    {0x00, 0x90, 0x3C, 0x64},                                            // tick 0 note on
    {0x83, 0x60, 0x90, 0x3C, 0x00},                                      // tick 480 velocity 0
    {0x00, 0xFF, 0x07, 0x05, 'S', 'T', 'A', 'R', 'T'},                   // tick 480 cue
    {0x81, 0x70, 0x80, 0x3E, 0x40},                                      // tick 720 note off
    {0x00, 0xFF, 0x2F, 0x00},                                            // tick 720 end of track
};
// Absolute ticks summed from the delta times: 0x83 0x60 is 3*128 + 0x60 = 480, and 0x81 0x70 adds
// 128 + 0x70 = 240, giving 720.
const uint32_t kTicks[] = {0, 0, 0, 0, 480, 480, 720, 720};
// The kind the stream gives each event: the velocity-0 note on still counts as a note, and tempo
// and end of track both fall under kKindOther.
const uint32_t kKinds[] = {kKindOther, kKindMasterVolume, kKindChannel, kKindNote,
                           kKindNote,  kKindCueStart,     kKindNote,    kKindOther};

// Concatenates the first eventCount entries of kEvents, so eventCount must not exceed
// kEvents.size().
Bytes TrackData(size_t eventCount) {
  Bytes data;
  for (size_t i = 0; i < eventCount; ++i) data.insert(data.end(), kEvents[i].begin(), kEvents[i].end());
  return data;
}

// Puts a 14-byte MThd header and an 8-byte MTrk header before the data, so track data starts at
// offset 22. The declared length is written big-endian as given rather than taken from the data,
// which lets a test make it lie.
Bytes Image(const Bytes& data, uint32_t declaredLength) {
  Bytes image = {'M', 'T', 'h', 'd', 0, 0, 0, 6,  // header chunk
                 0, 0, 0, 1,                      // format 0, one track
                 0x01, 0xE0,                      // division 480 (offset 12)
                 'M', 'T', 'r', 'k',
                 static_cast<uint8_t>(declaredLength >> 24), static_cast<uint8_t>(declaredLength >> 16),
                 static_cast<uint8_t>(declaredLength >> 8), static_cast<uint8_t>(declaredLength)};
  image.insert(image.end(), data.begin(), data.end());
  return image;
}

// All eight events with their true length, ending on the end-of-track meta.
Bytes FullImage() {
  Bytes data = TrackData(kEvents.size());
  return Image(data, static_cast<uint32_t>(data.size()));
}

TEST(SmfEventStream, ReadsEveryEventOfTheFirstTrack) {
  Bytes image = FullImage();
  CSmfEventStream stream;
  // A result of 1 marks a track read to its end; the cut and malformed cases below give 0.
  ASSERT_EQ(stream.Parse(image.data(), static_cast<uint32_t>(image.size())), 1);
  EXPECT_EQ(stream.GetDivision(), 480);
  ASSERT_EQ(stream.GetCount(), kEvents.size());
  for (uint32_t i = 0; i < stream.GetCount(); ++i) {
    SCOPED_TRACE(i);
    const CSmfEvent* event = stream.GetAt(i);
    EXPECT_EQ(event->GetTick(), kTicks[i]);
    EXPECT_EQ(event->GetKind(), kKinds[i]);
    // The record holds the event without its delta time.
    size_t deltaBytes = (kEvents[i][0] & 0x80) ? 2 : 1;
    // GetData points into the parsed image at the byte after the delta time. Each delta here is
    // one or two bytes, so bit 7 of the first byte tells which.
    const uint8_t* bytes = stream.GetData(*event);
    EXPECT_EQ(Bytes(bytes, bytes + event->GetSize()),
              Bytes(kEvents[i].begin() + static_cast<long>(deltaBytes), kEvents[i].end()));
  }
  EXPECT_EQ(stream.GetAt(kEvents.size()), nullptr);
  EXPECT_EQ(stream.GetLastNoteEnd(), 720u);
}

// Sink for Walk: the context pointer is the Walked object, and each call appends a copy of the
// event record and the byte pointer it was handed.
struct Walked {
  std::vector<CSmfEvent> events;
  std::vector<const uint8_t*> bytes;
  static void Take(void* context, const CSmfEvent& event, const uint8_t* bytes) {
    auto* self = static_cast<Walked*>(context);
    self->events.push_back(event);
    self->bytes.push_back(bytes);
  }
};

TEST(SmfEventStream, WalkGivesTheEventsOfParseWithoutKeepingThem) {
  Bytes image = FullImage();
  // Whole, cut inside the third event, and with running status after four events.
  Bytes running = TrackData(4);
  // 0x83 0x60 is a delta of 480, followed by data bytes with no status byte, which the stream does
  // not take as running status.
  running.insert(running.end(), {0x83, 0x60, 0x3C, 0x00});
  // The cut keeps the 22 header bytes and 20 bytes of track data: 7 and 11 for the first two
  // events, then 2 of the 3-byte program change.
  const Bytes images[] = {image, Bytes(image.begin(), image.begin() + 22 + 20),
                          Image(running, static_cast<uint32_t>(running.size()))};
  for (const Bytes& in : images) {
    SCOPED_TRACE(in.size());
    auto n = static_cast<uint32_t>(in.size());
    CSmfEventStream parsed;
    int parseResult = parsed.Parse(in.data(), n);
    CSmfEventStream walker;
    Walked walked;
    EXPECT_EQ(walker.Walk(in.data(), n, &Walked::Take, &walked), parseResult);
    // Walk keeps no records, yet it still tracks the last note end.
    EXPECT_EQ(walker.GetCount(), 0u);
    EXPECT_EQ(walker.GetLastNoteEnd(), parsed.GetLastNoteEnd());
    ASSERT_EQ(walked.events.size(), parsed.GetCount());
    for (uint32_t i = 0; i < parsed.GetCount(); ++i) {
      const CSmfEvent& event = *parsed.GetAt(i);
      EXPECT_EQ(walked.events[i].GetTick(), event.GetTick());
      EXPECT_EQ(walked.events[i].GetKind(), event.GetKind());
      EXPECT_EQ(walked.events[i].GetSize(), event.GetSize());
      // Both point into the same input buffer, so the addresses match and not only the bytes.
      EXPECT_EQ(walked.bytes[i], parsed.GetData(event));
    }
  }
}

TEST(SmfEventStream, WhatTheSinkThrowsPassesThroughTheWalk) {
  Bytes image = FullImage();
  CSmfEventStream stream;
  // A lambda with no captures converts to the plain function pointer Walk takes; the test needs
  // the exception to reach Walk's caller.
  auto refuse = [](void*, const CSmfEvent&, const uint8_t*) { throw std::bad_alloc(); };
  EXPECT_THROW(stream.Walk(image.data(), static_cast<uint32_t>(image.size()), refuse, nullptr),
               std::bad_alloc);
}

TEST(SmfEventStream, EveryCutImageGivesZeroWithTheWholeEventsBeforeTheCut) {
  Bytes image = FullImage();
  for (size_t cut = 0; cut < image.size(); ++cut) {
    SCOPED_TRACE(cut);
    size_t whole = 0;
    // Counts the events that fit whole before the cut, starting from offset 22. For cut 40,
    // 22+7=29 and 29+11=40 both fit and the next 3-byte event does not, so two events.
    size_t end = 22;
    while (whole < kEvents.size() && end + kEvents[whole].size() <= cut) end += kEvents[whole++].size();
    CSmfEventStream stream;
    // Each prefix is shorter than the declared length, so even a cut that falls on an event
    // boundary gives 0.
    EXPECT_EQ(stream.Parse(image.data(), static_cast<uint32_t>(cut)), 0);
    // Below 22 bytes the headers are incomplete and no event is read.
    EXPECT_EQ(stream.GetCount(), cut < 22 ? 0u : whole);
  }
}

TEST(SmfEventStream, DeclaredLengthIsBoundedByTheImage) {
  struct Case {
    const char* name;
    size_t events;
    uint32_t declared;
    int result;
    uint32_t count;
  };
  // The first four events are 7, 11, 3 and 4 bytes long. An overlong length stops at the
  // end-of-track meta with 1, or runs out of image with 0. Declared 21 ends just after the third
  // event with 1, 23 ends two bytes into the fourth with 0, and an empty track gives 1.
  const Case cases[] = {
      {"overlong with end of track", 8, 0xFFFFFFFF, 1, 8},
      {"overlong without end of track", 7, 1000, 0, 7},
      {"short, ending between events", 8, 21, 1, 3},
      {"short, ending inside an event", 8, 23, 0, 3},
      {"empty track", 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes image = Image(TrackData(c.events), c.declared);
    CSmfEventStream stream;
    EXPECT_EQ(stream.Parse(image.data(), static_cast<uint32_t>(image.size())), c.result);
    EXPECT_EQ(stream.GetCount(), c.count);
  }
}

// Each tail follows four good events: a data byte where a status belongs, a delta or SysEx length
// longer than four bytes, or a meta cut after 0xFF. Each one ends the parse with 0 and keeps the
// four records.
TEST(SmfEventStream, MalformedEventsEndTheParseWithTheEventsSoFar) {
  struct Case {
    const char* name;
    Bytes tail;
  };
  const Case cases[] = {
      {"running status", {0x83, 0x60, 0x3C, 0x00}},
      {"delta of five bytes", {0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 0x3C, 0x64}},
      {"SysEx length of five bytes", {0x00, 0xF0, 0x80, 0x80, 0x80, 0x80, 0x01, 0xF7}},
      {"meta without its type", {0x00, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = TrackData(4);
    data.insert(data.end(), c.tail.begin(), c.tail.end());
    Bytes image = Image(data, static_cast<uint32_t>(data.size()));
    CSmfEventStream stream;
    EXPECT_EQ(stream.Parse(image.data(), static_cast<uint32_t>(image.size())), 0);
    EXPECT_EQ(stream.GetCount(), 4u);
  }
}

TEST(SmfEventStream, VelocityZeroNoteOnMovesTheLastRelease) {
  // Five events end on the velocity-0 note on at tick 480 with no end-of-track meta; because they
  // fill the declared length exactly, the parse still gives 1.
  Bytes data = TrackData(5);
  Bytes image = Image(data, static_cast<uint32_t>(data.size()));
  CSmfEventStream stream;
  EXPECT_EQ(stream.Parse(image.data(), static_cast<uint32_t>(image.size())), 1);
  EXPECT_EQ(stream.GetAt(4)->GetKind(), kKindNote);
  EXPECT_EQ(stream.GetLastNoteEnd(), 480u);
}

TEST(SmfEventStream, DecodeVarLenTakesOneByteWhole) {
  struct Case {
    Bytes bytes;
    uint32_t value;
  };
  // A one-byte input comes back whole, so 0x85 keeps bit 7 instead of giving 0x05. Longer inputs
  // decode seven bits a byte: 0xFF 0x7F is 127*128 + 127 = 16383, and four bytes reach 0x0FFFFFFF.
  const Case cases[] = {
      {{0x85}, 0x85},
      {{0x81, 0x00}, 128},
      {{0xFF, 0x7F}, 16383},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CSmfEventStream::DecodeVarLen(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
              c.value);
  }
}

}  // namespace
