/*
 * Turns closes into the four columns of the QQE Mod pane. Each close goes to both shared
 * calculators, and their readings, taken relative to 50, decide whether the secondary smoothed RSI
 * becomes an up, down or neutral column, or none. `calculateRow` does this for one candle, new or
 * replaced, and `calculateRowsPass` for the whole feed in blocks, and the two have to give the
 * same cells. Settings arrive through the binding table, whose callbacks correct the lengths and
 * reconfigure the calculators, which drops the state they held. Older saved inputs reach the same
 * table once their titles and groups are translated.
 */
#include "domain/indicators/oscillators/qqe_mod_indicator.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/oscillator_levels.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// The group names are also the key prefixes of the binding table, so `keyOf`, `inputBindings` and
// the legacy table have to go on using these two constants.
constexpr std::string_view kPrimary = "Primary QQE Settings";
constexpr std::string_view kSecondary = "Secondary QQE Settings";

// Titles both QQE groups carry; a binding for them is keyed "<group>/<title>".
constexpr std::array<std::string_view, 5> kGroupedTitles{"RSI Length", "RSI Smoothing", "QQE Factor", "Threshold",
                                                         "RSI Source"};

// Exact match. A new setting that both groups carry has to be listed here and bound under both
// prefixes, otherwise its two rows would share one key.
bool isGrouped(std::string_view title) {
  for (const std::string_view t : kGroupedTitles) {
    if (t == title) return true;
  }
  return false;
}

// Gives the binding key of a row: "RSI Length" in the primary group becomes "Primary QQE
// Settings/RSI Length", while "Length" stays as it is. A grouped title with no group, or with one
// other than the primary, is keyed as secondary.
std::string keyOf(const InputIndicator& row) {
  if (!isGrouped(row.title())) return row.title();
  const bool primary = row.group() && *row.group() == kPrimary;
  return std::string(primary ? kPrimary : kSecondary) + "/" + row.title();
}

// Saved settings of the older form: their own titles, with or without the older group names.
struct LegacyTitle {
  std::string_view saved;
  std::string_view title;
  std::string_view group;  // empty: any group
};
// The old titles are distinct, so a lookup finds at most one entry, while several of them lead to
// one current title and differ by group alone. No current title appears in the first column, so
// translating a title twice changes nothing.
constexpr std::array<LegacyTitle, 15> kLegacyTitles{{
    {"qqeHistogramDownColor", "qqeDownColor", ""},
    {"qqeHistogramGreyColor", "histoColor", ""},
    {"qqeHistogramUpColor", "qqeUpColor", ""},
    {"rsiLength", "RSI Length", kPrimary},
    {"rsiPeriod2", "RSI Length", kSecondary},
    {"rsiSmoothing", "RSI Smoothing", kPrimary},
    {"rsiSmoothing2", "RSI Smoothing", kSecondary},
    {"fastQQEFactor", "QQE Factor", kPrimary},
    {"fastQQEFactor2", "QQE Factor", kSecondary},
    {"threshold", "Threshold", kPrimary},
    {"threshold2", "Threshold", kSecondary},
    {"rsiSource", "RSI Source", kPrimary},
    {"rsiSource2", "RSI Source", kSecondary},
    {"bollingerBandLength", "Length", ""},
    {"bollingerBandMultiplier", "Multiplier", ""},
}};

// The initializer follows the field order of `QQEModConfig`. The RSI length and smoothing are
// neighbouring ints, so swapping them would still compile.
QQEModConfig primaryConfig(const QQEModSettings& s) {
  return QQEModConfig{s.bollingerBandLength, s.bollingerBandMultiplier, s.fastQQEFactor, s.rsiLength, s.rsiSmoothing};
}

// The band length and multiplier are the same as the primary's; only the factor and the two RSI
// lengths are the secondary's own.
QQEModConfig secondaryConfig(const QQEModSettings& s) {
  return QQEModConfig{s.bollingerBandLength, s.bollingerBandMultiplier, s.fastQQEFactor2, s.rsiPeriod2,
                      s.rsiSmoothing2};
}

