/*
 * Averages a candle price, optionally averages that line again, and can put bands around the
 * second average. A main value goes to the band window and to the smoothing; the spread of the
 * window around the smoothed value gives the two bands. `calculateRow` does this for one candle
 * and can be repeated for it, while `calculateRowsPass` runs through a feed from its oldest
 * candle. Both work on the same shared `State`, so the pass must leave it, `smoothingFed`
 * included, ready for a later update of the newest candle. The input callbacks keep the
 * calculators' sizes in step with the settings.
 */
#include "domain/indicators/trend/moving_average_indicators.h"

#include <array>
#include <cmath>

#include "domain/core/text.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

// Used by both `rowPlots` and `getDefaultCurveColor`, so the drawn colour and the reported default
// cannot drift apart.
constexpr SharedColor kMainColor{0xFF2196F3};
constexpr SharedColor kBandColor{0xFF4CAF50};

}  // namespace

// ---- MovingAverageOverlay ----

std::optional<SmoothType> MovingAverageOverlay::mapStringToSmoothType(const std::string& maType) {
  // The Bollinger mode is a plain SMA as far as the smoothing goes; the bands are an addition that
  // `drawnOf` flags separately.
  if (maType == "SMA" || maType == kBollingerMode) return SmoothType::sma;
  if (maType == "EMA") return SmoothType::ema;
  if (maType == "SMMA (RMA)") return SmoothType::rma;
  if (maType == "WMA") return SmoothType::wma;
  if (maType == "VWMA") return SmoothType::vwma;
  return std::nullopt;
}

// The pending value counts as the newest of the `length` values, so only `length` - 1 committed
// ones are needed. With length 3, values 1, 2, 3 and centre 2 the squares add up to 2 and the
// result is sqrt(2 / 3), about 0.816. The centre comes from the caller and is not recomputed as
// the mean of the window.
std::optional<double> MovingAverageOverlay::BandWindow::deviation(double centre, int length) const {
  // A length below 1 has to leave here: 0 - 1 cast to `std::size_t` would become a huge count.
  if (!pending_ || length < 1) return std::nullopt;
  const auto older = static_cast<std::size_t>(length - 1);
  if (committed_.count() < older) return std::nullopt;
  const double d0 = *pending_ - centre;
  double sum = d0 * d0;
  for (std::size_t i = 0; i < older; ++i) {
    const double d = committed_.elementAtFromEnd(static_cast<std::int64_t>(i)) - centre;
    sum += d * d;
  }
  return std::sqrt(sum / length);
}

template <typename Derived>
MovingAverageKind<Derived>::MovingAverageKind(const Flavour& flavour, std::int64_t id, Settings settings,
                                              std::shared_ptr<State> state)
    : Base(flavour.name, IndicatorPosition::overlayOnTheChart, id, std::move(settings), std::move(state)),
      flavour_(&flavour) {}

// `bands` implies `smoothing`, because the Bollinger text also maps to a smoothing type.
// `calculateRow` and `calculateRowsPass` rely on that: the bands are centred on the smoothed value
// and cannot exist without it.
template <typename Derived>
MovingAverageOverlay::Drawn MovingAverageKind<Derived>::drawnOf(const Settings& s) {
  using O = MovingAverageOverlay;
  return Drawn{s.source,   O::mapStringToSmoothType(s.maType), s.maType == O::kBollingerMode, s.maType != "None",
               s.maLength, s.bbMult};
}

// The alternative of `main` is fixed here; later length changes reconfigure it in place. The band
// window is sized whatever the mode, so a change of "maType" alone has only the smoothing to
// reconfigure.
std::shared_ptr<MovingAverageOverlay::State> MovingAverageOverlay::makeState(const Settings& s, bool exponential) {
  std::variant<RollingSMA, RollingEMA> main =
      exponential ? std::variant<RollingSMA, RollingEMA>(RollingEMA(s.length))
                  : std::variant<RollingSMA, RollingEMA>(RollingSMA(s.length));
  return std::make_shared<State>(State{std::move(main),
                                       SmoothingSwitcher(s.maLength, mapStringToSmoothType(s.maType).value_or(SmoothType::none)),
                                       BandWindow(s.maLength), false});
}

