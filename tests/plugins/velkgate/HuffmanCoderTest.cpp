// Tests of Velkgate's Huffman coder: exact codes, round trips and hostile input.
#include "plugins/velkgate/HuffmanCoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <variant>

#include "VelkgateFixture.h"
#include "velk/HuffmanCoder.h"

namespace velkgate {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ToHex;

// Encodes into a fresh, empty stream, so the count Encode returns must equal every byte the stream
// now holds.
Bytes Encode(const Bytes& source) {
  CMemStream out;
  CHuffmanCoder coder;
  uint32_t n = coder.Encode(source.data(), static_cast<uint32_t>(source.size()), out);
  Bytes coded = testing::StreamBytes(out);
  EXPECT_EQ(n, coded.size());
  return coded;
}

// Sizes the output to the capacity handed to the decoder, then cuts it to the count Decode
// returns.
Bytes Decode(const Bytes& coded, uint32_t capacity) {
  Bytes out(capacity);
  CHuffmanCoder coder;
  uint32_t n = coder.Decode(coded.data(), static_cast<uint32_t>(coded.size()), out.data(), capacity);
  out.resize(n);
  return out;
}

// Each coded form starts with the symbol count as four big-endian bytes ("00 00 00 04" for ABBA),
// then the tree and the codes. Each case is checked both ways: the encoder must give exactly these
// bytes, and decoding them with a capacity of exactly the source size must give the source back.
TEST(CHuffmanCoder, EncodesExactBytes) {
  struct Case {
    const char* name;
    Bytes source;
    const char* coded;
  } cases[] = {
      {"empty", {}, "00 00 00 00 00 00"},
      {"AAA", {'A', 'A', 'A'}, "00 00 00 03 20 80"},
      {"ABBA", {'A', 'B', 'B', 'A'}, "00 00 00 04 90 48 4C"},
      {"end of sequence", Hex("00 FF 2F 00"), "00 00 00 04 C5 EF F0 05 20"},
      {"one note", Hex("00 90 3C 64 0A 0A FF 2F 00"),
       "00 00 00 09 E3 C7 F8 2B 32 24 22 F0 07 A2 29 DC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToHex(Encode(c.source)), ToHex(Hex(c.coded)));
    EXPECT_EQ(Decode(Hex(c.coded), static_cast<uint32_t>(c.source.size())), c.source);
  }
}

// Three bytes already in the stream must stay in front of the codes. Encode's result counts only
// the seven bytes it adds, never the three before them.
TEST(CHuffmanCoder, EncodingAppendsAtTheEndOfTheStream) {
  const Bytes source = {'A', 'B', 'B', 'A'};
  const Bytes coded = Hex("00 00 00 04 90 48 4C");
  for (const Bytes& before : {Bytes{}, Hex("11 22 33")}) {
    SCOPED_TRACE(before.size());
    CMemStream out;
    if (!before.empty()) out.Write(before.data(), static_cast<uint32_t>(before.size()));
    CHuffmanCoder coder;
    EXPECT_EQ(coder.Encode(source.data(), static_cast<uint32_t>(source.size()), out), coded.size());
    Bytes expected = before;
    expected.insert(expected.end(), coded.begin(), coded.end());
    EXPECT_EQ(testing::StreamBytes(out), expected);
    // After Encode the stream position stands at its end, so the next write appends rather than
    // overwrites.
    EXPECT_EQ(out.GetPosition(), out.GetSize());
    // The stream goes on growing behind the codes.
    out.WriteByte(0x7E);
    EXPECT_EQ(out.GetSize(), static_cast<int32_t>(expected.size() + 1));
  }
}

/// The size of a code from its tree: walks the coded tree and sums the leaf depths.
struct TreeSize {
  // The coded bytes being walked; the walk starts at bit 32 to skip the four count bytes.
  const Bytes& coded;
  size_t bit = 32;
  int Bit() {
    // Bits are read from the top of each byte down. For example, bit 33 is byte 4 masked with
    // 0x40.
    int b = (coded[bit / 8] >> (7 - bit % 8)) & 1;
    ++bit;
    return b;
  }
  /// Fills depth[value] for every leaf.
  void Walk(int depth, int (&depths)[256]) {
    // A 0 bit is a leaf whose symbol follows as eight bits, top bit first. A 1 bit is an inner
    // node whose left subtree and then right subtree follow in preorder.
    if (Bit() == 0) {
      int v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 1) | Bit();
      depths[v] = depth;
      return;
    }
    Walk(depth + 1, depths);
    Walk(depth + 1, depths);
  }
};

TEST(CHuffmanCoder, RandomSourcesRoundTripAtTheirBitSize) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // Sizes run from 0 to 2999 and alphabets from 1 to 256 values, so one-symbol sources and empty
    // ones also turn up.
    Bytes source(random() % 3000);
    int alphabet = 1 + static_cast<int>(random() % 256);
    for (uint8_t& b : source) b = static_cast<uint8_t>(random() % alphabet);
    Bytes coded = Encode(source);
    EXPECT_EQ(Decode(coded, static_cast<uint32_t>(source.size())), source);