// The lengths have no bounds: one below 1 is taken as 1, with the load warning.
void checkLengths(QQEModSettings& s) {
  using setting_checks::checkedLength;
  // The corrected value is written back, so a length of 0 or -3 becomes 1 in the settings too, and
  // the calculators are configured from what the settings hold. All five lengths are checked
  // whichever one changed. It also keeps the band length, a divisor in `calculateRowsPass`, from
  // being configured as zero.
  constexpr IndicatorName kind = IndicatorName::qqeMod;
  s.rsiLength = checkedLength(s.rsiLength, kind, "RSI Length");
  s.rsiSmoothing = checkedLength(s.rsiSmoothing, kind, "RSI Smoothing");
  s.bollingerBandLength = checkedLength(s.bollingerBandLength, kind, "Length");
  s.rsiPeriod2 = checkedLength(s.rsiPeriod2, kind, "RSI Length");
  s.rsiSmoothing2 = checkedLength(s.rsiSmoothing2, kind, "RSI Smoothing");
}

}  // namespace

QQEModIndicator::QQEModIndicator(std::int64_t id, Settings settings, std::shared_ptr<QQEModCalculators> calculators)
    : IndicatorKind(IndicatorName::qqeMod, IndicatorPosition::notOnTheChart, id, std::move(settings),
                    std::move(calculators)) {}

// Nothing here configures the calculators, so their built-in values (lengths 6 and 5, band 50,
// factors 3.0 and 1.61) have to equal the defaults of `Settings`. Each call makes a pair of its
// own; only copies of an indicator share one.
std::unique_ptr<QQEModIndicator> QQEModIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  return Indicator::create<QQEModIndicator>(inputs, id, Settings{}, std::make_shared<QQEModCalculators>());
}

std::vector<InputIndicator> QQEModIndicator::defaultInputs() { return default_inputs::qqeMod(); }

const QQEModIndicator::Bindings& QQEModIndicator::inputBindings() {
  const After primary = [](QQEModIndicator& k) {
    checkLengths(k.settings_);
    k.calculator_->primary.reconfigure(primaryConfig(k.settings_));
  };
  // Reconfigures the secondary alone, so the primary keeps what it has accumulated.
  const After secondary = [](QQEModIndicator& k) {
    checkLengths(k.settings_);
    k.calculator_->secondary.reconfigure(secondaryConfig(k.settings_));
  };
  // For the two settings that have no group: both configurations contain them, so both calculators
  // are brought up to date.
  const After both = [](QQEModIndicator& k) {
    checkLengths(k.settings_);
    k.calculator_->primary.reconfigure(primaryConfig(k.settings_));
    k.calculator_->secondary.reconfigure(secondaryConfig(k.settings_));
  };
  // The separator has to be the one `keyOf` writes, or the grouped rows would find no binding.
  const std::string p = std::string(kPrimary) + "/";
  const std::string s = std::string(kSecondary) + "/";
  // Built on the first call and shared by all instances, which is why a callback takes the
  // indicator as its argument and captures none. Entries without a callback, such as the
  // thresholds and colours, do not enter the calculators and so leave their state alone.
  static const Bindings table{
      bind(p + "RSI Length", &Settings::rsiLength, primary),
      bind(p + "RSI Smoothing", &Settings::rsiSmoothing, primary),
      bind(p + "QQE Factor", &Settings::fastQQEFactor, primary),
      bind(p + "Threshold", &Settings::threshold),
      bind(p + "RSI Source", &Settings::rsiSource),
      bind("Length", &Settings::bollingerBandLength, both),
      bind("Multiplier", &Settings::bollingerBandMultiplier, both),
      bind(s + "RSI Length", &Settings::rsiPeriod2, secondary),
      bind(s + "RSI Smoothing", &Settings::rsiSmoothing2, secondary),
      bind(s + "QQE Factor", &Settings::fastQQEFactor2, secondary),
      bind(s + "Threshold", &Settings::threshold2),
      bind(s + "RSI Source", &Settings::rsiSource2),
      bind("qqeLineColor", &Settings::qqeLineColor),
      bind("qqeUpColor", &Settings::qqeUpColor),
      bind("qqeDownColor", &Settings::qqeDownColor),
      bind("histoColor", &Settings::histoColor),
      bind("qqeLineIsVisible", &Settings::qqeLineIsVisible),
      bind("histoIsVisible", &Settings::histoIsVisible),
      bind("qqeUpIsVisible", &Settings::qqeUpIsVisible),
      bind("qqeDownIsVisible", &Settings::qqeDownIsVisible),
      bind("zeroLineIsVisible", &Settings::zeroLineIsVisible),
      bind("qqeLineStrokeWidth", &Settings::qqeLineStrokeWidth),
      bind("histoStrokeWidth", &Settings::histoStrokeWidth),
      bind("qqeUpStrokeWidth", &Settings::qqeUpStrokeWidth),
      bind("qqeDownStrokeWidth", &Settings::qqeDownStrokeWidth),
      bind("zeroLineStrokeWidth", &Settings::zeroLineStrokeWidth),
      bind("qqeLineStyle", &Settings::qqeLineStyle),
      bind("histoStyle", &Settings::histoStyle),
      bind("qqeUpStyle", &Settings::qqeUpStyle),
      bind("qqeDownStyle", &Settings::qqeDownStyle),
      bind("zeroLineStyle", &Settings::zeroLineStyle),
      bind("zeroLineColor", &Settings::zeroLineColor),
      bind("zeroLineLevel", &Settings::zeroLineLevel),
  };
  return table;
}

