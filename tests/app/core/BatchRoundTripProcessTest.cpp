// The built program converting a song back and forth as a batch process: every Standard MIDI
// File it writes is read by independent readers (python3 mido, midicsv) with its division and
// tempo, and the notes keep their channels, keys, velocities and milliseconds.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PluginCall.h"
#include "BatchRunTest.h"
#include "IndependentReaders.h"
#include "ProgramFolder.h"
#include "SmfBytes.h"
#include "app/CnvParam.h"
#include "tests/RequiredTool.h"

namespace batchroundtrip {

namespace fs = std::filesystem;
using startuptest::ProgramFolder;
using startuptest::RunProgram;
using startuptest::RunResult;
using startuptest::Bytes;
using startuptest::Capture;
using startuptest::PythonWithMido;
using startuptest::Plugin;
using startuptest::Format0Smf;
using startuptest::PutVarLen;
using startuptest::ReadBytes;
using startuptest::WriteBytes;

struct Timed {
  uint32_t delta;
  Bytes bytes;
};

Bytes Smf(uint16_t division, const std::vector<Timed>& events) {
  Bytes track;
  for (const Timed& e : events) {
    PutVarLen(track, e.delta);
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  return Format0Smf(division, track);
}

// 480 a quarter at 120 beats a minute, then 240 from tick 1200: two channels, velocities
// from 1 to 127, a note across the tempo change and one ending on half a 4 ms tick (50 ms).
Bytes TempoSong() {
  return Smf(480, {{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
                   {0, {0xC0, 0x05}},
                   {0, {0xC1, 0x10}},
                   {0, {0x90, 60, 100}},
                   {10, {0x91, 64, 80}},
                   {38, {0x80, 60, 0}},
                   {432, {0x90, 67, 127}},
                   {0, {0x81, 64, 0}},
                   {240, {0x80, 67, 0}},
                   {0, {0x91, 72, 1}},
                   {480, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}},
                   {480, {0x81, 72, 0}},
                   {0, {0x90, 62, 90}},
                   {100, {0x80, 62, 0}},
                   {0, {0xFF, 0x2F, 0x00}}});
}

// mido's reading: the division, every tempo, the program changes and bank selects, and the notes
// in milliseconds by its tempo map (in the units a second of the second argument, when given),
// each note with what its channel had set when it starts (-1 for what was not set): the program,
// bank MSB and LSB, volume, pitch bend (0..16383), pan, expression and sustain pedal; and how
// many of these its channel changed between the note's start and its end in the file's order,
// while it sounded. Every change of these eight, with its millisecond.
const char kMidoScript[] = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
scale = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
print('division', f.ticks_per_beat)
print('tempo', ' '.join(str(m.tempo) for t in f.tracks for m in t if m.type == 'set_tempo'))
now, sounding, notes, values = 0.0, {}, [], {}
kinds = ('program', 0, 32, 7, 'bend', 10, 11, 64)
def change(channel, kind, value):
    values[(channel, kind)] = value
    print('value', round(now * 1000), channel, kind, value)
    for key, note in sounding.items():
        if key[0] == channel:
            note[-1].append(now)
for m in f:
    now += m.time
    if m.type == 'program_change':
        change(m.channel, 'program', m.program)
        print('program', round(now * 1000), m.channel, m.program)
    elif m.type == 'control_change' and m.control in (0, 32, 7, 10, 11, 64):
        change(m.channel, m.control, m.value)
        if m.control in (0, 32):
            print('bank', round(now * 1000), m.channel, m.control, m.value)
    elif m.type == 'pitchwheel':
        change(m.channel, 'bend', m.pitch + 8192)
    elif m.type == 'note_on' and m.velocity > 0:
        sounding[(m.channel, m.note)] = (now, m.velocity, [values.get((m.channel, k), -1) for k in kinds], [])
    elif m.type in ('note_on', 'note_off') and (m.channel, m.note) in sounding:
        start, velocity, heard, changes = sounding.pop((m.channel, m.note))
        under = len(changes)
        notes.append((round(start * scale), m.channel, m.note, velocity, round((now - start) * scale), *heard, under))
for n in sorted(notes):
    print('note', *n)
)";

struct MidoNote {
  int startMs, channel, key, velocity, lengthMs;
  int program = -1;
  int bankMsb = -1, bankLsb = -1, volume = -1, bend = -1, pan = -1, expression = -1, sustain = -1;
  int changesWhileSounding = 0;
};

/// A change of a channel's program ("program"), bank ("0", "32"), volume ("7") or pitch bend
/// ("bend", 0..16383).
struct MidoValue {
  int ms, channel;
  std::string kind;
  int value;
};

struct MidoProgram {
  int ms, channel, program;
};

struct MidoBank {
  int ms, channel, control, value;
};

struct MidoReading {
  int division = -1;
  std::string tempos;
  std::vector<MidoNote> notes;
  std::vector<MidoProgram> programs;
  std::vector<MidoBank> banks;
  std::vector<MidoValue> values;
};

struct ValueCase;

class TrillotBatchRoundTrip : public startuptest::BatchRunTest {
 protected:
  TrillotBatchRoundTrip() { std::ofstream(Out("read.py")) << kMidoScript; }

  MidoReading ThroughVelk(const std::string& python, const Bytes& song);
  void ExpectValuesHeardAsInTheSong(const std::string& python, const ValueCase* cases, size_t count,
                                    int startMs);

  /// mido's reading of the file, times in units of 1 / `perSecond` s; fails the test when mido
  /// cannot read it.
  MidoReading ReadWithMido(const std::string& python, const std::string& path, int perSecond = 1000) {
    int status = 0;
    std::string text = Capture(
        python + " " + Out("read.py") + " '" + path + "' " + std::to_string(perSecond) + " 2>&1", status);
    EXPECT_EQ(status, 0) << text;
    MidoReading r;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
      if (word == "division") {
        in >> r.division;
      } else if (word == "tempo") {
        std::getline(in, r.tempos);
      } else if (word == "note") {
        MidoNote n{};
        in >> n.startMs >> n.channel >> n.key >> n.velocity >> n.lengthMs >> n.program >> n.bankMsb >> n.bankLsb >>
            n.volume >> n.bend >> n.pan >> n.expression >> n.sustain >> n.changesWhileSounding;
        r.notes.push_back(n);
      } else if (word == "program") {
        MidoProgram p{};
        in >> p.ms >> p.channel >> p.program;
        r.programs.push_back(p);
      } else if (word == "value") {
        MidoValue v{};
        in >> v.ms >> v.channel >> v.kind >> v.value;
        r.values.push_back(v);
      } else if (word == "bank") {
        MidoBank b{};
        in >> b.ms >> b.channel >> b.control >> b.value;
        r.banks.push_back(b);
      }
    }
    return r;
  }
};

/// The same channel, key and velocity, starting at most `startMs` from the note's millisecond.
void ExpectSameNote(const MidoNote& back, const MidoNote& want, int startMs) {
  EXPECT_EQ(back.channel, want.channel);
  EXPECT_EQ(back.key, want.key);
  EXPECT_EQ(back.velocity, want.velocity);
  EXPECT_LE(std::abs(back.startMs - want.startMs), startMs) << back.startMs << " " << want.startMs;
}

/// By default in milliseconds: half a 4 ms tick at each end, and the readers' own rounding.
void ExpectSameNotes(const std::vector<MidoNote>& back, const std::vector<MidoNote>& want, int within = 3) {
  ASSERT_EQ(back.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameNote(back[i], want[i], within);
    EXPECT_LE(std::abs(back[i].startMs + back[i].lengthMs - want[i].startMs - want[i].lengthMs), within)
        << back[i].startMs + back[i].lengthMs << " " << want[i].startMs + want[i].lengthMs;
  }
}

