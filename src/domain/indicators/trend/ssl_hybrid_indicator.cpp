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
                    std::move(calculator)) {}

std::unique_ptr<SSLHybridIndicator> SSLHybridIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::sslHybrid);
  auto k = Indicator::create<SSLHybridIndicator>(inputs, id, Settings{}, nullptr);
  k->drawn_ = k->settings_;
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

PlotList SSLHybridIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  RollingSslHybrid& ssl = *calculator_;
  ssl.add(FeedIndexInput{feed, index, isNewCandle});
  const SslHybridOutput& o = *ssl.currentValue();
  const Candle& candle = feed[index];
  const SslHybridDisplay show = sslHybridDisplay(drawn_.displayMode);
  const bool channel = show.baseline && drawn_.showBaselineChannel;
  const auto shownIf = [](bool shown, double v) { return shown ? std::optional<double>(v) : std::nullopt; };
  PlotList plots;
  plots.reserve(11);
  plots.emplace_back(PlotLine("Baseline", shownIf(show.baseline, o.bbmc), o.baselineColor, 3.0, PlotStyle::line,
                              show.baseline));
  plots.emplace_back(
      PlotLine("Upper Channel", shownIf(channel, o.upperk), o.baselineColor, 1.0, PlotStyle::line, channel));
  plots.emplace_back(
      PlotLine("Lower Channel", shownIf(channel, o.lowerk), o.baselineColor, 1.0, PlotStyle::line, channel));
  plots.emplace_back(PlotLine("SSL1", shownIf(show.ssl1, o.sslDown), o.sslColor, 2.0, PlotStyle::line, show.ssl1));
  plots.emplace_back(
      PlotLine("SSL2", shownIf(show.ssl2, o.sslDown2), o.ssl2Color, 2.0, PlotStyle::scatter, show.ssl2));
  const bool bands = drawn_.showAtrBands;
  plots.emplace_back(PlotLine("+ATR", shownIf(bands, o.upperBand), kAtrGrey, 1.0, PlotStyle::line, bands));
  plots.emplace_back(PlotLine("-ATR", shownIf(bands, o.lowerBand), kAtrGrey, 1.0, PlotStyle::line, bands));
  if (show.exitArrows && o.baseCrossLong) {
    plots.emplace_back(PlotShape("Exit Arrow Buy", candle.low() - o.atr * 0.3, LabelShape::arrowUp,
                                 LabelPosition::belowBar, o.bullColor, 8.0));
  }
  if (show.exitArrows && o.baseCrossShort) {
    plots.emplace_back(PlotShape("Exit Arrow Sell", candle.high() + o.atr * 0.3, LabelShape::arrowDown,
                                 LabelPosition::aboveBar, o.bearColor, 8.0));
  }
  if (drawn_.showSignals && o.candlesizeViolation) {
    plots.emplace_back(PlotShape("Signal Diamond", candle.high() + o.atr * 0.6, LabelShape::diamond,
                                 LabelPosition::top, SharedColor(0xFFFFFFFF), 2.0));
  }
  plots.emplace_back(PlotLine("Bar Color", std::nullopt, o.baselineColor, 1.0, PlotStyle::line, false));
  return plots;
}

}  // namespace zedevid
