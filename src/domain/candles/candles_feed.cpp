#include "domain/candles/candles_feed.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "domain/core/errors.h"
#include "domain/core/memory_hint.h"

namespace zedevid {

DateTime toScaleBucket(const DateTime& time, Resolution resolution) {
  if (resolution == Resolution::MONTH) {
    const CalendarFields f = time.fields();
    return DateTime::utc(f.year, f.month, 1);
  }
  if (resolution == Resolution::WEEK) {
    const CalendarFields f = time.fields();
    // Days below 1 roll into the previous month.
    return DateTime::utc(f.year, f.month, f.day - (f.weekday - 1));
  }
  // Floored rather than truncated, so that times before the epoch land on their own bar too.
  const std::int64_t step = resolutionDuration(resolution).count();
  const std::int64_t us = time.microsecondsSinceEpoch();
  std::int64_t q = us / step;
  if (us % step < 0) --q;
  return DateTime::fromMicrosecondsSinceEpoch(q * step, time.isUtc());
}

namespace {

// The storage of a feed longer than a chart's is asked for huge pages, as the parser's candle lists
// are: a pass over its candles then crosses a page every 21,000 candles instead of every 42. A
// chart's feed keeps small pages, so that one holding few candles takes little memory.
std::vector<Candle> storageFor(std::size_t capacity) {
  std::vector<Candle> storage;
  if (capacity > CandlesFeed::kDefaultCapacity) {
    storage.reserve(capacity);
    adviseHugePages(storage.data(), capacity * sizeof(Candle));
  }
  return storage;
}

}  // namespace

CandlesFeed::CandlesFeed(std::size_t capacity) : buffer_(storageFor(capacity), capacity) {}

CandlesFeed::CandlesFeed(std::vector<Candle>&& history, std::size_t capacity)
    : buffer_(std::move(history), capacity) {}

CandlesFeed::CandlesFeed(std::span<const Candle> history, std::size_t capacity) : buffer_(history, capacity) {}

SubscriptionId CandlesFeed::addTickHook(std::function<void()> hook) {
  // Growing the list would move the hook that is running.
  if (runningHooks_) throw StateError("Cannot add a tick hook while the tick hooks run");
  const SubscriptionId id = ++lastHookId_;
  tickHooks_.emplace_back(id, std::move(hook));
  return id;
}

void CandlesFeed::removeTickHook(SubscriptionId id) {
  if (runningHooks_) {
    // Only disarm while running; the entry goes after the run.
    for (auto& [hookId, hook] : tickHooks_) {
      if (hookId == id) {
        hookId = 0;
        hooksNeedCompaction_ = true;
      }
    }
    return;
  }
  std::erase_if(tickHooks_, [id](const auto& entry) { return entry.first == id; });
}

void CandlesFeed::runTickHooks() {
  // Ends the run also when a hook throws.
  struct RunGuard {
    CandlesFeed& feed;
    explicit RunGuard(CandlesFeed& f) : feed(f) { feed.runningHooks_ = true; }
    ~RunGuard() {
      feed.runningHooks_ = false;
      if (feed.hooksNeedCompaction_) {
        std::erase_if(feed.tickHooks_, [](const auto& entry) { return entry.first == 0; });
        feed.hooksNeedCompaction_ = false;
      }
    }
  } guard(*this);
  for (const auto& [id, hook] : tickHooks_) {
    if (id != 0 && hook) hook();
  }
}

std::optional<Candle> CandlesFeed::getCandleAt(std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(buffer_.length())) return std::nullopt;
  return buffer_[index];
}

std::optional<Candle> CandlesFeed::last() const {
  if (buffer_.isEmpty()) return std::nullopt;
  return buffer_[0];
}

std::optional<Candle> CandlesFeed::first() const {
  if (buffer_.isEmpty()) return std::nullopt;
  return buffer_[static_cast<std::int64_t>(buffer_.length()) - 1];
}

std::vector<Candle> CandlesFeed::candles() const {
  std::vector<Candle> out;
  out.reserve(buffer_.length());
  for (std::int64_t i = static_cast<std::int64_t>(buffer_.length()) - 1; i >= 0; --i) out.push_back(buffer_[i]);
  return out;
}

std::vector<Candle> CandlesFeed::sublist(std::int64_t start, std::int64_t end) const {
  const auto len = static_cast<std::int64_t>(buffer_.length());
  if (start < 0 || start >= end || end > len) {
    throw RangeError("Invalid sublist range: " + std::to_string(start) + " to " + std::to_string(end) +
                     " (length: " + std::to_string(len) + ")");
  }
  std::vector<Candle> out;
  out.reserve(static_cast<std::size_t>(end - start));
  for (std::int64_t i = start; i < end; ++i) out.push_back(buffer_[i]);
  return out;
}

