// A growable array of pointers that does not own what it points to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "plugins/velkgate/VelkgateFlags.h"

namespace velkgate {

// The entries stand in a std::vector, so that an array can take over a list's storage and hand
// its own to a list: a large song's events are then listed once, not in a copy as well.
template <class T>
class CPtrArray {
 public:
  static constexpr int32_t kGrowBy = 100;

  explicit CPtrArray(int32_t capacity = kGrowBy) { Grow(capacity > 0 ? capacity : kGrowBy); }
  /// Takes over the entries and their storage as they stand.
  explicit CPtrArray(std::vector<T*>&& items) noexcept : m_items(std::move(items)) {}
  CPtrArray(const CPtrArray&) = delete;
  CPtrArray& operator=(const CPtrArray&) = delete;

  /// Appends; a full array grows by at least 100 entries, by half its size once that is more,
  /// so that filling it stays linear (throws 999 when it cannot).
  void Add(T* item) {
    if (m_items.size() == m_items.capacity()) {
      const int64_t capacity = static_cast<int64_t>(m_items.capacity());
      const int64_t grown = capacity + std::max<int64_t>(kGrowBy, capacity / 2);
      if (grown > INT32_MAX) throw kErrArrayGrowth;
      Grow(static_cast<int32_t>(grown));
    }
    m_items.push_back(item);
  }
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  int32_t GetCapacity() const { return static_cast<int32_t>(m_items.capacity()); }
  T* operator[](int32_t i) const { return m_items[static_cast<size_t>(i)]; }
  T* GetAt(int32_t i) const { return (i >= 0 && i < GetCount()) ? (*this)[i] : nullptr; }
  /// Puts an entry in place of entry i (0 <= i < count).
  void SetAt(int32_t i, T* item) { m_items[static_cast<size_t>(i)] = item; }
  void RemoveAll() { m_items.clear(); }
  /// Keeps the first count entries (count <= GetCount()); the storage stays.
  void Truncate(int32_t count) { m_items.resize(static_cast<size_t>(count)); }
  /// Room for count entries in all, the new ones null (throws 999 when it cannot).
  void Extend(int32_t count) {
    if (count <= GetCount()) return;
    Grow(count);
    m_items.resize(static_cast<size_t>(count), nullptr);
  }
  /// Drops the entries for which keep() is false, keeping the order of the rest.
  template <class Keep>
  void Compact(Keep keep) {
    auto out = m_items.begin();
    for (T* item : m_items)
      if (keep(item)) *out++ = item;
    m_items.erase(out, m_items.end());
  }
  /// Hands over the entries with their storage; the array is left empty.
  std::vector<T*> Release() noexcept { return std::exchange(m_items, {}); }

  T* const* begin() const { return m_items.data(); }
  T* const* end() const { return m_items.data() + m_items.size(); }

 private:
  void Grow(int32_t capacity) {
    try {
      m_items.reserve(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
      throw kErrArrayGrowth;
    } catch (const std::length_error&) {
      throw kErrArrayGrowth;
    }
  }

  std::vector<T*> m_items;
};

}  // namespace velkgate
