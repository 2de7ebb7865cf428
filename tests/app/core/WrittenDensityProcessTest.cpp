// The built program writing VELK files of songs at the edge of the density limits, where the
// 4 ms grid of the file moves events across the edge of a density window: every file it writes
// opens, exports and saves again, and a song whose file would go over a limit is refused when
// it is written, with the density message, and nothing is written.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BatchRunTest.h"
#include "IndependentReaders.h"
#include "ProgramFolder.h"
#include "SmfBytes.h"
#include "tests/RequiredTool.h"

namespace writtendensity {

namespace fs = std::filesystem;
using startuptest::Bytes;
using startuptest::Capture;
using startuptest::PythonWithMido;
using startuptest::ProgramFolder;
using startuptest::ReadBytes;
using startuptest::RunProgram;
using startuptest::RunResult;
using startuptest::WriteBytes;

// 960 ticks a quarter note at 500,000 microseconds: 1.92 ticks a millisecond. The density windows
// of half a second start at 0 ms and, in the second series, at 250 ms.
constexpr uint16_t kDivision = 960;
uint32_t TickAt(double ms) { return static_cast<uint32_t>(std::lround(ms * 1.92)); }

/// A format 0 song by its ticks. Each song below has one event a tick, so no order of the
/// events within a tick is left to choose.
class EdgeSong {
 public:
  EdgeSong() { At(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); }
  EdgeSong& At(uint32_t tick, const Bytes& event) {
    m_ticks[tick].push_back(event);
    return *this;
  }
  /// A note of channel 0, `length` ticks long.
  EdgeSong& Note(uint32_t tick, uint8_t key, uint32_t length = 1, uint8_t velocity = 100) {
    At(tick, {0x90, key, velocity});
    return At(tick + length, {0x80, key, 0});
  }
  Bytes Smf() const {
    Bytes track;
    uint32_t last = 0;
    for (const auto& [tick, events] : m_ticks) {
      for (const Bytes& e : events) {
        startuptest::PutVarLen(track, tick - last);
        track.insert(track.end(), e.begin(), e.end());
        last = tick;
      }
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return startuptest::Format0Smf(kDivision, track);
  }

 private:
  std::map<uint32_t, std::vector<Bytes>> m_ticks;
};

// The window of 1500 to 2000 ms of the file is filled to the byte: a note is six bytes of the
// count (note-on and note-off), a program change two, a control change three. 500 bytes are
// 1000 a second, the most a file may hold.

/// `count` one-tick notes of keys from 30 up, spread over 1510 to 1719 ms: inside the window of
/// 1500 ms, and inside the one of 1250 ms of the other series.
void Fill(EdgeSong& song, int count) {
  for (int i = 0; i < count; ++i) {
    song.Note(2900 + static_cast<uint32_t>(std::lround(i * 400.0 / (count - 1))), static_cast<uint8_t>(30 + i));
  }
}

/// Program changes of channel 0 from 1800 ms and a volume control at 1900 ms, after its notes.
void Tail(EdgeSong& song, int programs, int controls) {
  for (int i = 0; i < programs; ++i) song.At(TickAt(1800 + 30 * i), {0xC0, static_cast<uint8_t>(10 + i)});
  for (int i = 0; i < controls; ++i) song.At(TickAt(1900 + 20 * i), {0xB0, 0x07, static_cast<uint8_t>(90 - i)});
}

// A note at 1498.4 ms (tick 2877), which the step puts at 1500 ms: 6 bytes into the window.
EdgeSong MovedNote(bool over) {
  EdgeSong song;
  song.Note(2877, 20);
  Fill(song, 82);
  Tail(song, over ? 2 : 1, 0);
  return song;
}

// A one-tick note at 1494.3 ms struck again on its key a tick after its end: both fall on the
// step of 1496 ms, and the grid moves the second a step on, to 1500 ms, where the first now
// ends: 9 bytes into the window.
EdgeSong SeparatedKey(bool over) {
  EdgeSong song;
  song.Note(2869, 20).Note(2871, 20, 1, 90);
  Fill(song, 81);
  Tail(song, over ? 2 : 1, 1);
  return song;
}

// A one-tick note at 1495.3 ms, which the grid lengthens to a step (1496 to 1500 ms), and a
// program change of its channel a tick behind it, which waits for the note's end at 1500 ms: the
// change and the note-off, 5 bytes, into the window.
EdgeSong MovedProgramChange(bool over) {
  EdgeSong song;
  song.Note(2871, 20).At(2873, {0xC0, 5});
  Fill(song, 82);
  Tail(song, over ? 1 : 0, 1);
  return song;
}

// 164 notes of 10 ticks over two seconds, the last ending at 1997.9 ms (tick 3836), which the
// step puts at 1996 ms: the song is 1998 ms long, its file 1996. 999 or 1000 bytes in all.
EdgeSong ShortenedEnd(bool over) {
  EdgeSong song;
  std::vector<uint32_t> starts;
  for (int i = 0; i < 163; ++i) starts.push_back(20 + static_cast<uint32_t>(std::lround(i * 3770.0 / 162)));
  for (size_t i = 0; i < starts.size(); ++i) song.Note(starts[i], static_cast<uint8_t>(30 + i % 60), 10);
  song.Note(3826, 100, 10);
  // Program changes between notes, where no note of the channel sounds.
  for (int j = 0; j < (over ? 4 : 3); ++j) song.At(starts[30 + 30 * j] + 11, {0xC0, static_cast<uint8_t>(5 + j)});
  return song;
}

/// mido's reading of the notes: start in milliseconds, channel, key, velocity; sorted.
const char kNotesScript[] = R"(
import sys, mido
now, notes = 0.0, []
for m in mido.MidiFile(sys.argv[1]):
    now += m.time
    if m.type == 'note_on' and m.velocity > 0:
        notes.append((round(now * 1000), m.channel, m.note, m.velocity))
for n in sorted(notes):
    print(*n)
)";

struct Note {
  int ms, channel, key, velocity;
};

/// The last two lines of a run's standard error.
std::pair<std::string, std::string> LastTwoLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.size() < 2) return {};
  return {lines[lines.size() - 2], lines.back()};
}

