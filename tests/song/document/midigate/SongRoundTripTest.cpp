// Songs opened from a Standard MIDI File, saved or exported in every form the program writes and
// opened again (in chip mode 3 through the real Velkgate and Midigate plug-ins, in chip modes 1
// and 2 through the program's own readers and writers): the notes come back on their channels
// and keys, with their velocities where the form has them, at their milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "PluginSongTest.h"
#include "platform/io/FileIo.h"
#include "song/GrowPtrArray.h"
#include "song/MemStream.h"
#include "song/MidiMsg.h"
#include "song/SongSetup.h"
#include "song/document/KZ1Doc.h"
#include "tests/song/SmfTestImages.h"

namespace {

using plugintest::Bytes;

struct Note {
  int channel;
  int key;
  int velocity;  // -1 where the form has none
  int startMs;
  int lengthMs;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "ch " << n.channel << " key " << n.key << " vel " << n.velocity << " at " << n.startMs << " for "
            << n.lengthMs;
}

// Song 1: 480 a quarter at 500000. The first note ends on tick 48, 50 ms: exactly half a
// 4 ms tick past 12. Song 2: 96 a quarter, 600000 then 300000 from tick 192, notes across it.
Bytes TuneSong() {
  smftest::Track t;
  t.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
      .Event(0, {0xC0, 0x05})
      .Event(0, {0xC1, 0x10})
      .Event(0, {0x90, 60, 100})
      .Event(10, {0x91, 64, 80})
      .Event(38, {0x80, 60, 0})
      .Event(432, {0x90, 67, 127})
      .Event(0, {0x81, 64, 0})
      .Event(240, {0x80, 67, 0})
      .Event(0, {0x91, 72, 1})
      .Event(960, {0x81, 72, 0})
      .EndOfTrack();
  return smftest::Image({t}, 0, 480);
}

Bytes TempoChangeSong() {
  smftest::Track t;
  t.Event(0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0})
      .Event(0, {0xC2, 0x20})
      .Event(0, {0x92, 48, 90})
      .Event(150, {0x92, 55, 60})
      .Event(42, {0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0})
      .Event(0, {0x82, 48, 0})
      .Event(100, {0x82, 55, 0})
      .Event(5, {0x92, 50, 110})
      .Event(37, {0x82, 50, 0})
      .EndOfTrack();
  return smftest::Image({t}, 0, 96);
}

// Song 3: two overlapping notes of one key, which the import ties into the first one, so the
// track ends 340 ticks after the last note that is kept; a faster tempo from tick 1410.
Bytes TiedNotesSong() {
  smftest::Track t;
  t.Event(0, {0xFF, 0x51, 0x03, 0x07, 0x0A, 0xE2})
      .Event(0, {0xC0, 0x05})
      .Event(772, {0x90, 71, 79})
      .Event(173, {0x90, 70, 23})
      .Event(124, {0x90, 71, 31})
      .Event(163, {0x80, 71, 0})
      .Event(168, {0x80, 70, 0})
      .Event(10, {0xFF, 0x51, 0x03, 0x04, 0x93, 0xE0})
      .Event(162, {0x80, 71, 0})
      .EndOfTrack();
  return smftest::Image({t}, 0, 192);
}

/// The notes of the song in list order, with their times in milliseconds: by the tempo map in
/// chip mode 3, by the one tempo of the song in chip modes 1 and 2.
std::vector<Note> NotesOf(const CKZ1Doc& doc, bool velocity = true) {
  const int chip = platform::settings().GetChipMode();
  auto ms = [&](uint32_t tick) {
    if (chip == 1 || chip == 2) return static_cast<int>(std::lround(doc.TickToMs(tick)));
    return static_cast<int>(doc.TickToMsByMap(tick, 0));
  };
  std::vector<Note> notes;
  for (const auto& m : *doc.GetMidiList()) {
    if (m->GetLength() < 3 || (m->GetData()[0] & 0xF0) != 0x90 || m->GetData()[2] == 0) continue;
    const int start = ms(m->GetTick());
    const int end = ms(m->GetEndTick());
    notes.push_back({m->GetData()[0] & 0x0F, m->GetData()[1], velocity ? m->GetData()[2] : -1, start, end - start});
  }
  std::stable_sort(notes.begin(), notes.end(),
                   [](const Note& a, const Note& b) { return std::tie(a.startMs, a.channel, a.key) < std::tie(b.startMs, b.channel, b.key); });
  return notes;
}

