#pragma once

// The open times of the ultra-high-volume candles as one append-only log per calculator, and the
// set each candle holds as a view of it: a prefix of the log plus at most one time of the forming
// candle kept in the view itself. Memory grows with the number of times, not with the square of it,
// and a candle's view never sees a time that came after it.
//
// The log stores its times in chunks that double in size and never move; its table of chunks has a
// fixed number of slots, so appending writes only slots beyond every view taken before and never
// reallocates what a view reads. Views may therefore be read on another thread (a deep clone's copy
// of the plot history) while the owner appends. A copy of the log shares the full chunks and copies
// the partly filled one, so the copy and the original append without touching each other's slots.
// Chunks may be made ahead (`reserve`), so a live append finds its room already there.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>

namespace zedevid {

namespace open_time_detail {

inline constexpr std::size_t kFirstChunk = 64;
// Chunk k holds kFirstChunk << k times; 48 chunks hold more times than memory can.
inline constexpr std::size_t kChunks = 48;

struct Storage {
  std::array<std::shared_ptr<std::int64_t[]>, kChunks> chunks;
};

inline std::size_t chunkOf(std::size_t i) {
  return static_cast<std::size_t>(std::bit_width(i / kFirstChunk + 1)) - 1;
}
inline std::size_t chunkStart(std::size_t k) { return kFirstChunk * ((std::size_t{1} << k) - 1); }
inline std::size_t chunkSize(std::size_t k) { return kFirstChunk << k; }

}  // namespace open_time_detail

// Open times in whole milliseconds since the Unix epoch, ascending (the order candles arrive in).
// An immutable value: copies are cheap and share the log.
class OpenTimeSet {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::int64_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::int64_t*;
    using reference = const std::int64_t&;

    const_iterator() = default;
    const_iterator(const OpenTimeSet* set, std::size_t i) : set_(set), i_(static_cast<difference_type>(i)) {}
    reference operator*() const { return (*set_)[static_cast<std::size_t>(i_)]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --i_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      i_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      i_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.i_ - b.i_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

   private:
    const OpenTimeSet* set_ = nullptr;
    difference_type i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::int64_t;
  using size_type = std::size_t;

  OpenTimeSet() = default;
  // A set of its own holding `times`.
  OpenTimeSet(std::initializer_list<std::int64_t> times);

  std::size_t size() const { return committed_ + (tail_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  // Oldest first; `i` must be below `size()`.
  const std::int64_t& operator[](std::size_t i) const {
    if (i < committed_) {
      const std::size_t k = open_time_detail::chunkOf(i);
      return storage_->chunks[k][i - open_time_detail::chunkStart(k)];
    }
    return *tail_;
  }
  const std::int64_t& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  friend bool operator==(const OpenTimeSet& a, const OpenTimeSet& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

 private:
  friend class OpenTimeLog;
  OpenTimeSet(std::shared_ptr<const open_time_detail::Storage> storage, std::size_t committed,
              std::optional<std::int64_t> tail)
      : storage_(std::move(storage)), committed_(committed), tail_(tail) {}

  std::shared_ptr<const open_time_detail::Storage> storage_;
  std::size_t committed_ = 0;
  std::optional<std::int64_t> tail_;
};

// The owner's side: appends times and hands out views. One thread. Copies (there is no move, so a
// log always has its storage) append independently.
class OpenTimeLog {
 public:
  OpenTimeLog() : storage_(std::make_shared<open_time_detail::Storage>()) {}
  OpenTimeLog(const OpenTimeLog& other) : storage_(copyOf(other)), size_(other.size_) {}
  OpenTimeLog& operator=(const OpenTimeLog& other) {
    if (this != &other) {
      storage_ = copyOf(other);
      size_ = other.size_;
    }
    return *this;
  }

  std::size_t size() const { return size_; }
  // Read in place: a view would take a share of the storage for one time, on every candle.
  std::optional<std::int64_t> back() const {
    if (size_ == 0) return std::nullopt;
    using namespace open_time_detail;
    const std::size_t k = chunkOf(size_ - 1);
    return storage_->chunks[k][size_ - 1 - chunkStart(k)];
  }

  void push(std::int64_t t) {
    using namespace open_time_detail;
    const std::size_t k = chunkOf(size_);
    const std::size_t slot = size_ - chunkStart(k);
    if (slot == 0 && !storage_->chunks[k]) storage_->chunks[k] = std::make_shared<std::int64_t[]>(chunkSize(k));
    storage_->chunks[k][slot] = t;
    ++size_;
  }

  // Makes the chunks that hold the first `count` times now, so pushing up to them allocates nothing.
  void reserve(std::size_t count) {
    using namespace open_time_detail;
    if (count == 0) return;
    const std::size_t last = std::min(chunkOf(count - 1), kChunks - 1);
    for (std::size_t k = 0; k <= last; ++k) {
      if (!storage_->chunks[k]) storage_->chunks[k] = std::make_shared<std::int64_t[]>(chunkSize(k));
    }
  }

  // Views taken before keep their times: a fresh storage, the old one stays with them.
  void clear() {
    storage_ = std::make_shared<open_time_detail::Storage>();
    size_ = 0;
  }

  OpenTimeSet view(std::optional<std::int64_t> tail = std::nullopt) const { return OpenTimeSet(storage_, size_, tail); }

 private:
  static std::shared_ptr<open_time_detail::Storage> copyOf(const OpenTimeLog& other) {
    using namespace open_time_detail;
    auto storage = std::make_shared<Storage>(*other.storage_);
    // The chunk the next time goes to, and every chunk made ahead after it, are the ones either
    // side writes to again: the copy keeps only the filled part of the first, and none of the rest.
    const std::size_t k = chunkOf(other.size_);
    for (std::size_t j = k; j < kChunks; ++j) storage->chunks[j].reset();
    const std::size_t filled = other.size_ - chunkStart(k);
    if (filled > 0) {
      auto chunk = std::make_shared<std::int64_t[]>(chunkSize(k));
      for (std::size_t i = 0; i < filled; ++i) chunk[i] = other.storage_->chunks[k][i];
      storage->chunks[k] = std::move(chunk);
    }
    return storage;
  }

  std::shared_ptr<open_time_detail::Storage> storage_;
  std::size_t size_ = 0;
};

inline OpenTimeSet::OpenTimeSet(std::initializer_list<std::int64_t> times) {
  OpenTimeLog log;
  for (const std::int64_t t : times) log.push(t);
  *this = log.view();
}

}  // namespace zedevid
