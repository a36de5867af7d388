#pragma once

// A fixed-capacity ring read newest first: index 0 is the newest element, index length - 1 the
// oldest. Appending to a full ring drops the oldest element. Every live-chart hot path ends in one
// of its O(1) operations, so nothing here moves elements or allocates after construction: the whole
// capacity is reserved up front, but slots are constructed only as they are first written (a feed of
// 50,000 candles costs nothing until candles arrive, and touches only the memory they use).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "domain/core/errors.h"

namespace zedevid {

template <typename T>
class CircularBuffer {
 public:
  // Newest-first iteration over the held elements.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const { return buffer_->data()[buffer_->slotOf(static_cast<std::int64_t>(index_))]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    bool operator==(const const_iterator& o) const { return index_ == o.index_ && buffer_ == o.buffer_; }

   private:
    friend class CircularBuffer;
    const_iterator(const CircularBuffer* buffer, std::size_t index) : buffer_(buffer), index_(index) {}
    const CircularBuffer* buffer_ = nullptr;
    std::size_t index_ = 0;
  };

  // A capacity of 0 has no slot to write and is rejected.
  explicit CircularBuffer(std::size_t capacity) : capacity_(checkedCapacity(capacity)) {
    slots_.reserve(capacity_);
    data_ = slots_.data();
  }

  // A copy reserves the whole capacity too, so that appending to it never reallocates.
  CircularBuffer(const CircularBuffer& other) : capacity_(other.capacity_), head_(other.head_), length_(other.length_) {
    slots_.reserve(capacity_);
    slots_.insert(slots_.end(), other.data(), other.data() + other.stored());
    data_ = slots_.data();
  }
  CircularBuffer& operator=(const CircularBuffer& other) {
    if (this != &other) *this = CircularBuffer(other);
    return *this;
  }
  CircularBuffer(CircularBuffer&&) noexcept = default;
  CircularBuffer& operator=(CircularBuffer&&) noexcept = default;

  // Takes a history given oldest first as its own storage instead of copying it, as if each element
  // had been appended in turn: only the newest `capacity` remain. The slots behind the history are
  // the only ones constructed, so a vector reserved to `capacity` is never moved.
  CircularBuffer(std::vector<T>&& oldestFirst, std::size_t capacity) : capacity_(checkedCapacity(capacity)) {
    if (oldestFirst.size() > capacity) {
      oldestFirst.erase(oldestFirst.begin(), oldestFirst.end() - static_cast<std::ptrdiff_t>(capacity));
    }
    length_ = oldestFirst.size();
    head_ = static_cast<std::int64_t>(length_) - 1;
    slots_ = std::move(oldestFirst);
    slots_.reserve(capacity);
    data_ = slots_.data();
  }

  // Reads a history given oldest first where it lies, as if each element had been appended in
  // turn (only the newest `capacity` remain), and copies it only when the ring first changes: the
  // history must outlive the ring or that change.
  CircularBuffer(std::span<const T> oldestFirst, std::size_t capacity) : capacity_(checkedCapacity(capacity)) {
    if (oldestFirst.empty()) {
      slots_.reserve(capacity_);
      data_ = slots_.data();
      return;
    }
    if (oldestFirst.size() > capacity) oldestFirst = oldestFirst.last(capacity);
    length_ = oldestFirst.size();
    head_ = static_cast<std::int64_t>(length_) - 1;
    data_ = oldestFirst.data();
    borrowed_ = true;
  }

  std::size_t capacity() const { return capacity_; }
  std::size_t length() const { return length_; }
  std::size_t size() const { return length_; }
  bool isEmpty() const { return length_ == 0; }
  bool isNotEmpty() const { return length_ != 0; }

  // The length follows from the appends and insertions only.
  [[noreturn]] void setLength(std::size_t) const {
    throw UnsupportedError("Cannot manually resize a CircularBuffer. Use capacity limit.");
  }

  const T& operator[](std::int64_t index) const { return data()[checkedSlot(index)]; }
  T& operator[](std::int64_t index) {
    own();
    return slots_[checkedSlot(index)];
  }
  // Overwrites the element at a newest-first index in place.
  void set(std::int64_t index, T value) {
    own();
    slots_[checkedSlot(index)] = std::move(value);
  }

  void addFast(T element) {
    own();
    head_ = head_ + 1 == static_cast<std::int64_t>(capacity_) ? 0 : head_ + 1;
    const auto slot = static_cast<std::size_t>(head_);
    // Until the ring first wraps, the head moves onto the first slot not yet constructed.
    if (slot == slots_.size()) {
      slots_.push_back(std::move(element));
      data_ = slots_.data();
    } else {
      slots_[slot] = std::move(element);
    }
    if (length_ < capacity_) ++length_;
  }
  void add(T element) { addFast(std::move(element)); }

  // Taken by reference: a live tick writes its candle straight into the newest slot, without a copy
  // on the way.
  void replaceLive(const T& element) { slots_[liveSlot()] = element; }
  void replaceLive(T&& element) { slots_[liveSlot()] = std::move(element); }

