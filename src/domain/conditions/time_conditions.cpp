#include "domain/conditions/time_conditions.h"

#include <array>
#include <cmath>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/condition_engine.h"

namespace zedevid {

namespace {

constexpr std::array<std::string_view, 1> kNames{"CandleXTimePassed"};

}  // namespace

CandleXTimePassed::CandleXTimePassed(ConditionEngine& engine, AtomicConditionSettings settings)
    : AtomicCondition("CandleXTimePassed", engine, std::move(settings)) {}

std::vector<InputAtomicCondition> CandleXTimePassed::createDefaultInputs() const {
  InputAtomicCondition value;
  value.title = "value";
  value.type = InputType::double_;
  value.value = 1.0;
  value.minValue = 0.0;
  value.maxValue = 1.0;
  return {value};
}

bool CandleXTimePassed::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  const std::optional<double> fraction = getInputValue<double>("value");
  const CandlesFeed& f = feed();
  if (!fraction || !std::isfinite(*fraction) || index < 0 || index >= static_cast<std::int64_t>(f.length())) {
    return false;
  }
  const Candle& candle = f[index];
  const auto open = static_cast<double>(candle.openTime().millisecondsSinceEpoch());
  const auto close = static_cast<double>(candle.closeTime().millisecondsSinceEpoch());
  const double threshold = open + (close - open) * *fraction;
  return static_cast<double>(engine().decisionTime().millisecondsSinceEpoch()) >= threshold;
}

std::span<const std::string_view> timeConditionNames() { return kNames; }

std::unique_ptr<AtomicCondition> makeTimeCondition(std::string_view className, ConditionEngine& engine,
                                                   AtomicConditionSettings settings) {
  if (className == "CandleXTimePassed") return std::make_unique<CandleXTimePassed>(engine, std::move(settings));
  return nullptr;
}

}  // namespace zedevid
