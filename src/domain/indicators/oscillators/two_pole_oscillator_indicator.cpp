#include "domain/indicators/oscillators/two_pole_oscillator_indicator.h"

#include "domain/candles/candles_feed.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kBuyColor{0xFF55FFDA};
constexpr SharedColor kSellColor{0xFF8C5BFF};
constexpr SharedColor kTwoPoleOscillatorIndicatorLevelGrey{0xFF9E9E9E};

std::string numbered(const char* prefix, std::optional<int> id) {
  return std::string(prefix) + (id ? std::to_string(*id) : std::string("null"));
}

PlotLine targetLine(const SharedText& title, double level, SharedColor color) {
  // One pattern object for every target line: the chart keeps a pen per pattern.
  static const DashPattern dashes = makeDashPattern({4.0, 4.0});
  PlotLine line(title, level, color);
  line.dashArray = dashes;
  line.target = PlotTarget::mainChart;
  return line;
}

PlotShape priceMark(SharedText title, double value, LabelShape shape, SharedColor color, std::optional<SharedText> text,
                    double size) {
  PlotShape mark(std::move(title), value, shape, LabelPosition::absolute, color, size);
  mark.textColor = color;
  mark.text = std::move(text);
  mark.target = PlotTarget::mainChart;
  return mark;
}

PlotShape dot(SharedText title, double value, SharedColor color, double size) {
  PlotShape mark(std::move(title), value, LabelShape::circle, LabelPosition::absolute, color, size);
  mark.target = PlotTarget::oscillatorPane;
  return mark;
}

}  // namespace

TwoPoleOscillatorIndicator::TwoPoleOscillatorIndicator(std::int64_t id, Settings settings,
                                                       std::shared_ptr<RollingTwoPoleOscillator> calculator)
    : IndicatorKind(IndicatorName::twoPoleOscillator, IndicatorPosition::overlayAndBelowTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<TwoPoleOscillatorIndicator> TwoPoleOscillatorIndicator::make(std::int64_t id,
                                                                             const std::vector<InputIndicator>& inputs) {
  return Indicator::create<TwoPoleOscillatorIndicator>(inputs, id, Settings{},
                                                       std::make_shared<RollingTwoPoleOscillator>());
}

std::vector<InputIndicator> TwoPoleOscillatorIndicator::defaultInputs() { return default_inputs::twoPoleOscillator(); }

const TwoPoleOscillatorIndicator::Bindings& TwoPoleOscillatorIndicator::inputBindings() {
  // Always offered at 15; an edit or a saved value changes nothing.
  static const Bindings table{
      Binding{"length", [](const TwoPoleOscillatorIndicator&) { return InputValue(std::int64_t{RollingTwoPoleOscillator::kLength}); },
              [](TwoPoleOscillatorIndicator&, const InputValue&) {}},
  };
  return table;
}

std::vector<std::string> TwoPoleOscillatorIndicator::availableCurveNames() const {
  return {numbered("Buy Target ", calculator_->buyTargetId()),
          numbered("Sell Target ", calculator_->sellTargetId()),
          "Level 1",
          "Level 0.5",
          "Level 0",
          "Level -0.5",
          "Level -1",
          "TwoPP",
          "Two-Pole Oscillator",
          "Buy Arrow",
          "Sell Arrow",
          "Buy MSB",
          "Sell MSB",
          "Buy Dot Outer",
          "Buy Dot Inner",
          "Sell Dot Outer",
          "Sell Dot Inner"};
}

bool TwoPoleOscillatorIndicator::isColorOverridden(std::string_view curveName) const {
  return curveName != "Two-Pole Oscillator" && !curveName.starts_with("Buy Target ") &&
         !curveName.starts_with("Sell Target ");
}

std::vector<HLine> TwoPoleOscillatorIndicator::hlines() const {
  return {HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level 1", 1.0), HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level 0.5", 0.5),
          HLine(SharedColor(0xFFFFFFFF), "Level 0", 0.0, true, HLineStyle::dashed, 2),
          HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level -0.5", -0.5), HLine(kTwoPoleOscillatorIndicatorLevelGrey, "Level -1", -1.0)};
}

std::vector<Fill> TwoPoleOscillatorIndicator::fills() const {
  return {Fill("Two-Pole Oscillator", "TwoPP", std::nullopt, SharedColor(0x3355FFDA), SharedColor(0x338C5BFF)),
          Fill("Level 1", "Level 0", SharedColor(0x14808080)), Fill("Level -1", "Level 0", SharedColor(0x14808080))};
}

void TwoPoleOscillatorIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

const SharedText& TwoPoleOscillatorIndicator::titleOf(TargetTitle& title, const char* prefix, int id) {
  if (title.id != id) {
    title.id = id;
    title.text = SharedText(numbered(prefix, id));
  }
  return title.text;
}

PlotList TwoPoleOscillatorIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                               PlotHistory&) {
  RollingTwoPoleOscillator& osc = *calculator_;
  const Candle& c = feed[index];
  osc.add(HighLowCloseInput{c.close(), c.high(), isNewCandle, c.low()});
  const std::optional<double> twoP = osc.twoP();
  if (!twoP) return {};
  const std::optional<double> twoPP = osc.twoPP();
  const SharedColor lineColor = twoPP && *twoP > *twoPP ? kBuyColor : kSellColor;
  PlotList plots;
  plots.reserve(8);
  if (osc.buyTarget()) {
    plots.emplace_back(
        targetLine(titleOf(buyTitle_, "Buy Target ", *osc.buyTargetId()), *osc.buyTarget(), kBuyColor));
  }
  if (osc.sellTarget()) {
    plots.emplace_back(
        targetLine(titleOf(sellTitle_, "Sell Target ", *osc.sellTargetId()), *osc.sellTarget(), kSellColor));
  }
  if (osc.isBuySignal()) {
    plots.emplace_back(priceMark("Buy Arrow", osc.buyTarget().value_or(c.low()), LabelShape::triangleUp, kBuyColor,
                                 SharedText("▲"), 3.5));
  }
  if (osc.isSellSignal()) {
    plots.emplace_back(priceMark("Sell Arrow", osc.sellTarget().value_or(c.high()), LabelShape::triangleDown,
                                 kSellColor, SharedText("▼"), 3.5));
  }
  if (osc.buyTargetBroken()) {
    plots.emplace_back(priceMark("Buy MSB", *osc.brokenBuyLevel(), LabelShape::xcross, kBuyColor, std::nullopt, 2.5));
  }
  if (osc.sellTargetBroken()) {
    plots.emplace_back(
        priceMark("Sell MSB", *osc.brokenSellLevel(), LabelShape::xcross, kSellColor, std::nullopt, 2.5));
  }
  plots.emplace_back(PlotLine("TwoPP", twoPP, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Two-Pole Oscillator", twoP, lineColor, 2.0));
  if (osc.isBuySignal()) {
    plots.emplace_back(dot("Buy Dot Outer", *twoP, SharedColor(0x6655FFDA), 3.5));
    plots.emplace_back(dot("Buy Dot Inner", *twoP, kBuyColor, 1.5));
  }
  if (osc.isSellSignal()) {
    plots.emplace_back(dot("Sell Dot Outer", *twoP, SharedColor(0x668C5BFF), 3.5));
    plots.emplace_back(dot("Sell Dot Inner", *twoP, kSellColor, 1.5));
  }
  return plots;
}

}  // namespace zedevid