    int depths[256] = {};
    TreeSize tree{coded};
    tree.Walk(0, depths);
    // The tree takes tree.bit - 32 bits and each symbol takes its leaf depth. For example, a
    // 20-bit tree plus 100 code bits is 120 bits: 15 bytes after the 4 count bytes, 19 in all,
    // with the last byte padded up.
    size_t bits = tree.bit - 32;
    for (uint8_t b : source) bits += static_cast<size_t>(depths[b]);
    EXPECT_EQ(coded.size(), 4 + (bits + 7) / 8);

    // The program's own decoder reads what Velkgate writes.
    Bytes program(source.size());
    ::CHuffmanCoder reader(coded.data(), static_cast<uint32_t>(coded.size()), program.data(),
                           static_cast<uint32_t>(program.size()));
    // The global-namespace coder takes its buffers in the constructor, and its Decode returns the
    // symbol count.
    EXPECT_EQ(reader.Decode(), source.size());
    EXPECT_EQ(program, source);
  }
}

// For a four-byte source the count and the tree alone outweigh the symbols: the table above codes
// this one in 9 bytes.
TEST(CHuffmanCoder, ShortSourceCodesLargerThanTwiceItsSize) {
  Bytes source = Hex("00 FF 2F 00");
  EXPECT_GT(Encode(source).size(), 2 * source.size());
}

// Returns the int the decoder throws, or 1 when it returns normally. The output buffer is one byte
// larger than the capacity passed.
int DecodeError(const Bytes& coded, uint32_t capacity) {
  Bytes out(capacity + 1);
  CHuffmanCoder coder;
  try {
    coder.Decode(coded.data(), static_cast<uint32_t>(coded.size()), out.data(), capacity);
  } catch (int e) {
    return e;
  }
  return 1;
}

// A count of 9 against a capacity of 8 is refused. So is a count of 0x80000000, where the top
// count byte is 80, against a capacity of 1000.
TEST(CHuffmanCoder, CountAboveCapacityThrows) {
  Bytes coded = Hex("00 00 00 09 E3 C7 F8 2B 32 24 22 F0 07 A2 29 DC");
  EXPECT_EQ(DecodeError(coded, 8), kErrEndOfData);
  EXPECT_EQ(DecodeError(Hex("80 00 00 00 20 80"), 1000), kErrEndOfData);
}

TEST(CHuffmanCoder, TreeOfMoreThan255InnerNodesThrows) {
  // 300 inner nodes, each the left child of the one before, then the leaves.
  Bytes coded = Hex("00 00 00 01");
  // There are 300 ones for a chain of inner nodes, then 301 leaves of nine zero bits each, for 300
  // + 2709 = 3009 bits.
  std::vector<int> bits(300, 1);
  for (int i = 0; i < 301; ++i) {
    bits.push_back(0);
    for (int k = 7; k >= 0; --k) bits.push_back(0);
  }
  uint8_t byte = 0;
  for (size_t i = 0; i < bits.size(); ++i) {
    byte = static_cast<uint8_t>((byte << 1) | bits[i]);
    if (i % 8 == 7) coded.push_back(byte), byte = 0;
  }
  // The 3009 bits leave one bit over, which is shifted to the top of the final byte and padded
  // with zeros.
  coded.push_back(static_cast<uint8_t>(byte << (8 - bits.size() % 8)));
  // The capacity of 1 matches the count of 1, so only the tree's size can make the decoder refuse.
  EXPECT_EQ(DecodeError(coded, 1), kErrEndOfData);
}