TEST_F(TrillotBatchRoundTrip, VelkToSmfToVelkKeepsEveryNote) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  WriteBytes(Out("song.mid"), TempoSong());
  const MidoReading want = ReadWithMido(python, Out("song.mid"));
  ASSERT_EQ(want.notes.size(), 5u);

  RunResult toVelk = Convert(Out("song.mid"), Out("song.mmf"));
  ASSERT_EQ(toVelk.status, 0) << toVelk.err;
  RunResult toSmf = Convert(Out("song.mmf"), Out("back.mid"));
  ASSERT_EQ(toSmf.status, 0) << toSmf.err;
  const MidoReading back = ReadWithMido(python, Out("back.mid"));
  // A VELK file keeps times, not tempos: its notes come at 120 beats a minute.
  EXPECT_EQ(back.division, 480);
  EXPECT_EQ(back.tempos, " 500000");
  ExpectSameNotes(back.notes, want.notes);

  // And into VELK again: read back through one more SMF export.
  RunResult again = Convert(Out("back.mid"), Out("again.mmf"));
  ASSERT_EQ(again.status, 0) << again.err;
  RunResult last = Convert(Out("again.mmf"), Out("last.mid"));
  ASSERT_EQ(last.status, 0) << last.err;
  const MidoReading end = ReadWithMido(python, Out("last.mid"));
  EXPECT_EQ(end.division, 480);
  ExpectSameNotes(end.notes, want.notes);
}

/// The events of one tick of a song, in the order written.
struct TickEvents {
  uint32_t tick;
  std::vector<Bytes> events;
};

/// A song of a table of cases, by its ticks.
struct TickCase {
  const char* name;
  std::vector<TickEvents> ticks;
};

/// A format 0 song (480 a quarter unless given) from its ticks, the events of each tick in the
/// order given, or in the reverse order.
Bytes SongOfTicks(const std::vector<TickEvents>& ticks, bool reversed, uint16_t division = 480) {
  std::vector<Timed> events;
  uint32_t last = 0;
  for (const TickEvents& t : ticks) {
    std::vector<Bytes> order = t.events;
    if (reversed) std::reverse(order.begin(), order.end());
    for (const Bytes& bytes : order) {
      events.push_back({t.tick - last, bytes});
      last = t.tick;
    }
  }
  events.push_back({0, {0xFF, 0x2F, 0x00}});
  return Smf(division, events);
}

Bytes TempoEvent(uint32_t usPerQuarter) {
  return {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
          static_cast<uint8_t>(usPerQuarter)};
}

// The events of one tick happen at once: wherever a tempo message stands among them, the notes
// come back as an independent reader times the song, through the VELK file and an SMF export.
TEST_F(TrillotBatchRoundTrip, ATempoMessageTimesTheNotesOfItsTickWhereverItStandsInIt) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  const Bytes on60 = {0x90, 60, 100}, off60 = {0x80, 60, 0};
  const Bytes on62 = {0x90, 62, 90}, off62 = {0x80, 62, 0};
  const Bytes on64 = {0x90, 64, 80}, off64 = {0x80, 64, 0};
  const Bytes on67 = {0x90, 67, 70}, off67 = {0x80, 67, 0};
  const TickCase cases[] = {
      {"tempo after the note-on",
       {{0, {TempoEvent(500000)}}, {480, {on60, TempoEvent(1000000)}}, {960, {off60}}}},
      {"tempo before the note-on",
       {{0, {TempoEvent(500000)}}, {480, {TempoEvent(1000000), on60}}, {960, {off60}}}},
      {"tempo inside the note, and one at its end after the next note-on",
       {{0, {TempoEvent(500000)}},
        {240, {on60}},
        {480, {TempoEvent(1000000)}},
        {960, {off60, on62, TempoEvent(750000)}},
        {1440, {off62}}}},
      {"two tempo messages at the note's tick",
       {{0, {TempoEvent(500000)}}, {480, {TempoEvent(250000), on60, TempoEvent(1000000)}}, {960, {off60}}}},
      {"a waltz chord split by a tempo message",
       {{0, {TempoEvent(600000)}},
        {480, {on60, on64, TempoEvent(400000), on67}},
        {1780, {off60, off64, off67}}}},
  };
  for (const TickCase& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", each tick reversed" : ""));
      WriteBytes(Out("tick.mid"), SongOfTicks(c.ticks, reversed));
      const MidoReading want = ReadWithMido(python, Out("tick.mid"));
      ASSERT_FALSE(want.notes.empty());
      RunResult toVelk = Convert(Out("tick.mid"), Out("tick.mmf"));
      ASSERT_EQ(toVelk.status, 0) << toVelk.err;
      RunResult toSmf = Convert(Out("tick.mmf"), Out("tick.back.mid"));
      ASSERT_EQ(toSmf.status, 0) << toSmf.err;
      ExpectSameNotes(ReadWithMido(python, Out("tick.back.mid")).notes, want.notes);
    }
  }
}

// A song of tempo spans, one after the other from tick 0, and notes. At a tick the note-offs
// come first, then the tempo event, then the note-ons.
struct TempoSpan {
  uint32_t usPerQuarter;
  uint32_t ticks;
};
struct SpanNote {
  uint32_t on, off;
  uint8_t key;
};
struct TempoMapSong {
  std::string name;
  uint16_t division;
  std::vector<TempoSpan> spans;
  std::vector<SpanNote> notes;
};

std::vector<TickEvents> TicksOf(const TempoMapSong& song) {
  struct Parts {
    std::vector<Bytes> offs, tempos, ons;
  };
  std::map<uint32_t, Parts> at;
  uint32_t tick = 0;
  for (const TempoSpan& span : song.spans) {
    at[tick].tempos.push_back(TempoEvent(span.usPerQuarter));
    tick += span.ticks;
  }
  for (const SpanNote& n : song.notes) {
    at[n.on].ons.push_back({0x90, n.key, 100});
    at[n.off].offs.push_back({0x80, n.key, 0});
  }
  std::vector<TickEvents> ticks;
  for (auto& [t, parts] : at) {
    TickEvents events{t, parts.offs};
    events.events.insert(events.events.end(), parts.tempos.begin(), parts.tempos.end());
    events.events.insert(events.events.end(), parts.ons.begin(), parts.ons.end());
    ticks.push_back(std::move(events));
  }
  return ticks;
}

std::vector<TempoSpan> Alternating(int cycles, TempoSpan first, TempoSpan second) {
  std::vector<TempoSpan> spans;
  for (int i = 0; i < cycles; ++i) {
    spans.push_back(first);
    spans.push_back(second);
  }
  return spans;
}

