#include "domain/indicators/trend/ssl_hybrid_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kAtrGrey{0xFF9E9E9E};

}  // namespace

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
                    std::move(calculator)) {
  shadeOfAlpha_.fill(kNoShade);
}

std::unique_ptr<SSLHybridIndicator> SSLHybridIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::sslHybrid);
  auto k = Indicator::create<SSLHybridIndicator>(inputs, id, Settings{}, nullptr);
  k->drawn_ = k->settings_;
  k->show_ = sslHybridDisplay(k->drawn_.displayMode);
  k->calculator_ = std::make_shared<RollingSslHybrid>(k->settings_);
  return k;
}

std::vector<InputIndicator> SSLHybridIndicator::defaultInputs() { return default_inputs::sslHybrid(); }

const SSLHybridIndicator::Bindings& SSLHybridIndicator::inputBindings() {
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

void SSLHybridIndicator::adoptAsCopy(const SSLHybridIndicator&) {
  show_ = sslHybridDisplay(drawn_.displayMode);
  calculator_ = std::make_shared<RollingSslHybrid>(settings_);
}

std::vector<std::string> SSLHybridIndicator::availableCurveNames() const {
  return {"Baseline", "Upper Channel",  "Lower Channel",   "SSL1",           "SSL2",
          "+ATR",     "-ATR",           "Exit Arrow Buy", "Exit Arrow Sell", "Signal Diamond"};
}

PlotStyle SSLHybridIndicator::getDefaultCurveStyle(std::string_view curveName) const {
  return curveName == "SSL2" ? PlotStyle::scatter : PlotStyle::line;
}

// These colours follow the trend and the risk candle by candle.
bool SSLHybridIndicator::isColorOverridden(std::string_view curveName) const {
  return curveName != "Baseline" && curveName != "Upper Channel" && curveName != "Lower Channel" &&
         curveName != "SSL1" && curveName != "SSL2" && curveName != "Bar Color";
}

std::vector<Fill> SSLHybridIndicator::fills() const {
  const bool visible = settings_.showBaselineChannel && sslHybridDisplay(settings_.displayMode).baseline;
  return {Fill("Upper Channel", "Lower Channel", SharedColor(0x19666666), settings_.masterBullishColor,
               settings_.masterBearishColor, true, visible, "Baseline Channel Fill")};
}

void SSLHybridIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

namespace {

// Bits of a row below its shade: the baseline, SSL1 and SSL2 colours and the markers drawn.
constexpr std::uint32_t kBaselineBear = 1;
constexpr std::uint32_t kBaselineGrey = 2;
constexpr std::uint32_t kSslBear = 4;
constexpr std::uint32_t kSsl2Bear = 8;
constexpr std::uint32_t kSsl2Grey = 16;
constexpr std::uint32_t kExitBuy = 32;
constexpr std::uint32_t kExitSell = 64;
constexpr std::uint32_t kDiamond = 128;
constexpr std::uint32_t kShadeShift = 8;

}  // namespace

std::uint32_t SSLHybridIndicator::shadeOf(const SslHybridOutput& o, const std::optional<SharedColor>& baselineOther,
                                          const std::optional<SharedColor>& ssl2Other) {
  // A shade learns its neutral colours when first used; rows made before did not show them.
  // Without branches on whether each is set: which lines are grey changes from candle to candle.
  const auto fits = [](const std::optional<SharedColor>& known, const std::optional<SharedColor>& seen) {
    const SharedColor none{0};
    const bool unseen = !seen.has_value();
    const bool unknown = !known.has_value();
    const bool same = known.value_or(none) == seen.value_or(none);
    return unseen | unknown | same;
  };
  const auto matches = [&](const Shade& sh) {
    const bool bull = sh.bull == o.bullColor;
    const bool bear = sh.bear == o.bearColor;
    const bool baseline = fits(sh.baselineOther, baselineOther);
    const bool ssl2 = fits(sh.ssl2Other, ssl2Other);
    return bull & bear & baseline & ssl2;
  };
  std::uint32_t& hint = shadeOfAlpha_[o.bullColor.value >> 24];
  // Nearly every candle: the hinted shade knows both neutral colours, so it matches where they are
  // those seen (or none is seen), and it learns nothing.
  if (hint < shades_.size()) [[likely]] {
    const Shade& sh = shades_[hint];
    if (sh.baselineOther.has_value() && sh.ssl2Other.has_value()) {
      const bool colours = sh.bull == o.bullColor && sh.bear == o.bearColor;
      const bool baseline = !baselineOther.has_value() || *baselineOther == *sh.baselineOther;
      const bool ssl2 = !ssl2Other.has_value() || *ssl2Other == *sh.ssl2Other;
      if (colours & baseline & ssl2) return hint;
    }
  }
  std::uint32_t shade = 0;
  if (hint < shades_.size() && matches(shades_[hint])) {
    shade = hint;
  } else {
    while (shade < shades_.size() && !matches(shades_[shade])) ++shade;
    if (shade == shades_.size()) shades_.push_back(Shade{o.bullColor, o.bearColor, std::nullopt, std::nullopt});
    hint = shade;
  }
  Shade& used = shades_[shade];
  // Once known, a neutral colour stays: it is the one seen.
  const bool learnsBaseline = baselineOther.has_value() && !used.baselineOther.has_value();
  const bool learnsSsl2 = ssl2Other.has_value() && !used.ssl2Other.has_value();
  if (learnsBaseline) [[unlikely]] used.baselineOther = baselineOther;
  if (learnsSsl2) [[unlikely]] used.ssl2Other = ssl2Other;
  return shade;
}

// A candle's row is its shade (the pair of bull and bear colours the risk gradient gave it, numbered
// in the order they first appeared) above the bits of which colour each line took and which markers
// it shows.
template <typename Set>
std::uint32_t SSLHybridIndicator::rowOf(const SslHybridOutput& o, const Candle& candle, const Set& set) {
  const SslHybridDisplay show = show_;
  const bool channel = show.baseline && drawn_.showBaselineChannel;
  const bool bands = drawn_.showAtrBands;
  const auto shownIf = [](bool shown, double v) { return shown ? std::optional<double>(v) : std::nullopt; };

  std::uint32_t bits = 0;
  std::optional<SharedColor> baselineOther;
  std::optional<SharedColor> ssl2Other;
  if (!(o.baselineColor == o.bullColor)) {
    bits |= o.baselineColor == o.bearColor ? kBaselineBear : kBaselineGrey;
    if ((bits & kBaselineGrey) != 0) baselineOther = o.baselineColor;
  }
  if (!(o.sslColor == o.bullColor)) bits |= kSslBear;
  if (!(o.ssl2Color == o.bullColor)) {
    bits |= o.ssl2Color == o.bearColor ? kSsl2Bear : kSsl2Grey;
    if ((bits & kSsl2Grey) != 0) ssl2Other = o.ssl2Color;
  }
  const std::uint32_t shade = shadeOf(o, baselineOther, ssl2Other);

  set(0, shownIf(show.baseline, o.bbmc));
  set(1, shownIf(channel, o.upperk));
  set(2, shownIf(channel, o.lowerk));
  set(3, shownIf(show.ssl1, o.sslDown));
  set(4, shownIf(show.ssl2, o.sslDown2));
  set(5, shownIf(bands, o.upperBand));
  set(6, shownIf(bands, o.lowerBand));
  std::size_t next = 7;
  if (show.exitArrows && o.baseCrossLong) {
    bits |= kExitBuy;
    set(next++, candle.low() - o.atr * 0.3);
  }
  if (show.exitArrows && o.baseCrossShort) {
    bits |= kExitSell;
    set(next++, candle.high() + o.atr * 0.3);
  }
  if (drawn_.showSignals && o.candlesizeViolation) {
    bits |= kDiamond;
    set(next++, candle.high() + o.atr * 0.6);
  }
  return shade << kShadeShift | bits;
}

bool SSLHybridIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                      RowValues& out) {
  RollingSslHybrid& ssl = *calculator_;
  ssl.add(FeedIndexInput{feed, index, isNewCandle});
  out.use(rowOf(*ssl.currentValue(), feed[index],
                [&out](std::size_t position, const std::optional<double>& v) { out.setAt(position, v); }));
  return true;
}