/// Every note of `back` matches the same note of `want` within `tolerance` ms at each end, where
/// an end may also come up to `shortBy` ms early; a negative tolerance compares channels, keys
/// and velocities in time order only.
void ExpectSameNotes(const std::vector<Note>& back, const std::vector<Note>& want, int tolerance,
                     int shortBy = 0) {
  ASSERT_EQ(back.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "note " << i << ": " << want[i] << ", back " << back[i]);
    EXPECT_EQ(back[i].channel, want[i].channel);
    EXPECT_EQ(back[i].key, want[i].key);
    if (back[i].velocity >= 0 && want[i].velocity >= 0) {
      EXPECT_EQ(back[i].velocity, want[i].velocity);
    }
    if (tolerance < 0) continue;
    EXPECT_LE(std::abs(back[i].startMs - want[i].startMs), tolerance);
    const int endMs = back[i].startMs + back[i].lengthMs - want[i].startMs - want[i].lengthMs;
    EXPECT_LE(endMs, tolerance);
    EXPECT_GE(endMs, -tolerance - shortBy);
  }
}

Bytes StreamBytes(const CMemStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

class KZ1DocRoundTrip : public plugintest::PluginSongTest {
 public:
  /// The song's native data through Midigate's CnvTo: the bytes of the SMF export.
  Bytes ExportSmf(CKZ1Doc& doc) {
    CMemStream native;
    if (doc.makeKZ3NativeFormat(native, 0, 0) != 1) return {};
    return MidigateSmf(native);
  }

  /// The ".mmf" the save writes, plain or Huffman-coded.
  Bytes SaveVelk(CKZ1Doc& doc, int compression) {
    if (doc.BuildOutputImage(1, std::string(), 1, compression, 0) != 1) return {};
    if (doc.SaveDocument(Path("saved.mmf")) != 1) return {};
    return platform::ReadWholeFile(Path("saved.mmf")).value_or(Bytes{});
  }

  Bytes ExportKZ1(CKZ1Doc& doc) {
    host.registry.document = &doc;
    SongOutputRecord setup;
    doc.BuildOutputSetup(setup, 1);
    CMemStream image;
    const int ok = kz1.ConvertToKZ1(image, 1, setup);
    kz1Reason = kz1.GetLastReason();
    host.registry.document = nullptr;
    return ok ? StreamBytes(image) : Bytes{};
  }

  std::string kz1Reason;
};

struct Form {
  const char* name;
  const char* ending;
  int tolerance;  // ms: half the form's time step at each end
  bool velocity;
  std::function<Bytes(KZ1DocRoundTrip&, CKZ1Doc&)> write;
  const char* refusal = nullptr;  // the reason a form that cannot be written gives
};

TEST_F(KZ1DocRoundTrip, NotesComeBackFromEveryForm) {
  const std::vector<Form> forms = {
      {"SMF", ".mid", 1, true, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.ExportSmf(d); }},
      {"native", ".K3N", 1, true,
       [](KZ1DocRoundTrip&, CKZ1Doc& d) {
         CMemStream s;
         return d.makeKZ3NativeFormat(s, 0, 0) == 1 ? StreamBytes(s) : Bytes{};
       }},
      {"VELK", ".mmf", 2, true, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.SaveVelk(d, 0); }},
      {"VELK Huffman", ".mmf", 2, true, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.SaveVelk(d, 1); }},
      // The song's VELK image in chip mode 3 is Velkgate's: a score track of format type 1 or
      // 2, whose first header byte the generation-1 conversion requires to be 0.
      {"KZ-1", ".kz1", 0, false, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.ExportKZ1(d); },
       "File Format Error"},
  };
  // The song, and the semitones that KZ-1 data moves its notes by.
  const std::vector<std::tuple<const char*, Bytes, int>> songs = {
      {"tune", TuneSong(), 0}, {"tempo change", TempoChangeSong(), 12}, {"tied notes", TiedNotesSong(), 0}};
  for (const auto& [songName, smf, kz1Moved] : songs) {
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(songName) + " as " + form.name);
      CKZ1Doc doc;
      ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, smf));
      const std::vector<Note> want = NotesOf(doc, form.velocity);
      ASSERT_GE(want.size(), 2u);
      kz1Reason.clear();
      const Bytes written = form.write(*this, doc);
      if (form.refusal) {
        EXPECT_TRUE(written.empty());
        EXPECT_EQ(kz1Reason, form.refusal);
        continue;
      }
      ASSERT_FALSE(written.empty());
      const std::string path = Path(std::string("written") + form.ending);
      ASSERT_TRUE(platform::WriteFileAtomic(path, written));
      CKZ1Doc back;
      ASSERT_EQ(back.OpenWithChannelMask(path, 0xFFFF, 24), 1);
      ExpectSameNotes(NotesOf(back, form.velocity), want, form.tolerance);
    }
  }
}