// With the Copy Status row's "Edit" box ticked a VELK file keeps the song's tempo changes, and
// the SMF export writes them again: a reader times the notes after each change from the tick
// its tempo event stands on, so every note keeps its time however many changes come before it.
TEST_F(TrillotBatchRoundTrip, ATempoMapKeptInTheVelkFileTimesEveryNoteOfItsSmfExport) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  folder.WriteProfile("[Setting]\nCopyStatus=249\n");
  // At 200 a quarter, 8 ms at 1,600,000 and 12 ms at 100,000: 2.4 and 57.6 ticks of the
  // export, so that every change falls between two of its ticks.
  const TempoSpan slow{1600000, 1}, fast{100000, 24};
  std::vector<TempoMapSong> songs = {
      {"one change", 480, {{500000, 1000}, {1234567, 1000}}, {{0, 1500, 60}, {1000, 1900, 62}, {1100, 2000, 64}}},
      // A note held through the twenty changes of 0.2 s, to 201 ms, and the next at 204 ms.
      {"twenty changes", 200, Alternating(10, slow, fast), {{0, 252, 60}, {258, 458, 62}}},
      // The held note lasts 10 s; others start and end on changes' ticks.
      {"a thousand changes", 200, Alternating(500, slow, fast), {{0, 12500, 60}, {12508, 12708, 62}}},
      {"a steady ramp", 96, {}, {}},
      {"changes on the notes' ticks", 480, Alternating(10, {700000, 120}, {350000, 120}), {}},
  };
  for (uint32_t k = 1; k < 500; k += 50)
    songs[2].notes.push_back({k * 25 + 1, (k + 1) * 25, static_cast<uint8_t>(64 + k / 50)});
  for (uint32_t k = 0; k < 100; ++k) {
    songs[3].spans.push_back({400000 + 6007 * k, 7});
    if (k % 10 == 0) songs[3].notes.push_back({7 * k + 3, 7 * k + 40, static_cast<uint8_t>(70 + k / 10)});
  }
  for (uint32_t k = 0; k < 20; ++k)
    songs[4].notes.push_back({120 * k, 120 * (k + 1), static_cast<uint8_t>(60 + 2 * (k % 2))});

  for (const TempoMapSong& song : songs) {
    uint32_t slowest = 0;
    for (const TempoSpan& span : song.spans) slowest = std::max(slowest, span.usPerQuarter);
    // In microseconds: half a 4 ms tick of the VELK file, half a tick of the export at the
    // slowest tempo, and the reader's rounding.
    const int within = 2000 + static_cast<int>(slowest / 960) + 1;
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(song.name + (reversed ? ", each tick reversed" : ""));
      WriteBytes(Out("map.mid"), SongOfTicks(TicksOf(song), reversed, song.division));
      const MidoReading want = ReadWithMido(python, Out("map.mid"), 1000000);
      ASSERT_EQ(want.notes.size(), song.notes.size());
      RunResult toVelk = Convert(Out("map.mid"), Out("map.mmf"));
      ASSERT_EQ(toVelk.status, 0) << toVelk.err;
      RunResult toSmf = Convert(Out("map.mmf"), Out("map.back.mid"));
      ASSERT_EQ(toSmf.status, 0) << toSmf.err;
      const MidoReading back = ReadWithMido(python, Out("map.back.mid"), 1000000);
      // The changes came through the VELK file.
      EXPECT_EQ(back.tempos, want.tempos);
      ExpectSameNotes(back.notes, want.notes, within);
    }
  }
}

TEST_F(TrillotBatchRoundTrip, MidicsvReadsTheDivisionAndTempoOfEverySmfWritten) {
  int status = 0;
  Capture("midicsv /dev/null >/dev/null 2>&1", status);
  TRILLOT_REQUIRE_TOOL(status != -1 && WEXITSTATUS(status) != 127, "needs midicsv");
  WriteBytes(Out("song.mid"), TempoSong());
  ASSERT_EQ(Convert(Out("song.mid"), Out("song.mmf")).status, 0);
  struct Case {
    std::string from;
    std::string to;
    std::vector<std::string> tempos;
  };
  // From the SMF its two tempos; from the VELK file, which keeps times only, 120 beats a minute.
  const Case cases[] = {{Out("song.mid"), Out("same.mid"), {"1, 0, Tempo, 500000\n", "1, 1200, Tempo, 250000\n"}},
                        {Out("song.mmf"), Out("back.mid"), {"1, 0, Tempo, 500000\n"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    RunResult run = Convert(c.from, c.to);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string csv = Capture("midicsv '" + c.to + "' 2>&1", status);
    ASSERT_EQ(status, 0) << csv;
    EXPECT_NE(csv.find("0, 0, Header, 0, 1, 480\n"), std::string::npos) << csv;
    size_t tempos = 0;
    for (size_t at = csv.find(", Tempo, "); at != std::string::npos; at = csv.find(", Tempo, ", at + 1)) ++tempos;
    EXPECT_EQ(tempos, c.tempos.size()) << csv;
    for (const std::string& tempo : c.tempos) EXPECT_NE(csv.find(tempo), std::string::npos) << csv;
  }
}

// A song timed by a time code: the frames a second (29 for 29.97) and ticks a frame in the
// header, notes at uneven ticks, and tempo events that such a song's ticks do not follow.
struct TimeCodeSong {
  Bytes smf;
  std::vector<MidoNote> notes;  // at their milliseconds, as the time code times them
};

TimeCodeSong MakeTimeCodeSong(int frames, int ticksPerFrame) {
  const uint16_t division = static_cast<uint16_t>((256 - frames) << 8 | ticksPerFrame);
  // Microseconds of a tick: 29 frames stand for 30 frames of 1.001 times the length.
  const double tickUs = frames == 29 ? 1001000.0 / (30 * ticksPerFrame) : 1000000.0 / (frames * ticksPerFrame);
  const uint32_t second = static_cast<uint32_t>(1000000 / tickUs);
  TimeCodeSong song;
  std::vector<Timed> events = {{0, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}}, {0, {0xC0, 0x05}}};
  uint32_t tick = 0;
  for (int k = 0; k < 6; ++k) {
    const uint32_t gap = k == 0 ? 0 : second / 3 + static_cast<uint32_t>(k * k);
    const uint32_t length = second / 5 + static_cast<uint32_t>(k);
    const uint8_t key = static_cast<uint8_t>(60 + k);
    const uint8_t velocity = static_cast<uint8_t>(40 + 15 * k);
    events.push_back({gap, {0x90, key, velocity}});
    if (k == 3) events.push_back({0, {0xFF, 0x51, 0x03, 0x1E, 0x84, 0x80}});  // 2 s a quarter
    events.push_back({length, {0x80, key, 0}});
    tick += gap;
    song.notes.push_back({static_cast<int>(std::lround(tick * tickUs / 1000)), 0, key, velocity,
                          static_cast<int>(std::lround((tick + length) * tickUs / 1000) -
                                           std::lround(tick * tickUs / 1000))});
    tick += length;
  }
  events.push_back({0, {0xFF, 0x2F, 0x00}});
  song.smf = Smf(division, events);
  return song;
}

TEST_F(TrillotBatchRoundTrip, TimeCodedSmfKeepsEveryNoteAtItsMillisecond) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  struct Case {
    int frames;
    int ticksPerFrame;
  };
  const Case cases[] = {{24, 2}, {24, 40}, {25, 40}, {25, 8}, {29, 4}, {29, 80}, {30, 10}, {30, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " x " + std::to_string(c.ticksPerFrame));
    const TimeCodeSong song = MakeTimeCodeSong(c.frames, c.ticksPerFrame);
    WriteBytes(Out("code.mid"), song.smf);
    RunResult toVelk = Convert(Out("code.mid"), Out("code.mmf"));
    ASSERT_EQ(toVelk.status, 0) << toVelk.err;
    RunResult toSmf = Convert(Out("code.mmf"), Out("code.back.mid"));
    ASSERT_EQ(toSmf.status, 0) << toSmf.err;
    ExpectSameNotes(ReadWithMido(python, Out("code.back.mid")).notes, song.notes);
  }
}

