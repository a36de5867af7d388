/*
 * Finds order blocks: a candle against the direction of the unbroken run of candles that follows
 * it, provided the move is large enough. `add` keeps the last bars in a ring, tests the pattern
 * once the ring is full and records each confirmed block under the key of the candle that
 * confirmed it. The lookups search those records for the latest block on the wanted side of a
 * price, and the rebound conditions build on them. The indicator writes the block confirmed at a
 * candle as six values and two data maps, whose positions must match `rowPlots`.
 */
#include "domain/indicators/structure/order_block_finder.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "domain/candles/candles_feed.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- Calculator ----

void RollingOrderBlockFinder::reconfigure(const OrderBlockConfig& config) {
  // Threshold and wick use apply from the next candle on, and blocks already recorded keep their
  // levels. Only a new run length, or a window not sized yet, goes on to drop the history.
  config_.threshold = config.threshold;
  config_.useWicks = config.useWicks;
  if (config.periods == config_.periods && !window_.empty()) return;
  // A negative run length has no meaning; it counts as none.
  config_.periods = config.periods;
  // Two slots more than the run: one for the block before it and one for the newest candle after
  // it. A run of 5 needs 7 bars. `add` relies on this size, so the window must be set before the
  // first candle.
  window_.assign(static_cast<std::size_t>(std::max(0, config_.periods)) + 2, Bar{0, 0, 0, 0});
  clear();
}

// The bars in the window may stay: with `count_` at 0 the pattern is not tested until each slot
// has been written again. `lastStoredKey_` has to go, or candles replayed from the start would
// count as already stored and record nothing.
void RollingOrderBlockFinder::clear() {
  head_ = 0;
  count_ = 0;
  bullish_.clear();
  bearish_.clear();
  bullishHint_ = 0;
  bearishHint_ = 0;
  lastStoredKey_.reset();
  bullishOB_.reset();
  bearishOB_.reset();
  justConfirmedBullish_ = false;
  justConfirmedBearish_ = false;
}