/// Notes as the text score holds them: a tied chain (each piece ending one tick after the next
/// one starts, on the same key) is one note from its first start to its last end.
std::vector<std::tuple<int, uint32_t, uint32_t>> TiedChainsJoined(std::vector<std::tuple<int, uint32_t, uint32_t>> notes) {
  std::vector<std::tuple<int, uint32_t, uint32_t>> out;
  for (const auto& n : notes) {
    if (!out.empty() && std::get<0>(out.back()) == std::get<0>(n) && std::get<2>(out.back()) == std::get<1>(n) + 1) {
      std::get<2>(out.back()) = std::get<2>(n);
    } else {
      out.push_back(n);
    }
  }
  return out;
}

TEST_F(KZ1DocRoundTrip, TextScoreOfAChannelReadsBackItsNotes) {
  // The notation holds one note at a time: the channels without chords.
  const std::vector<std::pair<Bytes, std::vector<int>>> songs = {{TuneSong(), {0, 1}}, {TempoChangeSong(), {}},
                                                                 {TiedNotesSong(), {}}};
  for (const auto& [smf, channels] : songs) {
    CKZ1Doc doc;
    ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, smf));
    for (int channel : channels) {
      SCOPED_TRACE(channel);
      std::string text;
      std::string error;
      ASSERT_EQ(doc.MakeTextScore(channel, text, error, nullptr), 1) << error;
      CGrowPtrArray events;
      ASSERT_EQ(doc.ParseTextScore(channel, text, events, error), 1) << error << "\n" << text;
      std::vector<std::tuple<int, uint32_t, uint32_t>> back;
      std::vector<std::tuple<int, uint32_t, uint32_t>> want;
      for (uint32_t i = 0; i < events.GetCount(); ++i) {
        auto* m = static_cast<CMidiMsg*>(events.GetAt(i));
        back.emplace_back(m->GetData()[1], m->GetTick(), m->GetEndTick());
        delete m;
      }
      for (const auto& m : *doc.GetMidiList()) {
        if (m->GetLength() < 3 || m->GetData()[0] != (0x90 | channel) || m->GetData()[2] == 0) continue;
        want.emplace_back(m->GetData()[1], m->GetTick(), m->GetEndTick());
      }
      ASSERT_FALSE(want.empty());
      EXPECT_EQ(TiedChainsJoined(back), want) << text;
    }
  }
}

TEST_F(KZ1DocRoundTrip, SavingAReopenedVelkFileGivesTheSameBytes) {
  for (const Bytes& smf : {TuneSong(), TempoChangeSong(), TiedNotesSong()}) {
    for (int compression : {0, 1}) {
      SCOPED_TRACE(compression);
      CKZ1Doc doc;
      ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, smf));
      const Bytes first = SaveVelk(doc, compression);
      ASSERT_FALSE(first.empty());
      CKZ1Doc again;
      ASSERT_EQ(again.OpenWithChannelMask(Path("saved.mmf"), 0xFFFF, 24), 1);
      const Bytes second = SaveVelk(again, compression);
      EXPECT_EQ(second, first);
    }
  }
}

TEST_F(KZ1DocRoundTrip, SmfExportOfAReopenedVelkFileIsTimed) {
  CKZ1Doc doc;
  ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, TempoChangeSong()));
  const std::vector<Note> want = NotesOf(doc);
  ASSERT_FALSE(SaveVelk(doc, 0).empty());
  CKZ1Doc velk;
  ASSERT_EQ(velk.OpenWithChannelMask(Path("saved.mmf"), 0xFFFF, 24), 1);
  const Bytes smf = ExportSmf(velk);
  ASSERT_GE(smf.size(), 14u);
  EXPECT_EQ((smf[12] << 8) | smf[13], 480);
  ASSERT_TRUE(platform::WriteFileAtomic(Path("back.mid"), smf));
  CKZ1Doc back;
  ASSERT_EQ(back.OpenWithChannelMask(Path("back.mid"), 0xFFFF, 24), 1);
  ExpectSameNotes(NotesOf(back), want, 3);
}

