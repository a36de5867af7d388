/*
 * Builds the exposure book from the registered controllers and the extra sources, and judges new
 * entries against it. A controller's announcement runs recompute() on the loop, which gathers
 * rates, markets and trades, computes the state, copies it into Shared under the lock and
 * publishes it. The installed check reads only that copy, so it can run on another thread; a
 * refusal travels back to the loop as a posted task.
 */
#include "app/features/portfolio/application/portfolio_risk_manager.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "domain/core/event_loop.h"
#include "domain/engine/trade_controller.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kTag = "PortfolioRiskManager";
}

// The part the checks may touch from other threads. Each access holds the mutex, and the checks
// keep only a weak pointer to it.
struct PortfolioRiskManager::Shared {
  std::mutex mutex;
  PortfolioRiskState book;
  RateBook rates;
  // What each registered controller trades, as the loop last saw it.
  std::map<const TradeController*, ExposureTrade> markets;
  // The latest refusal reason. Nothing resets it, so later recomputations carry it into the state
  // until another refusal replaces it.
  std::optional<std::string> refusal;
};

PortfolioRiskManager::PortfolioRiskManager(EventLoop* loop, Sources sources)
    : loop_(loop), sources_(std::move(sources)), shared_(std::make_shared<Shared>()) {}

PortfolioRiskManager::~PortfolioRiskManager() {
  // Calls into each controller still registered, so a controller has to unregister before it is
  // destroyed or else outlive the manager.
  for (Entry& e : entries_) {
    e.changes.close();
    e.controller->setExposureCheck(nullptr);
  }
  entries_.clear();
}

RiskAccount PortfolioRiskManager::accountOf(std::optional<SupportedBroker> broker) const {
  if (sources_.account) return sources_.account(broker);
  return RiskAccount{broker ? std::string(displayName(*broker)) : std::string("Unknown broker"), ""};
}

bool PortfolioRiskManager::isRegistered(const TradeController& controller) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.controller == &controller; });
}

bool PortfolioRiskManager::registerController(TradeController& controller) {
  if (isRegistered(controller)) return true;
  TradeController* c = &controller;
  std::weak_ptr<Shared> weak = shared_;
  // Only the manager holds this token, so a refusal posted from a worker never reaches a manager
  // that has gone (a worker may still hold the shared book then).
  std::weak_ptr<int> alive = alive_;
  EventLoop* loop = loop_;
  // Captures the manager itself, but uses it only inside the posted task, after the token there
  // has been tested; the check proper works on the shared copy.
  controller.setExposureCheck([this, weak, alive, loop, c](std::string_view epic, DealDirection direction, double quantity, double price) {
    const auto shared = weak.lock();
    if (!shared) return true;
    ExposureDecision decision;
    {
      const std::lock_guard lock(shared->mutex);
      const auto market = shared->markets.find(c);
      // A controller without a recorded market is not judged and its entry passes, as it does once
      // the manager is gone.
      if (market == shared->markets.end()) return true;
      ExposureTrade entry = market->second;
      entry.epic = std::string(epic);
      entry.direction = direction;
      entry.quantity = quantity;
      entry.price = price;
      decision = judgeEntry(shared->book, shared->rates, entry);
      if (!decision.allowed) shared->refusal = decision.reason;
    }
    if (!decision.allowed) {
      AppLog::w("Entry refused: " + decision.reason, kTag);
      if (loop != nullptr) {
        loop->post([this, alive, c, reason = decision.reason] {
          // isRegistered() compares addresses only, so a controller that unregistered before this
          // task ran is not touched.
          if (!alive.lock()) return;
          // The chart's workspace shows its controller's rejections.
          if (isRegistered(*c)) c->tradeRejectionsStream().emit(reason);
          PortfolioRiskState next = state_;
          next.lastRefusal = reason;
          publish(std::move(next));
        });
      }
    }
    return decision.allowed;
  });
  entries_.push_back(Entry{c, controller.onChange().listen([this](const ControllerChanged&) { recompute(); })});
  // Records the new controller's market; until this has run, its check would let entries through.
  recompute();
  return true;
}

