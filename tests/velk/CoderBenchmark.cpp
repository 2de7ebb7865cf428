// Throughput of the VELK checksum and of the program's Huffman decoder (over short codes and over
// codes as long as a song's), in MB/s, over sizes from 64 KiB to 4 MiB; SetComplexityN shows a
// cost growing faster than the input.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "velk/Crc16.h"
#include "velk/HuffmanCoder.h"

namespace {

std::vector<uint8_t> RandomBytes(size_t n) {
  std::mt19937 random(3);
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

void BM_Crc16(benchmark::State& state) {
  const auto size = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> data = RandomBytes(size);
  for (auto _ : state) benchmark::DoNotOptimize(Crc16(size, data.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.SetComplexityN(size);
}
BENCHMARK(BM_Crc16)->RangeMultiplier(4)->Range(1 << 16, 1 << 22)->Complexity(benchmark::oN);

/// The bits, most significant first, after the bytes; the last byte padded with zero bits.
std::vector<uint8_t> WithBits(std::vector<uint8_t> out, const std::vector<int>& bits) {
  uint8_t byte = 0;
  int used = 0;
  for (int b : bits) {
    byte = static_cast<uint8_t>(byte << 1 | b);
    if (++used == 8) out.push_back(byte), byte = 0, used = 0;
  }
  if (used) out.push_back(static_cast<uint8_t>(byte << (8 - used)));
  return out;
}

/// A coded stream of `size` symbols: a balanced tree of 16 leaves (4 bits each) and the codes
/// of a repeating pattern, as the VELK score coder writes them (count, tree, bits MSB first).
std::vector<uint8_t> CodedStream(uint32_t size) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                              static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
  std::vector<int> bits;
  // Pre-order: 1 for an inner node, 0 and 8 bits for a leaf; 15 inner nodes over 16 leaves.
  auto tree = [&](auto& self, int depth, int& leaf) -> void {
    if (depth == 4) {
      bits.push_back(0);
      int symbol = 0x80 + 3 * leaf++;
      for (int i = 7; i >= 0; --i) bits.push_back((symbol >> i) & 1);
      return;
    }
    bits.push_back(1);
    self(self, depth + 1, leaf);
    self(self, depth + 1, leaf);
  };
  int leaf = 0;
  tree(tree, 0, leaf);
  std::mt19937 random(9);
  for (uint32_t i = 0; i < size; ++i) {
    unsigned code = random() % 16;
    for (int b = 3; b >= 0; --b) bits.push_back((code >> b) & 1);
  }
  return WithBits(std::move(out), bits);
}

/// A coded stream of `size` symbols whose codes are 4 to 8 bits long, about 6 on average, as the
/// score coder gives a song's bytes: 2 codes of 4 bits, 40 of 6, 20 of 7 and 24 of 8 (canonical),
/// each symbol drawn as often as its code length says.
std::vector<uint8_t> ScoreLikeStream(uint32_t size) {
  struct Code {
    uint32_t bits;
    int length;
  };
  std::vector<Code> codes;
  uint32_t next = 0;
  int length = 0;
  for (auto [count, bits] : {std::pair{2, 4}, std::pair{40, 6}, std::pair{20, 7}, std::pair{24, 8}}) {
    next <<= bits - length;
    length = bits;
    for (int i = 0; i < count; ++i) codes.push_back({next++, length});
  }
  // The tree of those codes, written in pre-order: 1 for an inner node, 0 and 8 bits for a leaf.
  std::vector<int> bits;
  auto tree = [&](auto& self, uint32_t prefix, int depth) -> void {
    for (size_t i = 0; i < codes.size(); ++i) {
      if (codes[i].length == depth && codes[i].bits == prefix) {
        bits.push_back(0);
        const int symbol = static_cast<int>(0x20 + i);
        for (int b = 7; b >= 0; --b) bits.push_back((symbol >> b) & 1);
        return;
      }
    }
    bits.push_back(1);
    self(self, prefix << 1, depth + 1);
    self(self, (prefix << 1) | 1, depth + 1);
  };
  tree(tree, 0, 0);
  std::vector<double> weights;
  for (const Code& c : codes) weights.push_back(1.0 / (1u << c.length));
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::mt19937 random(9);
  for (uint32_t i = 0; i < size; ++i) {
    const Code& c = codes[pick(random)];
    for (int b = c.length - 1; b >= 0; --b) bits.push_back((c.bits >> b) & 1);
  }
  std::vector<uint8_t> out = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                              static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
  return WithBits(std::move(out), bits);
}

void BM_HuffmanDecode(benchmark::State& state) {
  const auto size = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> coded = state.range(1) ? ScoreLikeStream(size) : CodedStream(size);
  std::vector<uint8_t> out(size);
  for (auto _ : state) {
    CHuffmanCoder coder(coded.data(), static_cast<uint32_t>(coded.size()), out.data(), size);
    benchmark::DoNotOptimize(coder.Decode());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.SetComplexityN(size);
  state.SetLabel(state.range(1) ? "score-like codes" : "4-bit codes");
}
// Each kind of code fits its own complexity over the four sizes.
BENCHMARK(BM_HuffmanDecode)
    ->ArgsProduct({benchmark::CreateRange(1 << 16, 1 << 22, 4), {0}})
    ->Complexity(benchmark::oN);
BENCHMARK(BM_HuffmanDecode)
    ->ArgsProduct({benchmark::CreateRange(1 << 16, 1 << 22, 4), {1}})
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
