#pragma once

// The leaderboard filter that the user edits, the server filter it becomes, the advanced filters and
// the collective order applied to what the server answers, and the texts a community strategy
// shows with (collective return, lineage badge, sort labels). Pure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/strategies/domain/strategy_filter.h"
#include "domain/models/community/strategy_model.h"

namespace zedevid {

struct StrategiesFilterChanges {
  std::optional<std::string> timeframe{};
  std::optional<std::string> searchQuery{};
  std::optional<std::string> sortBy{};
  std::optional<bool> sortAscending{};
  std::optional<bool> onlyOriginalBlueprints{};
  std::optional<bool> onlyImmutable{};
  std::optional<double> minWinRate{};
  std::optional<double> maxDrawdown{};
  bool clearMinWinRate = false;
  bool clearMaxDrawdown = false;
};

// No value equality on purpose: every new filter counts as a change.
class StrategiesFilter {
 public:
  std::string timeframe = "All";
  std::string searchQuery;
  std::optional<std::string> sortBy;
  bool sortAscending = false;
  bool onlyOriginalBlueprints = false;
  bool onlyImmutable = false;
  std::optional<double> minWinRate;
  std::optional<double> maxDrawdown;

  // A clear flag wins over a value given for the same threshold.
  StrategiesFilter copyWith(const StrategiesFilterChanges& changes) const;

  bool collectiveSorting() const { return sortBy && *sortBy == "collective_pips"; }
  // The public list's server filter: search and timeframe ("All": none), the sort column (none
  // under collective sorting, which the server answers in rank order).
  StrategyFilter toServerFilter() const;
  // Originals only, immutable only (more than one user), minimum win rate, maximum drawdown, in
  // that order; then the collective order when chosen.
  std::vector<StrategyModel> apply(std::vector<StrategyModel> strategies) const;
};

// The users of a community strategy.
inline std::int64_t usingCount(const StrategyModel& s) { return s.activeCopiersCount(); }
// Total pips × max(1, users).
double collectiveValue(const StrategyModel& s);

// "+3.7k Pips", "+2.5M Pips", "-250.5 Pips", "+0.0 пт".
std::string getCollectivePipsFormatted(const StrategyModel& s, Language language);
bool isOriginalBlueprint(const StrategyModel& s);
std::string getLineageBadgeText(const StrategyModel& s, Language language);
// The label of a sort key; any other key and none give the rank label.
std::string getSortLabel(const std::optional<std::string>& sortKey, Language language);

}  // namespace zedevid
