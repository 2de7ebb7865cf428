// Table-driven decoding of the VELK Huffman codes, shared by the program and Velkgate.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace huffman {

/// The first bits of the codes (10 to 14) index a table that gives the symbols of up to three
/// short codes that fit those bits together, or, for a longer code, the inner node reached after
/// them, from which the rest is walked bit by bit. Nodes below 256 are byte values (leaves);
/// inner nodes index `left` and `right`.
class DecodeTable {
 public:
  static constexpr int kMinLookupBits = 10;
  static constexpr int kMaxLookupBits = 14;
  static constexpr int kLeafCount = 256;

  /// A table for decoding `count` symbols with the tree at root.
  DecodeTable(const uint16_t* left, const uint16_t* right, int root, uint32_t count)
      : m_left(left), m_right(right), m_root(root) {
    if (root < kLeafCount) return;
    m_bits = LookupBits(count, ExpectedLength(root, 0));
    Build();
  }

  /// The lookup width: room for about three codes of the expected length, so that most lookups
  /// give two or three symbols, but a table no larger than an eighth of the count, whose
  /// building is then paid for by the symbols it decodes.
  static int LookupBits(uint32_t count, double expectedLength) {
    const int forCodes = static_cast<int>(3 * expectedLength + 0.999);
    const int forCount = static_cast<int>(std::bit_width(count / 8)) - 1;
    const int bits = forCodes < forCount ? forCodes : forCount;
    return bits < kMinLookupBits ? kMinLookupBits : bits > kMaxLookupBits ? kMaxLookupBits : bits;
  }

  /// Decodes count symbols from the bits of input (MSB first) from bit `bit` on into output.
  /// False when a code would need a bit past the input; the output is then unfinished. Never
  /// reads past the input nor writes past output + count.
  bool Decode(const uint8_t* input, uint32_t inputSize, uint64_t bit, uint8_t* output,
              uint32_t count) const {
    if (count == 0) return true;
    if (m_root < kLeafCount) {
      // A one-leaf tree spends no bits on a symbol.
      std::memset(output, m_root, count);
      return true;
    }
    // The width as a constant: the index is then one shift by an immediate.
    switch (m_bits) {
      case 10:
        return DecodeWith<10>(input, inputSize, bit, output, count);
      case 11:
        return DecodeWith<11>(input, inputSize, bit, output, count);
      case 12:
        return DecodeWith<12>(input, inputSize, bit, output, count);
      case 13:
        return DecodeWith<13>(input, inputSize, bit, output, count);
      default:
        return DecodeWith<14>(input, inputSize, bit, output, count);
    }
  }

 private:
  static constexpr int kMaxSymbols = 3;
  static constexpr int kBlockLookups = 4;  // 4 x 14 bits within the 57 a Peek guarantees
  static constexpr std::ptrdiff_t kBlockRoom = kBlockLookups * kMaxSymbols + 1;
  static_assert(kBlockLookups * kMaxLookupBits <= 57);

  // Per index, apart: the symbols (or the inner node of a long code in the first two bytes),
  // and a byte of their count (0: a long code) in its top two bits and the bits they take in
  // its low six. The next lookup waits only on the small second table, which stays in the
  // nearest cache however wide the lookup.
  struct Symbols {
    uint8_t bytes[kMaxSymbols + 1];
    int Node() const { return bytes[0] | (bytes[1] << 8); }
  };
  static int CountOf(uint8_t info) { return info >> 6; }
  static int BitsOf(uint8_t info) { return info & 63; }

  template <int Bits>
  bool DecodeWith(const uint8_t* input, uint32_t inputSize, uint64_t bit, uint8_t* output,
                  uint32_t count) const {
    const uint8_t* const infos = m_info.get();
    const Symbols* const symbols = m_symbols.get();
    const uint64_t end = uint64_t{inputSize} * 8;
    uint8_t* out = output;
    uint8_t* const last = output + count;
    // Whole blocks of lookups while the output has room for what a block may store.
    while (last - out >= kBlockRoom) {
      uint64_t window = Peek(input, inputSize, bit);
      for (int n = 0; n < kBlockLookups; ++n) {
        const uint64_t index = window >> (64 - Bits);
        const uint8_t info = infos[index];
        if (CountOf(info) == 0) {
          // A long code: its first bits led to an inner node.
          bit += Bits;
          if (bit > end || !WalkFrom(symbols[index].Node(), input, end, bit, out)) return false;
          break;  // the window is behind: reload it
        }
        // All four bytes at once; those past the entry's symbols are written over next or
        // lie in the room a block keeps.
        std::memcpy(out, &symbols[index], sizeof(Symbols));
        out += CountOf(info);
        window <<= BitsOf(info);
        bit += static_cast<uint64_t>(BitsOf(info));
      }
      // Bits past the input read as 0, so one check a block finds any code that ran past it.
      if (bit > end) return false;
    }
    while (out < last)
      if (!WalkFrom(m_root, input, end, bit, out)) return false;
    return true;
  }

