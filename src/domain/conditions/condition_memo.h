#pragma once

// Results of conditions and composites per (candle index, object, trade), and the alignment of
// candles against other feeds, for one evaluator: the trade controller or the replay that evaluates.
// Never shared between evaluators or threads, so two controllers on the same strategy cannot see
// each other's answers. Keys are stable numbers handed out here, never object addresses.
//
// Emptied on every live tick (the feed's tick hook), at the start of every replay and after a
// background simulation; the numbers it handed out stay valid across clears.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zedevid {

class Trade;

class ConditionMemo {
 public:
  ConditionMemo();

  // Identity numbers for live atomic conditions: monotonic, never reused by this memo.
  std::uint64_t nextObjectId() { return ++lastObjectId_; }
  // The stable number of a composite's stored id: composites with the same id share results.
  std::uint64_t compositeKey(std::string_view compositeId);
  // The slot of the trade a condition is asked for: 0 without a trade, else one number per trade id.
  std::uint32_t tradeSlot(const Trade* trade);

  std::optional<bool> findAtomic(std::int64_t index, std::uint64_t object, std::uint32_t tradeSlot) const;
  void storeAtomic(std::int64_t index, std::uint64_t object, std::uint32_t tradeSlot, bool result);
  std::optional<bool> findComposite(std::int64_t index, std::uint64_t composite, std::uint32_t tradeSlot) const;
  void storeComposite(std::int64_t index, std::uint64_t composite, std::uint32_t tradeSlot, bool result);

  // Index of another feed (named by `feedKey`: symbol and timeframe) aligned with the base candle
  // that opened at `baseOpenMs`.
  std::optional<std::int64_t> findAligned(std::string_view feedKey, std::int64_t baseOpenMs) const;
  void storeAligned(std::string_view feedKey, std::int64_t baseOpenMs, std::int64_t index);

  // Forgets every result and alignment.
  void clear();

  std::size_t atomicEntries() const { return atomic_.size(); }
  std::size_t compositeEntries() const { return composite_.size(); }

 private:
  struct Key {
    std::int64_t index;
    std::uint64_t object;
    std::uint32_t trade;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  struct AlignKey {
    std::uint64_t feed;
    std::int64_t openMs;
    bool operator==(const AlignKey&) const = default;
  };
  struct AlignHash {
    std::size_t operator()(const AlignKey& k) const noexcept;
  };
  std::optional<std::uint64_t> findText(std::string_view text) const;
  std::uint64_t internText(std::string_view text);

  std::uint64_t lastObjectId_ = 0;
  std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>> texts_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> tradeSlots_;
  std::unordered_map<Key, bool, KeyHash> atomic_;
  std::unordered_map<Key, bool, KeyHash> composite_;
  std::unordered_map<AlignKey, std::int64_t, AlignHash> aligned_;
};

}  // namespace zedevid