/// An event of a song at its absolute tick.
struct At {
  uint32_t tick;
  Bytes bytes;
};

/// Format 0, division 480: the events in tick order, those of one tick in the order given.
Bytes SongOf(std::vector<At> events) {
  std::stable_sort(events.begin(), events.end(), [](const At& a, const At& b) { return a.tick < b.tick; });
  smftest::Track t;
  uint32_t last = 0;
  for (const At& e : events) {
    t.Event(e.tick - last, e.bytes);
    last = e.tick;
  }
  t.EndOfTrack();
  return smftest::Image({t}, 0, 480);
}

At TempoAt(uint32_t tick, uint32_t quarter) {
  return {tick, {0xFF, 0x51, 0x03, static_cast<uint8_t>(quarter >> 16), static_cast<uint8_t>(quarter >> 8),
                 static_cast<uint8_t>(quarter)}};
}

/// The notes of the whole song that sound after `fromMs`, timed from there: a note that sounds
/// across it starts at 0.
std::vector<Note> NotesFrom(const std::vector<Note>& notes, int fromMs) {
  std::vector<Note> out;
  for (Note n : notes) {
    const int end = n.startMs + n.lengthMs;
    if (end <= fromMs) continue;
    n.startMs = std::max(n.startMs, fromMs) - fromMs;
    n.lengthMs = end - fromMs - n.startMs;
    out.push_back(n);
  }
  std::stable_sort(out.begin(), out.end(), [](const Note& a, const Note& b) {
    return std::tie(a.startMs, a.channel, a.key) < std::tie(b.startMs, b.channel, b.key);
  });
  return out;
}

TEST_F(KZ1DocRoundTrip, PlayRangeIsSavedAtTheTempoInForceAtItsStart) {
  // The range starts at tick 960. The song plays notes on key 60 from 0, 62 from 480, 64 from
  // 960, 65 from 1440 and 67 from 1920, each 480 ticks long, and its tempo becomes 400000 at
  // 1440; each case adds its tempos up to the start, listed after the notes of their tick.
  const At across = {480, {0x91, 48, 100}};  // sounds to tick 1200, across the start
  const At acrossEnd = {1200, {0x81, 48, 0}};
  struct Case {
    const char* name;
    std::vector<At> before;
  };
  const std::vector<Case> cases = {
      {"no change before the start", {TempoAt(0, 600000)}},
      {"one change", {TempoAt(0, 600000), TempoAt(480, 1000000)}},
      {"two at one tick", {TempoAt(0, 600000), TempoAt(480, 800000), TempoAt(480, 1000000)}},
      {"one listed after a note sounding across the start",
       {TempoAt(0, 600000), across, TempoAt(480, 1000000), acrossEnd}},
      {"one listed before a note sounding across the start",
       {TempoAt(0, 600000), TempoAt(480, 1000000), across, acrossEnd}},
      {"one at the start", {TempoAt(0, 600000), TempoAt(960, 1000000)}},
  };
  const std::vector<Form> forms = {
      {"VELK", ".mmf", 2, true, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.SaveVelk(d, 0); }},
      {"SMF", ".mid", 1, true, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.ExportSmf(d); }},
      {"native", ".K3N", 1, true,
       [](KZ1DocRoundTrip&, CKZ1Doc& d) {
         CMemStream s;
         return d.makeKZ3NativeFormat(s, 0, 0) == 1 ? StreamBytes(s) : Bytes{};
       }},
  };
  for (const Case& c : cases) {
    std::vector<At> events = {{0, {0xC0, 0x05}}};
    const uint8_t keys[] = {60, 62, 64, 65, 67};
    for (uint32_t i = 0; i < 5; ++i) {
      if (i > 0) events.push_back({480 * i, {0x80, keys[i - 1], 0}});
      events.push_back({480 * i, {0x90, keys[i], 100}});
    }
    events.push_back({2400, {0x80, 67, 0}});
    events.push_back(TempoAt(1440, 400000));
    events.insert(events.end(), c.before.begin(), c.before.end());
    const Bytes smf = SongOf(events);
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(c.name) + " as " + form.name);
      CKZ1Doc doc;
      ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, smf));
      const std::vector<Note> want = NotesFrom(NotesOf(doc), static_cast<int>(doc.TickToMsByMap(960, 0)));
      ASSERT_GE(want.size(), 3u);
      doc.SetPlayRange(1, 960, 4800);
      const Bytes written = form.write(*this, doc);
      ASSERT_FALSE(written.empty());
      const std::string path = Path(std::string("range") + form.ending);
      ASSERT_TRUE(platform::WriteFileAtomic(path, written));
      CKZ1Doc back;
      ASSERT_EQ(back.OpenWithChannelMask(path, 0xFFFF, 24), 1);
      ExpectSameNotes(NotesOf(back), want, form.tolerance);
    }
  }
}