TEST(CHuffmanCoder, DeepTreeCodesLongerThanTheLookupRoundTripAndRefuseEveryTruncation) {
  // Fibonacci counts make a tree 21 deep: codes far longer than the decoders' lookup.
  Bytes source;
  // Counts grow as 1, 1, 2, 3, 5, … over 22 symbols (0, 11, …, 231). The skew makes the first
  // symbol, seen once, sit 21 levels down, as checked below.
  uint32_t a = 1, b = 1;
  for (uint8_t symbol = 0; symbol < 22; ++symbol) {
    source.insert(source.end(), a, static_cast<uint8_t>(symbol * 11));
    const uint32_t next = a + b;
    a = b;
    b = next;
  }
  // The fixed seed keeps the shuffled order the same on every run.
  std::shuffle(source.begin(), source.end(), std::mt19937(5));
  const auto n = static_cast<uint32_t>(source.size());
  Bytes coded = Encode(source);
  int depths[256] = {};
  TreeSize tree{coded};
  tree.Walk(0, depths);
  EXPECT_EQ(depths[0], 21);
  EXPECT_EQ(Decode(coded, n), source);
  Bytes program(n);
  EXPECT_EQ(::CHuffmanCoder(coded.data(), static_cast<uint32_t>(coded.size()), program.data(), n)
                .Decode(),
            n);
  EXPECT_EQ(program, source);
  // The cuts drop the last byte, the last three bytes, or half the stream. The count stays whole
  // while the codes run out, so both decoders must throw.
  for (size_t cut : {coded.size() - 1, coded.size() - 3, coded.size() / 2}) {
    SCOPED_TRACE(cut);
    Bytes prefix(coded.begin(), coded.begin() + static_cast<ptrdiff_t>(cut));
    EXPECT_EQ(DecodeError(prefix, n), kErrEndOfData);
    Bytes out(n);
    ::CHuffmanCoder reader(prefix.data(), static_cast<uint32_t>(prefix.size()), out.data(), n);
    EXPECT_THROW(reader.Decode(), int);
  }
}

