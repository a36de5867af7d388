#include "domain/indicators/structure/rolling_msb_ob.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
constexpr std::size_t kBoxesPerKind = 5;

PlotSegment segment(std::int64_t start, double startPrice, std::int64_t end, double endPrice, double width,
                    bool labelAbove) {
  PlotSegment s;
  s.startIndex = start;
  s.startPrice = startPrice;
  s.endIndex = end;
  s.endPrice = endPrice;
  s.width = width;
  s.labelAbove = labelAbove;
  return s;
}

}  // namespace

RollingMsbOb::RollingMsbOb(MsbObConfig config) : config_(config) {
  // A window of no candle has no extreme; one candle is the smallest that means something.
  config_.zigzagLen = std::max(1, config_.zigzagLen);
  reset();
}

void RollingMsbOb::reset() {
  trend_ = 1;
  market_ = 1;
  previousToUp_ = false;
  previousToDown_ = false;
  trackedLow_ = kLargest;
  trackedLowSerial_ = 0;
  trackedHigh_ = -kLargest;
  trackedHighSerial_ = 0;
  for (int i = 0; i < 2; ++i) {
    highPoints_[i] = 0.0;
    highSerials_[i] = 0;
    lowPoints_[i] = 0.0;
    lowSerials_[i] = 0;
  }
  const std::size_t slots = static_cast<std::size_t>(config_.zigzagLen) + 1;
  l0History_ = SerialRing(slots);
  h0History_ = SerialRing(slots);
  lastMarketLow_ = 0.0;
  lastMarketHigh_ = 0.0;
  bullishOb_ = bearishOb_ = bullishBreaker_ = bearishBreaker_ = Block{};
  recentHighs_.reset(static_cast<std::size_t>(config_.zigzagLen));
  recentLows_.reset(static_cast<std::size_t>(config_.zigzagLen));
  boxes_.clear();
  closeBounds_ = CloseBounds{};
  boxesRight_ = 0;
  boxesReachRight_ = 0;
  segments_.clear();
  newestSerial_ = -1;
  oldestSerial_ = 0;
  kept_.clear();
  keptBase_ = 0;
  upSerials_.clear();
  downSerials_.clear();
  walks_ = {};
  ++version_;
}

void RollingMsbOb::shiftIndices(std::int64_t n) {
  if (n == 0) return;
  oldestSerial_ -= n;
  ++version_;
}

const RollingMsbOb::Kept* RollingMsbOb::keptAt(std::int64_t serial) const {
  if (serial < keptBase_ || serial >= keptBase_ + static_cast<std::int64_t>(kept_.size())) return nullptr;
  return &kept_[static_cast<std::size_t>(serial - keptBase_)];
}

const RollingMsbOb::Block& RollingMsbOb::filtered(std::size_t asker, std::int64_t from, std::int64_t to,
                                                  bool bearish) const {
  const std::int64_t lo = std::min(from, to);
  const std::int64_t hi = std::max(from, to);
  // The swings move now and then: a walk asked again, over candles that were all kept then and still
  // are, finds what it found.
  FilteredWalk& w = walks_[asker];
  if (w.known && w.from == from && w.to == to && w.bearish == bearish && hi <= w.newest && lo >= keptBase_) {
    return w.found;
  }
  w.from = from;
  w.to = to;
  w.newest = newestSerial_;
  w.bearish = bearish;
  w.known = true;
  searchFiltered(from, to, bearish, w.found);
  return w.found;
}

namespace {

// std::lower_bound over sorted serials, with selects in place of its branches: where the search
// ends is a coin toss on prices.
const std::int64_t* firstNotBelow(const std::int64_t* base, std::size_t length, std::int64_t v) {
  if (length == 0) return base;
  while (length > 1) {
    const std::size_t half = length / 2;
    base += base[half - 1] < v ? half : 0;
    length -= half;
  }
  return base + (*base < v ? 1 : 0);
}

}  // namespace

void RollingMsbOb::searchFiltered(std::int64_t from, std::int64_t to, bool bearish, Block& out) const {
  // The walk's last candle of the direction: the newest of the span walking forward, the oldest
  // walking back; the serials of each direction are kept in order, so a search finds it.
  const FrontQueue<std::int64_t>& serials = bearish ? downSerials_ : upSerials_;
  const std::int64_t lo = std::min(from, to);
  const std::int64_t hi = std::max(from, to);
  std::int64_t s = 0;
  const Kept* k = nullptr;
  if (to >= from) {
    // The first above `hi`: serials are far below the largest integer.
    const auto it = firstNotBelow(serials.begin(), serials.size(), hi + 1);
    if (it != serials.begin() && *(it - 1) >= lo) {
      s = *(it - 1);
      k = keptAt(s);
    }
  } else {
    const auto it = firstNotBelow(serials.begin(), serials.size(), lo);
    if (it != serials.end() && *it <= hi) {
      s = *it;
      k = keptAt(s);
    }
  }
  out.serial = k != nullptr ? s : 0;
  out.high = k != nullptr ? k->high : 0.0;
  out.low = k != nullptr ? k->low : 0.0;
  out.known = k != nullptr;
}