void RollingOrderBlockFinder::add(const Candle& candle, std::int64_t key, bool isNewCandle) {
  const std::size_t capacity = window_.size();
  if (isNewCandle) {
    // Only a new candle moves the ring on; a live update overwrites the newest slot.
    head_ = head_ + 1 == capacity ? 0 : head_ + 1;
    count_ = std::min(count_ + 1, capacity);
  }
  window_[head_] = Bar{candle.open(), candle.high(), candle.low(), candle.close()};
  // The block and its flag belong to one candle only, so they are dropped before the early return
  // below as well.
  bullishOB_.reset();
  bearishOB_.reset();
  justConfirmedBullish_ = false;
  justConfirmedBearish_ = false;
  if (count_ < capacity) return;

  // Taken from the window rather than from `config_.periods`, which may be negative.
  const int periods = static_cast<int>(capacity) - 2;
  // The bars before the newest one, walked back from it without a division per step.
  const auto before = [capacity](std::size_t i) { return i == 0 ? capacity - 1 : i - 1; };
  std::size_t at = head_;
  int ups = 0, downs = 0;
  double previousClose = 0.0;
  for (int k = 1; k <= periods; ++k) {
    at = before(at);
    const Bar& b = window_[at];
    if (k == 1) previousClose = b.close;
    // A bar that closes where it opened counts for neither side, so a single one breaks both kinds
    // of run.
    ups += b.close > b.open ? 1 : 0;
    downs += b.close < b.open ? 1 : 0;
  }
  // The newest bar is not part of the test: with a run of 5, bars 1 to 5 before it are the run and
  // bar 6 is the block. A block is thus confirmed one candle after its run is complete, and live
  // updates of the newest candle do not change the outcome while the settings stay the same.
  const Bar& block = window_[before(at)];
  // Without a run the move counts as 0 percent, so a block passes only with a threshold of 0 or
  // less.
  if (periods == 0) previousClose = block.close;
  // The block closes against the run: a falling candle before rising ones is bullish, a rising
  // candle before falling ones is bearish. The two exclude each other.
  const bool bullish = block.close < block.open && ups == periods;
  const bool bearish = block.close > block.open && downs == periods;
  // The move's division only for a candle that confirms a block otherwise, which few do.
  const bool relevant =
      (bullish || bearish) && std::abs(block.close - previousClose) / block.close * 100.0 >= config_.threshold;
  // A key is handled once. This keeps a live update from recording the same block again and keeps
  // the keys in each list strictly rising, which the binary search in `find` needs.
  const bool fresh = !lastStoredKey_ || key > *lastStoredKey_;
  if (bullish && relevant) {
    justConfirmedBullish_ = true;
    // A falling candle opens at the top of its body, so without wicks the zone ends at the open,
    // while the bottom is the low in both cases. Open 102, high 103 and low 99 give 99 to 102 with
    // an average of 100.5, or 99 to 103 with wicks.
    const double top = config_.useWicks ? block.high : block.open;
    const double bottom = block.low;
    bullishOB_ = bullishMaps_.makeMap(
        {{SharedText("OB_bull_high"), top}, {SharedText("OB_bull_low"), bottom}, {SharedText("OB_bull_avg"), (top + bottom) / 2}}, isNewCandle);
    // `level` is the edge that faces the price: the top for a bullish block, the bottom for a
    // bearish one. The key is that of the confirming candle, not of the block, so a lookup at an
    // earlier candle does not see the block.
    if (fresh) bullish_.push_back(Recorded{key, top, bullishOB_});
  }
  if (bearish && relevant) {
    justConfirmedBearish_ = true;
    const double top = block.high;
    // The mirror case: a rising candle opens at the bottom of its body.
    const double bottom = config_.useWicks ? block.low : block.open;
    bearishOB_ = bearishMaps_.makeMap(
        {{SharedText("OB_bear_high"), top}, {SharedText("OB_bear_low"), bottom}, {SharedText("OB_bear_avg"), (bottom + top) / 2}}, isNewCandle);
    if (fresh) bearish_.push_back(Recorded{key, bottom, bearishOB_});
  }
  if (fresh) lastStoredKey_ = key;
}

const RollingOrderBlockFinder::Recorded* RollingOrderBlockFinder::find(const std::vector<Recorded>& blocks,
                                                                       std::size_t& hint, std::int64_t key,
                                                                       bool below, double price) {
  // Blocks are recorded in key order: the ones at or before `key` end at `end`.
  const std::size_t size = blocks.size();
  // True if exactly the first `end` blocks have keys up to `key`. With keys 10, 20 and 30 and a
  // `key` of 25 that is 2. The size test comes first, as a hint can be larger than a list that was
  // cleared since.
  const auto endsAt = [&](std::size_t end) {
    return end <= size && (end == 0 || blocks[end - 1].key <= key) && (end == size || key < blocks[end].key);
  };
  // Lookups that go from candle to candle mostly need the last position or the one after it, so
  // both are tried before the binary search. The hint affects speed only, never the result.
  std::size_t end = hint;
  if (!endsAt(end)) {
    end = hint + 1;
    if (!endsAt(end)) {
      end = static_cast<std::size_t>(
          std::upper_bound(blocks.begin(), blocks.end(), key, [](std::int64_t k, const Recorded& r) { return k < r.key; }) -
          blocks.begin());
    }
  }
  hint = end;
  // Walks from the latest block back and takes the first one strictly beyond the price. It stops
  // after `kLookupDepth` blocks, so null can also mean that a match lies further back.
  for (std::size_t seen = 0; end != 0 && seen < kLookupDepth; ++seen) {
    const Recorded& r = blocks[--end];
    if (below ? r.level < price : r.level > price) return &r;
  }
  return nullptr;
}

// The map belongs to the recorded block, so the pointer must not be kept past a clear of the
// calculator. Although const, the lookup writes its hint, so calls on one calculator must not
// overlap between threads.
const PlotDataMap* RollingOrderBlockFinder::getLastBullishOrderBlockBelowCurrentIndex(std::int64_t key,
                                                                                     double price) const {
  const Recorded* r = find(bullish_, bullishHint_, key, true, price);
  return r != nullptr ? r->map.get() : nullptr;
}

