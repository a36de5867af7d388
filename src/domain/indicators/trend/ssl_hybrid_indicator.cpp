/*
 * Draws seven lines, up to three markers and a bar colour for a candle from the output of a
 * RollingSslHybrid. The single-candle path and the whole-history pass both go through rowOf, which
 * places values and colours by plot position and returns a bitmask of the markers present.
 * rowPlots and rowColourPerCandle rebuild the same positions from that mask, so the three must
 * agree on order. Inputs write settings_, while rows follow drawn_, show_ and a calculator built
 * once the settings are known.
 */
#include "domain/indicators/trend/ssl_hybrid_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/indicators/trend/rolling_ssl_hybrid_run.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kAtrGrey{0xFF9E9E9E};

}  // namespace

// The fields come in the order baseline, ssl1, ssl2, exitArrows. "Baseline + SSL" turns on SSL1
// but not SSL2, while "SSL Only" turns on both. The match is exact and case-sensitive, so "full
// display" falls through to the last return. ATR bands and diamonds have switches of their own and
// do not depend on the mode.
SslHybridDisplay sslHybridDisplay(const std::string& mode) {
  if (mode == "Baseline Only") return {true, false, false, false};
  if (mode == "Baseline + SSL") return {true, true, false, false};
  if (mode == "SSL Only") return {false, true, true, false};
  if (mode == "Entry/Exit Only") return {false, false, false, true};
  if (mode == "Full Display") return {true, true, true, true};
  return {};
}

SSLHybridIndicator::SSLHybridIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSslHybrid> calculator)
    : IndicatorKind(IndicatorName::sslHybrid, IndicatorPosition::overlayOnTheChart, id, std::move(settings),
                    std::move(calculator)) {}

std::unique_ptr<SSLHybridIndicator> SSLHybridIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::sslHybrid);
  // The calculator starts as null because its constructor needs the settings as the inputs leave
  // them. The bindings therefore only store values; a binding with a callback that touched
  // calculator_ would dereference null at this point.
  auto k = Indicator::create<SSLHybridIndicator>(inputs, id, Settings{}, nullptr);
  // The order matters from here: drawn_ takes the finished settings, show_ is read from drawn_,
  // and the calculator is built last from the same values, so the rows and the numbers behind them
  // agree.
  k->drawn_ = k->settings_;
  k->show_ = sslHybridDisplay(k->drawn_.displayMode);
  k->calculator_ = std::make_shared<RollingSslHybrid>(k->settings_);
  return k;
}

std::vector<InputIndicator> SSLHybridIndicator::defaultInputs() { return default_inputs::sslHybrid(); }

const SSLHybridIndicator::Bindings& SSLHybridIndicator::inputBindings() {
  // Built on the first call and then shared by every instance, so an entry holds a pointer to a
  // member of Settings and no state of one indicator.
  static const Bindings table{
      bind("Display Mode", &Settings::displayMode),
      bind("Color Bars", &Settings::colorBars),
      bind("Show Signal Diamonds", &Settings::showSignals),
      bind("Show Risk Table", &Settings::showRiskTable),
      bind("Bullish Color", &Settings::masterBullishColor),
      bind("Bearish Color", &Settings::masterBearishColor),
      bind("Baseline Type", &Settings::maType),
      bind("Baseline Length", &Settings::len),
      bind("Source", &Settings::source),
      bind("Show Baseline Channel", &Settings::showBaselineChannel),
      bind("Channel Multiplier", &Settings::multy),
      bind("Use True Range for Channel", &Settings::useTrueRange),
      bind("SSL2 Type", &Settings::ssl2Type),
      bind("SSL2 Length", &Settings::len2),
      bind("Continuation ATR Criteria", &Settings::atrCrit),
      bind("Exit Type", &Settings::ssl3Type),
      bind("Exit Length", &Settings::len3),
      bind("ATR Period", &Settings::atrlen),
      bind("ATR Multiplier", &Settings::mult),
      bind("ATR Smoothing", &Settings::smoothing),
      bind("Show ATR Bands", &Settings::showAtrBands),
      bind("Risk Lookback Period", &Settings::riskLookback),
      bind("Risk Sensitivity", &Settings::riskSensitivity),
      bind("Enable Risk Gradient", &Settings::enableRiskGradient),
      bind("Phase", &Settings::jurikPhase),
      bind("Power", &Settings::jurikPower),
      bind("Kijun MOD Divider", &Settings::kidiv),
      bind("Volatility Lookback Length", &Settings::volatilityLookback),
      bind("Beta", &Settings::beta),
      bind("Feedback", &Settings::feedback),
      bind("Feedback Weighting", &Settings::feedbackWeighting),
      bind("Super Smoother Filter Length", &Settings::ssfLength),
      bind("Super Smoother Filter Poles", &Settings::ssfPoles),
  };
  return table;
}

