#pragma once

// Results of conditions and composites per (candle index, object, trade), and the alignment of
// candles against other feeds, for one evaluator: the trade controller or the replay that evaluates.
// Never shared between evaluators or threads, so two controllers on the same strategy cannot see
// each other's answers. Keys are stable numbers handed out here, never object addresses.
//
// Emptied on every live tick (the feed's tick hook), at the start of every replay and after a
// background simulation; the numbers it handed out stay valid across clears.
//
// A replay asks for every object at every candle, so the answers without a trade live in one flat
// column per object indexed by candle; answers for a trade, which come and go with the trade, live
// in an open-addressing table. Neither allocates per answer, and clearing costs what was written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zedevid {

class Trade;

class ConditionMemo {
 public:
  ConditionMemo() = default;

  // Identity numbers for live atomic conditions: monotonic, never reused by this memo.
  std::uint64_t nextObjectId() { return ++lastObjectId_; }
  // The stable number of a composite's stored id: composites with the same id share results.
  std::uint64_t compositeKey(std::string_view compositeId);
  // An object number for the atomic conditions of one content description: the same text gives
  // the same number, drawn from the identity numbers so it meets no live condition's.
  std::uint64_t atomicContentKey(std::string_view content);
  // The slot of the trade a condition is asked for: 0 without a trade, else one number per trade id.
  std::uint32_t tradeSlot(const Trade* trade);

  std::optional<bool> findAtomic(std::int64_t index, std::uint64_t object, std::uint32_t tradeSlot) const {
    return atomic_.find(index, object, tradeSlot);
  }
  void storeAtomic(std::int64_t index, std::uint64_t object, std::uint32_t tradeSlot, bool result) {
    atomic_.store(index, object, tradeSlot, result);
  }
  std::optional<bool> findComposite(std::int64_t index, std::uint64_t composite, std::uint32_t tradeSlot) const {
    return composite_.find(index, composite, tradeSlot);
  }
  void storeComposite(std::int64_t index, std::uint64_t composite, std::uint32_t tradeSlot, bool result) {
    composite_.store(index, composite, tradeSlot, result);
  }

  // Index of another feed (named by `feedKey`: symbol and timeframe) aligned with the base candle
  // that opened at `baseOpenMs`.
  std::optional<std::int64_t> findAligned(std::string_view feedKey, std::int64_t baseOpenMs) const;
  void storeAligned(std::string_view feedKey, std::int64_t baseOpenMs, std::int64_t index);

  // Forgets every result and alignment; nothing to do when nothing was stored since the last clear,
  // as on most bars of a replay whose reasons are answered by plans.
  void clear() {
    if (!empty()) clearStored();
  }
  // Nothing stored since the last clear.
  bool empty() const { return atomic_.empty() && composite_.empty() && aligned_.empty(); }

  std::size_t atomicEntries() const { return atomic_.size(); }
  std::size_t compositeEntries() const { return composite_.size(); }

 private:
  // Answers of one kind of object: dense columns for trade slot 0, a probing table for the rest.
  class Results {
   public:
    std::optional<bool> find(std::int64_t index, std::uint64_t object, std::uint32_t slot) const {
      if (slot == 0 && object < columns_.size() && index >= 0) {
        const Column& c = columns_[object];
        const auto at = static_cast<std::uint64_t>(index);
        if (at < c.cells.size()) {
          const std::uint8_t v = c.cells[at];
          if (v != 0) return v == 2;
          return std::nullopt;
        }
        if (index < kDenseLimit) return std::nullopt;
      }
      return findSparse(index, object, slot);
    }
    void store(std::int64_t index, std::uint64_t object, std::uint32_t slot, bool result);
    void clear();
    std::size_t size() const { return denseCount_ + sparseCount_; }
    // Nothing stored since the last clear.
    bool empty() const { return touched_.empty() && sparseCount_ == 0; }

   private:
    // Candle indexes beyond this go to the table, so a stray index cannot size a column.
    static constexpr std::int64_t kDenseLimit = std::int64_t{1} << 26;
    // Objects numbered beyond this go to the table too.
    static constexpr std::uint64_t kDenseObjects = 1u << 20;

    struct Column {
      std::vector<std::uint8_t> cells;  // 0 unknown, 1 false, 2 true
      std::uint64_t lo = UINT64_MAX;    // written range, for clearing
      std::uint64_t hi = 0;
    };
    struct Entry {
      std::int64_t index = 0;
      std::uint64_t object = 0;
      std::uint32_t slot = 0;
      std::uint32_t stamp = 0;  // live when equal to the table's stamp
      bool value = false;
    };
    std::optional<bool> findSparse(std::int64_t index, std::uint64_t object, std::uint32_t slot) const;
    void storeSparse(std::int64_t index, std::uint64_t object, std::uint32_t slot, bool result);
    void grow();
    static std::size_t hash(std::int64_t index, std::uint64_t object, std::uint32_t slot);

    std::vector<Column> columns_;
    std::vector<std::uint64_t> touched_;  // columns written since the last clear
    std::size_t denseCount_ = 0;
    std::vector<Entry> table_;  // size a power of two, at most half full
    std::uint32_t stamp_ = 1;
    std::size_t sparseCount_ = 0;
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
  void clearStored();
  std::optional<std::uint64_t> findText(std::string_view text) const;
  std::uint64_t internText(std::string_view text);

  std::uint64_t lastObjectId_ = 0;
  std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>> texts_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> tradeSlots_;
  std::unordered_map<std::string, std::uint64_t, TextHash, std::equal_to<>> contentKeys_;
  const Trade* lastTrade_ = nullptr;
  std::string lastTradeId_;
  std::uint32_t lastTradeSlot_ = 0;
  Results atomic_;
  Results composite_;
  std::unordered_map<AlignKey, std::int64_t, AlignHash> aligned_;
};

}  // namespace zedevid
