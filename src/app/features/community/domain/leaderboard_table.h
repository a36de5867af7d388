#pragma once

// The leaderboard's page arithmetic and the texts of its rows and footer, apart from the widgets so
// the rules can be checked without a screen.

#include <cstddef>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/community/strategy_model.h"

namespace zedevid {

inline constexpr int kLeaderboardPageSize = 10;

struct TablePaginationData {
  int totalItems = 0;
  int currentPage = 1;  // 1-based, clamped
  int totalPages = 0;   // 0 for an empty list
  int startIndex = 0;
  int endIndex = 0;  // one past the page's last row

  static TablePaginationData compute(int page, int totalItems);
  template <typename T>
  std::vector<T> slice(const std::vector<T>& list) const {
    if (list.empty() || startIndex >= endIndex) return {};
    return std::vector<T>(list.begin() + startIndex, list.begin() + endIndex);
  }
  bool operator==(const TablePaginationData&) const = default;
};

// The page to show after the list was fetched again: the same strategies in the same order keep the
// page (a follow or a use reloads the list without changing it); any other list starts at page 1.
int pageAfterReload(int page, const std::vector<StrategyModel>& before, const std::vector<StrategyModel>& after);

// "A1B2": the author's first four characters, else the id's, else "OV1".
std::string creatorCode(const StrategyModel& s);
// "#3" for a ranked strategy, else "#" + the row's place in the whole list.
std::string rankLabel(const StrategyModel& s, int index);
// "+12 Pips", "-12 Pips"; " пт" in Russian.
std::string profitPipsLabel(double pips, Language language);
// "65.0%", "66.5%".
std::string winRateLabel(double winRate);
std::string tradersLabel(std::int64_t count, Language language);
std::string paginationText(const TablePaginationData& page, Language language);

// How many advanced filters are on: originals only, immutable only, a minimum win rate, a maximum
// drawdown.
// A statistic's change: "+12.3%", "-3.2%", "+0.0%".
std::string changeChipText(double percentage);

int activeAdvancedFilterCount(bool onlyOriginals, bool onlyImmutable, bool hasMinWinRate, bool hasMaxDrawdown);

}  // namespace zedevid