const PlotDataMap* RollingOrderBlockFinder::getLastBearishOrderBlockAboveCurrentIndex(std::int64_t key,
                                                                                     double price) const {
  const Recorded* r = find(bearish_, bearishHint_, key, false, price);
  return r != nullptr ? r->map.get() : nullptr;
}

std::optional<double> RollingOrderBlockFinder::lastBullishTopBelow(std::int64_t key, double price) const {
  const Recorded* r = find(bullish_, bullishHint_, key, true, price);
  return r != nullptr ? std::optional<double>(r->level) : std::nullopt;
}

std::optional<double> RollingOrderBlockFinder::lastBearishBottomAbove(std::int64_t key, double price) const {
  const Recorded* r = find(bearish_, bearishHint_, key, false, price);
  return r != nullptr ? std::optional<double>(r->level) : std::nullopt;
}

// ---- Indicator ----

namespace {

std::int64_t orderBlockFinderKeyOf(const Candle& c) { return c.openTime().millisecondsSinceEpoch(); }

std::optional<double> entry(const std::shared_ptr<const PlotDataMap>& map, std::string_view key) {
  if (!map) return std::nullopt;
  const PlotData* d = map->find(key);
  return d ? d->asNumber() : std::nullopt;
}

// Replaces the top byte and keeps the colour: 0xFF4CAF50 with alpha 0x33 becomes 0x334CAF50.
SharedColor withAlpha(SharedColor c, std::uint32_t alpha) { return SharedColor((c.value & 0x00FFFFFFu) | (alpha << 24)); }

}  // namespace

OrderBlockFinder::OrderBlockFinder(std::int64_t id, std::shared_ptr<RollingOrderBlockFinder> calculator)
    : IndicatorKind(IndicatorName::orderBlockFinder, IndicatorPosition::overlayOnTheChart, id, Settings{},
                    std::move(calculator)) {}

std::unique_ptr<OrderBlockFinder> OrderBlockFinder::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<OrderBlockFinder>(inputs, id, std::make_shared<RollingOrderBlockFinder>());
}

std::vector<InputIndicator> OrderBlockFinder::defaultInputs() { return default_inputs::orderBlockFinder(); }

void OrderBlockFinder::reconfigureCalculator() {
  calculator_->reconfigure(OrderBlockConfig{settings_.periods, settings_.threshold, settings_.useWicks});
}

const OrderBlockFinder::Bindings& OrderBlockFinder::inputBindings() {
  // Passes all three calculation settings on together; with the run length unchanged, the recorded
  // blocks survive. The colours have no such step, as the calculator does not use them.
  const After reconfigure = [](OrderBlockFinder& k) { k.reconfigureCalculator(); };
  static const Bindings table{
      bind("periods", &Settings::periods, reconfigure),
      bind("threshold", &Settings::threshold, reconfigure),
      bind("useWicks", &Settings::useWicks, reconfigure),
      bind("bullColor", &Settings::bullColor),
      bind("bearColor", &Settings::bearColor),
  };
  return table;
}

// The order here is not that of the plots in a row, so an index into this list must not be used as
// a plot index.
std::vector<std::string> OrderBlockFinder::availableCurveNames() const {
  return {"bullishOBHigh", "bullishOBLow",      "bearishOBHigh",     "bearishOBLow",
          "bullishOB",     "bearishOB",         "bullishOBTriangle", "bearishOBTriangle"};
}

std::vector<Fill> OrderBlockFinder::fills() const {
  // The fills find their edges by title, so these names must stay equal to those in `rowPlots`.
  return {Fill("bullishOBHigh", "bullishOBLow", withAlpha(settings_.bullColor, 0x33), std::nullopt, std::nullopt, false,
               true, "bullishOBFill"),
          Fill("bearishOBHigh", "bearishOBLow", withAlpha(settings_.bearColor, 0x33), std::nullopt, std::nullopt, false,
               true, "bearishOBFill")};
}

