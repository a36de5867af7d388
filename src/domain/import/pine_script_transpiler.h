#pragma once

// Translates a simple Pine Script strategy into a strategy of this system without an AI provider:
// a fixed set of indicator definitions, the long and short entry conditions as compare-values
// conditions, and fixed stop and profit distances. Anything outside that reach gives a fallback with
// the reason, and the caller converts the script with the AI instead; a fallback never carries a
// partial strategy.

#include <optional>
#include <string>
#include <string_view>

#include "domain/candles/resolution.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

class PineScriptTranspileResult {
 public:
  static PineScriptTranspileResult success(StrategyByMarket strategy);
  static PineScriptTranspileResult fallback(std::string reason);

  bool isSuccess() const { return strategy_.has_value(); }
  // Absent for a fallback.
  const std::optional<StrategyByMarket>& strategy() const { return strategy_; }
  // Why the script was not translated; empty on success.
  const std::string& reason() const { return reason_; }

 private:
  PineScriptTranspileResult() = default;
  std::optional<StrategyByMarket> strategy_;
  std::string reason_;
};

struct PineScriptTranspileOptions {
  std::optional<std::string> epic;
  std::optional<Resolution> resolution;
  std::optional<std::string> strategyId;
  std::optional<std::string> userId;
};

class PineScriptTranspiler {
 public:
  // Never throws: a listing over the size limit, or one too tangled to scan, is a fallback too.
  static PineScriptTranspileResult tryTranspile(std::string_view script, const PineScriptTranspileOptions& options = {});

  // The strategy map before validation, or the reason why there is none.
  struct MapOutcome {
    std::optional<Json> map;
    std::string reason;
  };
  static MapOutcome buildStrategyMap(std::string_view script, const PineScriptTranspileOptions& options = {});
};

}  // namespace zedevid
