// Events per second of the MIDI list's writer and reader over songs of 10,000 to 1,000,000
// events; SetComplexityN shows a cost growing faster than the song.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/testing/FakeHost.h"
#include "song/MemStream.h"
#include "song/midilist/MidiList.h"

namespace {

// Notes a few ticks apart on four channels, every eighth event a controller.
void FillSong(CSeqEventList& list, uint32_t events) {
  // Tick i*4 keeps the events in rising order four ticks apart; at 1,000,000 events the last tick
  // is 3,999,996, well inside 32 bits.
  for (uint32_t i = 0; i < events; ++i) {
    uint32_t tick = i * 4;
    uint8_t ch = static_cast<uint8_t>(i % 4);
    std::vector<uint8_t> bytes;
    // Events 7, 15, 23 and so on are controller 7 with value i % 128; every other event is a
    // note-on of key 40..79 at velocity 100, so the mix is fixed for every size.
    if (i % 8 == 7) {
      bytes = {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(i % 128)};
    } else {
      bytes = {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(40 + i % 40), 100};
    }
    list.AddOwned(std::make_unique<CSeqEvent>(tick, 3, bytes.data(), tick + 3, 0));
  }
}

void BM_WriteSmf(benchmark::State& state) {
  const auto events = static_cast<uint32_t>(state.range(0));
  platform::FakeHost host;
  CMidiList midi;
  CSeqEventList song, none;
  FillSong(song, events);
  // Each pass writes into a fresh CMemStream, so every timed write starts from an empty image of
  // the same song.
  for (auto _ : state) {
    CMemStream out;
    benchmark::DoNotOptimize(midi.WriteSmf(out, song, none, nullptr, nullptr, 1));
  }
  // Items are events, so the report reads as events per second at each size.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * events);
  state.SetComplexityN(events);
  song.DeleteAll();
}
BENCHMARK(BM_WriteSmf)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_ReadSmf(benchmark::State& state) {
  const auto events = static_cast<uint32_t>(state.range(0));
  platform::FakeHost host;
  CSeqEventList song, none;
  FillSong(song, events);
  // The image is written once, outside the timing; the writer's own scope and DeleteAll leave only
  // the image alive while the reads are timed.
  CMemStream image;
  {
    CMidiList writer;
    writer.WriteSmf(image, song, none, nullptr, nullptr, 1);
  }
  song.DeleteAll();
  for (auto _ : state) {
    // A new list and a rewind on each pass make every read parse the whole image from its header,
    // with no state carried over from the pass before.
    CMidiList midi;
    image.SeekToBegin();
    benchmark::DoNotOptimize(midi.ReadSmf(image, nullptr));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * events);
  state.SetComplexityN(events);
}
BENCHMARK(BM_ReadSmf)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
