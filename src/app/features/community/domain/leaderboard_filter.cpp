/*
 * Carries the leaderboard's filter from the user's edit to the list on screen. copyWith makes the
 * edited filter, toServerFilter gives the part the server is asked for, and apply runs the rest on
 * the returned strategies. Collective return is not sent as a sort key: it is worked out here from
 * pips and users, and the same collectiveValue feeds both the ordering and the text shown, so the
 * two agree.
 */
#include "app/features/community/domain/leaderboard_filter.h"

#include <algorithm>
#include <cmath>

#include "domain/core/number_text.h"

namespace zedevid {

// An unset field in the changes means "leave as is", so it cannot also mean "remove". That is why
// the two thresholds have separate clear flags, tested after the assignments.
StrategiesFilter StrategiesFilter::copyWith(const StrategiesFilterChanges& c) const {
  StrategiesFilter next = *this;
  if (c.timeframe) next.timeframe = *c.timeframe;
  if (c.searchQuery) next.searchQuery = *c.searchQuery;
  if (c.sortBy) next.sortBy = *c.sortBy;
  if (c.sortAscending) next.sortAscending = *c.sortAscending;
  if (c.onlyOriginalBlueprints) next.onlyOriginalBlueprints = *c.onlyOriginalBlueprints;
  if (c.onlyImmutable) next.onlyImmutable = *c.onlyImmutable;
  if (c.minWinRate) next.minWinRate = *c.minWinRate;
  if (c.maxDrawdown) next.maxDrawdown = *c.maxDrawdown;
  if (c.clearMinWinRate) next.minWinRate.reset();
  if (c.clearMaxDrawdown) next.maxDrawdown.reset();
  return next;
}

StrategyFilter StrategiesFilter::toServerFilter() const {
  StrategyFilter filter;
  if (!searchQuery.empty()) filter.searchQuery = searchQuery;
  if (timeframe != "All") filter.timeframe = timeframe;
  // The direction is left out with the key; apply uses it for the local sort instead.
  if (!collectiveSorting()) {
    filter.sortBy = sortBy;
    filter.sortAscending = sortAscending;
  }
  return filter;
}

std::vector<StrategyModel> StrategiesFilter::apply(std::vector<StrategyModel> list) const {
  const auto keep = [&list](auto&& pass) {
    list.erase(std::remove_if(list.begin(), list.end(), [&pass](const StrategyModel& s) { return !pass(s); }), list.end());
  };
  if (onlyOriginalBlueprints) keep([](const StrategyModel& s) { return isOriginalBlueprint(s); });
  if (onlyImmutable) keep([](const StrategyModel& s) { return usingCount(s) > 1; });
  // A comparison with a value that is not a number is false, so such a strategy never passes.
  if (minWinRate) keep([min = *minWinRate](const StrategyModel& s) { return s.winRate() >= min; });
  if (maxDrawdown) keep([max = *maxDrawdown](const StrategyModel& s) { return s.drawdown() <= max; });
  if (collectiveSorting()) {
    const bool ascending = sortAscending;
    // Stable, so strategies with equal collective value keep the order they came in. Both branches
    // compare strictly, as the sort requires: with >= two equal items would each come before the
    // other.
    std::stable_sort(list.begin(), list.end(), [ascending](const StrategyModel& a, const StrategyModel& b) {
      return ascending ? collectiveValue(a) < collectiveValue(b) : collectiveValue(a) > collectiveValue(b);
    });
  }
  return list;
}

double collectiveValue(const StrategyModel& s) {
  // With no users the factor is 1, so 120 pips stay 120 instead of dropping to 0; with 3 users
  // they count as 360. Losses grow the same way: -50 pips with 4 users give -200.
  return s.totalProfitPips() * static_cast<double>(std::max<std::int64_t>(1, usingCount(s)));
}

std::string getCollectivePipsFormatted(const StrategyModel& s, Language language) {
  const double value = collectiveValue(s);
  std::string text = value >= 0 ? "+" : "";
  // The size picks the unit while the signed value is printed, so -12340 falls in the thousands
  // and reads "-12.3k".
  const double magnitude = std::fabs(value);
  if (magnitude >= 1'000'000) {
    text += toStringAsFixed(value / 1'000'000, 1) + "M";
  } else if (magnitude >= 1'000) {
    text += toStringAsFixed(value / 1'000, 1) + "k";
  } else {
    text += toStringAsFixed(value, 1);
  }
  return text + (language == Language::ru ? " пт" : " Pips");
}

bool isOriginalBlueprint(const StrategyModel& s) { return !s.parentId() || s.parentId()->empty(); }

std::string getLineageBadgeText(const StrategyModel& s, Language language) {
  if (!isOriginalBlueprint(s)) return language == Language::ru ? "Форк" : "Fork";
  static constexpr Tr kOriginal{"Original Blueprint", "Plan d'origine", "Исходный шаблон (Blueprint)"};
  return std::string(kOriginal.in(language));
}

std::string getSortLabel(const std::optional<std::string>& key, Language language) {
  static constexpr Tr kCollective{"Collective Return (Pips)", "Performance collective (Pips)", "Суммарный доход (пипсы)"};
  static constexpr Tr kTotal{"Total Profit (PIPS)", "Profit total (PIPS)", "Общая прибыль (пункты / PIPS)"};
  static constexpr Tr kWinRate{"Win Rate", "Taux de réussite", "Винрейт"};
  static constexpr Tr kUsers{"Users", "Utilisateurs", "Пользователи"};
  static constexpr Tr kRank{"Rank", "Rang", "Ранг"};
  // An empty key compares unequal to all four strings below, so rank stays.
  Tr label = kRank;
  if (key == "collective_pips") label = kCollective;
  if (key == "total_profit_pips") label = kTotal;
  if (key == "win_rate") label = kWinRate;
  if (key == "followers_count") label = kUsers;
  return std::string(label.in(language));
}

}  // namespace zedevid