template <typename Derived>
const typename MovingAverageKind<Derived>::Base::Bindings& MovingAverageKind<Derived>::inputBindings() {
  using After = typename Base::After;
  // The callbacks read `settings_`, so the new value must be stored there before they run. The
  // visit reaches whichever of the two averages this overlay holds.
  const After resizeMain = [](Derived& k) {
    const int length = k.settings_.length;
    std::visit([&](auto& calc) { calc.reconfigure(LengthConfig{length}); }, k.calculator_->main);
  };
  const After resmooth = [](Derived& k) {
    const Settings& s = k.settings_;
    k.calculator_->smoothing.reconfigure(
        s.maLength, MovingAverageOverlay::mapStringToSmoothType(s.maType).value_or(SmoothType::none));
  };
  // The smoothing and the band window must change together: `deviation` looks for `maLength`
  // values, and a window still sized for a shorter length could never hold enough of them.
  const After resizeSmoothing = [](Derived& k) {
    const Settings& s = k.settings_;
    k.calculator_->smoothing.reconfigure(
        s.maLength, MovingAverageOverlay::mapStringToSmoothType(s.maType).value_or(SmoothType::none));
    k.calculator_->band.resize(s.maLength);
  };
  // Built once for each `Derived` and shared by its instances. "source", "offset" and "bbMult"
  // have no callback because no calculator in `State` keeps them.
  static const typename Base::Bindings table{
      Base::bindVisibility(),
      Base::bind("length", &Settings::length, resizeMain),
      Base::bind("source", &Settings::source),
      Base::bind("offset", &Settings::offset),
      Base::bind("maType", &Settings::maType, resmooth),
      Base::bind("maLength", &Settings::maLength, resizeSmoothing),
      Base::bind("bbMult", &Settings::bbMult),
  };
  return table;
}

template <typename Derived>
std::vector<std::string> MovingAverageKind<Derived>::availableCurveNames() const {
  // Same names and order as the plots in `rowPlots`, which are also the value slots 0 to 3 that
  // the calculation fills.
  return {flavour_->mainTitle.str(), flavour_->smoothingTitle.str(), "Upper Bollinger Band", "Lower Bollinger Band"};
}

template <typename Derived>
SharedColor MovingAverageKind<Derived>::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == flavour_->mainTitle.view()) return kMainColor;
  if (curveName == flavour_->smoothingTitle.view()) return flavour_->smoothingColor;
  if (curveName == "Upper Bollinger Band" || curveName == "Lower Bollinger Band") return kBandColor;
  return Indicator::getDefaultCurveColor(curveName);
}

template <typename Derived>
std::int64_t MovingAverageKind<Derived>::getOffsetForCurve(std::string_view curveName) const {
  // Only the main line is shifted; the smoothing line and the bands stay on their own candles even
  // when they are derived from a shifted line.
  return curveName == flavour_->mainTitle.view() ? settings_.offset : 0;
}

// Copies share the calculators, so clearing them here empties them for the copies as well.
// `smoothingFed` has to go with them: left true, the next value would be sent as a replacement for
// one the emptied smoothing no longer has.
template <typename Derived>
void MovingAverageKind<Derived>::resetState() {
  Indicator::resetState();
  State& st = *calculator_;
  std::visit([](auto& calc) { calc.clear(); }, st.main);
  st.smoothing.clear();
  st.band.clear();
  st.smoothingFed = false;
}

// The position of a plot is its value slot: 0 main, 1 smoothing, 2 upper band, 3 lower band.
// Reordering these lines means changing the slots in `calculateRow` and `pass` too. In row 0 the
// three secondary lines are hidden whatever the settings say.
template <typename Derived>
PlotList MovingAverageKind<Derived>::rowPlots(std::uint32_t row) const {
  const bool warmUp = row == 0;
  PlotList plots;
  plots.reserve(4);
  plots.emplace_back(PlotLine(flavour_->mainTitle, std::nullopt, kMainColor, 1.0, PlotStyle::line, true));
  plots.emplace_back(PlotLine(flavour_->smoothingTitle, std::nullopt, flavour_->smoothingColor, 1.0, PlotStyle::line,
                              !warmUp && drawn_.smoothingVisible));
  plots.emplace_back(
      PlotLine("Upper Bollinger Band", std::nullopt, kBandColor, 1.0, PlotStyle::line, !warmUp && drawn_.bands));
  plots.emplace_back(
      PlotLine("Lower Bollinger Band", std::nullopt, kBandColor, 1.0, PlotStyle::line, !warmUp && drawn_.bands));
  return plots;
}

