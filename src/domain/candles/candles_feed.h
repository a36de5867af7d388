#pragma once

// The candle store of one market at one resolution: a newest-first ring of candles that takes
// histories, older pages and repaired gaps in bulk and live ticks one at a time, and announces every
// change on a synchronous stream, so that all listeners have run when the changing call returns.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/circular_buffer.h"
#include "domain/candles/resolution.h"
#include "domain/core/broadcast.h"
#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

// Listeners update incrementally for the single-candle changes and recompute for the bulk ones.
enum class FeedChangeType { none, onlyLastReplaced, appendedOne, appendedMany, prependedMany };

template <>
struct EnumTraits<FeedChangeType> {
  static constexpr std::string_view typeName = "FeedChangeType";
  static constexpr std::array<std::string_view, 5> names{"none", "onlyLastReplaced", "appendedOne", "appendedMany",
                                                         "prependedMany"};
};

// The bar a live tick at `time` belongs to: the first of the month or the Monday of the week
// (00:00 UTC, from the time's own calendar fields), else the time floored to a multiple of the
// resolution's length since the epoch, keeping the time's UTC flag.
DateTime toScaleBucket(const DateTime& time, Resolution resolution);

class CandlesFeed {
 public:
  static constexpr std::size_t kDefaultCapacity = 50'000;

  explicit CandlesFeed(std::size_t capacity = kDefaultCapacity);
  // A feed that starts with `history` (oldest first), taking its storage rather than copying it:
  // the long histories of a backtest would otherwise be held twice. No listener can have seen it.
  CandlesFeed(std::vector<Candle>&& history, std::size_t capacity);
  // A feed that reads `history` (oldest first) where it lies until its first change, which copies
  // it: analyses that replay one series many times at once share it instead of each holding a
  // copy. The history must outlive the feed or its first change.
  CandlesFeed(std::span<const Candle> history, std::size_t capacity);

  CandlesFeed(const CandlesFeed&) = delete;
  CandlesFeed& operator=(const CandlesFeed&) = delete;

  Broadcast<FeedChangeType>& onInfoChanged() { return changes_; }

  // Runs first on every live tick, before the candle is merged: results cached by candle index are
  // stale from then on. Hooks must not add further hooks while they run.
  SubscriptionId addTickHook(std::function<void()> hook);
  void removeTickHook(SubscriptionId id);

  // Newest-first read; outside 0 .. length - 1 it fails as the ring does.
  const Candle& operator[](std::int64_t index) const { return buffer_[index]; }
  std::optional<Candle> getCandleAt(std::int64_t index) const;

  bool isEmpty() const { return buffer_.isEmpty(); }
  bool isNotEmpty() const { return buffer_.isNotEmpty(); }
  std::size_t length() const { return buffer_.length(); }
  std::size_t capacity() const { return buffer_.capacity(); }

  // The newest candle (index 0) and the oldest; absent when empty.
  std::optional<Candle> last() const;
  std::optional<Candle> first() const;

  // All candles, oldest first.
  std::vector<Candle> candles() const;
  // Live newest-first view; reflects later changes.
  const CircularBuffer<Candle>& view() const { return buffer_; }
  // The candles from a newest-first index toward the newest, for a pass that reads each once.
  CircularBuffer<Candle>::OldestFirstReader readFromOldest(std::int64_t from) const {
    return buffer_.readFromOldest(from);
  }
  // Beside a pass over the candles from a newest-first index toward the newest: asks the memory for
  // the candles some way ahead of the pass, a candle at each `step`, so that they are in the cache
  // when the pass reads them. Taken where the pass works on what it read (its calculator, its
  // rows), so the loads overlap that work rather than hold it up.
  class ReadAhead {
   public:
    void step() { readAheadOf(candles_.next()); }

   private:
    friend class CandlesFeed;
    explicit ReadAhead(CircularBuffer<Candle>::OldestFirstReader candles) : candles_(candles) {}
    CircularBuffer<Candle>::OldestFirstReader candles_;
  };
  ReadAhead readAhead(std::int64_t from) const { return ReadAhead(buffer_.readFromOldest(from)); }
  // For a pass that reads the candles from the oldest and holds the one it reads: asks the memory
  // for the candle `after` + `kReadAhead` places on from `candle`, at its byte `at` (0: the line it
  // starts in; 64: the line with its open and close). Only a hint: an address past the storage is
  // never read.
  static constexpr std::size_t kReadAhead = 320;
  static void readAheadOf(const Candle& candle, std::size_t after = 0, std::size_t at = 0) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(&candle) +
                                                     (after + kReadAhead) * sizeof(Candle) + at));
  }
  // Candles at newest-first indexes start .. end - 1; requires 0 <= start < end <= length.
  std::vector<Candle> sublist(std::int64_t start, std::int64_t end) const;

  // Live tick of the source stream, for a feed of `resolution`.
  void onNewCandle(const Candle& candle, Resolution resolution);
  // Appends a history given oldest first; only the last `capacity` remain.
  void addAll(std::span<const Candle> candles);
  // Prepends older history given newest first, as far as the capacity allows.
  void insertOldest(std::span<const Candle> candles);
  // Merges by open time (the given candles win) and rebuilds; announces nothing, the callers
  // re-initialise themselves.
  void mergeCandles(std::span<const Candle> candles);
  void clear();
  // Closes the change stream; later changes still apply but are not announced.
  void dispose();

  std::int64_t version() const { return version_; }
  std::size_t lastChangeCount() const { return lastChangeCount_; }
  const std::optional<DateTime>& lastSourceOpenTime() const { return lastSourceOpenTime_; }
  double lastSourceVolume() const { return lastSourceVolume_; }

 private:
  void runTickHooks();
  void announce(FeedChangeType change) { changes_.emit(change); }
  Candle anchoredCopy(const Candle& tick, Resolution resolution) const;
  Candle mergedIntoNewest(const Candle& newest, const Candle& tick) const;
  std::int64_t bucketOf(const DateTime& time, Resolution resolution);

  CircularBuffer<Candle> buffer_;
  Broadcast<FeedChangeType> changes_;
  std::size_t lastChangeCount_ = 0;
  std::int64_t version_ = 0;
  std::optional<DateTime> lastSourceOpenTime_;
  double lastSourceVolume_ = 0.0;
  // The last fixed-length bucket worked out: the times from its start up to its length later fall
  // in it, so the ticks of a forming candle skip the division. A length of 0 holds nothing.
  std::int64_t bucketStart_ = 0;
  std::int64_t bucketLength_ = 0;
  Resolution bucketResolution_ = Resolution::MINUTE;

  std::vector<std::pair<SubscriptionId, std::function<void()>>> tickHooks_;
  SubscriptionId lastHookId_ = 0;
  bool runningHooks_ = false;
  bool hooksNeedCompaction_ = false;
};

}  // namespace zedevid
