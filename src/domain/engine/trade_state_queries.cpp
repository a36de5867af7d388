#include "domain/engine/trade_state_queries.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

std::optional<double> finiteProfit(const Trade& t) {
  if (!t.profit || std::isnan(*t.profit)) return std::nullopt;
  return t.profit;
}

struct UtcDate {
  int year, month, day;
  bool operator==(const UtcDate&) const = default;
};

UtcDate utcDate(const DateTime& t) {
  const CalendarFields f = t.toUtc().fields();
  return UtcDate{f.year, f.month, f.day};
}

// Newest closed trade of `list` opened by `T` and closed after `R`.
const Trade* findClosedInForce(const TradeRange& list, std::int64_t T, std::int64_t R) {
  for (std::size_t k = list.size(); k-- > 0;) {
    const Trade& t = list[k];
    if (t.openTime.microsecondsSinceEpoch() <= T && t.closeTime && t.closeTime->microsecondsSinceEpoch() > R) return &t;
  }
  return nullptr;
}

}  // namespace

const Candle* TradeStateQueries::presentCandle() const {
  if (c_.feed == nullptr) return nullptr;
  const auto length = static_cast<std::int64_t>(c_.feed->length());
  if (c_.presentIndex < 0 || c_.presentIndex >= length) return nullptr;
  return &(*c_.feed)[c_.presentIndex];
}

const Trade& TradeStateQueries::positionAt(std::size_t i) const {
  return i < c_.active.size() ? c_.active[i] : c_.projection[i - c_.active.size()];
}

DealDirection TradeStateQueries::openDirection() const {
  for (std::size_t k = 0; k < c_.active.size(); ++k) {
    if (c_.active[k].status == TradeStatus::running) return c_.active[k].direction;
  }
  return DealDirection::NO_DEAL;
}

DealDirection TradeStateQueries::getDealDirectionAtIndex(std::int64_t index) const {
  if (c_.feed == nullptr) return DealDirection::NO_DEAL;
  const auto length = static_cast<std::int64_t>(c_.feed->length());
  // Newer than the present candle is the future of this evaluation.
  if (index < c_.presentIndex || index >= length) return DealDirection::NO_DEAL;
  if (index == c_.presentIndex) return openDirection();

  const Candle& candle = (*c_.feed)[index];
  const std::int64_t key = candle.closeTime().millisecondsSinceEpoch();
  if (memo_ != nullptr) {
    if (const auto it = memo_->find(key); it != memo_->end()) return it->second;
  }
  const std::int64_t T = candle.closeTime().microsecondsSinceEpoch();
  const std::int64_t R = (*c_.feed)[index - 1].openTime().microsecondsSinceEpoch();

  const Trade* found = nullptr;
  for (std::size_t k = 0; k < c_.active.size() && found == nullptr; ++k) {
    const Trade& t = c_.active[k];
    if (t.status == TradeStatus::running && t.openTime.microsecondsSinceEpoch() <= T) found = &t;
  }
  for (std::size_t k = 0; k < c_.projection.size() && found == nullptr; ++k) {
    const Trade& t = c_.projection[k];
    if (t.openTime.microsecondsSinceEpoch() <= T) found = &t;
  }
  if (found == nullptr) found = findClosedInForce(c_.closed, T, R);
  if (found == nullptr) found = findClosedInForce(c_.simulatedClosed, T, R);
  const DealDirection direction = found != nullptr ? found->direction : DealDirection::NO_DEAL;
  if (memo_ != nullptr) memo_->emplace(key, direction);
  return direction;
}

bool TradeStateQueries::stopLossReachedForTrade(const Trade& trade, const Candle* candle) const {
  if (candle == nullptr) candle = presentCandle();
  if (candle == nullptr || !trade.stopLossPrice) return false;
  switch (trade.direction) {
    case DealDirection::BUY: return candle->low() <= *trade.stopLossPrice;
    case DealDirection::SELL: return candle->high() >= *trade.stopLossPrice;
    case DealDirection::NO_DEAL: return false;
  }
  return false;
}

bool TradeStateQueries::takeProfitReachedForTrade(const Trade& trade, const Candle* candle) const {
  if (candle == nullptr) candle = presentCandle();
  if (candle == nullptr || !trade.takeProfitPrice) return false;
  switch (trade.direction) {
    case DealDirection::BUY: return candle->high() >= *trade.takeProfitPrice;
    case DealDirection::SELL: return candle->low() <= *trade.takeProfitPrice;
    case DealDirection::NO_DEAL: return false;
  }
  return false;
}

bool TradeStateQueries::stopLossReached() const {
  for (std::size_t k = 0; k < c_.active.size(); ++k) {
    if (stopLossReachedForTrade(c_.active[k])) return true;
  }
  return false;
}

bool TradeStateQueries::takeProfitReached() const {
  for (std::size_t k = 0; k < c_.active.size(); ++k) {
    if (takeProfitReachedForTrade(c_.active[k])) return true;
  }
  return false;
}