void RollingMsbOb::addLimitBox(PlotBox box) {
  const std::int64_t kind = box.kind;
  boxes_.push_back(std::move(box));
  const auto sameKind = [kind](const PlotBox& b) { return b.kind == kind; };
  if (static_cast<std::size_t>(std::count_if(boxes_.begin(), boxes_.end(), sameKind)) > kBoxesPerKind) {
    boxes_.erase(std::find_if(boxes_.begin(), boxes_.end(), sameKind));
  }
  boundCloses();
}

void RollingMsbOb::boundCloses() {
  // A NaN edge never wins, as no close is ever compared through it.
  CloseBounds bounds;
  for (const PlotBox& b : boxes_) {
    if (b.kind > 0) {
      bounds.below = b.bottom > bounds.below ? b.bottom : bounds.below;
    } else {
      bounds.above = b.top < bounds.above ? b.top : bounds.above;
    }
  }
  closeBounds_ = bounds;
}

void RollingMsbOb::trimKept() {
  // Everything a later scan can reach: the swings in use (and their widening), the newest swings
  // and trackers that become swings, and the swing serials the histories still hold.
  // Two at a time, which stays a select where a list of them loops with a branch per value.
  std::int64_t oldest = std::min(highSerials_[1], lowSerials_[1]) - config_.zigzagLen;
  oldest = std::min(std::min(oldest, highSerials_[0]), std::min(lowSerials_[0], trackedLowSerial_));
  oldest = std::min(std::min(oldest, trackedHighSerial_), std::min(l0History_.smallest(), h0History_.smallest()));
  if (keptBase_ < oldest) {
    const auto dropped = std::min(static_cast<std::size_t>(oldest - keptBase_), kept_.size());
    kept_.popFront(dropped);
    keptBase_ += static_cast<std::int64_t>(dropped);
  }
  const std::int64_t base = keptBase_;
  const auto before = [base](std::int64_t serial) { return serial < base; };
  upSerials_.popFrontWhile(before);
  downSerials_.popFrontWhile(before);
}

void RollingMsbOb::calculate(std::int64_t index, const CandlesFeed& feed, bool isNewCandle) {
  const auto length = static_cast<std::int64_t>(feed.length());
  if (index < 0 || index >= length || !isNewCandle) return;
  step(feed[index], newestSerial_ + 1 - (length - 1 - index));
}

void RollingMsbOb::calculateAll(const CandlesFeed& feed) {
  const auto length = static_cast<std::int64_t>(feed.length());
  if (length == 0) return;
  const std::int64_t first = newestSerial_ + 1;
  auto candles = feed.readFromOldest(length - 1);
  for (std::int64_t k = 0; k < length; ++k) {
    const Candle& candle = candles.next();
    CandlesFeed::readAheadOf(candle);
    // The candle at newest-first index length - 1 - k: the feed's oldest is the first taken.
    step(candle, first);
  }
}