// Pairs each default row with its binding by key and gives it the current setting and a callback
// that writes a new one. The rows keep the order of `defaultInputs`.
std::vector<InputIndicator> QQEModIndicator::createDefaultInputs() {
  const Bindings& table = inputBindings();
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string key = keyOf(row);
    const Binding* binding = nullptr;
    for (const Binding& b : table) {
      if (b.title == key) binding = &b;
    }
    // A row that no binding claims is still listed, with its default value and no callback from
    // here.
    if (binding == nullptr) {
      out.push_back(row);
      continue;
    }
    // The callback holds a plain `this`: it writes to this indicator, not to a copy of it, and
    // must not be called once the indicator is gone.
    out.push_back(row.copyWith(binding->current(*this),
                               [this, apply = binding->apply](const InputValue& v) { apply(*this, v); }));
  }
  return out;
}

// A saved setting of the older form carries its own title and often no group; without one, the
// title's translation alone would send the secondary lengths to the first row of that title, the
// primary one. The older title names its group, so it is given that group first.
void QQEModIndicator::initInputsIndicators(const std::vector<InputIndicator>& savedInputs) {
  std::vector<InputIndicator> grouped;
  grouped.reserve(savedInputs.size());
  for (const InputIndicator& saved : savedInputs) {
    const LegacyTitle* legacy = nullptr;
    for (const LegacyTitle& l : kLegacyTitles) {
      if (l.saved == saved.title()) legacy = &l;
    }
    // Three kinds of row stay as they are: a title that is not of the older form, an older title
    // that belongs to no particular group, and a row that already names its group.
    if (legacy == nullptr || legacy->group.empty() || saved.group()) {
      grouped.push_back(saved);
      continue;
    }
    // Only the group is filled in and the old title stays. A saved "rsiPeriod2" without a group
    // gets the secondary one here, and `translateInputTitle` turns the title into "RSI Length".
    grouped.emplace_back(saved.title(), std::string(legacy->group), saved.type(), saved.value());
  }
  Indicator::initInputsIndicators(grouped);
}

// The title alone loses the group: "rsiLength" and "rsiPeriod2" both give "RSI Length". Current
// and unknown titles come back unchanged.
std::string QQEModIndicator::translateInputTitle(const std::string& title) const {
  for (const LegacyTitle& l : kLegacyTitles) {
    if (l.saved == title) return std::string(l.title);
  }
  return title;
}

// An absent group compares unequal to both names and is returned absent.
std::optional<std::string> QQEModIndicator::translateInputGroup(const std::optional<std::string>& group) const {
  if (group == "QQE Settings") return std::string(kPrimary);
  if (group == "RSI 2 Settings") return std::string(kSecondary);
  return group;
}

std::vector<HLine> QQEModIndicator::hlines() const {
  const Settings& s = settings_;
  return {oscillator_levels::level(s.zeroLineColor, "Zero Line", s.zeroLineLevel, s.zeroLineIsVisible, s.zeroLineStyle,
                                   s.zeroLineStrokeWidth)};
}