  /// One code at the front of each index: the leaf and its length, or the inner node reached
  /// after all the lookup's bits.
  struct First {
    uint16_t node;
    uint8_t bits;
  };

  void Build() {
    const uint32_t size = 1u << m_bits;
    auto first = std::make_unique_for_overwrite<First[]>(size);
    FillFirst(first.get(), m_root, 0, 0);
    m_symbols = std::make_unique_for_overwrite<Symbols[]>(size);
    m_info = std::make_unique_for_overwrite<uint8_t[]>(size);
    for (uint32_t i = 0; i < size; ++i) {
      Symbols& e = m_symbols[i];
      e = Symbols{};
      const First head = first[i];
      if (head.node >= kLeafCount) {
        e.bytes[0] = static_cast<uint8_t>(head.node);
        e.bytes[1] = static_cast<uint8_t>(head.node >> 8);
        m_info[i] = static_cast<uint8_t>(m_bits);
        continue;
      }
      // Further codes that the same index holds whole follow the first.
      e.bytes[0] = static_cast<uint8_t>(head.node);
      int bits = head.bits;
      int n = 1;
      while (n < kMaxSymbols) {
        const First next = first[(i << bits) & (size - 1)];
        if (next.node >= kLeafCount || bits + next.bits > m_bits) break;
        e.bytes[n++] = static_cast<uint8_t>(next.node);
        bits += next.bits;
      }
      m_info[i] = static_cast<uint8_t>((n << 6) | bits);
    }
  }

  /// The mean code length if each leaf at depth d came once in 2^d symbols, as a Huffman tree
  /// is built for: the sum of d / 2^d over the leaves below node.
  double ExpectedLength(int node, int depth) const {
    if (node < kLeafCount)
      return depth / static_cast<double>(uint64_t{1} << (depth < 63 ? depth : 63));
    return ExpectedLength(m_left[node], depth + 1) + ExpectedLength(m_right[node], depth + 1);
  }

  void FillFirst(First* first, int node, uint32_t code, int depth) const {
    if (node < kLeafCount || depth == m_bits) {
      const uint32_t from = code << (m_bits - depth);
      const uint32_t to = (code + 1) << (m_bits - depth);
      for (uint32_t i = from; i < to; ++i)
        first[i] = {static_cast<uint16_t>(node), static_cast<uint8_t>(depth)};
      return;
    }
    FillFirst(first, m_left[node], code << 1, depth + 1);
    FillFirst(first, m_right[node], (code << 1) | 1, depth + 1);
  }

  /// The rest of a code from `node` on, bit by bit, its symbol stored at out (which moves on);
  /// false when it runs past the input.
  bool WalkFrom(int node, const uint8_t* input, uint64_t end, uint64_t& bit, uint8_t*& out) const {
    while (node >= kLeafCount) {
      if (bit >= end) return false;
      const int set = (input[bit >> 3] >> (7 - (bit & 7))) & 1;
      ++bit;
      node = set ? m_right[node] : m_left[node];
    }
    *out++ = static_cast<uint8_t>(node);
    return true;
  }

  /// 57 or more bits from `bit` on, MSB-aligned; bits past the input read as 0.
  static uint64_t Peek(const uint8_t* input, uint32_t inputSize, uint64_t bit) {
    const uint64_t at = bit >> 3;
    uint64_t word = 0;
    if (at + 8 <= inputSize) {
      std::memcpy(&word, input + at, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    } else {
      for (uint64_t i = 0; i < 8; ++i)
        word = (word << 8) | (at + i < inputSize ? input[at + i] : 0u);
    }
    return word << (bit & 7);
  }

  const uint16_t* m_left;
  const uint16_t* m_right;
  int m_root;
  int m_bits = kMinLookupBits;
  std::unique_ptr<Symbols[]> m_symbols;
  std::unique_ptr<uint8_t[]> m_info;
};

}  // namespace huffman