// Replaces the calculator pointer that the defaulted copy constructor shares with the source.
// Without this, adding candles to the copy would also advance the source's calculator.
void SSLHybridIndicator::adoptAsCopy(const SSLHybridIndicator&) {
  show_ = sslHybridDisplay(drawn_.displayMode);
  calculator_ = std::make_shared<RollingSslHybrid>(settings_);
}

std::vector<std::string> SSLHybridIndicator::availableCurveNames() const {
  // "Bar Color" is left out although every row has a plot of that name: it is an invisible carrier
  // of the candle's colour, not a curve.
  return {"Baseline", "Upper Channel",  "Lower Channel",   "SSL1",           "SSL2",
          "+ATR",     "-ATR",           "Exit Arrow Buy", "Exit Arrow Sell", "Signal Diamond"};
}

// SSL2 is drawn as dots in rowPlots too, so the two places must change together.
PlotStyle SSLHybridIndicator::getDefaultCurveStyle(std::string_view curveName) const {
  return curveName == "SSL2" ? PlotStyle::scatter : PlotStyle::line;
}

// These colours follow the trend and the risk candle by candle.
bool SSLHybridIndicator::isColorOverridden(std::string_view curveName) const {
  // The ATR bands, both exit arrows and the diamond give true, and so does a name that is not
  // known here.
  return curveName != "Baseline" && curveName != "Upper Channel" && curveName != "Lower Channel" &&
         curveName != "SSL1" && curveName != "SSL2" && curveName != "Bar Color";
}

std::vector<Fill> SSLHybridIndicator::fills() const {
  // The fill needs both the channel switch and a mode that shows the baseline; under "SSL Only" it
  // stays hidden even with the switch on.
  const bool visible = settings_.showBaselineChannel && sslHybridDisplay(settings_.displayMode).baseline;
  return {Fill("Upper Channel", "Lower Channel", SharedColor(0x19666666), settings_.masterBullishColor,
               settings_.masterBearishColor, true, visible, "Baseline Channel Fill")};
}

void SSLHybridIndicator::resetState() {
  Indicator::resetState();
  // Clearing the rows alone would let the next run continue from the old averages, so the
  // calculator is emptied with them.
  calculator_->clear();
}

namespace {

// A row is the markers its candle shows; the colours of its lines and arrows come with each candle.
constexpr std::uint32_t kExitBuy = 1;
constexpr std::uint32_t kExitSell = 2;
// The flags are stored in a std::uint8_t during the history pass, so a new one must stay at 128 or
// below. They combine by addition: a buy arrow with a diamond is row 5.
constexpr std::uint32_t kDiamond = 4;
// The plots before the markers: the baseline, the channel, SSL1, SSL2 and the ATR bands.
constexpr std::size_t kLines = 7;

}  // namespace