void OrderBlockFinder::resetState() {
  calculator_->clear();
  // The cached reads hold on to the last maps, so they are released along with the calculator's
  // blocks.
  bullReads_ = {};
  bearReads_ = {};
  Indicator::resetState();
}

bool OrderBlockFinder::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                    RowValues& out) {
  const Candle& candle = feed[index];
  calculator_->add(candle, orderBlockFinderKeyOf(candle), isNewCandle);
  std::array<std::optional<double>, 6> values;
  std::array<PlotData, 2> data;
  rowOf(values, data);
  out.use(0);
  for (std::size_t i = 0; i < values.size(); ++i) out.setAt(i, values[i]);
  for (std::size_t i = 0; i < data.size(); ++i) out.setData(i, std::move(data[i]));
  return true;
}

void OrderBlockFinder::rowOf(std::array<std::optional<double>, 6>& values, std::array<PlotData, 2>& data) {
  const RollingOrderBlockFinder& c = *calculator_;
  const auto& bu = c.bullishOB();
  const auto& be = c.bearishOB();
  const BlockReads& bull = readsOf(bullReads_, bu, "OB_bull_high", "OB_bull_low", "OB_bull_avg");
  const BlockReads& bear = readsOf(bearReads_, be, "OB_bear_high", "OB_bear_low", "OB_bear_avg");
  std::optional<double> buTriangle, beTriangle;
  // The triangle sits at the middle of the zone. If the map has no average, it falls back to the
  // outer edge: the low for a bullish block, the high for a bearish one.
  if (c.justConfirmedBullish()) buTriangle = bull.avg ? bull.avg : bull.low;
  if (c.justConfirmedBearish()) beTriangle = bear.avg ? bear.avg : bear.high;
  // The order of the first six plots in `rowPlots`; the two maps belong to plots 6 and 7.
  values = {bull.high, bull.low, buTriangle, bear.high, bear.low, beTriangle};
  data[0] = bu ? PlotData(bu) : PlotData();
  data[1] = be ? PlotData(be) : PlotData();
}

bool OrderBlockFinder::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const std::size_t length = feed.length();
  if (length == 0) return true;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  std::array<std::optional<double>, 6> values;
  std::array<PlotData, 2> data;
  // The two hidden plots that carry the maps have no value.
  std::array<std::uint64_t, 8> bits;
  // Positions 6 and 7 are never written in the loop, so they keep the empty value set here.
  bits.fill(PlotHistory::bitsOf(std::nullopt));
  for (std::size_t n = 0; n < length; ++n) {
    const Candle& candle = candles.next();
    CandlesFeed::readAheadOf(candle);
    calculator_->add(candle, orderBlockFinderKeyOf(candle), true);
    rowOf(values, data);
    for (std::size_t i = 0; i < values.size(); ++i) bits[i] = PlotHistory::bitsOf(values[i]);
    // Most candles confirm no block: without maps the row is written as one without data, which
    // the history takes as the same candle.
    if (data[0].isNone() && data[1].isNone()) {
      rows.add(0, bits);
    } else {
      rows.add(0, bits, data);
    }
  }
  calculator_->reserveAhead();
  return true;
}

const OrderBlockFinder::BlockReads& OrderBlockFinder::readsOf(BlockReads& reads,
                                                            const std::shared_ptr<const PlotDataMap>& map,
                                                            std::string_view highKey, std::string_view lowKey,
                                                            std::string_view avgKey) {
  // The map is looked up by name only when it differs from the last one. `reads` shares ownership
  // of its map, so the address cannot pass to a new map while it is compared here. Without a map
  // the three values are empty.
  if (reads.map == map) return reads;
  reads.map = map;
  reads.high = entry(map, highKey);
  reads.low = entry(map, lowKey);
  reads.avg = entry(map, avgKey);
  return reads;
}

