// Reading native song files, and what hostile input does to the document.
#include "ImportTestSupport.h"

namespace {

using importtest::Bytes;
using importtest::SongData;

class KZ1DocNative : public importtest::ImportTest {};

TEST_F(KZ1DocNative, NativeFileIsReadAndInitialised) {
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(File("song.K3N", SongData())), 1);
  ASSERT_EQ(importtest::NoteCount(d), 2);
  EXPECT_EQ(d.GetChannelBankMsb(0), 124);
  EXPECT_EQ(d.GetChannelProgram(0), 5);
  EXPECT_EQ(d.TickToMsByMap(480, 0), 600u);
  EXPECT_EQ(host.reports.Names(), std::vector<std::string>{"ReportConverterNotesShort"});
  EXPECT_EQ(host.ui.busyPictures, std::vector<int>{1});
  EXPECT_TRUE(host.binder.calls.empty());
}

TEST_F(KZ1DocNative, ANoteEndingAtItsStartInsideAHeldNoteOpensInChipModesOneAndTwo) {
  // Song data cannot end a note before it starts; a note released at its own tick is the
  // nearest, and the chip-mode 1/2 clean-up ends and drops it the same way.
  smftest::Track t;
  t.TickTempo(0, 1250)
      .Event(0, {0x90, 60, 100})
      .Event(480, {0x90, 62, 100})
      .Event(0, {0x80, 62, 0})
      .Event(480, {0x80, 60, 0})
      .EndOfTrack();
  const Bytes image = smftest::Image({t});
  for (int chip : {1, 2}) {
    SCOPED_TRACE(chip);
    CKZ1Doc& d = Make(chip);
    ASSERT_EQ(d.OpenDocument(File("held.K3N", image)), 1);
    std::vector<std::vector<uint32_t>> notes;
    for (const auto& m : *d.GetMidiList()) {
      if ((m->GetByte(0) & 0xF0) == 0x90) notes.push_back({m->GetByte(1), m->GetTick(), m->GetEndTick()});
    }
    EXPECT_EQ(notes, (std::vector<std::vector<uint32_t>>{{60, 0, 500}, {60, 480, 960}}));
  }
}

TEST_F(KZ1DocNative, TempoMapTimesEveryTickWhateverTheOrderOfItsTicksEvents) {
  // Song data carries each tempo twice: FF 51 in microseconds a tick and the device tempo in
  // microseconds a quarter note. The events of one tick happen at once: a note at the tick of
  // a tempo change starts there and runs at the new tempo, whether the change comes before or
  // after it, and of two changes at one tick the last holds.
  auto tempo = [](smftest::Track& t, uint32_t delta, uint32_t quarterUs) -> smftest::Track& {
    const uint32_t perTick = (quarterUs + 240) / 480;
    return t.TickTempo(delta, perTick)
        .Event(0, {0xF0, 0x09, 0x43, 0x79, 0x06, 0x7D, 0x10,
                   static_cast<uint8_t>(quarterUs >> 14 & 0x7F),
                   static_cast<uint8_t>(quarterUs >> 7 & 0x7F),
                   static_cast<uint8_t>(quarterUs & 0x7F), 0xF7});
  };
  auto on = [](smftest::Track& t, uint32_t delta, uint8_t key) -> smftest::Track& {
    return t.Event(delta, {0x90, key, 100});
  };
  auto off = [](smftest::Track& t, uint32_t delta, uint8_t key) -> smftest::Track& {
    return t.Event(delta, {0x80, key, 0});
  };
  struct Row {
    const char* name;
    // After 480000 microseconds a quarter note at tick 0: 1 ms a tick.
    std::function<void(smftest::Track&)> events;
    // Each note-on: key, start and end in milliseconds.
    std::vector<std::vector<uint32_t>> notes;
  };
  const Row rows[] = {
      {"tempo after the note-on",
       [&](smftest::Track& t) { off(tempo(on(t, 480, 60), 0, 960000), 480, 60); },
       {{60, 480, 1440}}},
      {"tempo before the note-on",
       [&](smftest::Track& t) { off(on(tempo(t, 480, 960000), 0, 60), 480, 60); },
       {{60, 480, 1440}}},
      {"tempo inside the note",
       [&](smftest::Track& t) { off(tempo(on(t, 0, 60), 480, 960000), 480, 60); },
       {{60, 0, 1440}}},
      {"two tempo messages at one tick",
       [&](smftest::Track& t) { off(tempo(tempo(on(t, 480, 60), 0, 240000), 0, 960000), 480, 60); },
       {{60, 480, 1440}}},
      {"a chord split by a tempo message",
       [&](smftest::Track& t) {
         off(off(on(tempo(on(t, 480, 60), 0, 960000), 0, 64), 480, 60), 0, 64);
       },
       {{60, 480, 1440}, {64, 480, 1440}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    smftest::Track t;
    tempo(t, 0, 480000);
    r.events(t);
    t.EndOfTrack();
    CKZ1Doc& d = Make(3);
    ASSERT_EQ(d.OpenDocument(File("tempo.K3N", smftest::Image({t}))), 1);
    std::vector<std::vector<uint32_t>> notes;
    for (const auto& m : *d.GetMidiList()) {
      if ((m->GetByte(0) & 0xF0) != 0x90) continue;
      notes.push_back(
          {m->GetByte(1), d.TickToMsByMap(m->GetTick(), 0), d.TickToMsByMap(m->GetEndTick(), 0)});
      // The play position goes back from milliseconds to the tick.
      EXPECT_EQ(d.MsToTickByMap(notes.back()[2]), m->GetEndTick());
    }
    EXPECT_EQ(notes, r.notes);
  }
}

TEST_F(KZ1DocNative, ReaderNotesThatAreRefusedFailTheRead) {
  host.reports.answer = [](const platform::RecordedReport&) { return 0; };
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(File("song.k5n", SongData())), 0);
  EXPECT_TRUE(IsReset(d));
  EXPECT_EQ(host.messages.ShownIds(), std::vector<int>{7092});
}

TEST_F(KZ1DocNative, EveryProperPrefixOfAnImageFailsWithAResetDocument) {
  const Bytes image = SongData();
  for (size_t n = 0; n < image.size(); ++n) {
    SCOPED_TRACE(n);
    CKZ1Doc& d = Make(3);
    EXPECT_EQ(d.OpenDocument(File("cut.K3N", Bytes(image.begin(), image.begin() + n))), 0);
    EXPECT_TRUE(IsReset(d));
  }
}

TEST_F(KZ1DocNative, GarbageFailsWithAResetDocument) {
  Bytes garbage(300);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
  CKZ1Doc& d = Make(3);
  EXPECT_EQ(d.OpenDocument(File("junk.K3N", garbage)), 0);
  EXPECT_TRUE(IsReset(d));
}

}  // namespace