// The callers pass their own set and colour functions, which keeps the two calculation paths
// identical. The seven lines are set on every call, with nullopt when hidden, so their positions 0
// to 6 never shift; markers are packed from position 7 with no gaps.
template <typename CandleOf, typename Set, typename Colour>
std::uint32_t SSLHybridIndicator::rowOf(const SslHybridOutput& o, const CandleOf& candle, const Set& set,
                                        const Colour& colour) {
  const SslHybridDisplay show = show_;
  const bool channel = show.baseline && drawn_.showBaselineChannel;
  const bool bands = drawn_.showAtrBands;
  const auto shownIf = [](bool shown, double v) { return shown ? std::optional<double>(v) : std::nullopt; };

  set(0, shownIf(show.baseline, o.bbmc));
  set(1, shownIf(channel, o.upperk));
  set(2, shownIf(channel, o.lowerk));
  set(3, shownIf(show.ssl1, o.sslDown));
  set(4, shownIf(show.ssl2, o.sslDown2));
  set(5, shownIf(bands, o.upperBand));
  set(6, shownIf(bands, o.lowerBand));
  colour(0, o.baselineColor);
  colour(1, o.baselineColor);
  colour(2, o.baselineColor);
  colour(3, o.sslColor);
  colour(4, o.ssl2Color);
  std::uint32_t bits = 0;
  std::size_t next = kLines;
  // The arrow sits 0.3 ATR under the low: with a low of 100 and an ATR of 2 it is drawn at 99.4.
  // The colour is given before set because set advances next, and both must land on the same
  // position.
  if (show.exitArrows && o.baseCrossLong) {
    bits |= kExitBuy;
    colour(next, o.bullColor);
    set(next++, candle().low() - o.atr * 0.3);
  }
  if (show.exitArrows && o.baseCrossShort) {
    bits |= kExitSell;
    colour(next, o.bearColor);
    set(next++, candle().high() + o.atr * 0.3);
  }
  // At 0.6 ATR above the high, the diamond stays clear of a sell arrow at 0.3 ATR on the same
  // candle. It passes no colour, as it keeps the white from rowPlots.
  if (drawn_.showSignals && o.candlesizeViolation) {
    bits |= kDiamond;
    set(next++, candle().high() + o.atr * 0.6);
  }
  // The bar colour follows the baseline's.
  colour(next, o.baselineColor);
  return bits;
}

bool SSLHybridIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  RollingSslHybrid& ssl = *calculator_;
  // The candle must be added before the output is read, since currentValue is dereferenced without
  // a check.
  ssl.add(FeedIndexInput{feed, index, isNewCandle});
  out.use(rowOf(
      *ssl.currentValue(), [&]() -> const Candle& { return feed[index]; },
      [&out](std::size_t position, const std::optional<double>& v) { out.setAt(position, v); },
      [&out](std::size_t position, SharedColor c) { out.setColour(position, c); }));
  return true;
}

bool SSLHybridIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingSslHybrid& ssl = *calculator_;
  const std::size_t length = feed.length();
  // A run's rows, values (the seven lines and at most three markers) and colours, candle by candle:
  // the history writes the lines a column at a time and the markers where a candle has them.
  constexpr std::size_t kValues = 10;
  // One more than the values, because the bar colour takes a place after the last marker but has
  // no value.
  constexpr std::size_t kColours = 11;
  std::array<std::uint8_t, RollingSslHybrid::kRun> rowOfCandle;
  std::array<std::uint64_t, RollingSslHybrid::kRun * kValues> values;
  std::array<SharedColor, RollingSslHybrid::kRun * kColours> colours{};
  // k counts candles from the oldest, while the feed counts from the newest at 0. With 1000
  // candles and k = 256, from is 743, and the run's candle i = 3 is feed[740].
  for (std::size_t k = 0; k < length;) {
    // Each candle's row from its output as the run composes it; only a marker reads the candle.
    const auto from = static_cast<std::int64_t>(length - 1 - k);
    const std::size_t n = ssl.addNewCandlesTo(feed, k, RollingSslHybrid::kRun, [&](std::size_t i, const SslHybridOutput& o) {
      // Each candle owns a fixed stride of the shared buffers. They are reused by later runs, so
      // marker places must be wiped per candle or an earlier run's arrow would remain.
      std::uint64_t* own = values.data() + i * kValues;
      SharedColor* ownColours = colours.data() + i * kColours;
      // The lines are always set: only the markers' places start absent.
      std::fill(own + kLines, own + kValues, PlotHistory::bitsOf(std::nullopt));
      const auto set = [own](std::size_t position, const std::optional<double>& v) {
        own[position] = PlotHistory::bitsOf(v);
      };
      const auto colour = [ownColours](std::size_t position, SharedColor c) { ownColours[position] = c; };
      const auto candle = [&feed, from, i]() -> const Candle& { return feed[from - static_cast<std::int64_t>(i)]; };
      rowOfCandle[i] = static_cast<std::uint8_t>(rowOf(o, candle, set, colour));
    });
    rows.addColouredBlock(rowOfCandle.data(), n, values.data(), kValues, colours.data(), kColours);
    // The loop advances by the number of candles the calculator took, not by kRun, so a shorter
    // last run ends exactly at length.
    k += n;
  }
  return true;
}

