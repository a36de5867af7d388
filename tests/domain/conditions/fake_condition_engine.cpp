#include "fake_condition_engine.h"

#include <cmath>

#include "domain/indicators/indicator_factory.h"
#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "support/fixtures.h"

namespace zedevid::testing {

std::vector<Candle> hourlyCandles(const std::vector<Ohlc>& bars, double volume) {
  std::vector<Candle> out;
  const DateTime start = DateTime::utc(2024, 1, 1);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const DateTime open = start.add(hours(static_cast<std::int64_t>(i)));
    out.emplace_back(open, open.add(hours(1)), bars[i].open, bars[i].high, bars[i].low, bars[i].close, volume);
  }
  return out;
}

std::vector<Candle> syntheticCandles(std::size_t count, std::uint32_t seed) {
  std::vector<Ohlc> bars;
  std::uint32_t s = seed;
  auto next = [&s]() {
    s = s * 1664525u + 1013904223u;
    return static_cast<double>(s >> 8) / static_cast<double>(1u << 24);
  };
  double price = 1.1000;
  for (std::size_t i = 0; i < count; ++i) {
    // Small gaps between candles, as real feeds have, so that engulfing shapes occur.
    const double open = price + (next() - 0.5) * 0.0016;
    const double drift = 0.0004 * std::sin(static_cast<double>(i) / 9.0);
    const double close = open + drift + (next() - 0.5) * 0.0030;
    const double high = std::max(open, close) + next() * 0.0012;
    const double low = std::min(open, close) - next() * 0.0012;
    // Some flat candles, so that neutral and doji shapes occur.
    const double c = (i % 23 == 5) ? open : close;
    bars.push_back({open, high, low, c});
    price = c;
  }
  return hourlyCandles(bars);
}

Trade makeTrade(std::string id, DealDirection direction, double entry, std::optional<double> stop,
                std::optional<double> target) {
  return Trade(std::move(id), "ref", "EURUSD", "-", entry, direction, 1.0, DateTime::utc(2024, 1, 1), "test",
               TradeType::live, 0.0, 0.0, stop, target);
}

FakeConditionEngine::FakeConditionEngine() : parser_(*this) {}

FakeConditionEngine::FakeConditionEngine(const std::vector<Candle>& candles, std::size_t capacity)
    : feed_(capacity), parser_(*this) {
  setCandles(candles);
}

FakeConditionEngine::~FakeConditionEngine() {
  if (tickHook_) feed_.removeTickHook(*tickHook_);
  if (handler_) handler_->dispose();
}

void FakeConditionEngine::followFeedLive() {
  if (handler_) return;
  handler_ = std::make_unique<IndicatorsHandler>();
  handler_->init(feed_, settings_);
  indicators_.clear();
  tickHook_ = feed_.addTickHook([this] { clearCaches(); });
  clearCaches();
}

void FakeConditionEngine::clearCaches() {
  memo_.clear();
  parser_.clearCaches();
}

void FakeConditionEngine::setCandles(const std::vector<Candle>& candles) {
  feed_.clear();
  feed_.addAll(candles);
  clearCaches();
  // A live handler recomputed on the bulk change already.
  if (!handler_ && !settings_.empty()) setIndicators(settings_);
}

void FakeConditionEngine::setIndicators(std::vector<IndicatorSettings> settings) {
  settings_ = std::move(settings);
  memo_.clear();
  if (handler_) {
    handler_->updateIndicators(settings_);
    return;
  }
  indicators_.clear();
  for (const auto& s : settings_) {
    auto raw = createIndicator(s);
    // An indicator of another timeframe runs on that timeframe's feed, as the handler runs it.
    const auto other = s.timeframe ? timeframeFeeds.find(*s.timeframe) : timeframeFeeds.end();
    if (other != timeframeFeeds.end() && s.timeframe != ownResolution) {
      auto computed = calculateHistory(*raw, *other->second);
      computed->setBaseFeed(&feed_);
      computed->setFeed(other->second);
      indicators_.push_back(std::move(computed));
    } else {
      indicators_.push_back(calculateHistory(*raw, feed_));
    }
  }
  memo_.clear();
}

void FakeConditionEngine::setReasons(ReasonCompositeMap rows) {
  parser_.setReasonStrings(std::move(rows));
  parser_.rebuild();
  memo_.clear();
}

const CandlesFeed* FakeConditionEngine::resolutionFeed(Resolution r) const {
  const auto it = timeframeFeeds.find(r);
  return it == timeframeFeeds.end() ? nullptr : it->second;
}

const CandlesFeed* FakeConditionEngine::getAssetFeed(std::string_view symbol, std::optional<Resolution>) const {
  const auto it = assetFeeds.find(std::string(symbol));
  return it == assetFeeds.end() ? nullptr : it->second;
}

const Indicator* FakeConditionEngine::getIndicatorById(std::int64_t id) const {
  if (handler_) return handler_->getIndicatorById(id);
  for (const auto& i : indicators_) {
    if (i->id() == id) return i.get();
  }
  return nullptr;
}

const Indicator* FakeConditionEngine::getIndicatorByName(IndicatorName name) const {
  if (handler_) return handler_->getIndicatorByName(name);
  for (const auto& i : indicators_) {
    if (i->name() == name) return i.get();
  }
  return nullptr;
}

const std::vector<Reason>& FakeConditionEngine::list(ReasonCategory category) const {
  switch (category) {
    case ReasonCategory::buy:
      return parser_.buyReasons();
    case ReasonCategory::sell:
      return parser_.sellReasons();
    default:
      return parser_.closeReasons();
  }
}

