#pragma once

// The choices of the indicator side of a compare-values condition: which of the strategy's
// indicators is selected, its curves, and the labelled entries of the indicator list, with an entry
// for an indicator the source names and the strategy no longer has. The select operations build the
// new source for a choice; they never change the engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/conditions/value_source.h"

namespace zedevid {

class Indicator;

struct IndicatorDropdownOption {
  std::int64_t indicatorId = 0;
  std::string label;
  bool isMissing = false;
  bool operator==(const IndicatorDropdownOption&) const = default;
};

struct IndicatorSourceFieldsState {
  const Indicator* selectedIndicator = nullptr;
  std::string selectedCurve;
  std::vector<std::string> curveNames;
  std::vector<IndicatorDropdownOption> options;

  // `indicators`: the engine's, in list order.
  static IndicatorSourceFieldsState compute(const std::vector<const Indicator*>& indicators,
                                            const IndicatorValueSource& source);
};

class IndicatorSourceFieldsController {
 public:
  IndicatorSourceFieldsController(std::vector<const Indicator*> indicators, IndicatorValueSource source);
  const IndicatorSourceFieldsState& state() const { return state_; }
  // The indicator of that id, else the first one: its first curve ("value" without any), the old
  // offset, no symbol. Only with at least one indicator.
  IndicatorValueSource selectIndicator(std::int64_t indicatorId) const;
  IndicatorValueSource selectCurve(const std::string& curveName) const;
  IndicatorValueSource selectOffset(std::int64_t offset) const;

 private:
  std::vector<const Indicator*> indicators_;
  IndicatorValueSource source_;
  IndicatorSourceFieldsState state_;
};

}  // namespace zedevid