void RollingMsbOb::step(const Candle& candle, std::int64_t oldestSerial) {
  const double high = candle.high();
  const double low = candle.low();
  const double close = candle.close();
  const std::int64_t p = ++newestSerial_;
  oldestSerial_ = oldestSerial;
  ++version_;
  if (kept_.empty()) keptBase_ = p;
  // As selects: the candles' directions come in random order, and a branch on them mispredicts.
  const auto direction = static_cast<signed char>(int{candle.open() < close} - int{candle.open() > close});
  kept_.push(Kept{high, low, direction});
  upSerials_.pushIf(p, direction == 1);
  downSerials_.pushIf(p, direction == -1);
  if (p == 0) {
    // Blocks not found yet stand on the first candle, as position 0 does over a whole series.
    bullishOb_ = bearishOb_ = bullishBreaker_ = bearishBreaker_ = Block{0, high, low, true};
  }

  recentHighs_.push(high);
  recentLows_.push(low);
  const bool toUp = high >= recentHighs_.largest();
  const bool toDown = low <= recentLows_.smallest();

  int newTrend = trend_;
  if (trend_ == 1 && toDown) {
    newTrend = -1;
  } else if (trend_ == -1 && toUp) {
    newTrend = 1;
  }

  // Selects, as the direction above.
  const bool lowTaken = previousToUp_ | (low <= trackedLow_);
  trackedLow_ = rolling_detail::selectBits(lowTaken, low, trackedLow_);
  trackedLowSerial_ = lowTaken ? p : trackedLowSerial_;
  const bool highTaken = previousToDown_ | (high >= trackedHigh_);
  trackedHigh_ = rolling_detail::selectBits(highTaken, high, trackedHigh_);
  trackedHighSerial_ = highTaken ? p : trackedHighSerial_;
  if (newTrend != trend_) {
    if (newTrend == -1) {
      highPoints_[1] = highPoints_[0];
      highSerials_[1] = highSerials_[0];
      highPoints_[0] = trackedHigh_;
      highSerials_[0] = trackedHighSerial_;
    } else {
      lowPoints_[1] = lowPoints_[0];
      lowSerials_[1] = lowSerials_[0];
      lowPoints_[0] = trackedLow_;
      lowSerials_[0] = trackedLowSerial_;
    }
  }
  const double h0 = highPoints_[0], h1 = highPoints_[1], l0 = lowPoints_[0], l1 = lowPoints_[1];
  const std::int64_t h0i = highSerials_[0], h1i = highSerials_[1], l0i = lowSerials_[0], l1i = lowSerials_[1];
  l0History_.add(l0i);
  h0History_.add(h0i);

  if (newTrend != trend_ && config_.showZigzag) {
    segments_.push_back(newTrend == 1 ? segment(h0i, h0, l0i, l0, 1.0, true) : segment(l0i, l0, h0i, h0, 1.0, true));
  }
  trend_ = newTrend;

  int m = market_;
  if (l0 != lastMarketLow_ || h0 != lastMarketHigh_) {
    if (m == 1 && l0 < l1 && l0 < l1 - std::abs(h0 - l1) * config_.fibFactor) {
      m = -1;
    } else if (m == -1 && h0 > h1 && h0 > h1 + std::abs(h1 - l0) * config_.fibFactor) {
      m = 1;
    }
  }

  const std::int64_t l0iAgo = l0History_.ago().value_or(h1i);
  const std::int64_t h0iAgo = h0History_.ago().value_or(l1i);
  const auto update = [](Block& target, const Block& found) {
    if (!found.known) return;
    target.serial = found.serial;
    target.high = found.high;
    target.low = found.low;
    target.known = true;
  };
  update(bullishOb_, filtered(0, h1i, l0iAgo, true));
  update(bearishOb_, filtered(1, l1i, h0iAgo, false));
  update(bearishBreaker_, filtered(2, h1i - config_.zigzagLen, l1i, true));
  update(bullishBreaker_, filtered(3, l1i - config_.zigzagLen, h1i, false));

  const std::int64_t right = p + 10;
  const auto box = [right](std::int64_t kind, const Block& b, SharedText text) {
    PlotBox out;
    out.kind = kind;
    out.top = b.high;
    out.bottom = b.low;
    out.startIndex = b.serial;
    out.endIndex = right;
    out.text = text;
    return out;
  };
  if (m != market_) {
    if (m == 1) {
      PlotSegment msb = segment(h1i, h1, h0i, h1, 2.0, false);
      msb.text = SharedText("MSB");
      segments_.push_back(std::move(msb));
      if (bullishOb_.known) addLimitBox(box(1, bullishOb_, "Bu-OB"));
      if (bullishBreaker_.known) addLimitBox(box(2, bullishBreaker_, l0 < l1 ? SharedText("Bu-BB") : SharedText("Bu-MB")));
    } else {
      PlotSegment msb = segment(l1i, l1, l0i, l1, 2.0, true);
      msb.text = SharedText("MSB");
      segments_.push_back(std::move(msb));
      if (bearishOb_.known) addLimitBox(box(-1, bearishOb_, "Be-OB"));
      if (bearishBreaker_.known) addLimitBox(box(-2, bearishBreaker_, h0 > h1 ? SharedText("Be-BB") : SharedText("Be-MB")));
    }
    lastMarketLow_ = l0;
    lastMarketHigh_ = h0;
    market_ = m;
  }
  previousToUp_ = toUp;
  previousToDown_ = toDown;

  // Boxes price has closed through go; the others reach ten candles past the current one. Most
  // closes are inside every box, which the two bounds tell without a walk over them.
  if (close < closeBounds_.below || close > closeBounds_.above) {
    std::erase_if(boxes_, [close](const PlotBox& b) {
      return b.kind > 0 ? close < b.bottom : close > b.top;
    });
    boundCloses();
  }
  boxesRight_ = right;
  trimKept();
}

}  // namespace zedevid
