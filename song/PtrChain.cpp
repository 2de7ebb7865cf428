// The program's singly linked list of pointer-sized values.
#include "song/PtrChain.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "platform/mem/AddressCheck.h"

// Header of one allocation: the nodes sit directly behind it, which is why Nodes() points just
// past this struct, and older links the previous block so ReleaseNodes can free them all.
struct CPtrChain::Block {
  Block* older;
  uint32_t capacity;
  uint32_t used;
  Node* Nodes() { return reinterpret_cast<Node*>(this + 1); }
};

namespace {
// Small first blocks keep short lists small; later ones double up to 32 KiB of nodes.
constexpr uint32_t kFirstBlockNodes = 8;
// Capacities run 8, 16, 32 and on up to 2048 nodes, and every block after that stays at 2048.
constexpr uint32_t kLargestBlockNodes = 2048;
}  // namespace

CPtrChain::~CPtrChain() { RemoveAll(); }

// Under AddressSanitizer every node is a heap block of its own, freed when it is removed: a node
// kept in a block or for reuse would hide a use after removal.
inline CPtrChain::Node* CPtrChain::NewNode(Node* next, Value value) {
  if constexpr (platform::kAddressSanitizer) return new Node{next, value};
  // A kept node is reused before any new slot, so a chain that removes and adds often stops
  // growing; when none is kept and the newest block is full, a block twice its size is allocated
  // and the full one hangs behind it as older.
  Node* node = m_spare;
  if (node) {
    m_spare = node->next;
  } else {
    if (!m_block || m_block->used == m_block->capacity) {
      uint32_t capacity =
          m_block ? std::min(m_block->capacity * 2, kLargestBlockNodes) : kFirstBlockNodes;
      void* raw = ::operator new(sizeof(Block) + std::size_t{capacity} * sizeof(Node));
      m_block = new (raw) Block{m_block, capacity, 0};
    }
    node = m_block->Nodes() + m_block->used++;
  }
  node->next = next;
  node->value = value;
  return node;
}

void CPtrChain::FreeNode(Node* node) {
  if constexpr (platform::kAddressSanitizer) {
    delete node;
    return;
  }
  node->next = m_spare;
  m_spare = node;
}

void CPtrChain::ReleaseNodes() {
  if constexpr (platform::kAddressSanitizer) {
    for (Node* n = m_head; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    return;
  }
  // Freeing the blocks frees every node at once, in use or kept, so callers must clear m_head and
  // m_tail afterwards; the spare list is reset because it pointed into the freed blocks.
  while (m_block) {
    Block* older = m_block->older;
    ::operator delete(m_block);
    m_block = older;
  }
  m_spare = nullptr;
}

CPtrChain::Node* CPtrChain::LastNode() const {
  Node* n = m_head;
  while (n && n->next) n = n->next;
  return n;
}

void CPtrChain::Remove(Value value) {
  Node* prev = nullptr;
  for (Node* n = m_head; n; prev = n, n = n->next) {
    if (n->value != value) continue;
    if (prev) {
      prev->next = n->next;
    } else {
      m_head = n->next;
    }
    // The hint is cleared rather than moved to prev, so the next AddTail or out-of-range InsertAt
    // finds the end by walking.
    if (n == m_tail) m_tail = nullptr;
    FreeNode(n);
    if (--m_count == 0) {
      m_head = nullptr;
      ReleaseNodes();
    }
    return;
  }
}

void CPtrChain::RemoveAll() {
  ReleaseNodes();
  m_head = m_tail = nullptr;
  m_count = 0;
}

void CPtrChain::AddTail(Value value) {
  Node* last = m_tail ? m_tail : LastNode();
  Node* node = NewNode(nullptr, value);
  if (last) {
    last->next = node;
  } else {
    m_head = node;
  }
  m_tail = node;
  ++m_count;
}

void CPtrChain::InsertAt(int32_t position, Value value) {
  if (!m_head) {
    m_head = m_tail = NewNode(nullptr, value);
    ++m_count;
    return;
  }
  if (position == 1) {
    m_head = NewNode(m_head, value);
    ++m_count;
    return;
  }
  Node* before = nullptr;
  if (position > 1) {
    before = m_head;
    // Stops on node position-1: for position 3 it ends on the second node, so the new one becomes
    // third; a position past count+1 walks off the end and leaves before null.
    for (int32_t i = 1; before && i < position - 1; ++i) before = before->next;
  }
  // Reached for position 0, a negative position or one past the end; the chain is not empty here,
  // so LastNode returns a node.
  if (!before) {
    // Out of range: append behind the last node.
    Node* last = LastNode();
    Node* node = NewNode(nullptr, value);
    last->next = node;
    m_tail = node;
  } else {
    Node* node = NewNode(before->next, value);
    before->next = node;
    if (!node->next) m_tail = node;
  }
  ++m_count;
}

bool CPtrChain::GetAt(int32_t index, Value& out) const {
  if (!m_head || index > m_count || index == 0) return false;
  if (index < 0) {
    out = LastNode()->value;
    return true;
  }
  Node* n = m_head;
  for (int32_t i = 1; n && i < index; ++i) n = n->next;
  if (!n) return false;
  out = n->value;
  return true;
}
