#include "domain/indicators/volatility/atr_indicators.h"

#include <cmath>

#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

// ---- ATRIndicator ----

ATRIndicator::ATRIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator)
    : Indicator(IndicatorName::atr, IndicatorPosition::notOnTheChart, id, true),
      settings_(settings),
      drawn_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<ATRIndicator> ATRIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  using namespace saved_inputs;
  Settings s;
  for (const InputIndicator& in : inputs) {
    const std::string& t = in.title();
    if (t == "length") {
      s.length = readInt(in);
    } else if (t == "smoothType") {
      s.smoothType = readEnum<SmoothType>(in);
    } else if (t == "atrStrokeWidth") {
      s.strokeWidth = readNumber(in);
    } else if (t == "atrColor") {
      s.color = readColor(in);
    } else if (t == "atrIsVisible") {
      s.curveIsVisible = readBool(in);
    }
  }
  return Indicator::create<ATRIndicator>(inputs, id, s, std::make_shared<AverageTrueRange>(s.length, s.smoothType));
}

std::vector<InputIndicator> ATRIndicator::defaultInputs() { return default_inputs::atr(); }

std::vector<InputIndicator> ATRIndicator::createDefaultInputs() {
  auto reconfigure = [this] { calculator_->reconfigure(AtrConfig{settings_.length, settings_.smoothType}); };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "length") {
      out.push_back(row.copyWith(std::int64_t{settings_.length}, [this, reconfigure](const InputValue& v) {
        settings_.length = saved_inputs::lengthOf(v);
        reconfigure();
      }));
    } else if (t == "smoothType") {
      out.push_back(row.copyWith(settings_.smoothType, [this, reconfigure](const InputValue& v) {
        settings_.smoothType = std::get<SmoothType>(v);
        reconfigure();
      }));
    } else if (t == "atrColor") {
      out.push_back(
          row.copyWith(settings_.color, [this](const InputValue& v) { settings_.color = std::get<SharedColor>(v); }));
    } else if (t == "atrStrokeWidth") {
      out.push_back(row.copyWith(settings_.strokeWidth,
                                 [this](const InputValue& v) { settings_.strokeWidth = saved_inputs::numberOf(v); }));
    } else if (t == "atrIsVisible") {
      out.push_back(row.copyWith(settings_.curveIsVisible,
                                 [this](const InputValue& v) { settings_.curveIsVisible = std::get<bool>(v); }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> ATRIndicator::copyWith() const {
  std::unique_ptr<ATRIndicator> copy(new ATRIndicator(*this));
  copy->drawn_ = settings_;
  copy->calculator_ = calculator_->clone();
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> ATRIndicator::deepClone() const {
  std::unique_ptr<ATRIndicator> clone(new ATRIndicator(*this));
  clone->calculator_ = calculator_->clone();
  return finishDeepClone(std::move(clone));
}

SharedColor ATRIndicator::getDefaultCurveColor(std::string_view curveName) const {
  return curveName == "ATR" ? SharedColor(0xFFB71C1C) : Indicator::getDefaultCurveColor(curveName);
}

void ATRIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

PlotList ATRIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  const double atr = calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("ATR", std::isnan(atr) ? std::nullopt : std::optional<double>(atr), drawn_.color,
                              drawn_.strokeWidth, PlotStyle::line, drawn_.curveIsVisible));
  return plots;
}

// ---- ATRBandsIndicator ----

ATRBandsIndicator::ATRBandsIndicator(std::int64_t id, Settings settings, std::shared_ptr<AverageTrueRange> calculator)
    : Indicator(IndicatorName::atrBands, IndicatorPosition::overlayOnTheChart, id, true),
      settings_(settings),
      drawn_(settings),
      calculator_(std::move(calculator)) {}

std::unique_ptr<ATRBandsIndicator> ATRBandsIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  using namespace saved_inputs;
  Settings s;
  for (const InputIndicator& in : inputs) {
    const std::string& t = in.title();
    if (t == "period") {
      s.period = readInt(in);
    } else if (t == "multiplier") {
      s.multiplier = readNumber(in);
    } else if (t == "smoothType") {
      s.smoothType = readEnum<SmoothType>(in);
    } else if (t == "candleSource") {
      s.candleSource = readEnum<CandleSource>(in);
    }
  }
  return Indicator::create<ATRBandsIndicator>(inputs, id, s,
                                              std::make_shared<AverageTrueRange>(s.period, s.smoothType));
}

std::vector<InputIndicator> ATRBandsIndicator::defaultInputs() { return default_inputs::atrBands(); }

std::vector<InputIndicator> ATRBandsIndicator::createDefaultInputs() {
  auto reconfigure = [this] { calculator_->reconfigure(AtrConfig{settings_.period, settings_.smoothType}); };
  std::vector<InputIndicator> out;
  for (const InputIndicator& row : defaultInputs()) {
    const std::string& t = row.title();
    if (t == "period") {
      out.push_back(row.copyWith(std::int64_t{settings_.period}, [this, reconfigure](const InputValue& v) {
        settings_.period = saved_inputs::lengthOf(v);
        reconfigure();
      }));
    } else if (t == "multiplier") {
      out.push_back(row.copyWith(settings_.multiplier,
                                 [this](const InputValue& v) { settings_.multiplier = saved_inputs::numberOf(v); }));
    } else if (t == "smoothType") {
      out.push_back(row.copyWith(settings_.smoothType, [this, reconfigure](const InputValue& v) {
        settings_.smoothType = std::get<SmoothType>(v);
        reconfigure();
      }));
    } else if (t == "candleSource") {
      out.push_back(row.copyWith(settings_.candleSource,
                                 [this](const InputValue& v) { settings_.candleSource = std::get<CandleSource>(v); }));
    } else {
      out.push_back(row);
    }
  }
  return out;
}

std::unique_ptr<Indicator> ATRBandsIndicator::copyWith() const {
  std::unique_ptr<ATRBandsIndicator> copy(new ATRBandsIndicator(*this));
  copy->drawn_ = settings_;
  return finishCopy(std::move(copy));
}

std::unique_ptr<Indicator> ATRBandsIndicator::deepClone() const {
  std::unique_ptr<ATRBandsIndicator> clone(new ATRBandsIndicator(*this));
  clone->calculator_ = calculator_->clone();
  return finishDeepClone(std::move(clone));
}

void ATRBandsIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

PlotList ATRBandsIndicator::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) {
  const auto length = static_cast<std::int64_t>(feed.length());
  std::optional<double> upper;
  std::optional<double> lower;
  // The oldest period - 1 candles of the feed stay empty and do not reach the calculator.
  if (index <= length - drawn_.period && index < length) {
    const double atr = calculator_->add(FeedIndexInput{feed, index, isNewCandle});
    const double centre = feed[index].getSourceValue(drawn_.candleSource);
    if (!std::isnan(atr) && std::isfinite(centre)) {
      upper = centre + atr * drawn_.multiplier;
      lower = centre - atr * drawn_.multiplier;
    }
  }
  PlotList plots;
  plots.reserve(2);
  plots.emplace_back(PlotLine("ATR Upper Band", upper, SharedColor(), 1.0));
  plots.emplace_back(PlotLine("ATR Lower Band", lower, SharedColor(), 1.0));
  return plots;
}

}  // namespace zedevid