// Both calculators are cleared together, because `calculateRowsPass` may hand the primary's
// averages to the secondary, which holds only if the two start out equal.
void QQEModIndicator::resetState() {
  Indicator::resetState();
  calculator_->primary.clear();
  calculator_->secondary.clear();
}

// An index outside the history counts as having no value. The first-bar checks rely on this when
// they ask for `index + 1`: with 100 candles the oldest is 99, the question about 100 gives false,
// and a blue oldest bar is a first blue bar.
bool QQEModIndicator::hasValue(std::int64_t index, std::string_view title) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return false;
  return getValue(index, title).has_value();
}

bool QQEModIndicator::qqeBarIsBlue(std::int64_t index) const { return hasValue(index, "QQE Up"); }

bool QQEModIndicator::qqeBarIsRed(std::int64_t index) const { return hasValue(index, "QQE Down"); }

bool QQEModIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                   RowValues& out) {
  // Both lines read the close; the "RSI Source" inputs are kept with the settings only.
  const double close = feed[index].close();
  RollingQQEMod& primary = calculator_->primary;
  RollingQQEMod& secondary = calculator_->secondary;
  // Both calculators take the candle before any reading is tested, so they stay in step through
  // the warm-up, when no cell is written.
  primary.add(QQEModInput{close, isNewCandle});
  secondary.add(QQEModInput{close, isNewCandle});
  const Settings& d = drawn_;
  std::optional<double> line;
  std::optional<double> histo;
  std::optional<double> up;
  std::optional<double> down;
  const std::optional<double> dev = primary.dev();
  const std::optional<double> basis = primary.basis();
  // One missing reading leaves all four cells empty, the line included. With a band length of 50,
  // nothing appears until the primary's window has taken 50 levels.
  if (primary.fastAtrRsiTL() && secondary.fastAtrRsiTL() && dev && basis && primary.rsiMa() && secondary.rsiMa()) {
    // The Bollinger average is taken over the level minus 50, so the smoothed RSI has to be
    // shifted by the same 50 before it is compared with it.
    const double p = *primary.rsiMa() - 50.0;
    const double s = *secondary.rsiMa() - 50.0;
    const double t = static_cast<double>(d.threshold2);
    const double w = *dev * d.bollingerBandMultiplier;
    // With a basis of 2, a deviation of 10 and a multiplier of 0.35, `w` is 3.5, so `p` has to be
    // above 5.5 for up or below -1.5 for down. At a threshold of 3, `s` = 4 with `p` = 6 is up,
    // `s` = 4 with `p` = 5 is neutral, and `s` = 2 gives no column.
    const bool isUp = s > t && p > *basis + w;
    const bool isDown = s < -t && p < *basis - w;
    line = *secondary.fastAtrRsiTL() - 50.0;
    // At most one column gets the value, and up is tested first; the block pass keeps this
    // precedence.
    if (isUp) {
      up = s;
    } else if (isDown) {
      down = s;
    } else if (s > t || s < -t) {
      histo = s;
    }
  }
  // The cells go by position, in the order in which `rowPlots` lists its plots.
  out.set(0, {line, histo, up, down});
  return true;
}