class TrillotWrittenDensity : public startuptest::BatchRunTest {
 protected:
  TrillotWrittenDensity() { std::ofstream(Out("notes.py")) << kNotesScript; }

  std::vector<Note> ReadNotes(const std::string& python, const std::string& path) {
    int status = 0;
    const std::string text = Capture(python + " " + Out("notes.py") + " '" + path + "' 2>&1", status);
    EXPECT_EQ(status, 0) << text;
    std::vector<Note> notes;
    std::istringstream in(text);
    for (Note n{}; in >> n.ms >> n.channel >> n.key >> n.velocity;) notes.push_back(n);
    return notes;
  }
};

// Each song passes the density check by its own times; its file, on the 4 ms grid, holds 1000
// bytes a second in a window (or 500 on average) just under the limit, and 1004 (or 501) just
// over it.
TEST_F(TrillotWrittenDensity, AFileAtTheEdgeOfTheLimitsIsWrittenOnlyWhenItOpensAgain) {
  const std::string python = PythonWithMido();
  TRILLOT_REQUIRE_TOOL(!python.empty(), "needs python3 with mido (python3-mido)");
  struct Case {
    const char* name;
    EdgeSong (*song)(bool over);
    const char* message;
  };
  const Case cases[] = {
      {"a note the step moves into a window", MovedNote, "- Max.Dens over 1000(Byte/s)."},
      {"a re-struck key the grid keeps apart", SeparatedKey, "- Max.Dens over 1000(Byte/s)."},
      {"a program change moved behind a lengthened note", MovedProgramChange, "- Max.Dens over 1000(Byte/s)."},
      {"the song's end moved a step earlier", ShortenedEnd, "- Ave.Dens over 500(Byte/s)."},
  };
  for (const Case& c : cases) {
    for (const bool over : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (over ? ", just over" : ", just under"));
      fs::remove(Out("song.mmf"));
      WriteBytes(Out("song.mid"), c.song(over).Smf());
      const RunResult write = Convert(Out("song.mid"), Out("song.mmf"));
      // The song itself is accepted: it is not refused when it is read.
      EXPECT_EQ(write.err.find("Can not convert file."), std::string::npos) << write.err;
      if (over) {
        EXPECT_EQ(write.status, 1) << write.err;
        EXPECT_FALSE(fs::exists(Out("song.mmf")));
        const auto [why, last] = LastTwoLines(write.err);
        EXPECT_EQ(why, std::string("Trillot: ") + c.message) << write.err;
        EXPECT_EQ(last, "Trillot: Nothing was written to " + Out("song.mmf") + ".") << write.err;
        EXPECT_EQ(write.err.find("Can not assure contents."), write.err.rfind("Can not assure contents."))
            << "one message" << write.err;
        continue;
      }
      ASSERT_EQ(write.status, 0) << write.err;
      const RunResult back = Convert(Out("song.mmf"), Out("back.mid"));
      EXPECT_EQ(back.status, 0) << back.err;
      const RunResult again = Convert(Out("song.mmf"), Out("again.mmf"));
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(ReadBytes(Out("again.mmf")), ReadBytes(Out("song.mmf")));
      if (back.status != 0) continue;
      // Every note comes back on its key, at most a step and a half (and the readers'
      // rounding) from its millisecond.
      std::vector<Note> want = ReadNotes(python, Out("song.mid"));
      std::vector<Note> got = ReadNotes(python, Out("back.mid"));
      ASSERT_EQ(got.size(), want.size());
      auto byKey = [](const Note& a, const Note& b) {
        return std::tie(a.channel, a.key, a.ms) < std::tie(b.channel, b.key, b.ms);
      };
      std::sort(want.begin(), want.end(), byKey);
      std::sort(got.begin(), got.end(), byKey);
      for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].channel, want[i].channel);
        EXPECT_EQ(got[i].key, want[i].key);
        EXPECT_EQ(got[i].velocity, want[i].velocity);
        EXPECT_LE(std::abs(got[i].ms - want[i].ms), 7) << got[i].ms << " " << want[i].ms;
      }
    }
  }
}

// 84 one-tick notes: the first at 1498.4 ms, 82 between 1510 and 1719 ms, the last at 1752.1 ms.
// No window holds more than 83 of them (996 bytes a second), but the step puts the first at
// 1500 ms, with 83 others in the file's window.
TEST_F(TrillotWrittenDensity, TheReproductionIsRefusedWhenItIsWritten) {
  const std::string input = std::string(TRILLOT_SOURCE_DIR) + "/tests/inputs/density-step-into-window.mid";
  const RunResult smf = Convert(input, Out("same.mid"));
  EXPECT_EQ(smf.status, 0) << "the song passes by its own times: " << smf.err;
  const RunResult velk = Convert(input, Out("repro.mmf"));
  EXPECT_EQ(velk.status, 1) << velk.err;
  EXPECT_FALSE(fs::exists(Out("repro.mmf")));
  EXPECT_NE(velk.err.find("Trillot: Can not assure contents.\nTrillot: - Max.Dens over 1000(Byte/s).\n"),
            std::string::npos)
      << velk.err;
}

}  // namespace writtendensity
