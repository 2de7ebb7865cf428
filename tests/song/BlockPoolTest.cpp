// The record pool: records stay apart and writable while slabs fill, empty and are reused.
#include "song/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr std::size_t kRecord = 56;

/// Fills a record with a pattern of its index, so that an overlap shows in the check.
void Stamp(void* record, uint32_t index) {
  std::memset(record, static_cast<int>(index & 0xFF), kRecord);
}

bool HasStamp(const void* record, uint32_t index) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  return std::all_of(bytes, bytes + kRecord, [&](uint8_t b) { return b == (index & 0xFF); });
}

TEST(BlockPool, RecordsStayApartWhileSlabsFillEmptyAndAreReused) {
  CBlockPool pool(kRecord);
  // Several slabs' worth; then every other record freed, then the rest, then all taken again.
  std::vector<void*> records(5000);
  for (uint32_t i = 0; i < records.size(); ++i) {
    records[i] = pool.Allocate(kRecord);
    Stamp(records[i], i);
  }
  EXPECT_EQ(std::set<void*>(records.begin(), records.end()).size(), records.size());
  for (uint32_t i = 0; i < records.size(); i += 2) pool.Free(records[i], kRecord);
  for (uint32_t i = 1; i < records.size(); i += 2) EXPECT_TRUE(HasStamp(records[i], i)) << i;
  for (uint32_t i = 0; i < records.size(); i += 2) {
    records[i] = pool.Allocate(kRecord);
    Stamp(records[i], i);
  }
  for (uint32_t i = 0; i < records.size(); ++i) ASSERT_TRUE(HasStamp(records[i], i)) << i;
  EXPECT_EQ(std::set<void*>(records.begin(), records.end()).size(), records.size());
  for (void* r : records) pool.Free(r, kRecord);
  for (uint32_t i = 0; i < 100; ++i) {
    records[i] = pool.Allocate(kRecord);
    Stamp(records[i], i);
  }
  for (uint32_t i = 0; i < 100; ++i) EXPECT_TRUE(HasStamp(records[i], i));
  for (uint32_t i = 0; i < 100; ++i) pool.Free(records[i], kRecord);
}

TEST(BlockPool, AnotherSizeComesFromTheHeap) {
  CBlockPool pool(kRecord);
  void* large = pool.Allocate(200);
  std::memset(large, 0x5A, 200);
  void* record = pool.Allocate(kRecord);
  Stamp(record, 7);
  pool.Free(large, 200);
  EXPECT_TRUE(HasStamp(record, 7));
  pool.Free(record, kRecord);
}

}  // namespace