Candle CandlesFeed::anchoredCopy(const Candle& tick, Resolution resolution) const {
  if (resolution == Resolution::MINUTE) return tick;
  const DateTime bucket = toScaleBucket(tick.openTime(), resolution);
  CandleChanges changes;
  changes.openTime = bucket;
  changes.closeTime = bucket.add(resolutionDuration(resolution));
  return tick.copyWith(changes);
}

Candle CandlesFeed::mergedIntoNewest(const Candle& newest, const Candle& tick) const {
  // A source candle that comes again carries its cumulative volume; a new source candle, or one
  // whose volume went down, contributes its whole volume.
  const bool sameSource = lastSourceOpenTime_ && lastSourceOpenTime_->isAtSameMomentAs(tick.openTime()) &&
                          tick.volume() >= lastSourceVolume_;
  const double increment = sameSource ? tick.volume() - lastSourceVolume_ : tick.volume();
  CandleChanges changes;
  changes.high = tick.high() > newest.high() ? tick.high() : newest.high();
  changes.low = tick.low() < newest.low() ? tick.low() : newest.low();
  changes.close = tick.close();
  changes.ask = tick.ask();
  changes.bid = tick.bid();
  changes.volume = newest.volume() + increment;
  return newest.copyWith(changes);
}

std::int64_t CandlesFeed::bucketOf(const DateTime& time, Resolution resolution) {
  const std::int64_t t = time.microsecondsSinceEpoch();
  // Unsigned once t is known to be at or after the start: the difference cannot overflow.
  if (resolution == bucketResolution_ && t >= bucketStart_ &&
      static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(bucketStart_) <
          static_cast<std::uint64_t>(bucketLength_)) {
    return bucketStart_;
  }
  const std::int64_t bucket = toScaleBucket(time, resolution).microsecondsSinceEpoch();
  // Months and weeks follow the calendar of the time's own zone, not a fixed length.
  if (resolution != Resolution::MONTH && resolution != Resolution::WEEK) {
    bucketResolution_ = resolution;
    bucketStart_ = bucket;
    bucketLength_ = resolutionDuration(resolution).count();
  }
  return bucket;
}

void CandlesFeed::onNewCandle(const Candle& candle, Resolution resolution) {
  if (!tickHooks_.empty()) runTickHooks();
  ++version_;

  FeedChangeType change = FeedChangeType::none;
  if (buffer_.isEmpty()) {
    buffer_.addFast(anchoredCopy(candle, resolution));
    change = FeedChangeType::appendedOne;
  } else {
    const std::int64_t bucket = bucketOf(candle.openTime(), resolution);
    const Candle& newest = buffer_[0];
    const std::int64_t newestOpen = newest.openTime().microsecondsSinceEpoch();
    if (bucket == newestOpen) {
      if (resolution == Resolution::MINUTE) {
        buffer_.replaceLive(candle);
      } else {
        buffer_.replaceLive(mergedIntoNewest(newest, candle));
      }
      change = FeedChangeType::onlyLastReplaced;
    } else if (bucket > newestOpen) {
      // Missing buckets in between stay missing.
      buffer_.addFast(anchoredCopy(candle, resolution));
      change = FeedChangeType::appendedOne;
    }
    // An earlier bucket is a late tick for an older bar: ignored.
  }

  lastSourceOpenTime_ = candle.openTime();
  lastSourceVolume_ = candle.volume();
  announce(change);
}

void CandlesFeed::addAll(std::span<const Candle> candles) {
  for (const Candle& c : candles) buffer_.addFast(c);
  lastChangeCount_ = candles.size();
  announce(FeedChangeType::appendedMany);
}

void CandlesFeed::insertOldest(std::span<const Candle> candles) {
  lastChangeCount_ = buffer_.insertOldest(candles);
  if (lastChangeCount_ > 0) announce(FeedChangeType::prependedMany);
}

void CandlesFeed::mergeCandles(std::span<const Candle> candles) {
  if (candles.empty()) return;

  // Keyed by open time with its UTC flag, in first-insertion order; given candles replace stored
  // ones and the last of several given ones wins.
  std::vector<Candle> merged;
  merged.reserve(buffer_.length() + candles.size());
  std::unordered_map<DateTime, std::size_t> position;
  position.reserve(buffer_.length() + candles.size());
  auto put = [&](const Candle& c) {
    auto [it, inserted] = position.try_emplace(c.openTime(), merged.size());
    if (inserted) {
      merged.push_back(c);
    } else {
      merged[it->second] = c;
    }
  };
  for (const Candle& c : buffer_) put(c);
  for (const Candle& c : candles) put(c);

  std::stable_sort(merged.begin(), merged.end(),
                   [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); });

  const std::size_t keep = std::min(merged.size(), buffer_.capacity());
  buffer_.clear();
  for (std::size_t i = merged.size() - keep; i < merged.size(); ++i) buffer_.addFast(merged[i]);
  lastChangeCount_ = keep;
}

void CandlesFeed::clear() {
  buffer_.clear();
  lastChangeCount_ = 0;
  announce(FeedChangeType::none);
}

void CandlesFeed::dispose() { changes_.close(); }

}  // namespace zedevid