TEST_F(TrillotBatchRoundTrip, TheTimeCodedReproductionKeepsItsMinute) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  // 25 frames x 40 ticks: four notes of one second, 20 s apart.
  const std::string input = std::string(TRILLOT_SOURCE_DIR) + "/tests/inputs/smpte-division.mid";
  RunResult toVelk = Convert(input, Out("repro.mmf"));
  ASSERT_EQ(toVelk.status, 0) << toVelk.err;
  RunResult toSmf = Convert(Out("repro.mmf"), Out("repro.back.mid"));
  ASSERT_EQ(toSmf.status, 0) << toSmf.err;
  const std::vector<MidoNote> want = {
      {0, 0, 60, 80, 1000}, {20000, 0, 61, 80, 1000}, {40000, 0, 62, 80, 1000}, {60000, 0, 63, 80, 1000}};
  ExpectSameNotes(ReadWithMido(python, Out("repro.back.mid")).notes, want);
}

TEST_F(TrillotBatchRoundTrip, ASongAtTheDensityLimitSurvivesThreeGenerations) {
  // 5,000 notes 12 ms apart: 500 bytes a second on average, the most the check lets through.
  std::string song = std::string(TRILLOT_SOURCE_DIR) + "/tests/inputs/density-limit-10k.mid";
  std::vector<Bytes> velk, smf;
  for (int generation = 1; generation <= 3; ++generation) {
    SCOPED_TRACE(generation);
    const std::string name = "gen" + std::to_string(generation);
    RunResult toVelk = Convert(song, Out(name + ".mmf"));
    ASSERT_EQ(toVelk.status, 0) << toVelk.err;
    RunResult toSmf = Convert(Out(name + ".mmf"), Out(name + ".mid"));
    ASSERT_EQ(toSmf.status, 0) << toSmf.err;
    velk.push_back(ReadBytes(Out(name + ".mmf")));
    smf.push_back(ReadBytes(Out(name + ".mid")));
    song = Out(name + ".mid");
  }
  ASSERT_FALSE(smf[0].empty());
  EXPECT_TRUE(velk[1] == velk[0] && velk[2] == velk[0]);
  EXPECT_TRUE(smf[1] == smf[0] && smf[2] == smf[0]);
}

TEST_F(TrillotBatchRoundTrip, AFailedSmfExportExitsOneAndLeavesTheOldFile) {
  WriteBytes(Out("song.mid"), TempoSong());
  ASSERT_EQ(Convert(Out("song.mid"), Out("song.mmf")).status, 0);
  WriteBytes(Out("old.mid"), {'o', 'l', 'd'});
  // Without the SMF converter the export cannot be made.
  folder.Remove("Midigate.so");
  RunResult run = Convert(Out("song.mmf"), Out("old.mid"));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(ReadBytes(Out("old.mid")), (Bytes{'o', 'l', 'd'}));
}

/// A file kept with the tests: an input that once showed a fault.
std::string Input(const std::string& name) {
  return std::string(TRILLOT_SOURCE_DIR) + "/tests/app/core/inputs/" + name;
}

/// The time-base code and the format type (1 Huffman-coded, 2 plain) of score track 5.
std::pair<int, int> ScoreTrackForm(const Bytes& image) {
  const Bytes id = {'M', 'T', 'R', 5};
  auto at = std::search(image.begin(), image.end(), id.begin(), id.end());
  if (at == image.end() || image.end() - at < 12) return {-1, -1};
  return {at[10], at[8]};
}

// The VELK files of a song at each time base the converter writes, plain and Huffman-coded.
struct VelkForm {
  const char* name;
  uint32_t flags;  // CNVF_TIMEBASE and CNVF_COMPRESS
  int code;        // the time-base byte of the score track
};
const VelkForm kVelkForms[] = {
    {"4 ms", 0x20, 0x02},           {"5 ms", 0x30, 0x03},           {"10 ms", 0x40, 0x10},
    {"20 ms", 0x50, 0x11},          {"4 ms coded", 0xA0, 0x02},     {"5 ms coded", 0xB0, 0x03},
    {"10 ms coded", 0xC0, 0x10},    {"20 ms coded", 0xD0, 0x11},
};

// A 1-tick note struck again at once, and two more re-strikes 2 and 4 ticks after short notes,
// written by the program and then by Velkgate at each of its time bases: saved again by the
// program, each file comes back byte for byte, with its time base and its coding.
TEST_F(TrillotBatchRoundTrip, ReSavingAVelkFileKeepsItByteForByte) {
  ASSERT_EQ(Convert(Input("short-restrike.mid"), Out("song.mmf")).status, 0);
  const Bytes written = ReadBytes(Out("song.mmf"));
  EXPECT_EQ(ScoreTrackForm(written), std::make_pair(0x02, 2));
  Plugin velkgate("Velkgate.so");
  ASSERT_TRUE(velkgate.Loaded()) << dlerror();
  const Bytes songData = startuptest::Convert(velkgate.Entry("CnvFrom"), written, 0, "CnvFrom");
  ASSERT_FALSE(songData.empty());

  RunResult again = Convert(Out("song.mmf"), Out("again.mmf"));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadBytes(Out("again.mmf")), written);
  for (const VelkForm& form : kVelkForms) {
    SCOPED_TRACE(form.name);
    const Bytes image = startuptest::Convert(velkgate.Entry("CnvTo"), songData, form.flags, "CnvTo");
    ASSERT_FALSE(image.empty());
    ASSERT_EQ(ScoreTrackForm(image), std::make_pair(form.code, (form.flags & CNVF_COMPRESS) ? 1 : 2));
    WriteBytes(Out("form.mmf"), image);
    RunResult run = Convert(Out("form.mmf"), Out("resaved.mmf"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(Out("resaved.mmf")), image);
  }
}

