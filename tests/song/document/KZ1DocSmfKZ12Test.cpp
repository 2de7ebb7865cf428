// The chip-mode 1 and 2 Standard MIDI File reader, through real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KZ12TestSupport.h"

namespace {

using doctest::AddEvent;
using doctest::Bytes;
using kz12test::ReadFile;
using kz12test::WriteFile;
using Data = std::vector<uint8_t>;

/// One track's events: delta then bytes, each appended as given.
class Track {
 public:
  // Writes the delta as a variable-length quantity and then the bytes exactly as given. No running
  // status is applied, so each event must carry its own status byte. Returns *this so that events
  // can be chained in tick order.
  Track& At(uint32_t delta, const Data& bytes) {
    Delta(delta);
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The length goes out as a single byte taken from the text size. That byte is only a valid
  // variable-length quantity for texts under 128 bytes, which every text in these tests is.
  Track& Meta(uint32_t delta, uint8_t type, const std::string& text) {
    Data bytes = {0xFF, type, static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return At(delta, bytes);
  }
  // The body gets an end-of-track meta event at delta 0, and its length is written big-endian
  // after the chunk tag. For example, TwoNotes has 4 + 5 + 4 + 5 event bytes plus the 4 end bytes,
  // so its length field is 0, 0, 0, 22.
  Data Chunk() const {
    Data all = {'M', 'T', 'r', 'k'};
    Data body = m_bytes;
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    const uint32_t n = static_cast<uint32_t>(body.size());
    all.insert(all.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                           static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    all.insert(all.end(), body.begin(), body.end());
    return all;
  }

 private:
  // Builds the quantity from the lowest seven bits upward, inserting each group at the front. Only
  // the first group built, which ends up last, lacks the 0x80 continuation bit. For example, 480
  // gives 0x60, then 3 | 0x80, so the output is 0x83 0x60. The do-while writes a single 0x00 for a
  // delta of zero.
  void Delta(uint32_t v) {
    Data groups;
    do {
      groups.insert(groups.begin(), static_cast<uint8_t>((v & 0x7F) | (groups.empty() ? 0 : 0x80)));
      v >>= 7;
    } while (v != 0);
    m_bytes.insert(m_bytes.end(), groups.begin(), groups.end());
  }
  Data m_bytes;
};

// Writes an MThd header of length 6, then each track chunk in order. Format and track count are
// written only as their low byte, so there can be at most 255 tracks. The division word is written
// big-endian, so a word with its high bit set, as in the time-code test, passes through unchanged.
Data Smf(uint16_t format, uint16_t division, const std::vector<Track>& tracks) {
  Data out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0,
              static_cast<uint8_t>(tracks.size()), static_cast<uint8_t>(division >> 8),
              static_cast<uint8_t>(division)};
  for (const Track& t : tracks) {
    Data chunk = t.Chunk();
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

// A note as the document holds it: one note-on with its own start and end ticks.
struct Note {
  int channel;
  int note;
  uint32_t start;
  uint32_t end;
  bool operator==(const Note& o) const {
    return channel == o.channel && note == o.note && start == o.start && end == o.end;
  }
};

// Keeps only 0x9n messages, in list order. Note-offs are not expected as separate notes; each
// note's release shows up as its end tick.
std::vector<Note> NotesOf(const CKZ1Doc& d) {
  std::vector<Note> out;
  for (const auto& m : *d.GetMidiList()) {
    if ((m->GetByte(0) & 0xF0) == 0x90) out.push_back({m->GetByte(0) & 0x0F, m->GetByte(1), m->GetTick(), m->GetEndTick()});
  }
  return out;
}

class KZ1DocSmfKZ12 : public kz12test::KZ12FileTest {
 protected:
  // Writes the bytes to song.mid in the fixture's folder and opens the file. A negative mask uses
  // the plain open; any other mask uses the channel-mask open. The document is returned even when
  // opening fails, so tests can check that it stayed empty.
  std::unique_ptr<CKZ1Doc> Load(const Data& smf, int* result, int mask = -1) {
    WriteFile(PathOf("song.mid"), smf);
    auto d = std::make_unique<CKZ1Doc>();
    const int r = mask < 0 ? d->OpenDocument(PathOf("song.mid"))
                           : d->OpenWithChannelMask(PathOf("song.mid"), mask, 24);
    if (result) *result = r;
    return d;
  }

  // Key 60 is released by a note-off and key 62 by a note-on of velocity 0, so both release forms
  // are read.
  static Track TwoNotes() {
    Track t;
    t.At(0, {0x90, 60, 100}).At(480, {0x80, 60, 0}).At(0, {0x90, 62, 90}).At(480, {0x90, 62, 0});
    return t;
  }
};

TEST_F(KZ1DocSmfKZ12, ReadsNotesAsNoteOnsWithTheirEnds) {
  host.settings.chipMode = 2;
  int result = 0;
  // A division of 480 matches the song's 480 ticks a quarter note, so ticks come through unscaled.
  auto d = Load(Smf(0, 480, {TwoNotes()}), &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(NotesOf(*d), (std::vector<Note>{{0, 60, 0, 480}, {0, 62, 480, 960}}));
  EXPECT_EQ(d->GetTimeBase(), 4);
}

TEST_F(KZ1DocSmfKZ12, ANoteEndingAtItsStartInsideAHeldNoteOpens) {
  // An SMF cannot end a note before it starts; the nearest it comes is a note released at its
  // own tick, which the clean-up ends at its start as well. Under a held note it is dropped
  // and cuts the held note in two, as a short note there does.
  for (int chip : {1, 2}) {
    SCOPED_TRACE(chip);
    host.settings.chipMode = chip;
    Track t;
    // Key 62 is pressed and released at tick 480 while key 60 is held. Only key 60 appears in the
    // expected list, split into two notes.
    t.At(0, {0x90, 60, 100}).At(480, {0x90, 62, 100}).At(0, {0x80, 62, 0}).At(480, {0x80, 60, 0});
    int result = 0;
    auto d = Load(Smf(0, 480, {t}), &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(NotesOf(*d), (std::vector<Note>{{0, 60, 0, 500}, {0, 60, 480, 960}}));
  }
}

TEST_F(KZ1DocSmfKZ12, ScalesTicksToTheSongDivision) {
  host.settings.chipMode = 2;
  Track t;
  t.At(96, {0x90, 60, 100}).At(48, {0x80, 60, 0});
  int result = 0;
  // Ticks are scaled from 96 to 480 a quarter, a factor of 5: the note-on at 96 lands at 480 and
  // the note-off at 96 + 48 = 144 lands at 720.
  auto d = Load(Smf(0, 96, {t}), &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(NotesOf(*d), (std::vector<Note>{{0, 60, 480, 720}}));
}

TEST_F(KZ1DocSmfKZ12, TimeCodeTicksKeepTheirTimeAtTheChipsTempo) {
  host.settings.chipMode = 2;
  struct Case {
    uint16_t word;
    double tickUs;
  };
  // 25 frames x 40 ticks: 1 ms; 29.97 x 4: 1.001 s / 120; 24 x 10.
  const Case cases[] = {{0xE728, 1000.0}, {0xE304, 1001000.0 / 120}, {0xE80A, 1000000.0 / 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Track t;
    // A tempo event times nothing under a time code.
    t.At(0, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}).At(1200, {0x90, 60, 100}).At(600, {0x80, 60, 0});
    int result = 0;
    auto d = Load(Smf(0, c.word, {t}), &result);
    ASSERT_EQ(result, 1);
    // The song tempo is the chip's quantised 60 a minute, whatever tempo event the file holds.
    const int tempo = d->QuantizeTempo(60);
    EXPECT_EQ(d->GetTempo(), tempo);
    // 480 ticks a quarter note of the tempo.
    auto songTick = [&](uint32_t tick) { return static_cast<uint32_t>(tick * c.tickUs * 480 * tempo / 60e6); };
    const std::vector<Note> notes = NotesOf(*d);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NEAR(notes[0].start, songTick(1200), 1);
    EXPECT_NEAR(notes[0].end, songTick(1800), 1);
  }
}

TEST_F(KZ1DocSmfKZ12, FormatOneTracksAreMergedInTimeOrder) {
  host.settings.chipMode = 2;
  Track conductor;
  // The conductor track has a tempo of 500000 us a quarter (120 a minute) and a time signature
  // whose numerator is 3.
  conductor.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).At(0, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08});
  Track second;
  second.At(240, {0x91, 64, 100}).At(240, {0x81, 64, 0});
  int result = 0;
  auto d = Load(Smf(1, 480, {conductor, TwoNotes(), second}), &result);
  ASSERT_EQ(result, 1);
  // Events from the three tracks interleave by tick: key 60 at 0, then channel 1's key 64 at 240,
  // then key 62 at 480.
  EXPECT_EQ(NotesOf(*d), (std::vector<Note>{{0, 60, 0, 480}, {1, 64, 240, 480}, {0, 62, 480, 960}}));
  EXPECT_EQ(d->GetBeatsPerMeasure(), 3);
  EXPECT_EQ(d->GetTempo(), d->QuantizeTempo(120));
}

TEST_F(KZ1DocSmfKZ12, TheLastTempoOfItsTickHoldsWhateverTheOrderAtThatTick) {
  // The song keeps one tempo: the one in force at the first tempo event's tick, where the last
  // of several events of one tick holds. Events of one tick happen at once, so their order
  // there changes no tick and no tempo.
  const Data slow = {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};  // 1000000: 60 a minute
  const Data fast = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};  // 500000: 120 a minute
  struct Row {
    const char* name;
    Track track;
    std::vector<Note> notes;
  };
  const Row rows[] = {
      {"tempo after the note-on",
       Track().At(0, fast).At(480, {0x90, 60, 100}).At(0, slow).At(480, {0x80, 60, 0}),
       {{0, 60, 480, 960}}},
      {"tempo before the note-on",
       Track().At(0, fast).At(480, slow).At(0, {0x90, 60, 100}).At(480, {0x80, 60, 0}),
       {{0, 60, 480, 960}}},
      {"tempo inside the note",
       Track().At(0, fast).At(0, {0x90, 60, 100}).At(480, slow).At(480, {0x80, 60, 0}),
       {{0, 60, 0, 960}}},
      {"two tempo messages at one tick",
       Track().At(0, slow).At(0, fast).At(0, {0x90, 60, 100}).At(480, {0x80, 60, 0}),
       {{0, 60, 0, 480}}},
      {"a chord split by a tempo message",
       Track()
           .At(0, slow)
           .At(0, {0x90, 60, 100})
           .At(0, fast)
           .At(0, {0x91, 64, 100})
           .At(480, {0x80, 60, 0})
           .At(0, {0x81, 64, 0}),
       {{1, 64, 0, 480}, {0, 60, 0, 480}}},
  };
  // In every row the first tempo tick resolves to the fast tempo, either as the only event there
  // or as the last one, so each row expects 120 under both chip modes.
  for (int chip : {1, 2}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + ", chip mode " + std::to_string(chip));
      host.settings.chipMode = chip;
      int result = 0;
      auto d = Load(Smf(0, 480, {r.track}), &result);
      ASSERT_EQ(result, 1);
      EXPECT_EQ(d->GetTempo(), d->QuantizeTempo(120));
      EXPECT_EQ(NotesOf(*d), r.notes);
    }
  }
}

TEST_F(KZ1DocSmfKZ12, CueEventsSetTheirCuePoints) {
  struct Row {
    uint8_t code;
    int kind;  // 0: none
  };
  const Row rows[] = {{0, 1}, {1, 2}, {2, 0}, {3, 3}, {0x17, 7}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.code));
    host.settings.chipMode = 2;
    Track t = TwoNotes();
    // A sequencer-specific meta event with four data bytes, whose last byte is the cue code. It
    // comes at delta 0 after TwoNotes' last event, so it falls at tick 960.
    t.At(0, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, r.code});
    int result = 0;
    auto d = Load(Smf(0, 480, {t}), &result);
    ASSERT_EQ(result, 1);
    // Only the row's kind may be set, at tick 960; every other kind from 1 to 7 must stay kNoCue.
    // A row kind of 0 expects no cue at all.
    for (int kind = 1; kind <= 7; ++kind) {
      EXPECT_EQ(d->GetCuePoint(kind), kind == r.kind ? 960u : CKZ1Doc::kNoCue) << kind;
    }
  }
}

