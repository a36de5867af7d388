#pragma once

// The one way a strategy made by the AI (the chat, the local Pine Script conversion, the transcript
// compiler) becomes a strategy to save. A reply or a pasted script is untrusted text: it must never
// pick the row it overwrites, arm live trading or forge the figures the server keeps.
//
// A created strategy gets a fresh id (whatever id the reply or the converter gave), status
// "stopped", no AI manager, the signed-in user as author, no lineage and none of the server's
// figures. An update keeps the edited strategy's id, status, manager, author and lineage, and of
// the reply's rule ids only those the edited strategy owns (others would be another strategy's
// rows); the store's lock check still decides whether it may be written. A map for which the validator reports
// errors is refused, with the errors named.

#include <optional>
#include <string>
#include <vector>

#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

struct AiIntakeOutcome {
  std::optional<StrategyByMarket> strategy;  // absent when refused
  std::vector<std::string> errors;           // the validator's, when refused
  std::vector<std::string> corrections;      // what the validator corrected
  // One line for the user: "The strategy was not saved: <errors>".
  std::string refusal() const;
};

class AiStrategyIntake {
 public:
  // `map`: the strategy map as the AI or the converter gave it. `edited`: the strategy being updated,
  // none for a new one. `userId`: the signed-in user (empty when none).
  static AiIntakeOutcome prepare(Json map, const StrategyByMarket* edited, const std::string& userId);
  // The same for a strategy already built (the local converter's).
  static AiIntakeOutcome prepare(const StrategyByMarket& built, const StrategyByMarket* edited, const std::string& userId);
};

}  // namespace zedevid
