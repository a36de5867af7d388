#pragma once

// Conditions on the state of one oscillator or trend indicator of the strategy: RSI divergences,
// probable divergences, the extreme of an RSI wave and recent overbought or oversold readings; the
// first blue or red bar of QQE Mod; a rising squeeze index; a candle body crossing the ZLSMA; the
// Chandelier Exit's last switch level and trend age; a SuperTrend line crossed by a wick while the
// body stays beyond it. Each finds its indicator by the id in "indicatorId" and asks one question
// at the evaluated candle. A wave that does not exist is not met (rather than standing in for the
// newest candle). Stateless; a missing input, indicator or value is not met.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct IndicatorStateKind;
class PlotHistory;

class IndicatorStateCondition final : public AtomicCondition {
 public:
  IndicatorStateCondition(const IndicatorStateKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  std::vector<InputAtomicCondition> createDefaultInputs() const override;
  std::vector<IndicatorName> relatedIndicators() const override;
  // The curve of `history` titled `title` when it is the title's only one, else UINT32_MAX; worked
  // out once per history object and curve count (curves are only ever added): the overbought and
  // oversold readings read the line at several candles of every candle.
  std::uint32_t uniqueCurve(const std::shared_ptr<PlotHistory>& history, std::string_view title) const;
  // The overbought and oversold readings' "value" and "countLookingStartIndex", read once (inputs
  // never change).
  const std::optional<double>& levelInput() const { return level_; }
  const std::optional<std::int64_t>& countInput() const { return count_; }

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const IndicatorStateKind* kind_;
  std::optional<double> level_;
  std::optional<std::int64_t> count_;
  struct CurveCache {
    std::weak_ptr<PlotHistory> history;
    std::size_t curves = 0;
    std::uint32_t curve = UINT32_MAX;
  };
  mutable CurveCache curve_;
};

std::span<const std::string_view> indicatorStateConditionNames();
std::unique_ptr<AtomicCondition> makeIndicatorStateCondition(std::string_view className, ConditionEngine& engine,
                                                             AtomicConditionSettings settings);

}  // namespace zedevid