const Trade* TradeStateQueries::lastClosedTrade() const {
  if (!c_.closed.empty()) return &c_.closed.back();
  if (!c_.simulatedClosed.empty()) return &c_.simulatedClosed.back();
  return nullptr;
}

std::optional<std::string> TradeStateQueries::lastDealReason() const {
  const Trade* t = lastClosedTrade();
  return t != nullptr ? t->closeReason : std::nullopt;
}

std::optional<double> TradeStateQueries::lastTradeProfit() const {
  const Trade* t = lastClosedTrade();
  return t != nullptr ? t->profit : std::nullopt;
}

namespace {

// Counts trades meeting `counts` from the newest back, over `first` then `second`, until a trade
// with a profit that does not count.
template <typename Counts>
std::int64_t tradeStateQueriesStreak(const TradeRange& first, const TradeRange& second, Counts counts) {
  std::int64_t n = 0;
  for (const TradeRange* list : {&first, &second}) {
    for (std::size_t k = list->size(); k-- > 0;) {
      const auto p = finiteProfit((*list)[k]);
      if (!p) continue;
      if (!counts(*p)) return n;
      ++n;
    }
  }
  return n;
}

std::int64_t lossStreakIn(const TradeRange& closed, DealDirection side) {
  std::int64_t n = 0;
  for (std::size_t k = closed.size(); k-- > 0;) {
    const auto p = finiteProfit(closed[k]);
    if (!p) continue;
    if (*p >= 0) return n;
    // Losses of the other side are passed over without counting.
    if (closed[k].direction == side) ++n;
  }
  return n;
}

}  // namespace

std::int64_t TradeStateQueries::consecutiveLoss() const {
  return tradeStateQueriesStreak(c_.closed, c_.simulatedClosed, [](double p) { return p < 0; });
}

std::int64_t TradeStateQueries::consecutiveWin() const {
  return tradeStateQueriesStreak(c_.closed, c_.simulatedClosed, [](double p) { return p > 0; });
}

std::int64_t TradeStateQueries::consecutiveLostInBuy() const { return lossStreakIn(c_.closed, DealDirection::BUY); }

std::int64_t TradeStateQueries::consecutiveLostInSell() const { return lossStreakIn(c_.closed, DealDirection::SELL); }

std::optional<double> TradeStateQueries::valueInPips(double distance) const {
  if (!(c_.pipSize > 0)) return std::nullopt;
  return distance / c_.pipSize;
}

std::optional<double> TradeStateQueries::currentPips(double price) const {
  const Trade* t = firstActive();
  if (t == nullptr || !(c_.pipSize > 0)) return std::nullopt;
  const double move = t->direction == DealDirection::BUY ? price - t->entryPrice : t->entryPrice - price;
  return move / c_.pipSize;
}

std::optional<double> TradeStateQueries::currentRiskRewardRatio(double price) const {
  const Trade* t = firstActive();
  if (t == nullptr || !t->stopLossPrice) return std::nullopt;
  const double risk = std::abs(t->entryPrice - *t->stopLossPrice);
  if (risk == 0) return std::nullopt;
  const double move = t->direction == DealDirection::BUY ? price - t->entryPrice : t->entryPrice - price;
  return move / risk;
}

std::optional<double> TradeStateQueries::lastTradeMinRiskReward() const {
  return c_.active.empty() ? std::nullopt : c_.active.back().minRRR;
}

std::optional<double> TradeStateQueries::lastTradeMaxRiskReward() const {
  return c_.active.empty() ? std::nullopt : c_.active.back().maxRRR;
}

std::int64_t TradeStateQueries::attemptsDailyTradeRemaining() const {
  const Candle* candle = presentCandle();
  const UtcDate today = utcDate(candle != nullptr ? candle->openTime() : DateTime::now());
  std::int64_t count = 0;
  for (const TradeRange* list : {&c_.closed, &c_.active}) {
    for (std::size_t k = 0; k < list->size(); ++k) {
      if (utcDate((*list)[k].openTime) == today) ++count;
    }
  }
  return 2 - count;
}

std::vector<double> TradeStateQueries::lastTradesProfits() const {
  std::vector<double> out;
  out.reserve(c_.simulatedClosed.size() + c_.closed.size());
  for (const TradeRange* list : {&c_.simulatedClosed, &c_.closed}) {
    for (std::size_t k = 0; k < list->size(); ++k) {
      if ((*list)[k].profit) out.push_back(*(*list)[k].profit);
    }
  }
  return out;
}

double TradeStateQueries::balanceOnXLastTrades(std::int64_t count) const {
  const std::vector<double> profits = lastTradesProfits();
  if (profits.empty() || count < 1) return 0.0;
  const std::size_t n = std::min(profits.size(), static_cast<std::size_t>(count));
  double sum = 0.0;
  for (std::size_t i = profits.size() - n; i < profits.size(); ++i) sum += profits[i];
  return sum;
}

}  // namespace zedevid
