#pragma once

// What a strategy card of the dashboard shows: the strategy's pips with their sign (a loss reads
// "-3.40 pips", never "+$"), its win rate, and where it trades: the broker and mode of its runner
// session, the broker its runner actions go to; "—" without a session. Plain values.

#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/market_data/domain/runner_session.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/community/strategy_model.h"

namespace zedevid {

struct DashboardStrategyCard {
  std::string id;
  std::string name;
  std::string pipsText;
  std::string winRateText;
  std::string brokerText;
  // The broker of the strategy's session; none without one or when it names no known broker.
  std::optional<SupportedBroker> broker;
  std::optional<RunnerSession> session;
  bool online = false;
};

// "Strategy Name" for an empty name; `now` decides whether the runner is online. The words are the
// language's; the figures read the same in every language.
DashboardStrategyCard strategyCardOf(const StrategyModel& strategy, const std::vector<RunnerSession>& sessions, DateTime now,
                                     Language language = Language::en);

}  // namespace zedevid