bool QQEModIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const std::size_t length = feed.length();
  if (length == 0) return true;
  // Index 0 is the newest candle, so reading starts at `length - 1`, the oldest, and moves forward
  // in time as the calculators need.
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  // A block at a time: its closes, each calculator over them, then the rows as `calculateRow` makes
  // them, in one run. The columns a candle takes are coin tosses on prices: selected, not branched.
  constexpr std::size_t kBlock = 512;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  // Buffers for one calculator's run, overwritten at each block. `run` hands out pointers into
  // this object, so it has to stay in place while they are in use.
  struct Readings {
    std::array<double, kBlock> rsiMa, line, sum, variance;
    std::array<std::uint8_t, kBlock> has, hasBands;
    QQEModRun run() {
      return QQEModRun{rsiMa.data(), line.data(), sum.data(), variance.data(), has.data(), hasBands.data()};
    }
  };
  std::array<double, kBlock> closes;
  Readings primary;
  Readings secondary;
  std::array<std::array<std::uint64_t, kBlock>, 4> block;
  const std::array<const std::uint64_t*, 4> cells{block[0].data(), block[1].data(), block[2].data(), block[3].data()};
  const Settings& d = drawn_;
  const double t = static_cast<double>(d.threshold2);
  const double multiplier = d.bollingerBandMultiplier;
  const int bandLength = calculator_->primary.bollingerBandLength();
  // Lines of the same lengths smooth the same RSI (both start cleared): the secondary takes the
  // primary's.
  const bool paired = calculator_->secondary.smoothsAs(calculator_->primary);
  // Two entries per candle, the smoothed RSI and the average of its change, hence twice the block.
  std::array<rolling_detail::Maybe, 2 * kBlock> smoothed;
  for (std::size_t start = 0; start < length; start += kBlock) {
    // The last block is the remainder: 1300 candles run as 512, 512 and 276. The calculators carry
    // their state from one block to the next.
    const std::size_t n = std::min(kBlock, length - start);
    for (std::size_t k = 0; k < n; ++k) {
      const Candle& c = candles.next();
      readAheadOf(c);
      closes[k] = c.close();
    }
    if (paired) {
      QQEModRun first = primary.run();
      first.smoothed = smoothed.data();
      // The primary has to run first: it fills `smoothed`, which the secondary reads, and the
      // secondary ends the block with the averages the primary holds by then.
      calculator_->primary.addNewCloses(closes.data(), n, first);
      calculator_->secondary.addNewClosesAlong(calculator_->primary, closes.data(), n, smoothed.data(),
                                               secondary.run());
    } else {
      calculator_->primary.addNewCloses(closes.data(), n, primary.run());
      calculator_->secondary.addNewCloses(closes.data(), n, secondary.run());
    }
    for (std::size_t k = 0; k < n; ++k) {
      // Equals the test of six readings in `calculateRow`: a candle with bands has the primary's
      // level and smoothed RSI too, and a secondary level comes with its smoothed RSI. The figures
      // below are worked out for every slot and dropped where this is false.
      const bool shown = (primary.hasBands[k] & secondary.has[k]) != 0;
      // The primary's Bollinger average and deviation, as its `basis` and `dev` give them.
      const double basis = primary.sum[k] / bandLength;
      // The run gives the variance, so the root is taken here: 100 becomes a deviation of 10, and
      // `w` is 3.5 at a multiplier of 0.35.
      const double w = std::sqrt(primary.variance[k]) * multiplier;
      const double p = primary.rsiMa[k] - 50.0;
      const double s = secondary.rsiMa[k] - 50.0;
      const bool isUp = (s > t) & (p > basis + w);
      const bool isDown = (s < -t) & (p < basis - w);
      const bool beyond = (s > t) | (s < -t);
      const std::uint64_t bits = PlotHistory::bitsOf(s);
      block[0][k] = shown ? PlotHistory::bitsOf(secondary.line[k] - 50.0) : kAbsent;
      const bool up = shown & isUp;
      // `!isUp` stands for the else branches of `calculateRow`; without it, a candle that met both
      // conditions would fill two columns.
      const bool down = shown & !isUp & isDown;
      const bool histo = shown & !isUp & !isDown & beyond;
      block[1][k] = histo ? bits : kAbsent;
      block[2][k] = up ? bits : kAbsent;
      block[3][k] = down ? bits : kAbsent;
    }
    rows.addRun(0, n, cells);
  }
  return true;
}

// The order has to match the cells of both calculation methods, and the titles "QQE Up" and "QQE
// Down" are the ones the bar colour checks look up.
PlotList QQEModIndicator::rowPlots(std::uint32_t) const {
  const Settings& d = drawn_;
  PlotList plots;
  plots.reserve(4);
  plots.emplace_back(
      PlotLine("QQE Line", std::nullopt, d.qqeLineColor, d.qqeLineStrokeWidth, d.qqeLineStyle, d.qqeLineIsVisible));
  plots.emplace_back(PlotLine("Histo", std::nullopt, d.histoColor, 1.0, d.histoStyle, d.histoIsVisible));
  plots.emplace_back(PlotLine("QQE Up", std::nullopt, d.qqeUpColor, 1.0, d.qqeUpStyle, d.qqeUpIsVisible));
  plots.emplace_back(PlotLine("QQE Down", std::nullopt, d.qqeDownColor, 1.0, d.qqeDownStyle, d.qqeDownIsVisible));
  return plots;
}

}  // namespace zedevid
