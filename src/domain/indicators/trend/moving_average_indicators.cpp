#include "domain/indicators/trend/moving_average_indicators.h"

#include <cmath>

#include "domain/core/text.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

constexpr SharedColor kMainColor{0xFF2196F3};
constexpr SharedColor kBandColor{0xFF4CAF50};

}  // namespace

// ---- MovingAverageOverlay ----

std::optional<SmoothType> MovingAverageOverlay::mapStringToSmoothType(const std::string& maType) {
  if (maType == "SMA" || maType == kBollingerMode) return SmoothType::sma;
  if (maType == "EMA") return SmoothType::ema;
  if (maType == "SMMA (RMA)") return SmoothType::rma;
  if (maType == "WMA") return SmoothType::wma;
  if (maType == "VWMA") return SmoothType::vwma;
  return std::nullopt;
}

std::optional<double> MovingAverageOverlay::BandWindow::deviation(double centre, int length) const {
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

MovingAverageOverlay::MovingAverageOverlay(const Flavour& flavour, std::int64_t id, Settings settings,
                                           std::shared_ptr<State> state)
    : Indicator(flavour.name, IndicatorPosition::overlayOnTheChart, id, true),
      flavour_(&flavour),
      settings_(std::move(settings)),
      drawn_(drawnOf(settings_)),
      state_(std::move(state)) {}

MovingAverageOverlay::Drawn MovingAverageOverlay::drawnOf(const Settings& s) {
  return Drawn{s.source,   mapStringToSmoothType(s.maType), s.maType == kBollingerMode, s.maType != "None",
               s.maLength, s.bbMult};
}

void MovingAverageOverlay::drawCurrentSettings() { drawn_ = drawnOf(settings_); }

std::shared_ptr<MovingAverageOverlay::State> MovingAverageOverlay::makeState(const Settings& s, bool exponential) {
  std::variant<RollingSMA, RollingEMA> main =
      exponential ? std::variant<RollingSMA, RollingEMA>(RollingEMA(s.length))
                  : std::variant<RollingSMA, RollingEMA>(RollingSMA(s.length));
  return std::make_shared<State>(State{std::move(main),
                                       SmoothingSwitcher(s.maLength, mapStringToSmoothType(s.maType).value_or(SmoothType::none)),
                                       BandWindow(s.maLength), false});
}

MovingAverageOverlay::Settings MovingAverageOverlay::readSettings(const std::vector<InputIndicator>& inputs) {
  using namespace saved_inputs;
  Settings s;
  for (const InputIndicator& in : inputs) {
    const std::string& t = in.title();
    if (t == "length") {
      s.length = readInt(in);
    } else if (t == "source") {
      s.source = readEnum<CandleSource>(in);
    } else if (t == "offset") {
      s.offset = readInt(in);
    } else if (t == "maType") {
      s.maType = readText(in);
    } else if (t == "maLength") {
      s.maLength = readInt(in);
    } else if (t == "bbMult") {
      s.bbMult = readNumber(in);
    }
  }
  return s;
}

std::vector<InputIndicator> MovingAverageOverlay::createDefaultInputs() {
  auto smoothingKind = [this] { return mapStringToSmoothType(settings_.maType).value_or(SmoothType::none); };
  const std::vector<InputIndicator> rows =
      flavour_->exponential ? default_inputs::exponentialMovingAverage() : default_inputs::simpleMovingAverage();
  std::vector<InputIndicator> out;
  out.reserve(rows.size());
  for (const InputIndicator& row : rows) {
    const std::string& t = row.title();
    if (t == "isVisible") {
      out.push_back(row.copyWith(isVisible(), [this](const InputValue& v) { setVisible(std::get<bool>(v)); }));
    } else if (t == "length") {
      out.push_back(row.copyWith(std::int64_t{settings_.length}, [this](const InputValue& v) {
        settings_.length = saved_inputs::lengthOf(v);
        std::visit([&](auto& calc) { calc.reconfigure(LengthConfig{settings_.length}); }, state_->main);
      }));
    } else if (t == "source") {
      out.push_back(row.copyWith(settings_.source,
                                 [this](const InputValue& v) { settings_.source = std::get<CandleSource>(v); }));
    } else if (t == "offset") {
      out.push_back(row.copyWith(std::int64_t{settings_.offset},
                                 [this](const InputValue& v) { settings_.offset = saved_inputs::lengthOf(v); }));
    } else if (t == "maType") {
      out.push_back(row.copyWith(settings_.maType, [this, smoothingKind](const InputValue& v) {
        settings_.maType = std::get<std::string>(v);
        state_->smoothing.reconfigure(settings_.maLength, smoothingKind());
      }));
    } else if (t == "maLength") {
      out.push_back(row.copyWith(std::int64_t{settings_.maLength}, [this, smoothingKind](const InputValue& v) {
        settings_.maLength = saved_inputs::lengthOf(v);
        state_->smoothing.reconfigure(settings_.maLength, smoothingKind());
        state_->band.resize(settings_.maLength);
      }));
    } else if (t == "bbMult") {
      out.push_back(row.copyWith(settings_.bbMult,
                                 [this](const InputValue& v) { settings_.bbMult = saved_inputs::numberOf(v); }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::vector<std::string> MovingAverageOverlay::availableCurveNames() const {
  return {flavour_->mainTitle.str(), flavour_->smoothingTitle.str(), "Upper Bollinger Band", "Lower Bollinger Band"};
}

SharedColor MovingAverageOverlay::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == flavour_->mainTitle.view()) return kMainColor;
  if (curveName == flavour_->smoothingTitle.view()) return flavour_->smoothingColor;
  if (curveName == "Upper Bollinger Band" || curveName == "Lower Bollinger Band") return kBandColor;
  return Indicator::getDefaultCurveColor(curveName);
}

std::int64_t MovingAverageOverlay::getOffsetForCurve(std::string_view curveName) const {
  return curveName == flavour_->mainTitle.view() ? settings_.offset : 0;
}

void MovingAverageOverlay::resetState() {
  Indicator::resetState();
  State& st = *state_;
  std::visit([](auto& calc) { calc.clear(); }, st.main);
  st.smoothing.clear();
  st.band.clear();
  st.smoothingFed = false;
}

PlotList MovingAverageOverlay::warmUpPlots() const {
  PlotList plots;
  plots.reserve(4);
  plots.emplace_back(PlotLine(flavour_->mainTitle, std::nullopt, kMainColor, 1.0, PlotStyle::line, true));
  plots.emplace_back(
      PlotLine(flavour_->smoothingTitle, std::nullopt, flavour_->smoothingColor, 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Upper Bollinger Band", std::nullopt, kBandColor, 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Lower Bollinger Band", std::nullopt, kBandColor, 1.0, PlotStyle::line, false));
  return plots;
}

PlotList MovingAverageOverlay::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                         PlotHistory&) {
  State& st = *state_;
  if (isNewCandle) {
    st.smoothingFed = false;
    st.band.newBar();
  }
  const Candle& candle = feed[index];
  // A NaN price is a gap: the bar has no value and the averages go on from the last finite prices.
  const double price = candle.getSourceValue(drawn_.source);
  const std::optional<double> m = std::visit(
      [&](auto& calc) {
        calc.add(ValueInput{isNewCandle, price});
        return calc.currentValue();
      },
      st.main);

  if (!m) {
    // An earlier version of this bar that reached the smoothing and the band becomes a gap there.
    if (st.smoothingFed) st.smoothing.addValue(false, kNaN, candle.volume());
    st.band.drop();
    return warmUpPlots();
  }

  if (drawn_.bands) st.band.set(*m);
  std::optional<double> s;
  if (drawn_.smoothing) {
    s = st.smoothing.addValue(!st.smoothingFed, *m, candle.volume());
    st.smoothingFed = true;
  }
  std::optional<double> upper;
  std::optional<double> lower;
  if (drawn_.bands && s) {
    if (const std::optional<double> d = st.band.deviation(*s, drawn_.maLength)) {
      upper = *s + *d * drawn_.bbMult;
      lower = *s - *d * drawn_.bbMult;
    }
  }

  PlotList plots;
  plots.reserve(4);
  plots.emplace_back(PlotLine(flavour_->mainTitle, m, kMainColor, 1.0, PlotStyle::line, true));
  plots.emplace_back(
      PlotLine(flavour_->smoothingTitle, s, flavour_->smoothingColor, 1.0, PlotStyle::line, drawn_.smoothingVisible));
  plots.emplace_back(PlotLine("Upper Bollinger Band", upper, kBandColor, 1.0, PlotStyle::line, drawn_.bands));
  plots.emplace_back(PlotLine("Lower Bollinger Band", lower, kBandColor, 1.0, PlotStyle::line, drawn_.bands));
  return plots;
}

// ---- SimpleMovingAverageIndicator ----

namespace {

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

bool readsMainLine(std::string_view name) { return startsWith(name, "Moving average") || name == "MA"; }

}  // namespace

SimpleMovingAverageIndicator::SimpleMovingAverageIndicator(std::int64_t id, Settings settings,
                                                           std::shared_ptr<State> state)
    : MovingAverageOverlay(simpleFlavour(), id, std::move(settings), std::move(state)) {}

std::unique_ptr<SimpleMovingAverageIndicator> SimpleMovingAverageIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  Settings s = readSettings(inputs);
  auto state = makeState(s, false);
  return Indicator::create<SimpleMovingAverageIndicator>(inputs, id, std::move(s), std::move(state));
}

std::vector<InputIndicator> SimpleMovingAverageIndicator::defaultInputs() {
  return default_inputs::simpleMovingAverage();
}

std::unique_ptr<Indicator> SimpleMovingAverageIndicator::copyWith() const {
  std::unique_ptr<SimpleMovingAverageIndicator> copy(new SimpleMovingAverageIndicator(*this));
  copy->drawCurrentSettings();
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> SimpleMovingAverageIndicator::deepClone() const {
  std::unique_ptr<SimpleMovingAverageIndicator> clone(new SimpleMovingAverageIndicator(*this));
  clone->cloneState();
  return finishDeepClone(std::move(clone));
}

std::vector<Fill> SimpleMovingAverageIndicator::fills() const {
  return {Fill("Upper Bollinger Band", "Lower Bollinger Band", SharedColor(0x194CAF50), std::nullopt, std::nullopt,
               false, settings().maType == kBollingerMode, "Bollinger Bands Background Fill")};
}

std::string_view SimpleMovingAverageIndicator::resolvePlotName(std::string_view name) const {
  return readsMainLine(name) ? std::string_view("SMA") : name;
}

// ---- ExponentialMovingAverageIndicator ----

ExponentialMovingAverageIndicator::ExponentialMovingAverageIndicator(std::int64_t id, Settings settings,
                                                                     std::shared_ptr<State> state)
    : MovingAverageOverlay(exponentialFlavour(), id, std::move(settings), std::move(state)) {}

std::unique_ptr<ExponentialMovingAverageIndicator> ExponentialMovingAverageIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  Settings s = readSettings(inputs);
  auto state = makeState(s, true);
  return Indicator::create<ExponentialMovingAverageIndicator>(inputs, id, std::move(s), std::move(state));
}

std::vector<InputIndicator> ExponentialMovingAverageIndicator::defaultInputs() {
  return default_inputs::exponentialMovingAverage();
}

std::unique_ptr<Indicator> ExponentialMovingAverageIndicator::copyWith() const {
  std::unique_ptr<ExponentialMovingAverageIndicator> copy(new ExponentialMovingAverageIndicator(*this));
  copy->drawCurrentSettings();
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> ExponentialMovingAverageIndicator::deepClone() const {
  std::unique_ptr<ExponentialMovingAverageIndicator> clone(new ExponentialMovingAverageIndicator(*this));
  clone->cloneState();
  return finishDeepClone(std::move(clone));
}

std::string_view ExponentialMovingAverageIndicator::resolvePlotName(std::string_view name) const {
  return readsMainLine(name) || name == "EMA" ? std::string_view("EMA") : name;
}

}  // namespace zedevid