bool PortfolioRiskManager::unregisterController(TradeController& controller) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.controller == &controller; });
  if (it == entries_.end()) return true;
  controller.setExposureCheck(nullptr);
  it->changes.close();
  entries_.erase(it);
  // Takes the controller's trades and market out of the book and the shared copy.
  recompute();
  return true;
}

void PortfolioRiskManager::recompute() {
  std::vector<ExposureTrade> trades;
  RateBook rates;
  std::map<const TradeController*, ExposureTrade> markets;
  for (const Entry& e : entries_) {
    TradeController& c = *e.controller;
    // Without a recognised pair, or before the first candle, the chart gives no rate.
    const auto pair = currencyPairOf(c.epic(), c.quoteCurrency());
    // The chart's own feed prices its pair.
    if (pair) {
      if (const auto candle = c.lastCandle()) rates.set(pair->base, pair->quote, candle->close());
    }
    const RiskAccount account = accountOf(c.broker());
    ExposureTrade market;
    market.account = account.name;
    market.accountCurrency = account.currency;
    market.epic = std::string(c.epic());
    market.quote = c.quoteCurrency();
    markets[&c] = market;
    // A controller that is not trading has already given its rate and its market, so a later entry
    // can be judged, but its trades stay out of the book.
    if (!c.tradingActive()) continue;
    for (const TradeOwner& t : c.activeTrades()) {
      ExposureTrade x;
      // The deal reference identifies the trade when there is one; the trade's own id serves while
      // it is empty.
      x.dealId = t->dealReference.empty() ? t->id : t->dealReference;
      x.account = account.name;
      x.accountCurrency = account.currency;
      x.epic = std::string(c.epic());
      x.quote = c.quoteCurrency();
      x.direction = t->direction;
      x.quantity = t->quantity;
      x.price = t->closePrice.value_or(t->entryPrice);
      x.profit = t->profit;
      trades.push_back(std::move(x));
    }
  }
  if (sources_.positions) {
    for (ExposureTrade& p : sources_.positions()) trades.push_back(std::move(p));
  }
  // Runs after the loop above, so it receives a book that already holds the charts' rates.
  if (sources_.rates) sources_.rates(rates);
  PortfolioRiskState next = computeRiskState(trades, rates, lowest_);
  // Feeds each account's low back in for the next run. An account missing from this result keeps
  // its stored low, so the low is still there when the account returns.
  for (const AccountExposure& a : next.accounts) lowest_[portfolio_risk::accountKey(a.account, a.currency)] = a.lowestProfit;
  {
    // Replaces book, rates and markets under one lock, so a check cannot combine new markets with
    // old rates. The sources were called before it, which keeps the lock short.
    const std::lock_guard lock(shared_->mutex);
    shared_->book = next;
    shared_->rates = rates;
    shared_->markets = std::move(markets);
    next.lastRefusal = shared_->refusal;
  }
  publish(std::move(next));
}

void PortfolioRiskManager::publish(PortfolioRiskState next) {
  // An unchanged state is not announced, so listeners are not woken by controller changes that
  // leave the book as it was.
  if (next == state_) return;
  state_ = std::move(next);
  changed_.emit(state_);
}

ExposureDecision PortfolioRiskManager::judge(std::optional<SupportedBroker> broker, const std::string& epic,
                                             const std::string& quote, DealDirection direction, double quantity,
                                             double price) const {
  ExposureTrade entry;
  const RiskAccount account = accountOf(broker);
  entry.account = account.name;
  entry.accountCurrency = account.currency;
  entry.epic = epic;
  entry.quote = quote;
  entry.direction = direction;
  entry.quantity = quantity;
  entry.price = price;
  // Locks only after accountOf(), so the account source is not called with the mutex held. Unlike
  // the installed check, this records and announces no refusal.
  const std::lock_guard lock(shared_->mutex);
  return judgeEntry(shared_->book, shared_->rates, entry);
}

}  // namespace zedevid