PlotList OrderBlockFinder::rowPlots(std::uint32_t) const {
  const SharedColor bull = drawn_.bullColor;
  const SharedColor bear = drawn_.bearColor;
  const bool visible = drawnVisible_;
  PlotList plots;
  // Positions matter: 0 to 5 take the values in the order of `rowOf`, and 6 and 7 are the two
  // plots whose bits `rowDataPerCandle` sets. A plot moved here has to move in those places too.
  plots.reserve(8);
  plots.emplace_back(PlotLine("bullishOBHigh", std::nullopt, bull, 1.0, PlotStyle::line, visible));
  plots.emplace_back(PlotLine("bullishOBLow", std::nullopt, bull, 1.0, PlotStyle::line, visible));
  // The triangle's shape is its style here: a scatter point marked upwards or downwards.
  PlotLine buMark("bullishOBTriangle", std::nullopt, bull, 1.0, PlotStyle::scatter, visible);
  buMark.data = PlotData(LabelShape::triangleUp);
  plots.emplace_back(std::move(buMark));
  plots.emplace_back(PlotLine("bearishOBHigh", std::nullopt, bear, 1.0, PlotStyle::line, visible));
  plots.emplace_back(PlotLine("bearishOBLow", std::nullopt, bear, 1.0, PlotStyle::line, visible));
  PlotLine beMark("bearishOBTriangle", std::nullopt, bear, 1.0, PlotStyle::scatter, visible);
  beMark.data = PlotData(LabelShape::triangleDown);
  plots.emplace_back(std::move(beMark));
  // Never visible: these two only carry the maps of the blocks.
  plots.emplace_back(PlotLine("bullishOB", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("bearishOB", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  return plots;
}

// The two order blocks' maps come with each candle.
std::uint32_t OrderBlockFinder::rowDataPerCandle(std::uint32_t) const { return (1U << 6) | (1U << 7); }

const PlotDataMap* OrderBlockFinder::getLastBullishOrderBlockBelowCurrentIndex(const CandlesFeed& feed,
                                                                               std::int64_t index) const {
  // An index outside the feed gives null, the same answer as when no block is found.
  if (index < 0 || index >= static_cast<std::int64_t>(feed.length())) return nullptr;
  const Candle& c = feed[index];
  return calculator_->getLastBullishOrderBlockBelowCurrentIndex(orderBlockFinderKeyOf(c), c.close());
}

const PlotDataMap* OrderBlockFinder::getLastBearishOrderBlockAboveCurrentIndex(const CandlesFeed& feed,
                                                                               std::int64_t index) const {
  if (index < 0 || index >= static_cast<std::int64_t>(feed.length())) return nullptr;
  const Candle& c = feed[index];
  return calculator_->getLastBearishOrderBlockAboveCurrentIndex(orderBlockFinderKeyOf(c), c.close());
}

// The levels the blocks are recorded with are their maps' "OB_bull_high" and "OB_bear_low".
bool OrderBlockFinder::priceReboundsFromLastBullishOrderBlock(const CandlesFeed& feed, std::int64_t index) const {
  const auto length = static_cast<std::int64_t>(feed.length());
  // The condition reads two candles, so the last index of the feed gives false.
  if (index < 0 || index + 1 >= length) return false;
  const Candle& c = feed[index];
  const std::optional<double> top = calculator_->lastBullishTopBelow(orderBlockFinderKeyOf(c), c.close());
  if (!top) return false;
  // With a block top of 102, a low of 103 here and a low of 101 at `index + 1` give true. Both
  // comparisons are strict, so a low of exactly 102 on either candle gives false.
  return c.low() > *top && feed[index + 1].low() < *top;
}

bool OrderBlockFinder::priceReboundsFromLastBearishOrderBlock(const CandlesFeed& feed, std::int64_t index) const {
  const auto length = static_cast<std::int64_t>(feed.length());
  if (index < 0 || index + 1 >= length) return false;
  const Candle& c = feed[index];
  const std::optional<double> bottom = calculator_->lastBearishBottomAbove(orderBlockFinderKeyOf(c), c.close());
  if (!bottom) return false;
  // The mirror case on the highs: with a block bottom of 110, a high of 109 here and of 111 at
  // `index + 1` give true.
  return c.high() < *bottom && feed[index + 1].high() > *bottom;
}

}  // namespace zedevid
