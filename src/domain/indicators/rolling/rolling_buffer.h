#pragma once

// A fixed-capacity ring of doubles read from the oldest value (index 0 = oldest), the window in
// which indicators keep their last values. `CircularBuffer` is the newest-first ring of any element;
// the two are used side by side, so mind the direction of each index.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "domain/core/errors.h"

namespace zedevid {

class RollingBuffer;

// Oldest-to-newest walk over a buffer, starting before the first value.
class RollingBufferIterator {
 public:
  explicit RollingBufferIterator(const RollingBuffer& buffer) : buffer_(&buffer) {}
  bool moveNext();
  double current() const { return current_; }

 private:
  const RollingBuffer* buffer_;
  std::int64_t position_ = -1;
  double current_ = 0.0;
};

// A read-only live view of a buffer: it sees later changes of the buffer.
class RollingBufferIterable {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = double;
    using difference_type = std::ptrdiff_t;
    using pointer = const double*;
    using reference = double;

    const_iterator() = default;
    double operator*() const;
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
    friend class RollingBufferIterable;
    const_iterator(const RollingBuffer* buffer, std::size_t index) : buffer_(buffer), index_(index) {}
    const RollingBuffer* buffer_ = nullptr;
    std::size_t index_ = 0;
  };

  explicit RollingBufferIterable(const RollingBuffer& buffer) : buffer_(&buffer) {}

  RollingBufferIterator iterator() const { return RollingBufferIterator(*buffer_); }
  std::size_t length() const;
  bool isEmpty() const { return length() == 0; }
  bool isNotEmpty() const { return length() != 0; }
  double first() const;
  double last() const;
  std::vector<double> toList() const;

  const_iterator begin() const { return const_iterator(buffer_, 0); }
  const_iterator end() const { return const_iterator(buffer_, length()); }

 private:
  const RollingBuffer* buffer_;
};

class RollingBuffer {
 public:
  // A ring needs at least one slot; a capacity below 1 is rejected.
  explicit RollingBuffer(std::size_t capacity) : buf_(checkedCapacity(capacity), 0.0), capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t count() const { return count_; }
  std::size_t length() const { return count_; }
  bool isEmpty() const { return count_ == 0; }
  bool isNotEmpty() const { return count_ != 0; }
  bool isFull() const { return count_ == capacity_; }

  // Appends as the newest value; a full ring drops its oldest.
  void push(double value) {
    if (count_ < capacity_) {
      buf_[slot(count_)] = value;
      ++count_;
    } else {
      buf_[start_] = value;
      start_ = start_ + 1 == capacity_ ? 0 : start_ + 1;
    }
  }

  // Overwrites the newest value; an empty ring takes it as its first.
  void replaceLast(double value) {
    if (count_ == 0) {
      push(value);
    } else {
      buf_[slot(count_ - 1)] = value;
    }
  }

  // Keeps the newest min(count, n) values, laid out again from slot 0.
  void resize(std::size_t n);

  // The i-th value from the oldest.
  double operator[](std::int64_t i) const { return buf_[slot(checkedIndex(i))]; }
  // The i-th value from the newest.
  double elementAtFromEnd(std::int64_t i) const { return buf_[slot(count_ - 1 - checkedIndex(i))]; }

  double first() const;
  double last() const;
  // A value replaces the running result only when strictly smaller (larger), so a NaN never
  // replaces a number and a NaN in the oldest position stays the result.
  double min() const;
  double max() const;
  // Oldest to newest from 0.0.
  double sum() const;

  RollingBufferIterable values() const { return RollingBufferIterable(*this); }

  // Takes the other ring's layout and a copy of its storage; nothing is shared afterwards.
  void copyFrom(const RollingBuffer& other);
  // Forgets the values; the storage is left as it is.
  void clear() {
    start_ = 0;
    count_ = 0;
  }

 private:
  static std::size_t checkedCapacity(std::size_t capacity);
  std::size_t slot(std::size_t i) const {
    const std::size_t s = start_ + i;
    return s >= capacity_ ? s - capacity_ : s;
  }
  std::size_t checkedIndex(std::int64_t i) const {
    if (i < 0 || i >= static_cast<std::int64_t>(count_)) {
      throw IndexError("Index out of range", "index", i, static_cast<std::int64_t>(count_));
    }
    return static_cast<std::size_t>(i);
  }

  std::vector<double> buf_;
  std::size_t capacity_;
  std::size_t start_ = 0;
  std::size_t count_ = 0;
};

}  // namespace zedevid
