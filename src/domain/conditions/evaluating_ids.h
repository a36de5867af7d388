#pragma once

// The keys under evaluation in one evaluation tree: a condition or composite that meets its own key
// again is inside a cycle and answers from the memo or false. Trees are shallow, so the keys live in
// place and only a deep tree spills to the heap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zedevid {

// One entry: a live object's identity number (atomic conditions) or interned id (composites), with
// the slot of the trade it is asked for (0 for none).
struct EvaluationKey {
  enum class Kind : std::uint8_t { atomic, composite };
  Kind kind = Kind::atomic;
  std::uint32_t tradeSlot = 0;
  std::uint64_t object = 0;

  bool operator==(const EvaluationKey&) const = default;
};

class EvaluatingIds {
 public:
  bool contains(const EvaluationKey& key) const;
  void insert(const EvaluationKey& key);
  // Removes the newest equal key; evaluation inserts and removes in nested order.
  void erase(const EvaluationKey& key);
  std::size_t size() const { return count_ < kInline ? count_ : kInline + overflow_.size(); }
  bool empty() const { return count_ == 0; }

 private:
  static constexpr std::size_t kInline = 16;
  std::array<EvaluationKey, kInline> inline_{};
  std::size_t count_ = 0;
  std::vector<EvaluationKey> overflow_;
};

}  // namespace zedevid