template <typename Derived>
bool MovingAverageKind<Derived>::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                              PlotHistory&, Indicator::RowValues& out) {
  State& st = *calculator_;
  // Only a new candle commits the previous bar's value to the band window. If a bar reads 10 and
  // is then updated to 11, `set` overwrites the pending 10, and the next new candle commits 11
  // alone.
  if (isNewCandle) {
    st.smoothingFed = false;
    st.band.newBar();
  }
  const Candle& candle = feed[index];
  // A NaN price is a gap: the bar has no value and the averages go on from the last finite prices.
  const double price = candle.getSourceValue(drawn_.source);
  const RollingReading<double> m =
      std::visit([&](auto& calc) { return calc.addAndRead(ValueInput{isNewCandle, price}); }, st.main);

  if (!m.present) {
    // An earlier version of this bar that reached the smoothing and the band becomes a gap there.
    if (st.smoothingFed) st.smoothing.addValue(false, kNaN, candle.volume());
    // Without the drop, the next new candle would commit a value that this bar no longer has.
    st.band.drop();
    out.use(0);
    return true;
  }

  out.use(1);
  out.setValue(0, m.value);
  // Must come before `deviation`, which gives nothing without a pending value.
  if (drawn_.bands) st.band.set(m.value);
  if (drawn_.smoothing) {
    // Whether the value is new to the smoothing depends on `smoothingFed`, not on `isNewCandle`. A
    // bar can open without a main value and get one in a later update; that first value must be
    // added, and only the following ones replace it.
    const std::optional<double> s = st.smoothing.addValue(!st.smoothingFed, m.value, candle.volume());
    st.smoothingFed = true;
    if (s) {
      out.setValue(1, *s);
      if (drawn_.bands) {
        // Until the window holds `maLength` values the smoothing line may already be drawn while
        // slots 2 and 3 stay unset. With a smoothed value of 100, a deviation of 2 and a
        // multiplier of 2.0 the bands are 104 and 96.
        if (const std::optional<double> d = st.band.deviation(*s, drawn_.maLength)) {
          out.setValue(2, *s + *d * drawn_.bbMult);
          out.setValue(3, *s - *d * drawn_.bbMult);
        }
      }
    }
  }
  return true;
}