const Reason* FakeConditionEngine::firstMetReason(ReasonCategory category, std::int64_t index, EvaluatingIds* ids) {
  if (category == ReasonCategory::trigger_function) return nullptr;
  for (const auto& r : list(category)) {
    if (r.isEnable() && r.isMetAt(index, ids)) return &r;
  }
  return nullptr;
}

const CompositeCondition* FakeConditionEngine::getCompositeCondition(ReasonCategory category,
                                                                     std::string_view compositeName,
                                                                     std::string_view reasonName,
                                                                     std::optional<std::string_view> reasonId) {
  if (category == ReasonCategory::trigger_function) return nullptr;
  for (const auto& r : list(category)) {
    const bool matches = (reasonId && !reasonId->empty() && *reasonId == r.id()) || r.reason() == reasonName;
    if (!matches) continue;
    if (category != ReasonCategory::close && r.invertedType() != InvertedType::isNotInverted) continue;
    for (const auto& c : r.compositeConditions()) {
      if (c->name() == compositeName) return c.get();
    }
    return nullptr;
  }
  return nullptr;
}

bool FakeConditionEngine::isConditionMetByName(std::string_view name, std::int64_t index, const Trade* trade) {
  ++isConditionMetByNameCalls;
  return parser_.isConditionMetByName(name, index, trade);
}

bool FakeConditionEngine::allReasonsIsInverted() const {
  for (auto c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    for (const auto& r : list(c)) {
      if (r.invertedType() != InvertedType::isInverted) return false;
    }
  }
  return true;
}

bool FakeConditionEngine::allReasonsIsNotInverted() const {
  for (auto c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    for (const auto& r : list(c)) {
      if (r.invertedType() != InvertedType::isNotInverted) return false;
    }
  }
  return true;
}

DealDirection FakeConditionEngine::getDealDirectionAtIndex(std::int64_t index) {
  if (index < 0 || index >= static_cast<std::int64_t>(feed_.length())) return DealDirection::NO_DEAL;
  const auto it = directionByOpenMs.find(feed_[index].openTime().millisecondsSinceEpoch());
  return it == directionByOpenMs.end() ? DealDirection::NO_DEAL : it->second;
}

bool FakeConditionEngine::isOppositeDealFor(const Trade& trade, std::int64_t index) {
  if (trade.direction == DealDirection::BUY) return firstMetReason(ReasonCategory::sell, index, nullptr) != nullptr;
  if (trade.direction == DealDirection::SELL) return firstMetReason(ReasonCategory::buy, index, nullptr) != nullptr;
  return false;
}

std::optional<std::string> FakeConditionEngine::lastDealReason() const {
  if (closedTrades.empty()) return std::nullopt;
  return closedTrades.back().closeReason;
}

double FakeConditionEngine::balanceOnXLastTrades(std::int64_t count) const {
  std::vector<double> profits;
  for (const auto& t : closedTrades) {
    if (t.profit) profits.push_back(*t.profit);
  }
  if (profits.empty() || count < 1) return 0.0;
  double sum = 0.0;
  const auto n = static_cast<std::int64_t>(profits.size());
  for (std::int64_t i = std::max<std::int64_t>(0, n - count); i < n; ++i) sum += profits[static_cast<std::size_t>(i)];
  return sum;
}

std::optional<double> FakeConditionEngine::currentRiskRewardRatio(double price) const {
  if (positions.empty() || !positions.front().stopLossPrice) return std::nullopt;
  const Trade& t = positions.front();
  const double risk = std::fabs(t.entryPrice - *t.stopLossPrice);
  if (risk == 0.0) return std::nullopt;
  return t.direction == DealDirection::BUY ? (price - t.entryPrice) / risk : (t.entryPrice - price) / risk;
}

std::optional<double> FakeConditionEngine::lastTradeMinRiskReward() const {
  return positions.empty() ? std::nullopt : positions.back().minRRR;
}

std::optional<double> FakeConditionEngine::lastTradeMaxRiskReward() const {
  return positions.empty() ? std::nullopt : positions.back().maxRRR;
}

std::optional<double> FakeConditionEngine::currentPips(double price) const {
  if (positions.empty() || pipSize <= 0.0) return std::nullopt;
  const Trade& t = positions.front();
  return t.direction == DealDirection::BUY ? (price - t.entryPrice) / pipSize : (t.entryPrice - price) / pipSize;
}

std::optional<double> FakeConditionEngine::valueInPips(double distance) const {
  if (!(pipSize > 0.0)) return std::nullopt;
  return distance / pipSize;
}

StrategyByMarket loadFixtureStrategy() {
  return StrategyByMarket::fromMap(decodeJson(readTextFile(fixturePath("strategies/ema_cross_rsi_filter_atr.json"))));
}

AtomicConditionsString atomicRow(std::string name, ConditionParams params, std::optional<bool> isOpposite,
                                 std::optional<std::int64_t> previousIndex) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  f.isOpposite = isOpposite;
  f.previousIndex = previousIndex;
  return AtomicConditionsString(std::move(f));
}

CompositeConditionString compositeRow(std::string id, std::string expression,
                                      std::vector<std::pair<std::string, AtomicConditionsString>> children,
                                      std::string name) {
  CompositeConditionString::Fields f;
  f.id = std::move(id);
  f.expressionString = std::move(expression);
  f.children = std::move(children);
  f.name = std::move(name);
  return CompositeConditionString(std::move(f));
}

ReasonString reasonRow(std::string id, std::string name, ReasonCategory category, bool enabled, InvertedType inverted) {
  ReasonString::Fields f;
  f.id = std::move(id);
  f.reason = std::move(name);
  f.category = category;
  f.isEnable = enabled;
  f.invertedType = inverted;
  return ReasonString(std::move(f));
}

}  // namespace zedevid::testing
