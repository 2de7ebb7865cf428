// The table decoder against a plain walk of the tree bit by bit: random trees of every shape and
// depth, every table width, counts about the block sizes, bit streams cut anywhere.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "velk/HuffmanTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// A tree in the decoders' form: inner nodes from 256 on, their children in left and right.
struct Tree {
  std::vector<uint16_t> left = std::vector<uint16_t>(511, 0);
  std::vector<uint16_t> right = std::vector<uint16_t>(511, 0);
  int root = 0;
  std::vector<int> leaves;
};

/// A random full tree of `leafCount` distinct byte values; `chain` makes each split put one leaf
/// on one side, the deepest shape there is.
Tree RandomTree(std::mt19937& random, int leafCount, bool chain) {
  std::vector<int> values(256);
  for (int i = 0; i < 256; ++i) values[i] = i;
  std::shuffle(values.begin(), values.end(), random);
  values.resize(static_cast<size_t>(leafCount));
  Tree tree;
  tree.leaves = values;
  int next = 256;
  auto build = [&](auto& self, size_t from, size_t to) -> int {
    if (to - from == 1) return values[from];
    const size_t split =
        chain ? (random() % 2 ? from + 1 : to - 1) : from + 1 + random() % (to - from - 1);
    const int node = next++;
    const int a = self(self, from, split);
    const int b = self(self, split, to);
    const bool swap = random() % 2;
    tree.left[static_cast<size_t>(node)] = static_cast<uint16_t>(swap ? b : a);
    tree.right[static_cast<size_t>(node)] = static_cast<uint16_t>(swap ? a : b);
    return node;
  };
  tree.root = build(build, 0, values.size());
  return tree;
}

/// count symbols walked bit by bit from the root; false when a code runs past the input.
bool WalkDecode(const Tree& tree, const Bytes& input, uint64_t bit, Bytes& out, uint32_t count) {
  const uint64_t end = uint64_t{input.size()} * 8;
  out.assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) {
    int node = tree.root;
    while (node >= 256) {
      if (bit >= end) return false;
      const int set = (input[bit >> 3] >> (7 - (bit & 7))) & 1;
      ++bit;
      node = set ? tree.right[static_cast<size_t>(node)] : tree.left[static_cast<size_t>(node)];
    }
    out[i] = static_cast<uint8_t>(node);
  }
  return true;
}

/// The codes of `count` random symbols of the tree from bit `offset` on, with the bytes as the
/// decoders get them: exactly as long as the bits, nothing behind.
Bytes RandomCodes(std::mt19937& random, const Tree& tree, uint32_t count, int offset) {
  // Each leaf's code from the root down, found once.
  std::vector<std::vector<int>> codes(256);
  auto collect = [&](auto& self, int node, std::vector<int>& path) -> void {
    if (node < 256) {
      codes[static_cast<size_t>(node)] = path;
      return;
    }
    path.push_back(0);
    self(self, tree.left[static_cast<size_t>(node)], path);
    path.back() = 1;
    self(self, tree.right[static_cast<size_t>(node)], path);
    path.pop_back();
  };
  std::vector<int> path;
  collect(collect, tree.root, path);
  std::vector<int> bits(static_cast<size_t>(offset));
  for (int& b : bits) b = static_cast<int>(random() % 2);
  // Skewed towards the first leaves, as real streams are.
  std::geometric_distribution<int> pick(0.15);
  for (uint32_t i = 0; i < count; ++i) {
    const int leaf = tree.leaves[static_cast<size_t>(pick(random)) % tree.leaves.size()];
    const auto& code = codes[static_cast<size_t>(leaf)];
    bits.insert(bits.end(), code.begin(), code.end());
  }
  Bytes out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  return out;
}

/// Decodes with the table into a buffer of exactly count bytes followed by guard bytes, and
/// checks against the walk: the same symbols, or both refusing.
void ExpectSameAsWalk(const Tree& tree, const Bytes& input, uint64_t bit, uint32_t count) {
  Bytes expected;
  const bool walked = WalkDecode(tree, input, bit, expected, count);
  // The input in a buffer of its own size, so that a read past it is one a sanitizer sees.
  std::unique_ptr<uint8_t[]> in(new uint8_t[input.size() + 1]);
  std::copy(input.begin(), input.end(), in.get());
  constexpr uint32_t kGuard = 16;
  Bytes out(count + kGuard, 0xA5);
  const huffman::DecodeTable table(tree.left.data(), tree.right.data(), tree.root, count);
  const bool decoded =
      table.Decode(in.get(), static_cast<uint32_t>(input.size()), bit, out.data(), count);
  ASSERT_EQ(decoded, walked);
  for (uint32_t i = 0; i < kGuard; ++i) {
    ASSERT_EQ(out[count + i], 0xA5) << "written past the output";
  }
  if (walked) {
    ASSERT_EQ(Bytes(out.begin(), out.begin() + count), expected);
  }
}

TEST(DecodeTable, DecodesAsTheTreeWalkForRandomTreesAndCounts) {
  std::mt19937 random(23);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int leafCount = 1 + static_cast<int>(random() % 256);
    const Tree tree = RandomTree(random, leafCount, round % 5 == 0);
    // Counts about the block sizes, and now and then a large one: the table is wider for more.
    const uint32_t count = round % 17 == 0 ? 1000 + random() % 300000 : random() % 64;
    const int offset = static_cast<int>(random() % 12);
    const Bytes input = RandomCodes(random, tree, count, offset);
    ExpectSameAsWalk(tree, input, static_cast<uint64_t>(offset), count);
  }
}

TEST(DecodeTable, RefusesEveryCutOfTheCodesAsTheTreeWalkDoes) {
  std::mt19937 random(29);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const Tree tree = RandomTree(random, 2 + static_cast<int>(random() % 255), round % 4 == 0);
    const uint32_t count = 1 + random() % 48;
    const int offset = static_cast<int>(random() % 8);
    const Bytes input = RandomCodes(random, tree, count, offset);
    for (size_t cut = 0; cut <= input.size(); ++cut) {
      SCOPED_TRACE(cut);
      ExpectSameAsWalk(tree, Bytes(input.begin(), input.begin() + static_cast<long>(cut)),
                       static_cast<uint64_t>(offset), count);
    }
  }
}

TEST(DecodeTable, RandomBytesDecodeAsTheTreeWalkDoes) {
  std::mt19937 random(31);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const Tree tree = RandomTree(random, 1 + static_cast<int>(random() % 256), round % 3 == 0);
    Bytes input(random() % 200);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    const uint32_t count = random() % 400;
    ExpectSameAsWalk(tree, input, random() % 9, count);
  }
}

}  // namespace