// The same files read by an independent reader after the program's SMF export: no re-strike is
// tied into the note before it, at any time base.
TEST_F(TrillotBatchRoundTrip, EveryRestrikeOfAVelkFileComesBack) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  const MidoReading want = ReadWithMido(python, Input("short-restrike.mid"));
  ASSERT_EQ(want.notes.size(), 6u);
  ASSERT_EQ(Convert(Input("short-restrike.mid"), Out("song.mmf")).status, 0);
  Plugin velkgate("Velkgate.so");
  ASSERT_TRUE(velkgate.Loaded()) << dlerror();
  const Bytes songData = startuptest::Convert(velkgate.Entry("CnvFrom"), ReadBytes(Out("song.mmf")), 0, "CnvFrom");
  for (const VelkForm& form : kVelkForms) {
    SCOPED_TRACE(form.name);
    WriteBytes(Out("form.mmf"), startuptest::Convert(velkgate.Entry("CnvTo"), songData, form.flags, "CnvTo"));
    ASSERT_EQ(Convert(Out("form.mmf"), Out("resaved.mmf")).status, 0);
    RunResult run = Convert(Out("resaved.mmf"), Out("back.mid"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Overlapping notes were tied."), std::string::npos) << run.err;
    const MidoReading back = ReadWithMido(python, Out("back.mid"));
    ASSERT_EQ(back.notes.size(), want.notes.size());
    for (size_t i = 0; i < want.notes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(back.notes[i].key, want.notes[i].key);
      EXPECT_EQ(back.notes[i].velocity, want.notes[i].velocity);
      // On the 20 ms grid a hit moves at most a unit and a half from its millisecond.
      EXPECT_LE(std::abs(back.notes[i].startMs - want.notes[i].startMs), 31);
    }
  }
}

// One velocity byte of 0x64 changed to 0xE4: the file opens, that note is left out with a note
// that says so, and every other note comes back.
TEST_F(TrillotBatchRoundTrip, AVelocityWithBitSevenLeavesOnlyItsNoteOut) {
  RunResult run = Convert(Input("velocity-bit7.mmf"), Out("back.mid"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("Trillot: Automatically operated."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Messages or wave chunks with a value out of range were dropped."), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("Can not create file"), std::string::npos) << run.err;
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido) to read the notes");
  const MidoReading back = ReadWithMido(python, Out("back.mid"));
  // Twelve notes in the file, the first of them the one with the broken velocity.
  ASSERT_EQ(back.notes.size(), 11u);
  EXPECT_EQ(back.notes[0].key, 62);
  for (const MidoNote& n : back.notes) EXPECT_NE(n.key, 60);
}

/// A song the program writes to VELK, opens again, exports to SMF and saves to VELK again: every
/// step succeeds, and saved again the file stays byte for byte. The export as mido reads it.
MidoReading TrillotBatchRoundTrip::ThroughVelk(const std::string& python, const Bytes& song) {
  WriteBytes(Out("song.mid"), song);
  RunResult toVelk = Convert(Out("song.mid"), Out("song.mmf"));
  EXPECT_EQ(toVelk.status, 0) << toVelk.err;
  RunResult toSmf = Convert(Out("song.mmf"), Out("back.mid"));
  EXPECT_EQ(toSmf.status, 0) << toSmf.err;
  RunResult again = Convert(Out("song.mmf"), Out("again.mmf"));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadBytes(Out("again.mmf")), ReadBytes(Out("song.mmf")));
  for (const RunResult* run : {&toVelk, &toSmf, &again})
    EXPECT_EQ(run->err.find("Overlapping notes were tied."), std::string::npos) << run->err;
  if (toVelk.status != 0 || toSmf.status != 0) return {};
  return ReadWithMido(python, Out("back.mid"));
}

/// The notes of the song written and of the export in one order, each with its channel, key,
/// velocity and program, starting at most `startMs` from its millisecond and lasting at least a
/// 4 ms step (less the readers' rounding).
void ExpectNotesKept(const std::vector<MidoNote>& back, const std::vector<MidoNote>& want, int startMs) {
  ASSERT_EQ(back.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameNote(back[i], want[i], startMs);
    EXPECT_EQ(back[i].program, want[i].program);
    EXPECT_GE(back[i].lengthMs, 3);
  }
}

/// The program changes of the song written, in their order, each at most a step and a half later
/// (half a step earlier), and every bank select at the millisecond of a change of its channel.
void ExpectProgramsKept(const MidoReading& back, const MidoReading& want) {
  ASSERT_EQ(back.programs.size(), want.programs.size());
  for (size_t i = 0; i < want.programs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.programs[i].program, want.programs[i].program);
    EXPECT_GE(back.programs[i].ms, want.programs[i].ms - 3);
    EXPECT_LE(back.programs[i].ms, want.programs[i].ms + 7);
  }
  ASSERT_EQ(back.banks.size(), want.banks.size());
  for (const MidoBank& bank : back.banks) {
    const bool withChange = std::any_of(back.programs.begin(), back.programs.end(), [&](const MidoProgram& p) {
      return p.channel == bank.channel && p.ms == bank.ms;
    });
    EXPECT_TRUE(withChange) << bank.ms;
  }
}

// A note that the VELK grid lengthens to a step, or moves a step on behind another of its key,
// ends after a program change of its channel that followed it in the song. The change waits for
// the note's end, with the events of its channel behind it in its tick: the program opens the
// file it wrote, exports it and saves it again, every note keeps its program, and the change and
// its bank selects come at most a step late.
TEST_F(TrillotBatchRoundTrip, AProgramChangeWaitsForTheNoteTheGridLengthened) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  const Bytes tempo = TempoEvent(500000), program5 = {0xC0, 5}, program10 = {0xC0, 10};
  const Bytes on60 = {0x90, 60, 100}, off60 = {0x80, 60, 0}, on64 = {0x90, 64, 80}, off64 = {0x80, 64, 0};
  const Bytes on62 = {0x90, 62, 90}, off62 = {0x80, 62, 0}, again62 = {0x90, 62, 70};
  const Bytes on65 = {0x90, 65, 60}, off65 = {0x80, 65, 0};
  const Bytes bankMsb = {0xB0, 0x00, 0x7C}, bankLsb = {0xB0, 0x20, 0x00};
  // 960 a quarter at 500,000 us: a tick lasts 0.52 ms, a 4 ms step about 7.7 ticks. Each song
  // has a note before and one after the change.
  const TickCase cases[] = {
      {"a note of one tick, the change two ticks after it",
       {{0, {tempo, program5, on60}}, {480, {off60}}, {960, {on62}}, {961, {off62}}, {963, {program10}},
        {1920, {on64}}, {2400, {off64}}}},
      {"the change at the note-off's tick",
       {{0, {tempo, program5, on60}}, {480, {off60}}, {960, {on62}}, {961, {off62, program10}},
        {1920, {on64}}, {2400, {off64}}}},
      {"a note of no length, the change behind it in its tick",
       {{0, {tempo, program5, on60}}, {480, {off60}}, {960, {on62, off62, program10}}, {1920, {on64}},
        {2400, {off64}}}},
      {"bank selects before the change",
       {{0, {tempo, program5, on60}}, {480, {off60}}, {960, {on62}}, {961, {off62, bankMsb, bankLsb, program10}},
        {1920, {on64}}, {2400, {off64}}}},
      {"a note behind the change in its tick goes with it",
       {{0, {tempo, program5, on60}}, {480, {off60}}, {960, {on62}}, {961, {off62}}, {962, {program10, on65}},
        {1400, {off65}}, {1920, {on64}}, {2400, {off64}}}},
      {"a re-strike of the key moved a step on, the change after it",
       {{0, {tempo, program5, on60}}, {480, {off60}}, {960, {on62}}, {961, {off62}}, {962, {again62}},
        {963, {off62}}, {966, {program10}}, {1920, {on64}}, {2400, {off64}}}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes song = SongOfTicks(c.ticks, false, 960);
    WriteBytes(Out("want.mid"), song);
    const MidoReading want = ReadWithMido(python, Out("want.mid"));
    const MidoReading back = ThroughVelk(python, song);
    ExpectNotesKept(back.notes, want.notes, 7);
    ExpectProgramsKept(back, want);
  }
}

// A VELK file from elsewhere with a program change under a note of its channel still opens and
// is still refused when it is exported: the check is the program's own, not the writer's.
TEST_F(TrillotBatchRoundTrip, AVelkFileWithAChangeUnderASoundingNoteIsStillRefused) {
  Plugin velkgate("Velkgate.so");
  ASSERT_TRUE(velkgate.Loaded()) << dlerror();
  // The change 250 ms into a note of half a second: the song itself has it so.
  const Bytes song = SongOfTicks({{0, {TempoEvent(500000), {0xC0, 5}, {0x90, 60, 100}}},
                                  {240, {{0xC0, 10}}},
                                  {480, {{0x80, 60, 0}, {0x90, 62, 100}}},
                                  {960, {{0x80, 62, 0}}}},
                                 false);
  const Bytes image = startuptest::Convert(velkgate.Entry("CnvTo"), song, 0x20, "CnvTo");
  ASSERT_FALSE(image.empty());
  WriteBytes(Out("elsewhere.mmf"), image);
  RunResult run = Convert(Out("elsewhere.mmf"), Out("back.mid"));
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("Program change is during pronunciation of Note."), std::string::npos) << run.err;
}

