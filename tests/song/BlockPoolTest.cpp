// The record pool: records stay apart and writable while slabs fill, empty and are reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "song/BlockPool.h"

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

/// Takes the even records again from the pool and stamps them: every record, kept or retaken,
/// must still hold its own stamp, and no two may share an address.
void RetakeEvenRecordsAndCheckAll(CBlockPool& pool, std::vector<void*>& records) {
  for (uint32_t i = 0; i < records.size(); i += 2) {
    records[i] = pool.Allocate(kRecord);
    Stamp(records[i], i);
  }
  for (uint32_t i = 0; i < records.size(); ++i) ASSERT_TRUE(HasStamp(records[i], i)) << i;
  EXPECT_EQ(std::set<void*>(records.begin(), records.end()).size(), records.size());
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
  ASSERT_NO_FATAL_FAILURE(RetakeEvenRecordsAndCheckAll(pool, records));
  for (void* r : records) pool.Free(r, kRecord);
  for (uint32_t i = 0; i < 100; ++i) {
    records[i] = pool.Allocate(kRecord);
    Stamp(records[i], i);
  }
  for (uint32_t i = 0; i < 100; ++i) EXPECT_TRUE(HasStamp(records[i], i));
  for (uint32_t i = 0; i < 100; ++i) pool.Free(records[i], kRecord);
}

/// How many records of a run taken one after another do not lie right behind the one before.
uint32_t StepsBackOrApart(CBlockPool& pool, std::vector<void*>& records) {
  for (void*& r : records) r = pool.Allocate(kRecord);
  uint32_t apart = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    if (static_cast<uint8_t*>(records[i]) != static_cast<uint8_t*>(records[i - 1]) + kRecord) ++apart;
  }
  for (void* r : records) pool.Free(r, kRecord);
  return apart;
}