TEST_F(KZ1DocSmfKZ12, StartAndStopMarkersSetThePointsAndThePlayRange) {
  host.settings.chipMode = 1;
  Track t;
  // Marker meta events (type 0x06) at tick 0 and tick 960.
  t.Meta(0, 0x06, "START").At(0, {0x90, 60, 100}).At(960, {0x80, 60, 0}).Meta(0, 0x06, "STOP");
  int result = 0;
  auto d = Load(Smf(0, 480, {t}), &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(d->GetCuePoint(CKZ1Doc::kStartCue), 0u);
  EXPECT_EQ(d->GetCuePoint(CKZ1Doc::kStopCue), 960u);
  EXPECT_EQ(d->IsPlayRangeOn(), 1);
  EXPECT_EQ(d->GetPlayRangeEnd(), 960u);
}

TEST_F(KZ1DocSmfKZ12, StartMarkerNotBeforeTheStopFails) {
  host.settings.chipMode = 1;
  Track t;
  // STOP comes at 480 and START at 960. The open must return 0, show one message and leave the
  // event list empty.
  t.At(0, {0x90, 60, 100}).Meta(480, 0x06, "STOP").Meta(480, 0x06, "START").At(0, {0x80, 60, 0});
  int result = -1;
  auto d = Load(Smf(0, 480, {t}), &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(host.messages.ShownIds(), (std::vector<int>{7037}));
  EXPECT_TRUE(d->GetMidiList()->empty());
}

TEST_F(KZ1DocSmfKZ12, ChannelMaskKeepsItsChannelsNumberedFromZero) {
  host.settings.chipMode = 2;
  Track t;
  for (uint8_t ch = 0; ch < 4; ++ch) {
    t.At(0, {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(60 + ch), 100});
  }
  t.At(480, {0x80, 60, 0}).At(0, {0x81, 61, 0}).At(0, {0x82, 62, 0}).At(0, {0x83, 63, 0});
  int result = 0;
  // Mask 0x0005 keeps channels 0 and 2 only. They are renumbered from zero, so channel 2's key 62
  // comes back on channel 1.
  auto d = Load(Smf(0, 480, {t}), &result, 0x0005);
  ASSERT_EQ(result, 1);
  // Notes of one tick stand higher note first.
  EXPECT_EQ(NotesOf(*d), (std::vector<Note>{{1, 62, 0, 480}, {0, 60, 0, 480}}));
}

TEST_F(KZ1DocSmfKZ12, QXTextSetsTheSongTextsAndTheCodeType) {
  host.settings.chipMode = 2;
  Track t = TwoNotes();
  // A text meta event of colon-separated fields; the test expects its third field as song text 1
  // and code type 2.
  t.Meta(0, 0x01, "QXln:KR:Title:Words::::");
  int result = 0;
  auto d = Load(Smf(0, 480, {t}), &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(d->GetContentsInfo().GetCodeType(), 2);
  EXPECT_STREQ(d->GetContentsInfo().GetSongTextInfo().GetText(1), "Title");
}

TEST_F(KZ1DocSmfKZ12, ExportedSmfReadsBack) {
  // Builds a chip-mode 1 song in memory and writes it out as an SMF. The bytes are then read back
  // through the plain open, and the notes and cue 3 must match.
  CKZ1Doc& d = Make(1);
  AddEvent(*d.GetMidiList(), 0, 480, {0x90, 60, 100});
  AddEvent(*d.GetMidiList(), 480, 960, {0x91, 64, 100});
  CleanUp(d);
  ASSERT_EQ(d.SetCuePoint(3, 480, 1), 1);
  CMemStream smf;
  SongOutputRecord setup;
  d.BuildOutputSetup(setup, 1);
  ASSERT_EQ(d.WriteSmf(smf, setup), 1);
  Data bytes(smf.GetData(), smf.GetData() + smf.GetSize());
  int result = 0;
  auto back = Load(bytes, &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(NotesOf(*back), NotesOf(d));
  EXPECT_EQ(back->GetCuePoint(3), 480u);
}

TEST_F(KZ1DocSmfKZ12, EveryProperPrefixGivesNothingOrASong) {
  host.settings.chipMode = 2;
  Track conductor;
  conductor.At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).Meta(0, 0x01, "QXln:JP:a:b::::");
  Track t = TwoNotes();
  t.At(0, {0xFF, 0x7F, 0x04, 0x43, 0x7B, 0x02, 0x03}).Meta(0, 0x06, "START");
  const Data whole = Smf(1, 480, {conductor, t});
  // Every truncation, from zero bytes up to one byte short of the whole file, must either fail
  // with an empty list or load a song. It must never give any other result.
  for (size_t n = 0; n < whole.size(); ++n) {
    int result = -1;
    auto d = Load(Data(whole.begin(), whole.begin() + n), &result);
    ASSERT_TRUE(result == 0 || result == 1) << n;
    if (result == 0) {
      EXPECT_TRUE(d->GetMidiList()->empty()) << n;
    }
  }
  int result = 0;
  Load(whole, &result);
  EXPECT_EQ(result, 1);
}

}  // namespace
