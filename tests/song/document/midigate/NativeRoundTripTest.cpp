// The native image of a song opened through the real Midigate plug-in: written to a ".K3N"
// and opened again, and handed back to Midigate's CnvTo as a plain Standard MIDI File.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../PcmVoiceFixture.h"
#include "PluginSongTest.h"
#include "platform/io/FileIo.h"
#include "song/MemStream.h"
#include "song/SmfMultiTrackWalk.h"
#include "song/StreamPCMSlot.h"
#include "song/VoiceItem.h"
#include "song/VoiceLibrary.h"
#include "song/document/KZ1Doc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An event as the comparison sees it: tick, end tick, bytes, cue number.
using Event = std::tuple<uint32_t, uint32_t, Bytes, uint32_t>;

// Turns a list into comparable tuples: each message's bytes are copied by its length, and the sort
// orders by tick, then end tick, bytes and cue, so two lists that hold the same events compare
// equal.
std::vector<Event> Events(const CKZ1Doc::EventList& list) {
  std::vector<Event> out;
  for (const auto& m : list) {
    out.emplace_back(m->GetTick(), m->GetEndTick(), Bytes(m->GetData(), m->GetData() + m->GetLength()),
                     m->GetExtra());
  }
  // Order within one tick may change: compare as sorted lists.
  std::sort(out.begin(), out.end());
  return out;
}

// Adds one song, built by OpenSong, to the plug-in set-up; both tests write that song.
class NativeRoundTrip : public plugintest::PluginSongTest {
 protected:
  /// The fixture opened through Midigate, with a PCM voice played on channel 3.
  void OpenSong(CKZ1Doc& doc) {
    ASSERT_NO_FATAL_FAILURE(OpenSmf(doc, plugintest::CueSong()));
    // Takes the first slot whose program reads 255, the value the voice count in the first test
    // skips as unused.
    int slot = 0;
    while (doc.GetVoiceProgram(slot) != 255) ++slot;
    CVoiceItem pcm = doctest::PcmVoice(10, 40);
    pcm.SetPcmFs(8000);
    ASSERT_EQ(doc.AssignGivenVoiceItem(slot, 124, 1, 5, 0, pcm, 1), 1);
    // Each event goes behind the last one of its tick, keeping the list in tick order.
    auto add = [&doc](uint32_t tick, uint32_t end, Bytes bytes) {
      auto& list = *doc.GetMidiList();
      auto at = std::find_if(list.begin(), list.end(), [tick](const auto& m) { return m->GetTick() > tick; });
      list.insert(at, std::make_unique<CMidiMsg>(tick, end, static_cast<uint32_t>(bytes.size()), bytes.data(), 0));
    };
    // Channel 3 selects bank 0x7C, LSB 1 and program 5, the numbers the PCM voice was assigned
    // under, so its note at tick 240 plays that voice; channel 4, which carries the stream
    // trigger, gets bank 0x7D and program 0.
    add(0, 0, {0xB4, 0x00, 0x7D});
    add(0, 0, {0xC4, 0x00});
    add(0, 0, {0xB3, 0x00, 0x7C});
    add(0, 0, {0xB3, 0x20, 0x01});
    add(0, 0, {0xC3, 0x05});
    add(240, 720, {0x93, 72, 70});
    // A stream-PCM wave in slot 1, triggered by key 0 of the stream channel 4.
    CStreamPCMSlot stream;
    const Bytes wave(300, 0x33);
    stream.SetWaveData(wave.data(), static_cast<uint32_t>(wave.size()));
    stream.SetRate(8000);
    stream.SetFormat(0);
    ASSERT_EQ(doc.SetStreamPcmSlot(1, stream), 1);
    const Bytes trigger = {0x94, 0, 100};
    // The trigger goes into the PCM list, not the song list, from tick 240 to 480; the SMF test
    // expects it back as key 0 over those ticks.
    doc.GetMidiListPCM()->push_back(std::make_unique<CMidiMsg>(240, 480, 3, trigger.data(), 0));
  }
};