// A list built record by record is walked in its own order many times: its records must lie
// in that order, on the thread that owns the pool and on any other, or each step of a walk
// of a large song goes back in memory.
TEST(BlockPool, RecordsTakenOneAfterAnotherLieInRisingAddresses) {
  // Fewer than a slab holds: only a change of slab may break the run.
  std::vector<void*> records(1000);
  CBlockPool owned(kRecord);
  EXPECT_LE(StepsBackOrApart(owned, records), 1u);
  // This thread owns the second pool first; another takes its run from untouched records.
  CBlockPool shared(kRecord);
  void* first = shared.Allocate(kRecord);
  uint32_t onOtherThread = 0;
  std::thread other([&] { onOtherThread = StepsBackOrApart(shared, records); });
  other.join();
  EXPECT_LE(onOtherThread, 1u);
  shared.Free(first, kRecord);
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

TEST(BlockPool, ThreadsTakingAndGivingBackAtOnceGetRecordsOfTheirOwn) {
  CBlockPool pool(kRecord);
  std::vector<std::thread> threads;
  std::vector<int> faults(4, 0);
  for (uint32_t t = 0; t < faults.size(); ++t) {
    threads.emplace_back([&pool, &faults, t] {
      std::vector<void*> held;
      for (uint32_t round = 0; round < 20; ++round) {
        for (uint32_t i = 0; i < 1000; ++i) {
          held.push_back(pool.Allocate(kRecord));
          Stamp(held.back(), t);
        }
        // Every record still carries this thread's stamp, then half go back.
        for (void* r : held) faults[t] += HasStamp(r, t) ? 0 : 1;
        for (size_t i = 0; i < held.size(); i += 2) pool.Free(held[i], kRecord);
        std::vector<void*> kept;
        for (size_t i = 1; i < held.size(); i += 2) kept.push_back(held[i]);
        held.swap(kept);
      }
      for (void* r : held) pool.Free(r, kRecord);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (uint32_t t = 0; t < faults.size(); ++t) EXPECT_EQ(faults[t], 0) << t;
}

TEST(BlockPool, AThreadEndingAfterItsPoolIsGoneLeavesThePoolAlone) {
  // This thread uses the pool first and owns it, so the other one keeps the records it frees in
  // its own cache. The pool goes first, then a pool of the same size (likely at the same address,
  // its slab where the old one was) is used while the thread ends: the records that thread
  // still keeps must not go to it.
  std::promise<void> freed;
  std::promise<void> poolGone;
  auto pool = std::make_unique<CBlockPool>(kRecord);
  pool->Free(pool->Allocate(kRecord), kRecord);
  std::thread thread([&] {
    std::vector<void*> held;
    for (uint32_t i = 0; i < 50; ++i) held.push_back(pool->Allocate(kRecord));
    for (void* r : held) pool->Free(r, kRecord);
    freed.set_value();
    poolGone.get_future().wait();
  });
  freed.get_future().wait();
  pool.reset();
  auto next = std::make_unique<CBlockPool>(kRecord);
  std::vector<void*> records;
  for (uint32_t i = 0; i < 200; ++i) {
    records.push_back(next->Allocate(kRecord));
    Stamp(records.back(), i);
  }
  poolGone.set_value();
  thread.join();
  for (uint32_t i = 0; i < 200; ++i) {
    records.push_back(next->Allocate(kRecord));
    Stamp(records.back(), i + 200);
  }
  for (uint32_t i = 0; i < records.size(); ++i) EXPECT_TRUE(HasStamp(records[i], i)) << i;
  EXPECT_EQ(std::set<void*>(records.begin(), records.end()).size(), records.size());
  EXPECT_EQ(next->CountRecordsOut(), records.size());
  for (void* r : records) next->Free(r, kRecord);
  EXPECT_EQ(next->CountRecordsOut(), 0u);
}

TEST(BlockPool, CountsTheRecordsOutButNotTheFreeOnesThreadsKeep) {
  CBlockPool pool(kRecord);
  std::vector<void*> mine;
  for (uint32_t i = 0; i < 500; ++i) mine.push_back(pool.Allocate(kRecord));
  for (uint32_t i = 0; i < 100; ++i) pool.Free(mine[i], kRecord);
  EXPECT_EQ(pool.CountRecordsOut(), 400u);
  // Another thread takes records, gives back some of its own and some of this thread's, and
  // keeps the rest out; what it keeps free for reuse is not out.
  std::promise<void> done;
  std::promise<void> end;
  std::vector<void*> theirs;
  std::thread other([&] {
    for (uint32_t i = 0; i < 300; ++i) theirs.push_back(pool.Allocate(kRecord));
    for (uint32_t i = 0; i < 120; ++i) pool.Free(theirs[i], kRecord);
    for (uint32_t i = 100; i < 150; ++i) pool.Free(mine[i], kRecord);
    done.set_value();
    end.get_future().wait();
  });
  done.get_future().wait();
  EXPECT_EQ(pool.CountRecordsOut(), 350u + 180u);
  end.set_value();
  other.join();
  // Its cache went back with it.
  EXPECT_EQ(pool.CountRecordsOut(), 350u + 180u);
  for (uint32_t i = 150; i < mine.size(); ++i) pool.Free(mine[i], kRecord);
  for (uint32_t i = 120; i < theirs.size(); ++i) pool.Free(theirs[i], kRecord);
  EXPECT_EQ(pool.CountRecordsOut(), 0u);
}

TEST(BlockPool, RecordsOfTheFirstThreadGoBackOnAnotherWhileItTakesMore) {
  // The first thread to use the pool keeps its free records in the pool; another thread gives
  // back records the first one took while that one takes and gives back more.
  CBlockPool pool(kRecord);
  constexpr uint32_t kCount = 200000;
  std::vector<void*> old;
  for (uint32_t i = 0; i < kCount; ++i) old.push_back(pool.Allocate(kRecord));
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::thread freer([&] {
    start.wait();
    for (void* r : old) pool.Free(r, kRecord);
  });
  std::vector<void*> taken;
  taken.reserve(kCount);
  go.set_value();
  for (uint32_t i = 0; i < kCount; ++i) {
    taken.push_back(pool.Allocate(kRecord));
    Stamp(taken.back(), i);
    if (i % 4 == 0) pool.Free(pool.Allocate(kRecord), kRecord);
  }
  freer.join();
  uint32_t faults = 0;
  for (uint32_t i = 0; i < kCount; ++i) faults += HasStamp(taken[i], i) ? 0 : 1;
  EXPECT_EQ(faults, 0u);
  EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size());
  for (void* r : taken) pool.Free(r, kRecord);
}

TEST(BlockPool, RecordsTakenOnOneThreadGoBackOnAnother) {
  CBlockPool pool(kRecord);
  std::vector<void*> records;
  for (uint32_t i = 0; i < 3000; ++i) {
    records.push_back(pool.Allocate(kRecord));
    Stamp(records.back(), i);
  }
  std::thread([&] {
    for (uint32_t i = 0; i < records.size(); i += 2) pool.Free(records[i], kRecord);
  }).join();
  // The thread's records are the pool's again once it has ended: taken here, they are apart.
  ASSERT_NO_FATAL_FAILURE(RetakeEvenRecordsAndCheckAll(pool, records));
  for (void* r : records) pool.Free(r, kRecord);
}

}  // namespace