// A note-on and its note-off at one tick, as drum hits are often written: the note comes back
// as the shortest note, a step long, through the VELK file and the SMF export, wherever it
// stands; one of its key at its tick follows it a step later.
TEST_F(TrillotBatchRoundTrip, ANoteOfNoLengthComesBackAsTheShortestNote) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  const Bytes tempo = TempoEvent(500000);
  const Bytes on60 = {0x90, 60, 100}, off60 = {0x80, 60, 0}, on64 = {0x90, 64, 80}, off64 = {0x80, 64, 0};
  const Bytes on62 = {0x90, 62, 50}, off62 = {0x80, 62, 0}, again62 = {0x90, 62, 90};
  std::vector<TickEvents> drums = {{0, {tempo, {0xC0, 5}, {0xB9, 0x00, 0x7D}, {0xC9, 0x00}}}};
  for (uint32_t k = 0; k < 16; ++k) {
    drums.push_back({k * 240, {}});
    if (k % 2 == 0) drums.back().events.push_back({0x90, static_cast<uint8_t>(60 + k / 2), 90});
    drums.back().events.push_back({0x99, 36, 100});
    drums.back().events.push_back({0x89, 36, 0});
    drums.push_back({k * 240 + 200, {}});
    if (k % 2 == 1) drums.back().events.push_back({0x80, static_cast<uint8_t>(60 + k / 2), 0});
  }
  drums.erase(std::remove_if(drums.begin(), drums.end(), [](const TickEvents& t) { return t.events.empty(); }),
              drums.end());
  const TickCase cases[] = {
      {"sixteen drum hits of no length beside a melody", drums},
      {"a melodic note of no length",
       {{0, {tempo, on60}}, {480, {off60, on62, off62}}, {960, {on64}}, {1440, {off64}}}},
      {"one at a tempo change, the change before it",
       {{0, {tempo, on60}}, {480, {off60, TempoEvent(250000), on62, off62}}, {960, {on64}}, {1440, {off64}}}},
      {"one at a tempo change, the change after it",
       {{0, {tempo, on60}}, {480, {off60, on62, off62, TempoEvent(250000)}}, {960, {on64}}, {1440, {off64}}}},
      {"one at the tick of another note of its key",
       {{0, {tempo, on60}}, {480, {off60, on62, off62, again62}}, {960, {off62, on64}}, {1440, {off64}}}},
      {"two of one key at one tick",
       {{0, {tempo, on60}}, {480, {off60, on62, off62, again62, off62}}, {960, {on64}}, {1440, {off64}}}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes song = SongOfTicks(c.ticks, false);
    WriteBytes(Out("want.mid"), song);
    const MidoReading want = ReadWithMido(python, Out("want.mid"));
    // A step and a half for the one that follows another of its key, and the readers' rounding.
    ExpectNotesKept(ThroughVelk(python, song).notes, want.notes, 7);
  }
}

/// What a channel sets, -1 where a case leaves it: the bank, program, volume and pitch bend.
struct ChannelValues {
  int bankMsb = -1, bankLsb = -1, program = -1, volume = -1, bend = -1;
};

/// The events that set the values of a channel, in the order a case means: each value one unit,
/// the bank selects before their program change. Reordered, the units come last first and the
/// bank's LSB before its MSB, which sets the same.
std::vector<Bytes> ValueEvents(uint8_t channel, const ChannelValues& v, bool reordered) {
  std::vector<std::vector<Bytes>> units;
  if (v.program >= 0) {
    std::vector<Bytes> unit;
    if (v.bankMsb >= 0) unit.push_back({static_cast<uint8_t>(0xB0 | channel), 0x00, static_cast<uint8_t>(v.bankMsb)});
    if (v.bankLsb >= 0) unit.push_back({static_cast<uint8_t>(0xB0 | channel), 0x20, static_cast<uint8_t>(v.bankLsb)});
    if (reordered && unit.size() == 2) std::swap(unit[0], unit[1]);
    unit.push_back({static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(v.program)});
    units.push_back(unit);
  }
  if (v.volume >= 0) units.push_back({{static_cast<uint8_t>(0xB0 | channel), 0x07, static_cast<uint8_t>(v.volume)}});
  if (v.bend >= 0)
    units.push_back({{static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(v.bend & 0x7F),
                      static_cast<uint8_t>(v.bend >> 7)}});
  if (reordered) std::reverse(units.begin(), units.end());
  std::vector<Bytes> events;
  for (const std::vector<Bytes>& unit : units) events.insert(events.end(), unit.begin(), unit.end());
  return events;
}

/// The values a note heard as mido reads them; -1 where the case sets nothing.
ChannelValues HeardBy(const MidoNote& note, const ChannelValues& set) {
  return {set.bankMsb >= 0 ? note.bankMsb : -1, set.bankLsb >= 0 ? note.bankLsb : -1,
          set.program >= 0 ? note.program : -1, set.volume >= 0 ? note.volume : -1, set.bend >= 0 ? note.bend : -1};
}

/// The kinds of change a case sets, as mido's reading names them, with the value set.
std::vector<std::pair<std::string, int>> KindsOf(const ChannelValues& v) {
  std::vector<std::pair<std::string, int>> kinds;
  if (v.bankMsb >= 0) kinds.push_back({"0", v.bankMsb});
  if (v.bankLsb >= 0) kinds.push_back({"32", v.bankLsb});
  if (v.program >= 0) kinds.push_back({"program", v.program});
  if (v.volume >= 0) kinds.push_back({"7", v.volume});
  if (v.bend >= 0) kinds.push_back({"bend", v.bend});
  return kinds;
}

std::vector<MidoNote> NotesOfChannel(const std::vector<MidoNote>& notes, int channel) {
  std::vector<MidoNote> of;
  std::copy_if(notes.begin(), notes.end(), std::back_inserter(of), [channel](const MidoNote& n) {
    return n.channel == channel;
  });
  return of;
}

std::string Describe(const ChannelValues& v) {
  return "bank " + std::to_string(v.bankMsb) + "/" + std::to_string(v.bankLsb) + " program " +
         std::to_string(v.program) + " volume " + std::to_string(v.volume) + " bend " + std::to_string(v.bend);
}