TEST_F(KZ1DocRoundTrip, NotesComeBackFromTheFormsOfChipModesOneAndTwo) {
  // Chip modes 1 and 2 read a Standard MIDI File with their own reader and write with their
  // own chunk classes; no plug-in is involved. Both save a VELK file of compact score tracks,
  // whose notes have no velocity; chip mode 1 also exports a Standard MIDI File and KZ-1 data.
  // KZ-1 data has no velocities either, and its channels are the parts that the conversion
  // numbers from 0 in the order of the song's channels. It counts 12 length units to a quarter
  // note at the song's tempo: a start comes back within half a unit, and a length as the longest
  // gate of the format's table not above it (1, 2, 3, 5, 7, 8, 11, 15, 17, 23, 29, 32, 35, 41,
  // 47, and 48 tied on), so an end may also come up to 5 units early. Its note words hold keys
  // 49 to 84 as they are; a part with lower keys is written an octave down the words, which the
  // file does not say, so it comes back an octave up.
  struct ChipForm {
    int chip;
    Form form;
    bool parts = false;  // channels come back as parts, timed in the format's units
  };
  const std::vector<ChipForm> forms = {
      {1, {"VELK", ".mmf", 2, false, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.SaveVelk(d, 0); }}},
      {1, {"SMF", ".mid", 1, true,
           [](KZ1DocRoundTrip&, CKZ1Doc& d) {
             SongOutputRecord setup;
             d.BuildOutputSetup(setup, 1);
             CMemStream s;
             return d.WriteSmf(s, setup) ? StreamBytes(s) : Bytes{};
           }}},
      {1, {"KZ-1", ".kz1", 0, false, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.ExportKZ1(d); }}, true},
      {2, {"VELK", ".mmf", 2, false, [](KZ1DocRoundTrip& t, CKZ1Doc& d) { return t.SaveVelk(d, 0); }}},
  };
  // The song, and the semitones that KZ-1 data moves its notes by.
  const std::vector<std::tuple<const char*, Bytes, int>> songs = {
      {"tune", TuneSong(), 0}, {"tempo change", TempoChangeSong(), 12}, {"tied notes", TiedNotesSong(), 0}};
  for (const auto& [songName, smf, kz1Moved] : songs) {
    for (const ChipForm& row : forms) {
      SCOPED_TRACE(std::string(songName) + " as " + row.form.name + " in chip mode " + std::to_string(row.chip));
      ASSERT_NO_FATAL_FAILURE(UseChipMode(row.chip));
      CKZ1Doc doc;
      ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, smf));
      std::vector<Note> want = NotesOf(doc, row.form.velocity);
      ASSERT_GE(want.size(), 2u);
      if (row.parts) {
        std::vector<int> channels;
        for (const Note& n : want) channels.push_back(n.channel);
        std::sort(channels.begin(), channels.end());
        channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
        for (Note& n : want) {
          n.channel = static_cast<int>(std::find(channels.begin(), channels.end(), n.channel) - channels.begin());
          n.key += kz1Moved;
        }
      }
      const Bytes written = row.form.write(*this, doc);
      ASSERT_FALSE(written.empty()) << kz1Reason;
      const std::string path = Path(std::string("written") + row.form.ending);
      ASSERT_TRUE(platform::WriteFileAtomic(path, written));
      CKZ1Doc back;
      ASSERT_EQ(back.OpenDocument(path), 1);
      int tolerance = row.form.tolerance;
      int shortBy = 0;
      if (row.parts) {
        EXPECT_EQ(back.GetTempo(), doc.GetTempo());
        const double unitMs = 60000.0 / 12 / doc.GetTempo();
        // Half a unit, and 1 ms for the rounding of each time to whole milliseconds.
        tolerance = static_cast<int>(std::ceil(unitMs / 2)) + 1;
        shortBy = static_cast<int>(std::ceil(5 * unitMs));
      }
      ExpectSameNotes(NotesOf(back, row.form.velocity), want, tolerance, shortBy);
    }
  }
}

}  // namespace
