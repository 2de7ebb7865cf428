// A list over CPtrChain that owns its elements and deletes them with itself.
#pragma once

#include <cstdint>
#include <vector>

#include "song/PtrChain.h"

namespace velkgate {

template <class T>
class COwnedList {
 public:
  COwnedList() = default;
  COwnedList(const COwnedList&) = delete;
  COwnedList& operator=(const COwnedList&) = delete;
  ~COwnedList() { DeleteAll(); }

  /// Takes ownership and appends.
  void Add(T* item) { m_chain.AddTail(Key(item)); }
  /// Hands the element back to the caller without deleting it.
  void Remove(T* item) { m_chain.Remove(Key(item)); }
  void Delete(T* item) {
    Remove(item);
    delete item;
  }
  void DeleteAll() {
    for (T* item : Items()) delete item;
    m_chain.RemoveAll();
  }
  /// Empties the list without deleting: the caller has taken every element.
  void ReleaseAll() { m_chain.RemoveAll(); }
  int32_t GetCount() const { return m_chain.GetCount(); }
  bool IsEmpty() const { return m_chain.GetCount() == 0; }

  /// The elements in order, as a snapshot (safe to delete from while walking it).
  std::vector<T*> Items() const {
    std::vector<T*> out;
    out.reserve(static_cast<size_t>(m_chain.GetCount()));
    CPtrChainIter it(m_chain);
    CPtrChain::Value v = 0;
    while (it.Next(v)) out.push_back(reinterpret_cast<T*>(v));
    return out;
  }
  /// Hands out the elements in order, without a snapshot; the list must not change meanwhile.
  class Walker {
   public:
    explicit Walker(const COwnedList& list) : m_it(list.m_chain) {}
    /// The next element, or null at the end.
    T* Next() {
      CPtrChain::Value v = 0;
      return m_it.Next(v) ? reinterpret_cast<T*>(v) : nullptr;
    }

   private:
    CPtrChainIter m_it;
  };

  /// Calls visit(element) for each element in order, without a snapshot.
  template <class Visit>
  void ForEach(Visit visit) const {
    CPtrChainIter it(m_chain);
    CPtrChain::Value v = 0;
    while (it.Next(v)) visit(reinterpret_cast<T*>(v));
  }
  /// The first element for which match() is true, or null.
  template <class Match>
  T* Find(Match match) const {
    CPtrChainIter it(m_chain);
    CPtrChain::Value v = 0;
    while (it.Next(v))
      if (match(reinterpret_cast<T*>(v))) return reinterpret_cast<T*>(v);
    return nullptr;
  }

 private:
  static CPtrChain::Value Key(T* item) { return reinterpret_cast<CPtrChain::Value>(item); }

  CPtrChain m_chain;
};

}  // namespace velkgate