// Notes struck and released at one tick between two settings of their channel in that tick, as
// drum hits are written: each comes back a step long (a second of its key a step later) with the
// bank, program, volume and pitch bend set before it, and what is set behind it takes effect at
// its end, for the notes after it.
// Before the channel's first note as after it, with the events of the tick in two orders (the
// settings' units and bank selects swapped, the hits' note-offs after all their note-ons, another
// channel's note first or last); the VELK file saved again stays byte for byte.
TEST_F(TrillotBatchRoundTrip, ANoteKeptFromNoLengthHearsTheChangesSetBeforeItInItsTick) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  struct Case {
    const char* name;
    uint8_t channel;
    std::vector<uint8_t> keys;  // struck and released at once
    ChannelValues before, after;
  };
  // Banks with voices of their own: 124/1 keeps its LSB, 0/0 is the general one.
  const Case cases[] = {
      {"program", 0, {62}, {.program = 53}, {.program = 24}},
      {"bank and program", 0, {62}, {124, 1, 53}, {0, 0, 24}},
      {"volume", 0, {62}, {.volume = 20}, {.volume = 100}},
      {"pitch bend", 0, {62}, {.bend = 0}, {.bend = 8192}},
      {"a drum hit, volume and pitch bend", 9, {38}, {.volume = 20, .bend = 0}, {.volume = 100, .bend = 8192}},
      {"a chord of three, every value", 0, {62, 65, 69}, {124, 1, 53, 20, 0}, {0, 0, 24, 100, 8192}},
      {"two of one key, the second a step on", 0, {62, 62}, {.volume = 20, .bend = 0}, {.volume = 100, .bend = 8192}},
  };
  const Bytes other = {0x91, 50, 70}, otherOff = {0x81, 50, 0};
  for (const Case& c : cases) {
    for (const bool afterFirstNote : {true, false}) {
      for (const bool reordered : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (afterFirstNote ? ", after the channel's first note" : ", as its first note") +
                     (reordered ? ", reordered" : ""));
        const auto on = static_cast<uint8_t>(0x90 | c.channel), off = static_cast<uint8_t>(0x80 | c.channel);
        // The values for after the hits are the channel's from the start, and the song's last note hears them.
        std::vector<Bytes> start = {TempoEvent(500000), {0xC1, 5}, {0x91, 48, 60}};
        for (const Bytes& e : ValueEvents(c.channel, c.after, false)) start.push_back(e);
        if (afterFirstNote) start.push_back({on, 60, 100});
        // Note-offs after all the note-ons only where no key repeats: they would pair otherwise.
        const bool offsLast = reordered && std::set<uint8_t>(c.keys.begin(), c.keys.end()).size() == c.keys.size();
        std::vector<Bytes> hit = ValueEvents(c.channel, c.before, reordered);
        for (uint8_t key : c.keys) {
          hit.push_back({on, key, 90});
          if (!offsLast) hit.push_back({off, key, 0});
        }
        if (offsLast)
          for (uint8_t key : c.keys) hit.push_back({off, key, 0});
        for (const Bytes& e : ValueEvents(c.channel, c.after, reordered)) hit.push_back(e);
        hit.insert(reordered ? hit.end() : hit.begin(), other);
        std::vector<TickEvents> ticks = {{0, start}, {480, {{0x81, 48, 0}}}, {960, hit}, {1440, {otherOff}},
                                         {1920, {{on, 64, 100}}}, {2400, {{off, 64, 0}}}};
        if (afterFirstNote) ticks[1].events.push_back({off, 60, 0});
        const Bytes song = SongOfTicks(ticks, false);
        WriteBytes(Out("want.mid"), song);
        const MidoReading want = ReadWithMido(python, Out("want.mid"));
        ASSERT_EQ(want.notes.size(), c.keys.size() + (afterFirstNote ? 4u : 3u));
        const MidoReading back = ThroughVelk(python, song);
        // Channel by channel: a note a step on can pass another channel's note of its tick.
        for (const int channel : {1, int{c.channel}}) {
          SCOPED_TRACE(channel);
          ExpectNotesKept(NotesOfChannel(back.notes, channel), NotesOfChannel(want.notes, channel), 7);
        }
        for (const MidoNote& n : NotesOfChannel(back.notes, c.channel)) {
          SCOPED_TRACE(std::to_string(n.startMs) + " ms");
          const bool isHit = std::find(c.keys.begin(), c.keys.end(), n.key) != c.keys.end();
          EXPECT_EQ(Describe(HeardBy(n, c.after)), Describe(isHit ? c.before : c.after));
          EXPECT_EQ(n.changesWhileSounding, 0);
          if (!isHit) continue;
          // What was set behind the hit comes at its end, within a step.
          const int end = n.startMs + n.lengthMs;
          for (const auto& [kind, value] : KindsOf(c.after)) {
            SCOPED_TRACE(kind);
            auto change = std::find_if(back.values.begin(), back.values.end(), [&](const MidoValue& v) {
              return v.channel == c.channel && v.kind == kind && v.value == value && v.ms >= n.startMs;
            });
            if (change == back.values.end()) {
              ADD_FAILURE() << "no change to " << value << " from the note's start on";
              continue;
            }
            EXPECT_GE(change->ms, end);
            EXPECT_LE(change->ms, end + 4);
          }
        }
      }
    }
  }
}

/// The kinds of value a reading has any change of on a channel, as mido's reading names them.
std::set<std::string> KindsSetOn(const MidoReading& r, int channel) {
  std::set<std::string> kinds;
  for (const MidoValue& v : r.values)
    if (v.channel == channel) kinds.insert(v.kind);
  return kinds;
}

/// What a note heard of the kinds given, in one line.
std::string Heard(const MidoNote& n, const std::set<std::string>& kinds) {
  const std::pair<const char*, int> all[] = {{"program", n.program}, {"0", n.bankMsb}, {"32", n.bankLsb},
                                             {"7", n.volume},        {"bend", n.bend}, {"10", n.pan},
                                             {"11", n.expression},   {"64", n.sustain}};
  std::string line;
  for (const auto& [kind, value] : all)
    if (kinds.count(kind)) line += std::string(kind) + "=" + std::to_string(value) + " ";
  return line;
}

/// Channel by channel, every note of the song comes back in its order within `startMs`, hears
/// what it heard in the song of every kind of value the song sets on its channel, and sounds
/// under as many changes of its channel, in the file's order, as in the song.
void ExpectEveryNoteHearsWhatItHeard(const MidoReading& back, const MidoReading& want, int startMs) {
  std::set<int> channels;
  for (const MidoNote& n : want.notes) channels.insert(n.channel);
  for (const int channel : channels) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    const std::vector<MidoNote> wantNotes = NotesOfChannel(want.notes, channel);
    const std::vector<MidoNote> backNotes = NotesOfChannel(back.notes, channel);
    ExpectNotesKept(backNotes, wantNotes, startMs);
    if (backNotes.size() != wantNotes.size()) continue;
    const std::set<std::string> kinds = KindsSetOn(want, channel);
    for (size_t i = 0; i < wantNotes.size(); ++i) {
      SCOPED_TRACE("key " + std::to_string(wantNotes[i].key) + " at " + std::to_string(wantNotes[i].startMs) + " ms");
      EXPECT_EQ(Heard(backNotes[i], kinds), Heard(wantNotes[i], kinds));
      EXPECT_EQ(backNotes[i].changesWhileSounding, wantNotes[i].changesWhileSounding);
    }
  }
}

/// A song of a case and its variants: as written, with a note of another channel last among
/// the events of the case's tick 960, and after a first note of the channel (key 48, from tick 0
/// to 480) with a note of another channel first at tick 960.
struct ValueCase {
  const char* name;
  uint8_t channel;
  std::vector<TickEvents> ticks;
};

std::vector<std::pair<std::string, Bytes>> VariantsOf(const ValueCase& c) {
  const auto on = static_cast<uint8_t>(0x90 | c.channel), off = static_cast<uint8_t>(0x80 | c.channel);
  std::vector<std::pair<std::string, Bytes>> songs;
  const std::pair<bool, int> variants[] = {{false, 0}, {false, 2}, {true, 1}};
  for (const auto& [afterFirstNote, other] : variants) {
    std::vector<TickEvents> ticks = c.ticks;
    if (afterFirstNote) {
      ticks.front().events.push_back({on, 48, 100});
      ticks.insert(ticks.begin() + 1, TickEvents{480, {{off, 48, 0}}});
    }
    auto at960 = std::find_if(ticks.begin(), ticks.end(), [](const TickEvents& t) { return t.tick == 960; });
    if (other != 0 && at960 != ticks.end()) {
      at960->events.insert(other == 1 ? at960->events.begin() : at960->events.end(), {0x92, 50, 70});
      auto at1440 = std::find_if(ticks.begin(), ticks.end(), [](const TickEvents& t) { return t.tick >= 1440; });
      if (at1440 != ticks.end() && at1440->tick == 1440) at1440->events.push_back({0x82, 50, 0});
      else ticks.insert(at1440, TickEvents{1440, {{0x82, 50, 0}}});
    }
    std::string name = std::string(c.name) + (afterFirstNote ? ", after the channel's first note" : ", as its first note");
    if (other != 0) name += other == 1 ? ", another channel's note first" : ", another channel's note last";
    songs.push_back({name, SongOfTicks(ticks, false, 960)});
  }
  return songs;
}