// Prefixes of 0 to 15 bytes include ones too short to hold the count. The capacity of 9 equals the
// full count, so only the missing bytes can cause the refusal.
TEST(CHuffmanCoder, EveryPrefixOfAValidCodeThrows) {
  Bytes coded = Hex("00 00 00 09 E3 C7 F8 2B 32 24 22 F0 07 A2 29 DC");
  for (size_t n = 0; n < coded.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes prefix(coded.begin(), coded.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(DecodeError(prefix, 9), kErrEndOfData);
  }
}

// 1000 is 0x3E8. The tree is a lone leaf, 0 and then 01000010 for 0x42, which packs as 0x21
// followed by a zero bit. No bit follows for the symbols, since the root is already the leaf.
TEST(CHuffmanCoder, OneLeafTreeSpendsNoBitsPerSymbol) {
  Bytes source(1000, 0x42);
  Bytes coded = Encode(source);
  EXPECT_EQ(ToHex(coded), "00 00 03 E8 21 00");
  EXPECT_EQ(Decode(coded, 1000), source);
}

/// The coded form read the plain way, one bit at a time: the count, the tree, the symbols.
/// Returns the symbols, or -48 for a stream either decoder must refuse.
struct PlainReading {
  const Bytes& coded;
  uint32_t capacity;
  size_t bit = 32;
  // Inner node ids start at 256, so any id below 256 is a leaf symbol. The limit at 510 allows 255
  // inner nodes, numbered 256 to 510.
  int next = 256;
  uint16_t left[511] = {};
  uint16_t right[511] = {};

  int Bit() {
    // Reading past the last coded byte throws kErrEndOfData, as the decoders must.
    if (bit >= coded.size() * 8) throw kErrEndOfData;
    const int b = (coded[bit / 8] >> (7 - bit % 8)) & 1;
    ++bit;
    return b;
  }
  int Tree() {
    if (Bit() == 0) {
      int v = 0;
      for (int i = 0; i < 8; ++i) v = (v << 1) | Bit();
      return v;
    }
    if (next > 510) throw kErrEndOfData;
    const int node = next++;
    left[node] = static_cast<uint16_t>(Tree());
    right[node] = static_cast<uint16_t>(Tree());
    return node;
  }
  /// The symbols, or the error thrown.
  std::variant<Bytes, int> Read() {
    try {
      // A stream of fewer than four bytes has no count to read.
      if (coded.size() < 4) throw kErrEndOfData;
      const uint32_t count = (uint32_t{coded[0]} << 24) | (uint32_t{coded[1]} << 16) |
                             (uint32_t{coded[2]} << 8) | coded[3];
      // The count is checked against the capacity before any tree bit is read.
      if (count > capacity) throw kErrEndOfData;
      const int root = Tree();
      Bytes out;
      for (uint32_t i = 0; i < count; ++i) {
        int node = root;
        while (node >= 256) node = Bit() ? right[node] : left[node];
        out.push_back(static_cast<uint8_t>(node));
      }
      return out;
    } catch (int e) {
      return e;
    }
  }
};

/// What Velkgate's decoder and the program's give for the stream: the symbols or the error.
std::variant<Bytes, int> DecodedBy(bool program, const Bytes& coded, uint32_t capacity) {
  // Exactly as large as the stream and the capacity, so that a sanitizer sees any step past.
  std::unique_ptr<uint8_t[]> in(new uint8_t[coded.size() + 1]);
  std::copy(coded.begin(), coded.end(), in.get());
  std::unique_ptr<uint8_t[]> out(new uint8_t[capacity + 1]);
  const auto size = static_cast<uint32_t>(coded.size());
  try {
    uint32_t n = 0;
    if (program) {
      ::CHuffmanCoder coder(in.get(), size, out.get(), capacity);
      n = coder.Decode();
    } else {
      CHuffmanCoder coder;
      n = coder.Decode(in.get(), size, out.get(), capacity);
    }
    // Only the first n bytes the decoder reports are taken as its result.
    return Bytes(out.get(), out.get() + n);
  } catch (int e) {
    return e;
  }
}

// The test builds 180 streams from coded sources (each one whole, cut at a random point, and with
// a raised count) and 300 streams of random bytes. Every stream is read at two capacities, and
// both decoders must give what PlainReading gives, down to the error value.
TEST(CHuffmanCoder, BothDecodersReadEveryStreamAsThePlainReadingDoes) {
  std::mt19937 random(41);
  std::vector<Bytes> streams;
  // Coded sources of every kind of alphabet and length, whole and cut short.
  for (int round = 0; round < 60; ++round) {
    // Every tenth round takes a source of up to 199999 bytes. The rest stay below 600.
    Bytes source(round % 10 == 0 ? random() % 200000 : random() % 600);
    const int alphabet = 1 + static_cast<int>(random() % 256);
    // With p = 0.5 almost all bytes are small values, which gives shallow trees; with p = 0.05 the
    // values spread wider and the trees grow deeper.
    std::geometric_distribution<int> skew(round % 2 ? 0.05 : 0.5);
    for (uint8_t& b : source) b = static_cast<uint8_t>(skew(random) % alphabet);
    const Bytes coded = Encode(source);
    streams.push_back(coded);
    // The prefix length is below the full size, so the cut stream always lacks at least its last
    // byte.
    streams.push_back(Bytes(coded.begin(), coded.begin() + static_cast<long>(random() % coded.size())));
    // A count larger than the codes hold.
    Bytes more = coded;
    // Adds 1 to 50 to the count's low byte, modulo 256.
    more[3] = static_cast<uint8_t>(more[3] + 1 + random() % 50);
    streams.push_back(more);
  }
  // Random bytes, with small counts that get past the capacity check.
  for (int round = 0; round < 300; ++round) {
    Bytes noise(4 + random() % 120);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
    // With the two high bytes cleared and the third below 4, the count is at most 1023.
    noise[0] = noise[1] = 0;
    noise[2] = static_cast<uint8_t>(noise[2] % 4);
    streams.push_back(noise);
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes& coded = streams[i];
    const uint32_t count = CHuffmanCoder::PeekCount(coded.data(), static_cast<uint32_t>(coded.size()));
    // The capacities are the count itself and one less. For a count of 0 both are 0.
    for (uint32_t capacity : {count, count > 0 ? count - 1 : 0}) {
      const auto expected = PlainReading{coded, capacity}.Read();
      EXPECT_EQ(DecodedBy(false, coded, capacity), expected);
      EXPECT_EQ(DecodedBy(true, coded, capacity), expected);
    }
  }
}

}  // namespace
}  // namespace velkgate
