/*
 * Plots an average of a candle price beside its own value from two candles before, and chooses
 * each candle's row by which of the two is higher. Input callbacks correct the settings and keep
 * the switcher in step with them. `calculateRow` reads the earlier average back from the plot
 * history, while `calculateRowsPass` carries it in two variables, and both must yield the same
 * rows. Older saved titles and values are mapped to the current ones by `translateInputTitle` and
 * `migrateInputValue`.
 */
#include "domain/indicators/trend/hull_suite_indicator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "domain/core/text.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// These titles serve as keys in the bindings, the warnings and the translation table, so they are
// spelled in one place. A changed spelling needs an entry in `translateInputTitle` for inputs
// saved under the old one.
constexpr std::string_view kLength = "Length(180-200 for floating S/R , 55 for swing entry)";
constexpr std::string_view kMultiplier = "Length multiplier (Used to view higher timeframes with straight band)";

}  // namespace

HullSuiteIndicator::HullSuiteIndicator(std::int64_t id, Settings settings, std::shared_ptr<SmoothingSwitcher> calculator)
    : IndicatorKind(IndicatorName::hullSuite, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<HullSuiteIndicator> HullSuiteIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  // 55 and hma repeat the defaults of `HullSuiteSettings`, whose multiplier of 1.0 leaves the
  // length at 55. Change them together, so that the switcher starts out matching the settings.
  return Indicator::create<HullSuiteIndicator>(inputs, id, Settings{},
                                               std::make_shared<SmoothingSwitcher>(55, SmoothType::hma));
}

std::vector<InputIndicator> HullSuiteIndicator::defaultInputs() { return default_inputs::hullSuite(); }

// With length 55 and multiplier 1.5 the result is 82 (from 82.5), and for thma 41 (from 41.25).
int HullSuiteIndicator::effectiveLength(const Settings& s) {
  double scaled = s.length * s.lengthMultiplier;
  if (s.hullVariation == SmoothType::thma) scaled /= 2;
  // Written as a negated comparison because every ordered comparison with NaN is false: `scaled <
  // 1.0` would let NaN through to the cast.
  if (!(scaled >= 1.0)) return 1;  // NaN and anything below one bar
  // The cap comes before the cast, as converting a double beyond the range of int is undefined. It
  // also catches infinity.
  return scaled >= 1e9 ? 1'000'000'000 : static_cast<int>(std::trunc(scaled));
}

// Writes the corrected values back to `settings_` before deriving the length, so that settings and
// switcher agree.
void HullSuiteIndicator::reconfigureSwitcher() {
  Settings& s = settings_;
  s.length = setting_checks::atLeast(s.length, 1, IndicatorName::hullSuite, kLength);
  // A positive multiplier below 1 is valid and must skip `atLeast`, whose bound of 1.0 would raise
  // it: 0.5 with length 55 gives 27. Only zero, negative values and NaN go in.
  if (!(s.lengthMultiplier > 0.0)) {
    s.lengthMultiplier = setting_checks::atLeast(s.lengthMultiplier, 1.0, IndicatorName::hullSuite, kMultiplier);
  }
  calculator_->reconfigure(effectiveLength(s), s.hullVariation);
}

const HullSuiteIndicator::Bindings& HullSuiteIndicator::inputBindings() {
  // Shared by the three inputs that decide the effective length. Each call works from all three
  // current values, so saved inputs may arrive in any order.
  const After reconfigure = [](HullSuiteIndicator& k) { k.reconfigureSwitcher(); };
  static const Bindings table{
      bind("Source", &Settings::source),
      bind("Hull Variation", &Settings::hullVariation, reconfigure),
      bind(std::string(kLength), &Settings::length, reconfigure),
      bind(std::string(kMultiplier), &Settings::lengthMultiplier, reconfigure),
      bind("Show Hull MA from X timeframe? (good for scalping)", &Settings::useHtf),
      bind("Higher timeframe", &Settings::htf),
      bind("Color Hull according to trend?", &Settings::switchColor),
      bind("Color candles based on Hull's Trend?", &Settings::candleCol),
      bind("Show as a Band?", &Settings::visualSwitch),
      bind("Line Thickness", &Settings::thickness,
           [](HullSuiteIndicator& k) {
             // Thickness affects drawing only, so the switcher is left alone.
             k.settings_.thickness =
                 setting_checks::within(k.settings_.thickness, 1, 10, IndicatorName::hullSuite, "Line Thickness");
           }),
      bind("Band Transparency", &Settings::transparency,
           [](HullSuiteIndicator& k) {
             // The 0 to 100 range keeps the opacity computed in `fills` between 0 and 1.
             k.settings_.transparency = setting_checks::within(k.settings_.transparency, 0, 100,
                                                               IndicatorName::hullSuite, "Band Transparency");
           }),
      bind("colorUp", &Settings::colorUp),
      bind("colorDown", &Settings::colorDown),
      bind("colorNeutral", &Settings::colorNeutral),
  };
  return table;
}