// `Bands` has an effect on the values only together with `Smooth`, so the caller uses three of the
// four combinations. `price` turns a candle into the number to average.
template <typename Derived>
template <bool Smooth, bool Bands, typename Main, typename Price>
void MovingAverageKind<Derived>::pass(Main& main, const CandlesFeed& feed, Indicator::RowWriter& rows, Price price) {
  // `calculateRow` for new candles only, with the options as constants.
  State& st = *calculator_;
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  static constexpr std::array<std::uint64_t, 4> warmUp{absent, absent, absent, absent};
  // The main line alone, from an average that takes a history in one call.
  if constexpr (!Smooth && requires {
                  main.addNewBars(std::size_t{}, [](std::size_t) { return 0.0; },
                                  [](std::size_t, RollingReading<double>) {});
                }) {
    // An empty feed has no oldest candle; `oldest` would be -1.
    if (feed.isEmpty()) return;
    const auto oldest = static_cast<std::int64_t>(feed.length()) - 1;
    auto candles = feed.readFromOldest(oldest);
    // A block at a time: the average over it, then its rows (the main line's values, the other
    // lines absent), so that the average's loop keeps to the average alone.
    constexpr std::size_t kBlock = 512;
    std::array<std::uint64_t, kBlock> values;
    std::array<bool, kBlock> present;
    // The last block may be shorter: 1300 candles are taken as 512, 512 and 276.
    const std::size_t length = feed.length();
    for (std::size_t start = 0; start < length; start += kBlock) {
      const std::size_t n = std::min(kBlock, length - start);
      // The price callback ignores its index and simply takes the next candle, so it depends on
      // being called once per bar, from the oldest to the newest.
      main.addNewBars(
          n,
          [&](std::size_t) {
            const Candle& c = candles.next();
            Indicator::readAheadOf(c);
            return price(c);
          },
          [&](std::size_t k, RollingReading<double> r) {
            // The bits are stored even for an absent reading, but such a row is later passed with
            // a null column, so they are not used.
            values[k] = PlotHistory::bitsOf(r.value);
            present[k] = r.present;
          });
      // Past the warm-up and without gaps a block is one run, found without a test per candle.
      std::uint8_t full = 1;
      for (std::size_t k = 0; k < n; ++k) full &= static_cast<std::uint8_t>(present[k]);
      if (full != 0) {
        const std::array<const std::uint64_t*, 4> cells{values.data(), nullptr, nullptr, nullptr};
        rows.addRun(1, n, cells);
        continue;
      }
      // Splits a mixed block into stretches with and without a value. If the first 8 of 512
      // readings are absent, this gives a run of 8 rows of kind 0 and then one of 504 rows of kind
      // 1, whose column starts at `values.data() + 8`.
      for (std::size_t k = 0; k < n;) {
        const bool has = present[k];
        std::size_t end = k + 1;
        while (end < n && present[end] == has) ++end;
        const std::array<const std::uint64_t*, 4> cells{has ? values.data() + k : nullptr, nullptr, nullptr, nullptr};
        rows.addRun(has ? 1 : 0, end - k, cells);
        k = end;
      }
    }
    return;
  }
  Indicator::RowRuns<4> runs(rows);
  // The highest index is the oldest candle and 0 the newest, so counting down feeds the averages
  // in time order.
  for (auto index = static_cast<std::int64_t>(feed.length()) - 1; index >= 0; --index) {
    const Candle& candle = feed[index];
    // Runs before the reading is tested, so the previous bar's value is committed even when this
    // bar turns out to be a gap.
    if constexpr (Bands) st.band.newBar();
    const RollingReading<double> r = main.addAndRead(ValueInput{true, price(candle)});
    if (!r.present) {
      if constexpr (Bands) st.band.drop();
      runs.add(0, warmUp);
      // The smoothing is not fed for a bar without a main value, just as in `calculateRow` for a
      // new candle.
      continue;
    }
    std::array<std::uint64_t, 4> values{PlotHistory::bitsOf(r.value), absent, absent, absent};
    if constexpr (Smooth) {
      if constexpr (Bands) st.band.set(r.value);
      const std::optional<double> s = st.smoothing.addValue(true, r.value, candle.volume());
      values[1] = PlotHistory::bitsOf(s);
      if constexpr (Bands) {
        if (s) {
          if (const std::optional<double> d = st.band.deviation(*s, drawn_.maLength)) {
            values[2] = PlotHistory::bitsOf(*s + *d * drawn_.bbMult);
            values[3] = PlotHistory::bitsOf(*s - *d * drawn_.bbMult);
          }
        }
      }
    }
    runs.add(1, values);
  }
  runs.flush();
  // Records whether the newest candle reached the smoothing. A following live update of that
  // candle then replaces its value instead of adding a second one for the same bar.
  st.smoothingFed = Smooth && feed.length() > 0 && main.reading().present;
}

// Picks the average, the options and the price reader once, outside the candle loop. `bands` is
// tested first because `smoothing` is also set in that mode. Only `smoothingFed` is reset here;
// emptying the calculators is the work of `resetState`.
template <typename Derived>
bool MovingAverageKind<Derived>::calculateRowsPass(const CandlesFeed& feed, Indicator::RowWriter& rows) {
  State& st = *calculator_;
  st.smoothingFed = false;
  std::visit(
      [&](auto& main) {
        const auto run = [&](auto price) {
          if (drawn_.bands) {
            pass<true, true>(main, feed, rows, price);
          } else if (drawn_.smoothing) {
            pass<true, false>(main, feed, rows, price);
          } else {
            pass<false, false>(main, feed, rows, price);
          }
        };
        // Nearly every overlay reads the close: that one without the call.
        if (drawn_.source == CandleSource::close) {
          run([](const Candle& c) { return c.close(); });
        } else {
          run([source = drawn_.source](const Candle& c) { return c.getSourceValue(source); });
        }
      },
      st.main);
  return true;
}

