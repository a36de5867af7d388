/*
 * Works out which rows a leaderboard page covers and builds the short texts around them.
 * TablePaginationData::compute corrects the page number and sets the half-open row range that
 * slice and paginationText both rely on, while pageAfterReload decides whether a page number
 * survives a new fetch. The label functions hold no state and depend on their arguments alone.
 */
#include "app/features/community/domain/leaderboard_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fmt/format.h>

namespace zedevid {

TablePaginationData TablePaginationData::compute(int page, int totalItems) {
  TablePaginationData d;
  const int n = std::max(0, totalItems);
  d.totalItems = n;
  d.totalPages = (n + kLeaderboardPageSize - 1) / kLeaderboardPageSize;
  // The upper bound is at least 1 because std::clamp needs low <= high, and an empty list has 0
  // pages. With 23 items and page 5 this gives 3 pages, page 3, and rows 20 up to but not
  // including 23.
  d.currentPage = std::clamp(page, 1, std::max(1, d.totalPages));
  d.startIndex = (d.currentPage - 1) * kLeaderboardPageSize;
  d.endIndex = std::clamp(d.currentPage * kLeaderboardPageSize, 0, n);
  return d;
}

int pageAfterReload(int page, const std::vector<StrategyModel>& before, const std::vector<StrategyModel>& after) {
  if (before.size() != after.size()) return 1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Ids alone decide, so new profits or user counts on the same strategies do not move the user.
    if (before[i].id() != after[i].id()) return 1;
  }
  return page;
}

namespace {

std::string firstFourUpper(const std::string& text) {
  std::string code = text.substr(0, 4);
  // std::toupper is undefined for negative values, which a plain char can hold for bytes above
  // 127.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

}  // namespace

std::string creatorCode(const StrategyModel& s) {
  // An author id shorter than four bytes is passed over as if absent.
  if (s.authorId() && s.authorId()->size() >= 4) return firstFourUpper(*s.authorId());
  if (s.id().size() >= 4) return firstFourUpper(s.id());
  return "OV1";
}

std::string rankLabel(const StrategyModel& s, int index) {
  // A rank below 1 counts as unranked; index is zero-based, so row 0 reads "#1".
  return "#" + std::to_string(s.rank() >= 1 ? s.rank() : static_cast<std::int64_t>(index) + 1);
}

std::string profitPipsLabel(double pips, Language language) {
  const double rounded = std::round(pips);
  const std::string unit = language == Language::ru ? " пт" : " Pips";
  // -0.4 rounds to -0 and is shown as +0.
  const long long whole = static_cast<long long>(rounded);
  return (whole >= 0 ? "+" : "") + std::to_string(whole) + unit;
}

std::string winRateLabel(double winRate) {
  // The shortest text that reads back as the value, with at least one decimal.
  std::string text = fmt::format("{}", winRate);
  // 65 prints as "65" and needs the ".0"; 66.5 has its point, 1e+20 its exponent, and infinity or
  // NaN take no decimal.
  if (text.find_first_of(".eE") == std::string::npos && std::isfinite(winRate)) text += ".0";
  return text + "%";
}

std::string tradersLabel(std::int64_t count, Language language) {
  switch (language) {
    case Language::fr: return std::to_string(count) + " traders";
    case Language::ru: return "Трейдеров: " + std::to_string(count);
    default: return std::to_string(count) + " Traders";
  }
}

std::string paginationText(const TablePaginationData& page, Language language) {
  if (page.totalItems <= 0) {
    switch (language) {
      case Language::fr: return "Affichage de 0 à 0 sur 0 stratégie";
      case Language::ru: return "Показано 0 из 0 стратегий";
      default: return "Showing 0 to 0 of 0 strategies";
    }
  }
  // The end needs no such shift: endIndex is one past the last zero-based row, which equals that
  // row's number counted from 1. Rows 20 to 22 of 23 read "21 to 23".
  const int from = page.startIndex + 1;
  switch (language) {
    case Language::fr: return fmt::format("Affichage de {} à {} sur {} stratégies", from, page.endIndex, page.totalItems);
    case Language::ru: return fmt::format("Показано с {} по {} из {} стратегий", from, page.endIndex, page.totalItems);
    default: return fmt::format("Showing {} to {} of {} strategies", from, page.endIndex, page.totalItems);
  }
}

std::string changeChipText(double percentage) {
  return (percentage >= 0 ? "+" : "") + fmt::format("{:.1f}", percentage) + "%";
}

int activeAdvancedFilterCount(bool onlyOriginals, bool onlyImmutable, bool hasMinWinRate, bool hasMaxDrawdown) {
  return int(onlyOriginals) + int(onlyImmutable) + int(hasMinWinRate) + int(hasMaxDrawdown);
}

}  // namespace zedevid
