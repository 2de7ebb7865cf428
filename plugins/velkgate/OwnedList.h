// A list that owns its elements and deletes them with itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velkgate {

// The elements stand in one array: a song's lists hold one entry per event, and the
// converter walks them in order many times but removes from them rarely.
template <class T>
class COwnedList {
 public:
  COwnedList() = default;
  COwnedList(const COwnedList&) = delete;
  COwnedList& operator=(const COwnedList&) = delete;
  ~COwnedList() { DeleteAll(); }

  /// Takes ownership and appends.
  void Add(T* item) { m_items.push_back(item); }
  /// Room for count elements in all, so that a list of known size grows once.
  void Reserve(size_t count) { m_items.reserve(count); }
  /// Hands the element back to the caller without deleting it.
  void Remove(T* item) {
    auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end()) m_items.erase(found);
  }
  void Delete(T* item) {
    Remove(item);
    delete item;
  }
  void DeleteAll() {
    for (T* item : m_items) delete item;
    std::vector<T*>().swap(m_items);
  }
  /// Empties the list without deleting: the caller has taken every element.
  void ReleaseAll() { std::vector<T*>().swap(m_items); }
  /// Holds these elements instead, in their order; the caller has taken or deleted every
  /// element of the list that is not among them.
  void Replace(std::vector<T*>&& items) noexcept { m_items.swap(items); }
  /// Hands over the elements with their storage: the caller owns them, the list is empty.
  std::vector<T*> TakeItems() noexcept {
    std::vector<T*> items;
    items.swap(m_items);
    return items;
  }
  /// Calls visit(element) for each element in order and deletes the element right after, so
  /// that the list shrinks as it is walked; the list ends empty. When visit throws, the
  /// elements from the one it threw on stay in the list.
  template <class Visit>
  void ConsumeEach(Visit visit) {
    size_t done = 0;
    try {
      for (; done < m_items.size(); ++done) {
        visit(m_items[done]);
        delete m_items[done];
      }
    } catch (...) {
      m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(done));
      throw;
    }
    ReleaseAll();
  }
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }

  /// The elements in order, as a snapshot (safe to delete from while walking it).
  std::vector<T*> Items() const { return m_items; }
  /// The elements in order, in place: a large song is not copied to be read. Valid while the
  /// list does not change.
  std::span<T* const> Elements() const { return m_items; }
  /// Hands out the elements in order, without a snapshot; the list must not change meanwhile.
  class Walker {
   public:
    explicit Walker(const COwnedList& list)
        : m_at(list.m_items.data()), m_end(list.m_items.data() + list.m_items.size()) {}
    /// The next element, or null at the end.
    T* Next() { return m_at != m_end ? *m_at++ : nullptr; }

   private:
    T* const* m_at;
    T* const* m_end;
  };

  /// Calls visit(element) for each element in order, without a snapshot.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (T* item : m_items) visit(item);
  }
  /// The first element for which match() is true, or null.
  template <class Match>
  T* Find(Match match) const {
    for (T* item : m_items)
      if (match(item)) return item;
    return nullptr;
  }

 private:
  std::vector<T*> m_items;
};

}  // namespace velkgate