// ---- SimpleMovingAverageIndicator ----

namespace {

// Instances keep a pointer to their flavour, so it must outlive them; a function-local static
// does, and it is also ready whenever the first one is built.
const MovingAverageOverlay::Flavour& simpleFlavour() {
  static const MovingAverageOverlay::Flavour flavour{IndicatorName::simpleMovingAverage, "SMA", "SMA-based MA",
                                                     SharedColor(0xFFFF9800), false};
  return flavour;
}

const MovingAverageOverlay::Flavour& exponentialFlavour() {
  static const MovingAverageOverlay::Flavour flavour{IndicatorName::exponentialMovingAverage, "EMA", "EMA-based MA",
                                                     SharedColor(0xFFFFEB3B), true};
  return flavour;
}

// "MA" has to match as a whole, so a name such as "MACD" is not taken for the main line.
bool readsMainLine(std::string_view name) { return startsWith(name, "Moving average") || name == "MA"; }

}  // namespace

SimpleMovingAverageIndicator::SimpleMovingAverageIndicator(std::int64_t id, Settings settings,
                                                           std::shared_ptr<State> state)
    : MovingAverageKind(simpleFlavour(), id, std::move(settings), std::move(state)) {}

std::unique_ptr<SimpleMovingAverageIndicator> SimpleMovingAverageIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // The state is built from `s` before `s` is moved into `create`; the other way round the lengths
  // would be read from a moved-from object.
  Settings s = settingsFrom(inputs);
  auto state = MovingAverageOverlay::makeState(s, false);
  return Indicator::create<SimpleMovingAverageIndicator>(inputs, id, std::move(s), std::move(state));
}

std::vector<InputIndicator> SimpleMovingAverageIndicator::defaultInputs() {
  return default_inputs::simpleMovingAverage();
}

// The two names must equal the band titles in `rowPlots`. The fill is listed in every mode, but is
// visible only in the Bollinger one.
std::vector<Fill> SimpleMovingAverageIndicator::fills() const {
  return {Fill("Upper Bollinger Band", "Lower Bollinger Band", SharedColor(0x194CAF50), std::nullopt, std::nullopt,
               false, settings().maType == MovingAverageOverlay::kBollingerMode, "Bollinger Bands Background Fill")};
}

// The result is either a literal or the caller's own view, so it must not outlive the text behind
// `name`.
std::string_view SimpleMovingAverageIndicator::resolvePlotName(std::string_view name) const {
  return readsMainLine(name) ? std::string_view("SMA") : name;
}

// ---- ExponentialMovingAverageIndicator ----

ExponentialMovingAverageIndicator::ExponentialMovingAverageIndicator(std::int64_t id, Settings settings,
                                                                     std::shared_ptr<State> state)
    : MovingAverageKind(exponentialFlavour(), id, std::move(settings), std::move(state)) {}

std::unique_ptr<ExponentialMovingAverageIndicator> ExponentialMovingAverageIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  Settings s = settingsFrom(inputs);
  auto state = MovingAverageOverlay::makeState(s, true);
  return Indicator::create<ExponentialMovingAverageIndicator>(inputs, id, std::move(s), std::move(state));
}

std::vector<InputIndicator> ExponentialMovingAverageIndicator::defaultInputs() {
  return default_inputs::exponentialMovingAverage();
}

std::string_view ExponentialMovingAverageIndicator::resolvePlotName(std::string_view name) const {
  return readsMainLine(name) || name == "EMA" ? std::string_view("EMA") : name;
}

// The member templates are defined in this file only, and the header declares these instantiations
// extern. Another `Derived` needs a line here and one there, or its members will not link.
template class MovingAverageKind<SimpleMovingAverageIndicator>;
template class MovingAverageKind<ExponentialMovingAverageIndicator>;

}  // namespace zedevid