void HullSuiteIndicator::initInputsIndicators(const std::vector<InputIndicator>& savedInputs) {
  Indicator::initInputsIndicators(savedInputs);
  // The lines and the band take their colours and widths from the kind's own inputs only, and SHULL
  // its visibility from "Show as a Band?" (a style input of its own would override that switch).
  std::vector<InputIndicator>& ins = inputs();
  // Runs after the base call so that it also removes such inputs restored from the saved ones.
  std::erase_if(ins, [](const InputIndicator& in) {
    const std::string& t = in.title();
    return startsWith(t, "bandFiller") || t == "mHULLColor" || t == "sHULLColor" || t == "mHULLStrokeWidth" ||
           t == "sHULLStrokeWidth" || t == "sHULLIsVisible";
  });
}

std::string HullSuiteIndicator::translateInputTitle(const std::string& title) const {
  // `thickness` and `strokeWidth` both lead to the same current title. No current title is itself
  // a key here, so translating twice gives the same result.
  static constexpr std::pair<std::string_view, std::string_view> kTitles[] = {
      {"candleSource", "Source"},
      {"hullVariation", "Hull Variation"},
      {"length", kLength},
      {"lengthMult", kMultiplier},
      {"useHtf", "Show Hull MA from X timeframe? (good for scalping)"},
      {"htf", "Higher timeframe"},
      {"switchColor", "Color Hull according to trend?"},
      {"candleCol", "Color candles based on Hull's Trend?"},
      {"visualSwitch", "Show as a Band?"},
      {"thickness", "Line Thickness"},
      {"strokeWidth", "Line Thickness"},
      {"transpSwitch", "Band Transparency"},
  };
  for (const auto& [stored, current] : kTitles) {
    if (title == stored) return std::string(current);
  }
  return title;
}

// Expects the current title, so a saved `hullVariation` has to be translated before its value can
// be converted.
InputValue HullSuiteIndicator::migrateInputValue(const std::string& title, const InputValue& value) const {
  if (title != "Hull Variation") return value;
  // Only text is converted, and the match is case-sensitive. Any other text, or a value that is
  // already a `SmoothType`, falls through unchanged.
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (*text == "Hma") return SmoothType::hma;
    if (*text == "Thma") return SmoothType::thma;
    if (*text == "Ehma") return SmoothType::ehma;
  }
  return value;
}

SharedColor HullSuiteIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "MHULL" || curveName == "SHULL") return SharedColor(0xFF00FF00);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<Fill> HullSuiteIndicator::fills() const {
  const Settings& s = settings_;
  // The default transparency of 40 gives an opacity of 0.6.
  const double opacity = 1.0 - s.transparency / 100.0;
  const SharedColor top = (s.switchColor ? s.colorUp : s.colorNeutral).withOpacity(opacity);
  const SharedColor bottom = (s.switchColor ? s.colorDown : s.colorNeutral).withOpacity(opacity);
  return {Fill("MHULL", "SHULL", std::nullopt, top, bottom, false, s.visualSwitch, "Band Filler")};
}

void HullSuiteIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 rising, 1 falling (coloured by trend), 2 neutral (one colour).
bool HullSuiteIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                      PlotHistory& history, RowValues& out) {
  const Settings& d = drawn_;
  const double x = feed[index].getSourceValue(d.source);
  // Until the switcher has an average, the price itself stands in, so MHULL has a value on every
  // candle.
  const double mhull = calculator_->addValue(isNewCandle, x).value_or(x);
  // Two candles back: this candle's plots are not stored yet on a new candle, and are the newest
  // entry on a live update.
  const std::optional<double> past = history.value(isNewCandle ? 1 : 2, history.curveOf("MHULL"));
  // Either way this is the entry two candles back: for candle 10 the newest stored entry is 9 when
  // it is new and 10 on an update, and both lead to 8. The first two candles have none, so SHULL
  // equals MHULL.
  const double shull = past.value_or(mhull);
  // Equal values count as falling, so with trend colours on the first two candles get row 1.
  const std::uint32_t row = d.switchColor ? (mhull > shull ? 0 : 1) : 2;
  out.use(row);
  out.setValue(0, mhull);
  out.setValue(1, shull);
  return true;
}

