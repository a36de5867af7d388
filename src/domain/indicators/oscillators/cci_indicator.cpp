#include "domain/indicators/oscillators/cci_indicator.h"

#include <array>
#include <cstdint>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/oscillator_levels.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

CCIIndicator::CCIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingCci> calculator)
    : IndicatorKind(IndicatorName::cci, IndicatorPosition::notOnTheChart, id, std::move(settings),
                    std::move(calculator)) {}

std::unique_ptr<CCIIndicator> CCIIndicator::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::cci);
  return Indicator::create<CCIIndicator>(inputs, id, Settings{}, std::make_shared<RollingCci>(CandleSource::hlc3, 20));
}

std::vector<InputIndicator> CCIIndicator::defaultInputs() { return default_inputs::cci(); }

const CCIIndicator::Bindings& CCIIndicator::inputBindings() {
  const After smoothing = [](CCIIndicator& k) {
    const Settings& s = k.settings_;
    k.calculator_->updateSmoothing(s.maLength, s.maType, s.bbMult);
  };
  static const Bindings table{
      bindVisibility(),
      bind("length", &Settings::length,
           [](CCIIndicator& k) { k.calculator_->reconfigure(LengthConfig{k.settings_.length}); }),
      bind("source", &Settings::source,
           [](CCIIndicator& k) {
             k.calculator_->setSource(k.settings_.source);
             k.calculator_->clear();
           }),
      bind("maType", &Settings::maType, smoothing),
      bind("maLength", &Settings::maLength, smoothing),
      bind("bbMult", &Settings::bbMult, smoothing),
      bind("cciColor", &Settings::cciColor),
      bind("maColor", &Settings::maColor),
      bind("bbUpperColor", &Settings::bbUpperColor),
      bind("bbLowerColor", &Settings::bbLowerColor),
      bind("cciStrokeWidth", &Settings::cciStrokeWidth),
      bind("maStrokeWidth", &Settings::maStrokeWidth),
      bind("bbUpperStrokeWidth", &Settings::bbUpperStrokeWidth),
      bind("bbLowerStrokeWidth", &Settings::bbLowerStrokeWidth),
      bind("upperBandColor", &Settings::upperBandColor),
      bind("middleBandColor", &Settings::middleBandColor),
      bind("lowerBandColor", &Settings::lowerBandColor),
      bind("upperBandLevel", &Settings::upperBandLevel),
      bind("middleBandLevel", &Settings::middleBandLevel),
      bind("lowerBandLevel", &Settings::lowerBandLevel),
      bind("cciIsVisible", &Settings::cciIsVisible),
      bind("maIsVisible", &Settings::maIsVisible),
      bind("bbUpperIsVisible", &Settings::bbUpperIsVisible),
      bind("bbLowerIsVisible", &Settings::bbLowerIsVisible),
      bind("bbBgFillIsVisible", &Settings::bbBgFillIsVisible),
      bind("cciBgFillIsVisible", &Settings::cciBgFillIsVisible),
      bind("upperBandIsVisible", &Settings::upperBandIsVisible),
      bind("middleBandIsVisible", &Settings::middleBandIsVisible),
      bind("lowerBandIsVisible", &Settings::lowerBandIsVisible),
      bind("upperBandStrokeWidth", &Settings::upperBandStrokeWidth),
      bind("middleBandStrokeWidth", &Settings::middleBandStrokeWidth),
      bind("lowerBandStrokeWidth", &Settings::lowerBandStrokeWidth),
      bind("upperBandStyle", &Settings::upperBandStyle),
      bind("middleBandStyle", &Settings::middleBandStyle),
      bind("lowerBandStyle", &Settings::lowerBandStyle),
  };
  return table;
}

SharedColor CCIIndicator::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "CCI-based MA") return SharedColor(0xFFFFEB3B);
  return Indicator::getDefaultCurveColor(curveName);
}

std::vector<HLine> CCIIndicator::hlines() const {
  using oscillator_levels::level;
  const Settings& s = settings_;
  return {level(s.upperBandColor, "CCI Upper Band", s.upperBandLevel, s.upperBandIsVisible, s.upperBandStyle,
                s.upperBandStrokeWidth),
          level(s.middleBandColor, "CCI Middle Band", s.middleBandLevel, s.middleBandIsVisible, s.middleBandStyle,
                s.middleBandStrokeWidth),
          level(s.lowerBandColor, "CCI Lower Band", s.lowerBandLevel, s.lowerBandIsVisible, s.lowerBandStyle,
                s.lowerBandStrokeWidth)};
}

std::vector<Fill> CCIIndicator::fills() const {
  const Settings& s = settings_;
  const bool bands = s.maType == RollingCci::kBollingerType;
  return {Fill("CCI Upper Band", "CCI Lower Band", SharedColor(0x192196F3), std::nullopt, std::nullopt, false,
               s.cciBgFillIsVisible, "CCI Background Fill"),
          Fill("Upper Bollinger Band", "Lower Bollinger Band", SharedColor(0x194CAF50), std::nullopt, std::nullopt,
               false, s.bbBgFillIsVisible && bands, "Bollinger Bands Background Fill")};
}

void CCIIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

bool CCIIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                RowValues& out) {
  const CciOutput r = calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  out.set(0, {r.cci, r.smoothingMa, r.bbUpper, r.bbLower});
  return true;
}

bool CCIIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  // The rows a block at a time, in one run each.
  RowRuns<4> runs(rows);
  calculator_->addNewBars(
      feed.length(), [&candles](std::size_t) -> const Candle& { return candles.next(); },
      [&runs](std::size_t, rolling_detail::Maybe cci, rolling_detail::Maybe ma, rolling_detail::Maybe upper,
              rolling_detail::Maybe lower) {
        runs.add(0, {PlotHistory::bitsOf(cci.get()), PlotHistory::bitsOf(ma.get()), PlotHistory::bitsOf(upper.get()),
                     PlotHistory::bitsOf(lower.get())});
      });
  runs.flush();
  return true;
}

PlotList CCIIndicator::rowPlots(std::uint32_t) const {
  const Settings& d = drawn_;
  const bool average = d.maType != "None";
  const bool bands = d.maType == RollingCci::kBollingerType;
  PlotList plots;
  plots.reserve(4);
  plots.emplace_back(PlotLine("CCI", std::nullopt, d.cciColor, d.cciStrokeWidth, PlotStyle::line, d.cciIsVisible));
  plots.emplace_back(
      PlotLine("CCI-based MA", std::nullopt, d.maColor, d.maStrokeWidth, PlotStyle::line, d.maIsVisible && average));
  plots.emplace_back(PlotLine("Upper Bollinger Band", std::nullopt, d.bbUpperColor, d.bbUpperStrokeWidth, PlotStyle::line,
                              d.bbUpperIsVisible && bands));
  plots.emplace_back(PlotLine("Lower Bollinger Band", std::nullopt, d.bbLowerColor, d.bbLowerStrokeWidth, PlotStyle::line,
                              d.bbLowerIsVisible && bands));
  return plots;
}

}  // namespace zedevid