TEST_F(NativeRoundTrip, EventsVoicesAndCuesComeBackFromTheK3N) {
  CKZ1Doc doc;
  ASSERT_NO_FATAL_FAILURE(OpenSong(doc));
  CMemStream image;
  ASSERT_EQ(doc.makeKZ3NativeFormat(image, 0, 1), 1);
  const std::string path = Path("song.K3N");
  ASSERT_TRUE(platform::WriteFileAtomic(path, image.GetData(), static_cast<size_t>(image.GetSize())));

  CKZ1Doc back;
  ASSERT_EQ(back.OpenDocument(path), 1);
  EXPECT_EQ(Events(*back.GetMidiList()), Events(*doc.GetMidiList()));
  EXPECT_EQ(Events(*back.GetMidiListPCM()), Events(*doc.GetMidiListPCM()));
  for (int k = 0; k < CKZ1Doc::kCueCount; ++k) EXPECT_EQ(back.GetCuePoint(k), doc.GetCuePoint(k)) << k;

  int voices = 0;
  for (int i = 0; i < CVoiceAssignTable::kSlotCount; ++i) {
    if (doc.GetVoiceProgram(i) == 255) continue;
    ++voices;
    SCOPED_TRACE(testing::Message() << "slot " << i);
    // The reopened song may hold the voice in another slot, so it is found by bank, program and
    // note rather than by the index i.
    const int j = back.FindVoiceIndex(doc.GetVoiceBankMsb(i), doc.GetVoiceBankLsb(i), doc.GetVoiceProgram(i),
                                      doc.GetVoiceNote(i));
    ASSERT_GE(j, 0);
    const CVoiceItem& a = *doc.GetVoiceItem(i);
    const CVoiceItem& b = *back.GetVoiceItem(j);
    EXPECT_TRUE(b.IsSameData(a)) << int(a.GetBankMsb()) << "/" << int(a.GetBankLsb()) << "/" << int(a.GetProgram())
                                 ;
  }
  // CueSong's programs 5 and 16 on channels 0 and 1, and the PCM voice assigned in OpenSong, make
  // at least three.
  EXPECT_GE(voices, 3);
  ASSERT_EQ(Events(*back.GetMidiListPCM()).size(), 1u);
  const CStreamPCMSlot* slot = back.GetStreamPcmSlot(1);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->IsSameAs(*doc.GetStreamPcmSlot(1)));
  // The tempo map survives: at 600,000 microseconds a quarter and 480 ticks a quarter, tick 480 is
  // 600 ms.
  EXPECT_EQ(back.TickToMsByMap(480, 0), 600u);
}

// Ordered by start, then key, for sorting; equality still compares all four fields.
struct Note {
  uint8_t key, velocity;
  uint32_t start, end;
  bool operator==(const Note&) const = default;
  bool operator<(const Note& o) const { return std::tie(start, key) < std::tie(o.start, o.key); }
};

TEST_F(NativeRoundTrip, MidigateTurnsTheImageIntoAPlainMidiFile) {
  CKZ1Doc doc;
  ASSERT_NO_FATAL_FAILURE(OpenSong(doc));
  CMemStream image;
  ASSERT_EQ(doc.makeKZ3NativeFormat(image, 0, 0), 1);

  const Bytes out = MidigateSmf(image);
  ASSERT_FALSE(out.empty());

  CSmfMultiTrackWalk walk;
  walk.Open(out.data(), static_cast<uint32_t>(out.size()));
  EXPECT_EQ(walk.GetHeader().format, 0);
  std::vector<Note> notes;
  std::vector<std::pair<uint8_t, uint8_t>> programs;
  std::vector<Bytes> tempos;
  struct Open {
    uint8_t channel, key, velocity;
    uint32_t start;
  };
  std::vector<Open> sounding;
  // Each note-on stays open until a release of the same channel and key closes it; a release with
  // nothing open is dropped, and notes still open at the end are not counted.
  walk.Walk([&](const SmfEvent& e, CSmfTrackCursor&) {
    if (e.IsMeta() && e.metaType == 0x51) tempos.emplace_back(e.stored, e.stored + e.storedSize);
    if (!e.IsChannel()) return;
    if (e.Kind() == 0xC0) programs.emplace_back(e.status, e.Data1());
    if (e.IsNoteOn()) sounding.push_back({e.Channel(), e.Data1(), e.Data2(), e.tick});
    if (e.IsNoteRelease()) {
      auto it = std::find_if(sounding.begin(), sounding.end(),
                             [&](const Open& o) { return o.channel == e.Channel() && o.key == e.Data1(); });
      if (it == sounding.end()) return;
      notes.push_back({it->key, it->velocity, it->start, e.tick});
      sounding.erase(it);
    }
  });
  // Sorted by start and then key, the order the expected list below is written in.
  std::sort(notes.begin(), notes.end());
  // Key 0 of channel 4 is the stream-PCM trigger.
  EXPECT_EQ(notes, (std::vector<Note>{{60, 100, 0, 480}, {67, 90, 0, 960}, {0, 100, 240, 480}, {72, 70, 240, 720},
                                      {64, 80, 480, 960}}));
  // Channels 0 and 1 keep CueSong's programs and channel 3 keeps the one OpenSong gave it; other
  // program changes may appear too, since only presence is checked.
  for (auto program : {std::pair<uint8_t, uint8_t>{0xC0, 5}, {0xC1, 16}, {0xC3, 5}}) {
    EXPECT_NE(std::find(programs.begin(), programs.end(), program), programs.end())
        << std::hex << int(program.first) << " " << int(program.second);
  }
  // The tempo meta event is compared whole, status, type and length bytes included, so the 600,000
  // microsecond tempo must reach the file unchanged.
  EXPECT_NE(std::find(tempos.begin(), tempos.end(), (Bytes{0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0})), tempos.end());
}

}  // namespace
