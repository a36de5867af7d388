/*
 * Divides each candle's range by its volume and classes the candle by whether that index and the
 * volume rose or fell against the candle before. RollingMfi keeps the current and the previous
 * candle, so candles must be fed oldest first. The class doubles as the row number, from which
 * rowPlots derives the colour and the data attached to the plot. The queries later read class and
 * value back from the plots and never touch the calculator.
 */
#include "domain/indicators/volume/market_facilitation_index.h"

#include "domain/candles/candles_feed.h"

namespace zedevid {

// ---- RollingMfi ----

void RollingMfi::add(const MfiInput& input) {
  // The last candle becomes the predecessor only when a new one starts, so repeated ticks compare
  // with the same finished candle. On the very first candle nothing is stored yet and the
  // predecessor stays empty.
  if (input.isNewCandle) {
    if (current_.high) previous_.high = current_.high;
    if (current_.low) previous_.low = current_.low;
    if (current_.volume) previous_.volume = current_.volume;
    if (current_.mfi) previous_.mfi = current_.mfi;
  }
  current_.high = input.high;
  current_.low = input.low;
  current_.volume = input.volume;
  // A candle without volume gets an index of 0 instead of a division by zero. A high of 12, a low
  // of 10 and a volume of 4 give 0.5.
  const double mfi = input.volume != 0.0 ? (input.high - input.low) / input.volume : 0.0;
  current_.mfi = mfi;
  mfi_ = mfi;
  // The first candle has nothing to compare with: it has an index value but no class.
  if (!previous_.high || !previous_.low || !previous_.volume || !previous_.mfi) {
    barColor_ = BarColorMFI::none;
    return;
  }
  // After an index of 0.5 on volume 4, a range of 3 on volume 3 gives 1.0: index up, volume down,
  // a fake bar. All comparisons are strict, so an unchanged index or volume, or a NaN, ends in
  // none.
  const double pm = *previous_.mfi;
  const double pv = *previous_.volume;
  const double v = input.volume;
  if (mfi > pm && v > pv) {
    barColor_ = BarColorMFI::greenBar;
  } else if (mfi < pm && v < pv) {
    barColor_ = BarColorMFI::fadeBar;
  } else if (mfi > pm && v < pv) {
    barColor_ = BarColorMFI::fakeBar;
  } else if (mfi < pm && v > pv) {
    barColor_ = BarColorMFI::squatBar;
  } else {
    barColor_ = BarColorMFI::none;
  }
}

void RollingMfi::clear() {
  previous_ = {};
  // The current candle has to go as well, or the next new candle would take it as its predecessor.
  current_ = {};
  mfi_.reset();
  barColor_ = BarColorMFI::none;
}

// ---- MarketFacilitationIndex ----

namespace {

SharedColor marketFacilitationIndexColorOf(BarColorMFI c) {
  switch (c) {
    case BarColorMFI::greenBar: return SharedColor(0xFF008000);
    case BarColorMFI::fadeBar: return SharedColor(0xFF800000);
    case BarColorMFI::fakeBar: return SharedColor(0xFF0000FF);
    case BarColorMFI::squatBar: return SharedColor(0xFFFF00FF);
    case BarColorMFI::none: return SharedColor(0x00000000);
  }
  // Reached only for a number outside the enum, which the cast from a row in rowPlots does not
  // rule out.
  return SharedColor(0x00000000);
}

}  // namespace

MarketFacilitationIndex::MarketFacilitationIndex(std::int64_t id, std::shared_ptr<RollingMfi> calculator)
    : IndicatorKind(IndicatorName::marketFacilitationIndex, IndicatorPosition::notOnTheChart, id, Settings{},
                    std::move(calculator)) {}

std::unique_ptr<MarketFacilitationIndex> MarketFacilitationIndex::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  return Indicator::create<MarketFacilitationIndex>(inputs, id, std::make_shared<RollingMfi>());
}

const MarketFacilitationIndex::Bindings& MarketFacilitationIndex::inputBindings() {
  // The settings have no fields, so there is no input to bind.
  static const Bindings table{};
  return table;
}

void MarketFacilitationIndex::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// Rows: the bar's class.
bool MarketFacilitationIndex::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                           PlotHistory&, RowValues& out) {
  const Candle& candle = feed[index];
  RollingMfi& c = *calculator_;
  c.add(MfiInput{candle.high(), isNewCandle, candle.low(), candle.volume()});
  // The enum's numeric value is the row, and rowPlots casts it back, so both depend on the same
  // enumerator order.
  out.set(static_cast<std::uint32_t>(c.barColor()), {c.mfi()});
  return true;
}

// As `calculateRow` on every candle, the rows gathered into blocks that go into the columns at once.
bool MarketFacilitationIndex::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingMfi& mfi = *calculator_;
  // The bar's class turns every few candles.
  candleRunsPass<1, RowBlocks>(feed, rows, [&](std::int64_t, const Candle& c, RowBlocks<1>& runs) {
    // Every candle counts as new here, as a full pass visits each one once.
    mfi.add(MfiInput{c.high(), true, c.low(), c.volume()});
    runs.add(static_cast<std::uint32_t>(mfi.barColor()), {PlotHistory::bitsOf(mfi.mfi())});
  });
  return true;
}

PlotList MarketFacilitationIndex::rowPlots(std::uint32_t row) const {
  const auto barColor = static_cast<BarColorMFI>(row);
  PlotLine line("Market Facilitation Index", std::nullopt, marketFacilitationIndexColorOf(barColor), 1.0,
                PlotStyle::histogram);
  // The class travels with the plot: a colour input may restyle the bar, never the answer.
  line.data = PlotData(barColor);
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(std::move(line));
  return plots;
}

std::optional<BarColorMFI> MarketFacilitationIndex::barColorAt(std::int64_t index) const {
  // A candle classed none still has a value and answers none; an empty result means that the value
  // or its data is absent.
  if (!getValue(index, "Market Facilitation Index")) return std::nullopt;
  const PlotData* data = findData("Market Facilitation Index", index);
  return data ? data->asEnum<BarColorMFI>() : std::nullopt;
}

// Indices grow towards older candles, so a count of 3 at index 0 compares 0 with 1, 1 with 2 and 2
// with 3 and needs four classed candles. A none on either side ends the run: an index rising from
// 0.5 to 1.0 on unchanged volume is not classed and answers false, even though the value rose.
template <typename Better>
bool MarketFacilitationIndex::trend(std::int64_t count, std::int64_t index, Better better) const {
  for (std::int64_t k = 0; k < count; ++k) {
    const auto newerClass = barColorAt(index + k);
    const auto olderClass = barColorAt(index + k + 1);
    if (!newerClass || !olderClass || *newerClass == BarColorMFI::none || *olderClass == BarColorMFI::none) {
      return false;
    }
    const auto newer = getValue(index + k, "Market Facilitation Index");
    const auto older = getValue(index + k + 1, "Market Facilitation Index");
    if (!newer || !older || !better(*newer, *older)) return false;
  }
  return true;
}

bool MarketFacilitationIndex::mfiIsIncreasing(std::int64_t count, std::int64_t index) const {
  return trend(count, index, [](double a, double b) { return a > b; });
}

bool MarketFacilitationIndex::mfiIsDecreasing(std::int64_t count, std::int64_t index) const {
  return trend(count, index, [](double a, double b) { return a < b; });
}

}  // namespace zedevid