std::uint32_t SSLHybridIndicator::rowColourPerCandle(std::uint32_t row) const {
  // The baseline, the channel, SSL1 and SSL2, then the arrows drawn and the bar colour.
  std::uint32_t mask = 0x1F;
  // Walks the marker positions in the order rowOf fills them. Row 5 (buy arrow and diamond) sets
  // bit 7, skips 8 for the diamond's fixed white and sets 9 for the bar colour, giving 0x29F; row
  // 0 gives 0x9F.
  std::size_t next = kLines;
  if ((row & kExitBuy) != 0) mask |= 1U << next++;
  if ((row & kExitSell) != 0) mask |= 1U << next++;
  if ((row & kDiamond) != 0) ++next;
  return mask | 1U << next;
}

// The colours here stand until a candle gives its own (see `rowColourPerCandle`).
PlotList SSLHybridIndicator::rowPlots(std::uint32_t row) const {
  const SharedColor bull = drawn_.masterBullishColor;
  const SharedColor bear = drawn_.masterBearishColor;
  const SslHybridDisplay show = sslHybridDisplay(drawn_.displayMode);
  const bool channel = show.baseline && drawn_.showBaselineChannel;
  const bool bands = drawn_.showAtrBands;
  const SharedColor baseline = bull;
  const SharedColor ssl1 = bull;
  const SharedColor ssl2 = bull;
  PlotList plots;
  // Seven lines, at most three markers and the bar colour.
  plots.reserve(11);
  plots.emplace_back(PlotLine("Baseline", std::nullopt, baseline, 3.0, PlotStyle::line, show.baseline));
  plots.emplace_back(PlotLine("Upper Channel", std::nullopt, baseline, 1.0, PlotStyle::line, channel));
  plots.emplace_back(PlotLine("Lower Channel", std::nullopt, baseline, 1.0, PlotStyle::line, channel));
  plots.emplace_back(PlotLine("SSL1", std::nullopt, ssl1, 2.0, PlotStyle::line, show.ssl1));
  plots.emplace_back(PlotLine("SSL2", std::nullopt, ssl2, 2.0, PlotStyle::scatter, show.ssl2));
  plots.emplace_back(PlotLine("+ATR", std::nullopt, kAtrGrey, 1.0, PlotStyle::line, bands));
  plots.emplace_back(PlotLine("-ATR", std::nullopt, kAtrGrey, 1.0, PlotStyle::line, bands));
  // The markers must be appended as buy, sell, diamond, the order in which rowOf hands out
  // positions; otherwise a price would land on the wrong shape.
  if ((row & kExitBuy) != 0) {
    plots.emplace_back(
        PlotShape("Exit Arrow Buy", std::nullopt, LabelShape::arrowUp, LabelPosition::belowBar, bull, 8.0));
  }
  if ((row & kExitSell) != 0) {
    plots.emplace_back(
        PlotShape("Exit Arrow Sell", std::nullopt, LabelShape::arrowDown, LabelPosition::aboveBar, bear, 8.0));
  }
  if ((row & kDiamond) != 0) {
    plots.emplace_back(
        PlotShape("Signal Diamond", std::nullopt, LabelShape::diamond, LabelPosition::top, SharedColor(0xFFFFFFFF), 2.0));
  }
  // It must stay last, since rowOf writes the bar colour to the position after the final marker.
  plots.emplace_back(PlotLine("Bar Color", std::nullopt, baseline, 1.0, PlotStyle::line, false));
  return plots;
}

}  // namespace zedevid