bool SSLHybridIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingSslHybrid& ssl = *calculator_;
  const std::size_t length = feed.length();
  std::array<SslHybridOutput, RollingSslHybrid::kRun> run;
  // A row's values: the seven lines and at most three markers.
  std::array<std::uint64_t, 10> values;
  const auto set = [&values](std::size_t position, const std::optional<double>& v) {
    values[position] = PlotHistory::bitsOf(v);
  };
  for (std::size_t k = 0; k < length;) {
    const std::size_t n = ssl.addNewCandles(feed, k, run);
    auto candles = feed.readFromOldest(static_cast<std::int64_t>(length - 1 - k));
    for (std::size_t i = 0; i < n; ++i) {
      const Candle& candle = candles.next();
      values.fill(PlotHistory::bitsOf(std::nullopt));
      rows.add(rowOf(run[i], candle, set), values);
    }
    k += n;
  }
  return true;
}

PlotList SSLHybridIndicator::rowPlots(std::uint32_t row) const {
  const Shade& shade = shades_.at(row >> kShadeShift);
  const SharedColor bull = shade.bull;
  const SharedColor bear = shade.bear;
  const SslHybridDisplay show = sslHybridDisplay(drawn_.displayMode);
  const bool channel = show.baseline && drawn_.showBaselineChannel;
  const bool bands = drawn_.showAtrBands;
  const SharedColor baseline =
      (row & kBaselineBear) != 0 ? bear : (row & kBaselineGrey) != 0 ? shade.baselineOther.value_or(bull) : bull;
  const SharedColor ssl1 = (row & kSslBear) != 0 ? bear : bull;
  const SharedColor ssl2 =
      (row & kSsl2Bear) != 0 ? bear : (row & kSsl2Grey) != 0 ? shade.ssl2Other.value_or(bull) : bull;
  PlotList plots;
  plots.reserve(11);
  plots.emplace_back(PlotLine("Baseline", std::nullopt, baseline, 3.0, PlotStyle::line, show.baseline));
  plots.emplace_back(PlotLine("Upper Channel", std::nullopt, baseline, 1.0, PlotStyle::line, channel));
  plots.emplace_back(PlotLine("Lower Channel", std::nullopt, baseline, 1.0, PlotStyle::line, channel));
  plots.emplace_back(PlotLine("SSL1", std::nullopt, ssl1, 2.0, PlotStyle::line, show.ssl1));
  plots.emplace_back(PlotLine("SSL2", std::nullopt, ssl2, 2.0, PlotStyle::scatter, show.ssl2));
  plots.emplace_back(PlotLine("+ATR", std::nullopt, kAtrGrey, 1.0, PlotStyle::line, bands));
  plots.emplace_back(PlotLine("-ATR", std::nullopt, kAtrGrey, 1.0, PlotStyle::line, bands));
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
  plots.emplace_back(PlotLine("Bar Color", std::nullopt, baseline, 1.0, PlotStyle::line, false));
  return plots;
}

}  // namespace zedevid
