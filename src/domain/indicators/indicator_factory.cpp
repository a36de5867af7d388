#include "domain/indicators/indicator_factory.h"

#include "domain/indicators/oscillators/relative_strength_index.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"

namespace zedevid {

namespace {

std::unique_ptr<Indicator> build(const IndicatorSettings& s) {
  switch (s.indicatorName) {
    case IndicatorName::relativeStrengthIndex: return RelativeStrengthIndex::make(s.id, s.inputIndicators);
    case IndicatorName::pivotPointHighLow: return PivotPointHighLowIndicator::make(s.id, s.inputIndicators);
    default: return nullptr;
  }
}

}  // namespace

std::unique_ptr<Indicator> createIndicator(const IndicatorSettings& settings) {
  std::unique_ptr<Indicator> indicator = build(settings);
  if (!indicator) return nullptr;
  // The kind's own inputs may have set the visibility; the stored flag has the last word.
  indicator->setVisible(settings.isVisible);
  indicator->setTimeframe(settings.timeframe);
  return indicator;
}

bool isIndicatorImplemented(IndicatorName name) {
  switch (name) {
    case IndicatorName::relativeStrengthIndex:
    case IndicatorName::pivotPointHighLow: return true;
    default: return false;
  }
}

}  // namespace zedevid
