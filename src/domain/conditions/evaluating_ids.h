#pragma once

// The keys under evaluation in one evaluation tree: a condition or composite that meets its own key
// again is inside a cycle and answers from the memo or false. Trees are shallow, so the keys live in
// place and only a deep tree spills to the heap.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace zedevid {

// One entry: a live object's identity number (atomic conditions) or interned id (composites), with
// the slot of the trade it is asked for (0 for none; composites always 0, their guard names no trade).
struct EvaluationKey {
  enum class Kind : std::uint8_t { atomic, composite };
  Kind kind = Kind::atomic;
  std::uint32_t tradeSlot = 0;
  std::uint64_t object = 0;

  bool operator==(const EvaluationKey&) const = default;
};

class EvaluatingIds {
 public:
  // Every evaluation from the outside makes a fresh set, so making one must cost nothing: the
  // inline keys stay unwritten until inserted.
  EvaluatingIds() {}  // NOLINT(modernize-use-equals-default): `= default` would zero the keys
  EvaluatingIds(const EvaluatingIds& other);
  EvaluatingIds& operator=(const EvaluatingIds& other);

  bool contains(const EvaluationKey& key) const {
    const std::size_t n = count_ < kInline ? count_ : kInline;
    for (std::size_t i = 0; i < n; ++i) {
      if (inline_[i] == key) return true;
    }
    return count_ > kInline && containsSpilled(key);
  }
  void insert(const EvaluationKey& key) {
    if (count_ < kInline) {
      new (&inline_[count_]) EvaluationKey(key);
      ++count_;
    } else {
      insertSpilled(key);
    }
  }
  // Removes the newest equal key; evaluation inserts and removes in nested order.
  void erase(const EvaluationKey& key) {
    if (count_ > 0 && count_ <= kInline && inline_[count_ - 1] == key) {
      --count_;
      return;
    }
    eraseSlow(key);
  }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

 private:
  static constexpr std::size_t kInline = 16;
  bool containsSpilled(const EvaluationKey& key) const;
  void insertSpilled(const EvaluationKey& key);
  void eraseSlow(const EvaluationKey& key);

  // Only the first min(count_, kInline) keys are ever read.
  union {
    EvaluationKey inline_[kInline];
  };
  std::size_t count_ = 0;
  std::vector<EvaluationKey> overflow_;
};

}  // namespace zedevid