bool HullSuiteIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  const Settings& d = drawn_;
  const std::size_t length = feed.length();
  // Index 0 is the newest candle, so this is the index of the oldest.
  const auto last = static_cast<std::int64_t>(length) - 1;
  auto candles = feed.readFromOldest(last);
  // MHULL of the two candles before, which `calculateRow` reads back from the history.
  double older = 0.0;
  // The 0.0 in both is never used as an average: `written` keeps `older` unread until two candles
  // have passed.
  double newer = 0.0;
  std::size_t written = 0;
  // A block at a time: the averages over it, then its rows, whose colour follows the trend and
  // turns every few candles. The averages' loops keep to the average alone.
  constexpr std::size_t kBlock = 256;
  // The arrays are not initialised; each round fills and passes on only the first `n` entries.
  std::array<double, kBlock> average;
  std::array<bool, kBlock> present;
  std::array<std::array<std::uint64_t, kBlock>, 2> block;
  std::array<std::uint8_t, kBlock> rowOf;
  const std::array<const std::uint64_t*, 2> cells{block[0].data(), block[1].data()};
  const auto keep = [&](std::size_t k, RollingReading<double> r) {
    average[k] = r.value;
    present[k] = r.present;
  };
  SmoothingSwitcher& hull = *calculator_;
  // Hull's averages through their batch form; the others bar by bar through the switcher.
  const auto run = [&](std::size_t n, auto price) {
    // Exactly one of the three calls may read prices. Each read moves `candles` on, so a call that
    // returns false must not have taken any, or later averages would belong to the wrong candles.
    if (!hull.addNewBarsAs<RollingHMA>(n, price, keep) && !hull.addNewBarsAs<RollingEHMA>(n, price, keep)) {
      hull.addNewBars(n, price, keep);
    }
  };
  for (std::size_t start = 0; start < length; start += kBlock) {
    // 600 candles make blocks of 256, 256 and 88.
    const std::size_t n = std::min(kBlock, length - start);
    // Nearly every one reads the close: that one without the call.
    if (d.source == CandleSource::close) {
      run(n, [&](std::size_t) {
        const Candle& c = candles.next();
        readAheadOf(c);
        return c.close();
      });
    } else {
      run(n, [&](std::size_t) { return candles.next().getSourceValue(d.source); });
    }
    // The reader has already passed this block, so the fallback price is looked up by index: with
    // 600 candles, `start` 256 and `k` 0 it is 599 - 256 = 343.
    for (std::size_t k = 0; k < n; ++k) {
      // No average yet (the warm-up, a gap): the price itself.
      const double mhull =
          present[k] ? average[k] : feed[last - static_cast<std::int64_t>(start + k)].getSourceValue(d.source);
      // `written` and the two carried values run on across blocks, so a block's first candle still
      // sees the one two before it. For averages 10, 11, 12 the third candle gets MHULL 12 and
      // SHULL 10.
      const double shull = written >= 2 ? older : mhull;
      block[0][k] = PlotHistory::bitsOf(mhull);
      block[1][k] = PlotHistory::bitsOf(shull);
      rowOf[k] = d.switchColor ? (mhull > shull ? 0 : 1) : 2;
      // Shift only after `shull` is taken, and `older` before `newer`, or the lag would shrink to
      // one candle or none.
      older = newer;
      newer = mhull;
      ++written;
    }
    rows.addRows(rowOf.data(), n, cells);
  }
  return true;
}

PlotList HullSuiteIndicator::rowPlots(std::uint32_t row) const {
  const Settings& d = drawn_;
  // The lines have a fixed opacity of 0.5; the transparency input affects the band alone.
  const SharedColor color = (row == 0 ? d.colorUp : row == 1 ? d.colorDown : d.colorNeutral).withOpacity(0.5);
  const auto width = static_cast<double>(d.thickness);
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("MHULL", std::nullopt, color, width));
  // SHULL is hidden by its flag rather than left out, because its value occupies slot 1 in every
  // row.
  plots.emplace_back(PlotLine("SHULL", std::nullopt, color, width, PlotStyle::line, d.visualSwitch));
  return plots;
}

}  // namespace zedevid
