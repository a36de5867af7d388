/*
 * Maps logical positions, oldest first, onto ring storage through `slot()`, which offsets by
 * `start_` and wraps once. Both readers hold only a pointer to the buffer, so it must outlive
 * them. Extremes and sums are rescanned on each call.
 */
#include "domain/indicators/rolling/rolling_buffer.h"

#include <algorithm>

namespace zedevid {

bool RollingBufferIterator::moveNext() {
  ++position_;
  // The count is read afresh on each step; at the end, `current_` keeps the last value read.
  if (position_ >= static_cast<std::int64_t>(buffer_->count())) return false;
  current_ = (*buffer_)[position_];
  return true;
}

double RollingBufferIterable::const_iterator::operator*() const {
  // The index check makes dereferencing the end iterator throw `IndexError`.
  return (*buffer_)[static_cast<std::int64_t>(index_)];
}

std::size_t RollingBufferIterable::length() const { return buffer_->count(); }
double RollingBufferIterable::first() const { return buffer_->first(); }
double RollingBufferIterable::last() const { return buffer_->last(); }

std::vector<double> RollingBufferIterable::toList() const {
  std::vector<double> out;
  out.reserve(buffer_->count());
  for (double v : *this) out.push_back(v);
  return out;
}

std::size_t RollingBuffer::checkedCapacity(std::size_t capacity) {
  if (capacity == 0) throw ArgumentError("RollingBuffer capacity must be at least 1");
  return capacity;
}

void RollingBuffer::resize(std::size_t n) {
  if (n == capacity_) return;
  // A zero size throws here, before any member has changed.
  std::vector<double> next(checkedCapacity(n), 0.0);
  const std::size_t k = std::min(count_, n);
  // `slot()` still needs the old `start_` and `capacity_`. With `count_` 5 and `n` 3, positions 2,
  // 3, 4 land in slots 0, 1, 2.
  for (std::size_t i = 0; i < k; ++i) next[i] = buf_[slot(count_ - k + i)];
  buf_ = std::move(next);
  capacity_ = n;
  start_ = 0;
  count_ = k;
}

double RollingBuffer::first() const {
  if (count_ == 0) throw StateError("No element");
  return buf_[start_];
}

double RollingBuffer::last() const {
  if (count_ == 0) throw StateError("No element");
  return buf_[slot(count_ - 1)];
}

double RollingBuffer::min() const {
  if (count_ == 0) throw StateError("No element");
  double result = buf_[start_];
  for (std::size_t i = 1; i < count_; ++i) {
    const double v = buf_[slot(i)];
    if (v < result) result = v;
  }
  return result;
}

double RollingBuffer::max() const {
  if (count_ == 0) throw StateError("No element");
  double result = buf_[start_];
  for (std::size_t i = 1; i < count_; ++i) {
    const double v = buf_[slot(i)];
    if (v > result) result = v;
  }
  return result;
}

double RollingBuffer::sum() const {
  double total = 0.0;
  // An empty ring gives 0.0, where `min` and `max` throw.
  for (std::size_t i = 0; i < count_; ++i) total += buf_[slot(i)];
  return total;
}

void RollingBuffer::copyFrom(const RollingBuffer& other) {
  if (this == &other) return;
  // Copying storage may throw, so it precedes the position fields.
  buf_ = other.buf_;
  capacity_ = other.capacity_;
  start_ = other.start_;
  count_ = other.count_;
}

}  // namespace zedevid