/// The songs of a table through the VELK file and its export, each read by mido: every note
/// hears what it heard in the song.
void TrillotBatchRoundTrip::ExpectValuesHeardAsInTheSong(const std::string& python, const ValueCase* cases,
                                                         size_t count, int startMs) {
  for (size_t k = 0; k < count; ++k) {
    for (const auto& [name, song] : VariantsOf(cases[k])) {
      SCOPED_TRACE(name);
      WriteBytes(Out("want.mid"), song);
      const MidoReading want = ReadWithMido(python, Out("want.mid"));
      ExpectEveryNoteHearsWhatItHeard(ThroughVelk(python, song), want, startMs);
    }
  }
}

Bytes Cc(uint8_t channel, uint8_t controller, uint8_t value) {
  return {static_cast<uint8_t>(0xB0 | channel), controller, value};
}
Bytes Bend(uint8_t channel, int value) {
  return {static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>(value >> 7)};
}
Bytes On(uint8_t channel, uint8_t key, uint8_t velocity = 90) {
  return {static_cast<uint8_t>(0x90 | channel), key, velocity};
}
Bytes Off(uint8_t channel, uint8_t key) { return {static_cast<uint8_t>(0x80 | channel), key, 0}; }

// A value the song sets behind a note that the VELK grid lengthens (a note of no length, each
// strike of a key struck again within a step) or moves a step on sounds after that note's start
// in the file too, and behind a lengthened note after its end: the note hears what its channel
// set before it in the song, and the notes after it what was set after it. 960 a quarter at
// 500,000 us: a tick lasts 0.52 ms, a 4 ms step about 7.7 ticks.
TEST_F(TrillotBatchRoundTrip, AValueSetBehindANoteTheStepLengthensOrMovesFollowsIt) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  const Bytes tempo = TempoEvent(500000);
  // Each song ends with a note of the channel that hears what was set last.
  const auto last = [](uint8_t ch, std::vector<Bytes> after = {}) {
    std::vector<TickEvents> t = {{1920, {On(ch, 64, 100)}}, {2400, {Off(ch, 64)}}};
    t.back().events.insert(t.back().events.end(), after.begin(), after.end());
    return t;
  };
  const auto song = [&](std::vector<TickEvents> head, uint8_t ch) {
    std::vector<TickEvents> t = std::move(head);
    for (const TickEvents& e : last(ch)) t.push_back(e);
    return t;
  };
  const ValueCase cases[] = {
      {"the pedal set once behind a note of no length", 0,
       song({{0, {tempo, Cc(0, 64, 0)}}, {960, {On(0, 62), Off(0, 62), Cc(0, 64, 127)}}}, 0)},
      {"the volume set once behind a note of no length", 0,
       song({{0, {tempo, Cc(0, 7, 100)}}, {960, {On(0, 62), Off(0, 62), Cc(0, 7, 20)}}}, 0)},
      {"the expression set once behind a note of no length", 0,
       song({{0, {tempo, Cc(0, 11, 127)}}, {960, {On(0, 62), Off(0, 62), Cc(0, 11, 40)}}}, 0)},
      {"a pitch bend set once behind a note of no length", 0,
       song({{0, {tempo, Bend(0, 8192)}}, {960, {On(0, 62), Off(0, 62), Bend(0, 12000)}}}, 0)},
      {"the volume and a bend behind a chord of no length", 0,
       song({{0, {tempo, Cc(0, 7, 100), Bend(0, 8192)}},
             {960, {On(0, 62), On(0, 65), On(0, 69), Off(0, 62), Off(0, 65), Off(0, 69), Cc(0, 7, 20), Bend(0, 2000)}}},
            0)},
      {"the volume and a bend behind a drum hit", 9,
       song({{0, {tempo, Cc(9, 7, 100), Bend(9, 8192)}}, {960, {On(9, 38), Off(9, 38), Cc(9, 7, 20), Bend(9, 2000)}}},
            9)},
      {"the volume behind a key struck twice", 0,
       song({{0, {tempo, Cc(0, 7, 100)}}, {960, {On(0, 60), Off(0, 60), On(0, 60), Off(0, 60), Cc(0, 7, 20)}}}, 0)},
      {"a bend behind a key struck three times", 0,
       song({{0, {tempo, Bend(0, 8192)}},
             {960, {On(0, 60), Off(0, 60), On(0, 60), Off(0, 60), On(0, 60), Off(0, 60), Bend(0, 12000)}}},
            0)},
      {"a strike moved into the step of another note struck first there, the values behind both", 0,
       song({{0, {tempo, Cc(0, 7, 100), Bend(0, 8192)}},
             {960, {On(0, 60), Off(0, 60), On(0, 60), Off(0, 60)}},
             {964, {On(0, 64), Off(0, 64), Bend(0, 12000), Cc(0, 7, 20)}}},
            0)},
      {"a key struck again a tick after its note ends, a bend a tick after the strike", 0,
       song({{0, {tempo, Bend(0, 8192)}}, {960, {On(0, 60)}}, {961, {Off(0, 60)}}, {962, {On(0, 60, 70)}},
             {963, {Bend(0, 12000)}}, {1440, {Off(0, 60)}}},
            0)},
      {"a key struck again a tick after its note ends, a pan a tick after the strike", 0,
       song({{0, {tempo, Cc(0, 10, 64)}}, {960, {On(0, 60)}}, {961, {Off(0, 60)}}, {962, {On(0, 60, 70)}},
             {963, {Cc(0, 10, 20)}}, {1440, {Off(0, 60)}}},
            0)},
  };
  // A step a strike of one key, and the readers' rounding.
  ExpectValuesHeardAsInTheSong(python, cases, std::size(cases), 12);
}

// Pans of one channel in one tick: the last is the channel's from there on, also where it sets
// again a value set earlier in the tick, with notes of no length between them or none.
TEST_F(TrillotBatchRoundTrip, TheLastPanOfATickIsTheChannels) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  const Bytes tempo = TempoEvent(500000);
  const auto song = [&](std::vector<Bytes> at960) {
    return std::vector<TickEvents>{{0, {tempo, Cc(0, 10, 64)}}, {960, std::move(at960)}, {1440, {On(0, 64, 100)}},
                                   {1920, {Off(0, 64)}}};
  };
  const ValueCase cases[] = {
      {"pan A, B, A", 0, song({Cc(0, 10, 20), Cc(0, 10, 100), Cc(0, 10, 20)})},
      {"pan A, B, A, A", 0, song({Cc(0, 10, 20), Cc(0, 10, 100), Cc(0, 10, 20), Cc(0, 10, 20)})},
      {"pan A, B, A with notes of no length between", 0,
       song({Cc(0, 10, 20), On(0, 62), Off(0, 62), Cc(0, 10, 100), On(0, 65), Off(0, 65), Cc(0, 10, 20)})},
      {"pan A, A, B", 0, song({Cc(0, 10, 20), Cc(0, 10, 20), Cc(0, 10, 100)})},
      {"pan A, B, B", 0, song({Cc(0, 10, 20), Cc(0, 10, 100), Cc(0, 10, 100)})},
      {"pan A, another channel's B, A", 0, song({Cc(0, 10, 20), Cc(1, 10, 100), Cc(0, 10, 20)})},
  };
  ExpectValuesHeardAsInTheSong(python, cases, std::size(cases), 7);
}

}  // namespace batchroundtrip