  // Stores the elements, in order, as successively older ones behind the current oldest, until the
  // ring is full; returns how many were stored. Older history is therefore passed newest first.
  template <typename Range>
  std::size_t insertOldest(const Range& elements) {
    own();
    std::size_t inserted = 0;
    for (const auto& element : elements) {
      if (length_ >= capacity_) break;
      const std::size_t slot = slotOf(static_cast<std::int64_t>(length_));
      // Older elements go behind the oldest, which can be a slot far beyond the constructed ones.
      if (slot >= slots_.size()) {
        slots_.resize(slot + 1);
        data_ = slots_.data();
      }
      slots_[slot] = element;
      ++length_;
      ++inserted;
    }
    return inserted;
  }

  // Empties the ring and destroys every element, so that none stays held; the capacity stays reserved.
  void clear() {
    head_ = -1;
    length_ = 0;
    if (borrowed_) {
      borrowed_ = false;
      slots_.reserve(capacity_);
    }
    slots_.clear();
    data_ = slots_.data();
  }

  // The newest element (the list's first) and the oldest (its last).
  const T& first() const {
    if (length_ == 0) throw StateError("No element");
    return data()[slotOf(0)];
  }
  const T& last() const {
    if (length_ == 0) throw StateError("No element");
    return data()[slotOf(static_cast<std::int64_t>(length_) - 1)];
  }

  bool contains(const T& value) const {
    for (const auto& e : *this) {
      if (e == value) return true;
    }
    return false;
  }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, length_); }

  // The elements from a newest-first index toward the newest, one `next` at a time: a pointer
  // that wraps at the end of the storage, for passes that read every element once. It never
  // checks for the newest; the caller reads at most index + 1 elements, while the ring is unchanged.
  class OldestFirstReader {
   public:
    const T& next() {
      const T& e = *at_;
      if (++at_ == end_) at_ = begin_;
      return e;
    }
    // The next `count` elements where they lie in one run of storage, else null (the ring wraps
    // among them).
    const T* run(std::size_t count) const {
      return static_cast<std::size_t>(end_ - at_) >= count ? at_ : nullptr;
    }
    // Moves past the next `count` elements (at most the ring's).
    void skip(std::size_t count) {
      const auto left = static_cast<std::size_t>(end_ - at_);
      at_ = count < left ? at_ + count : begin_ + (count - left);
    }

   private:
    friend class CircularBuffer;
    OldestFirstReader(const T* begin, const T* end, const T* at) : begin_(begin), end_(end), at_(at) {}
    const T* begin_;
    const T* end_;
    const T* at_;
  };
  OldestFirstReader readFromOldest(std::int64_t from) const {
    const T* begin = data();
    return OldestFirstReader(begin, begin + stored(), begin + checkedSlot(from));
  }

 private:
  static std::size_t checkedCapacity(std::size_t capacity) {
    if (capacity == 0) throw ArgumentError("CircularBuffer capacity must be at least 1");
    return capacity;
  }

  // Slot of newest-first index i, for 0 <= i <= length (length is the slot behind the oldest).
  // head - i never drops below -capacity, so one correction gives the non-negative modulo.
  std::size_t slotOf(std::int64_t i) const {
    std::int64_t s = head_ - i;
    if (s < 0) s += static_cast<std::int64_t>(capacity_);
    return static_cast<std::size_t>(s);
  }

  std::size_t checkedSlot(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(length_)) outOfBounds(index);
    return slotOf(index);
  }
  // Kept out of line, so that every read inlines to the check and the slot.
  [[noreturn]] [[gnu::cold]] [[gnu::noinline]] void outOfBounds(std::int64_t index) const {
    throw IndexError("Reverse relative index out of bounds", "index", index, static_cast<std::int64_t>(length_));
  }

  // The storage read: the borrowed history until the first change, then the ring's own slots.
  const T* data() const { return data_; }
  // Slots constructed (a borrowed history fills exactly its length).
  std::size_t stored() const { return borrowed_ ? length_ : slots_.size(); }
  // The newest slot, owned, for a replacement.
  std::size_t liveSlot() {
    if (length_ == 0) throw StateError("Cannot replace live item on an empty buffer. Add an item first.");
    own();
    // After insertOldest into an empty ring head is still -1, which is slot capacity - 1.
    return slotOf(0);
  }
  // Before a change: a borrowed history becomes the ring's own, the whole capacity reserved. Only
  // the first change copies, so the copy stays out of the writers' inlined code.
  void own() {
    if (borrowed_) [[unlikely]]
      copyBorrowed();
  }
  [[gnu::cold]] [[gnu::noinline]] void copyBorrowed() {
    slots_.reserve(capacity_);
    slots_.assign(data_, data_ + length_);
    data_ = slots_.data();
    borrowed_ = false;
  }

  std::vector<T> slots_;
  // Where the slots are read: `slots_.data()`, or the borrowed history.
  const T* data_ = nullptr;
  bool borrowed_ = false;
  std::size_t capacity_;
  std::int64_t head_ = -1;
  std::size_t length_ = 0;
};

}  // namespace zedevid
