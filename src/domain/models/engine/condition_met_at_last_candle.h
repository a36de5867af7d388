#pragma once

// Which buy, sell and close reasons and which of their composites were met on the newest candle.
// Computed by the condition parser, shown by the editor and chart, and carried in the candle message
// between windows.

#include <string>
#include <utility>
#include <vector>

#include "domain/core/json_fwd.h"

namespace zedevid {

// Composite id -> met, in order.
using CompositeMetMap = std::vector<std::pair<std::string, bool>>;
// Reason id -> its composites, in order; a disabled reason maps to an empty map.
using ReasonMetMap = std::vector<std::pair<std::string, CompositeMetMap>>;

struct ConditionMetEntry {
  // At least one enabled reason of the list had all its composites met.
  bool met = false;
  ReasonMetMap details;

  bool operator==(const ConditionMetEntry&) const = default;
};

class ConditionMetAtLastCandleReasonAndComposite {
 public:
  // Three entries (false, no details).
  ConditionMetAtLastCandleReasonAndComposite() = default;
  ConditionMetAtLastCandleReasonAndComposite(ConditionMetEntry buy, ConditionMetEntry sell, ConditionMetEntry close)
      : buy_(std::move(buy)), sell_(std::move(sell)), close_(std::move(close)) {}
  static ConditionMetAtLastCandleReasonAndComposite empty() { return {}; }

  const ConditionMetEntry& isBuyConditionReasonIdCompositeId() const { return buy_; }
  const ConditionMetEntry& isSellConditionReasonIdCompositeId() const { return sell_; }
  const ConditionMetEntry& isCloseConditionReasonIdCompositeId() const { return close_; }

  // {"isBuyConditionReasonIdCompositeId": {"key": met, "value": details}, ...sell, ...close}.
  Json toMap() const;
  // Strict: a missing entry, a "key" that is no flag, a "value" that is no map of maps of flags fails
  // with a `TypeError`; a missing or null "value" gives no details.
  static ConditionMetAtLastCandleReasonAndComposite fromMap(const Json& map);

  bool operator==(const ConditionMetAtLastCandleReasonAndComposite&) const = default;

 private:
  ConditionMetEntry buy_;
  ConditionMetEntry sell_;
  ConditionMetEntry close_;
};

}  // namespace zedevid
