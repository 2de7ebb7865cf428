// Storage that the normal build pools (event records, list nodes, a pool's records) is checked
// by AddressSanitizer as any heap block: a use after free is reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>

#include "platform/mem/AddressCheck.h"
#include "song/BlockPool.h"
#include "song/MidiMsg.h"
#include "song/PtrChain.h"
#include "song/SeqEvent.h"

namespace {

// Keeps a value that was read, so that the read cannot be left out.
volatile uint64_t g_sink;

void ReadANodeRemovedFromAPointerList() {
  CPtrChain chain;
  chain.AddTail(1);
  chain.AddTail(2);
  CPtrChainIter at(chain);
  chain.Remove(1);
  // The normal build would hand the removed node out again here.
  chain.AddTail(3);
  CPtrChain::Value value = 0;
  at.Next(value);
  g_sink = value;
}

void ReadANodeOfAnEmptiedPointerList() {
  CPtrChain chain;
  for (CPtrChain::Value v = 1; v <= 20; ++v) chain.AddTail(v);
  CPtrChainIter at(chain);
  chain.RemoveAll();
  CPtrChain::Value value = 0;
  at.Next(value);
  g_sink = value;
}

void ReadADeletedEventRecord() {
  const uint8_t on[] = {0x90, 60, 100};
  auto* message = new CMidiMsg(10, 20, 3, on, 0);
  delete message;
  g_sink = message->GetTick();
}

void ReadADeletedSequenceEvent() {
  const uint8_t on[] = {0x90, 60, 100};
  auto* event = new CSeqEvent(10, 3, on, 20, 0);
  delete event;
  g_sink = event->GetTick();
}

void ReadANodeErasedFromAPooledList() {
  std::list<uint64_t, PooledAllocator<uint64_t>> list{1, 2, 3};
  auto first = list.begin();
  list.erase(list.begin());
  list.push_back(4);
  g_sink = *first;
}

void ReadARecordGivenBackToItsPool() {
  CBlockPool pool(56);
  auto* record = static_cast<uint64_t*>(pool.Allocate(56));
  record[3] = 7;
  pool.Free(record, 56);
  g_sink = record[3];
}

TEST(PooledStorageDeathTest, AUseAfterFreeIsReportedUnderTheSanitizer) {
  if (!platform::kAddressSanitizer) {
    GTEST_SKIP() << "only a build with AddressSanitizer reports a use after free";
  }
  const struct {
    const char* name;
    void (*use)();
  } cases[] = {
      {"a node removed from a pointer list", ReadANodeRemovedFromAPointerList},
      {"a node of a pointer list emptied whole", ReadANodeOfAnEmptiedPointerList},
      {"a deleted event record", ReadADeletedEventRecord},
      {"a deleted sequence event", ReadADeletedSequenceEvent},
      {"a node erased from a list with pooled nodes", ReadANodeErasedFromAPooledList},
      {"a record given back to its pool", ReadARecordGivenBackToItsPool},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.use(), "AddressSanitizer: [a-z-]*use-after-(free|poison)");
  }
}

}  // namespace
