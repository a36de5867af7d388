#pragma once

// Translates a simple Pine Script strategy into a strategy of this system without an AI provider:
// a fixed set of indicator definitions, each entry order's conditions (its enclosing "if" blocks
// and its when= argument) as compare-values conditions, the close orders and reversals as close
// reasons, the declared sizing and an entry's own quantity, the declared costs (none unless the
// script sets them) and exit levels at fixed distances from the entry as the ticket's stop and
// target (none when the script has no exit). Anything the translation cannot carry over
// faithfully gives a fallback whose reason names the construct, and the caller converts the script
// with the AI instead; a fallback never carries a partial strategy. What a successful translation
// does differently or leaves out (an order switched off by its input, slippage counted in pips,
// cancellations, unused indicators) is listed in `untranslated`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/resolution.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

class PineScriptTranspileResult {
 public:
  static PineScriptTranspileResult success(StrategyByMarket strategy, std::vector<std::string> untranslated = {});
  static PineScriptTranspileResult fallback(std::string reason);

  bool isSuccess() const { return strategy_.has_value(); }
  // Absent for a fallback.
  const std::optional<StrategyByMarket>& strategy() const { return strategy_; }
  // Why the script was not translated; empty on success.
  const std::string& reason() const { return reason_; }
  // What the script does that the translated strategy does not, one line each; empty on fallback.
  const std::vector<std::string>& untranslated() const { return untranslated_; }

 private:
  PineScriptTranspileResult() = default;
  std::optional<StrategyByMarket> strategy_;
  std::string reason_;
  std::vector<std::string> untranslated_;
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
    std::vector<std::string> untranslated;
  };
  static MapOutcome buildStrategyMap(std::string_view script, const PineScriptTranspileOptions& options = {});
};

}  // namespace zedevid
