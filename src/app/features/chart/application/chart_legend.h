#pragma once

// One legend row of an indicator: a short title with the indicator's numeric inputs ("BB(20, 2)"),
// and the values of its plots at the hovered candle (the newest when the pointer is off the chart).
// Both are worked out again only when something they read changed, so a live tick that moves no
// shown value computes nothing and tells nobody.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/core/broadcast.h"
#include "domain/engine/indicators_handler.h"

namespace zedevid {

// The short label of a kind in legends ("BB", "Stoch RSI", "Chaikin Osc").
std::string_view legendTitleLabel(IndicatorName name);

struct PlotDisplayData {
  std::uint32_t argb = 0xFFFFFFFF;
  std::string valueText;
  bool operator==(const PlotDisplayData&) const = default;
};

struct IndicatorLegendRowState {
  std::string title;
  std::vector<PlotDisplayData> plotValues;
  bool isHovered = false;
};

class IndicatorLegendRowController {
 public:
  const IndicatorLegendRowState& state() const { return state_; }
  Broadcast<bool>& onChanged() { return changed_; }

  // Brings title and values up to date for the candle `hoverIndex` (newest first).
  void updateData(const std::string& epic, const CandlesFeed& feed, std::int64_t hoverIndex, const Indicator& indicator,
                  const IndicatorsHandler& handler);
  void setHovered(bool hovered);

  // 20.0 -> "20", 2.5 -> "2.5", 1.23456789 -> "1.2346", 1e-7 -> "1e-7".
  static std::string formatNumberForUI(double number);
  // The value as the row shows it: the indicator's decimals, more for small oscillator values, the
  // price's for overlays.
  static std::string formatValue(double value, const Indicator& indicator, const std::string& epic,
                                 std::optional<double> newestClose);
  static std::string titleOf(const Indicator& indicator, const IndicatorsHandler& handler);

  // How often the values were worked out (a tick that changes nothing must not add one).
  int valueComputations() const { return valueComputations_; }

 private:
  IndicatorLegendRowState state_;
  std::optional<std::size_t> indicatorHash_;
  std::optional<std::int64_t> handlerVersion_;
  std::optional<std::int64_t> hoverIndex_;
  struct Newest {
    std::int64_t openMs;
    double volume;
    double close;
    bool operator==(const Newest&) const = default;
  };
  std::optional<Newest> newest_;
  bool hasValues_ = false;
  int valueComputations_ = 0;
  Broadcast<bool> changed_;
};

}  // namespace zedevid
