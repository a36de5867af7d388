/*
 * Keeps the linked accounts' rows fresh and turns them into the figures the risk guard reads. Each
 * answered read schedules the next one, so a single timer is pending at most; position changes are
 * forwarded to the same listeners as account changes.
 */
#include "app/features/portfolio/application/portfolio_risk_inputs.h"

#include <cmath>

namespace zedevid {

std::optional<DashboardStats> statsOfAccount(const LinkedBrokerAccount& a) {
  // The balance is dereferenced unchecked below, so synchronised() has to imply that there is one.
  if (!a.synchronised() || !a.currency || a.currency->empty()) return std::nullopt;
  DashboardStats s;
  s.totalBalance = *a.balance;
  s.totalPL = a.profitLoss.value_or(0.0);
  s.equity = a.equity.value_or(*a.balance);
  s.availableFunds = a.available.value_or(0.0);
  s.currency = *a.currency;
  return s;
}

PortfolioRiskInputs::PortfolioRiskInputs(EventLoop& loop, RiskInputs& positions,
                                         std::function<std::optional<BrokerEnvKey>()> onScreen)
    : loop_(loop), positions_(positions), onScreen_(std::move(onScreen)) {
  positionsChanged_ = positions_.onChanged().listen([this](const int& n) { changed_.emit(n); });
}

PortfolioRiskInputs::~PortfolioRiskInputs() {
  *alive_ = false;
  if (timer_ != 0) loop_.cancel(timer_);
}

void PortfolioRiskInputs::setRows(Rows rows) {
  rows_ = std::move(rows);
  refresh();
}

void PortfolioRiskInputs::refresh() {
  if (!rows_) return;
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<bool> alive = alive_;
  rows_([this, alive, generation](std::optional<std::vector<LinkedBrokerAccount>> rows) {
    const auto live = alive.lock();
    // Drops answers that arrive after destruction or have been overtaken. If read 1 is still open
    // when read 2 starts, generation_ is 2 and the answer to read 1 is ignored, even if it comes
    // last.
    if (!live || !*live || generation != generation_) return;
    // A failed read keeps what was read before.
    if (rows && *rows != accounts_) {
      accounts_ = std::move(*rows);
      accountsChanged_.emit(static_cast<int>(accounts_.size()));
      changed_.emit(0);
    }
    schedule();
  });
}

void PortfolioRiskInputs::clear() {
  // Invalidates a read still in flight, which would otherwise bring the cleared accounts back.
  ++generation_;
  if (accounts_.empty()) return;
  accounts_.clear();
  accountsChanged_.emit(0);
  changed_.emit(0);
}

void PortfolioRiskInputs::schedule() {
  if (timer_ != 0) loop_.cancel(timer_);
  std::weak_ptr<bool> alive = alive_;
  timer_ = loop_.schedule(kRefreshEvery, [this, alive] {
    const auto live = alive.lock();
    if (!live || !*live) return;
    timer_ = 0;
    refresh();
  });
}

std::optional<DashboardStats> PortfolioRiskInputs::accountStats() const {
  const std::optional<BrokerEnvKey> key = onScreen_ ? onScreen_() : std::nullopt;
  if (key) {
    for (const LinkedBrokerAccount& a : accounts_) {
      if (a.key() == *key) return statsOfAccount(a);
    }
    // An account on screen without a row gives no figures; another account's loss must not stand
    // in for it.
    return std::nullopt;
  }
  std::optional<DashboardStats> worst;
  double deepest = 0;
  for (const LinkedBrokerAccount& a : accounts_) {
    const auto s = statsOfAccount(a);
    if (!s) continue;
    // A ratio, so accounts in different currencies compare: a loss of 500 on 10000 gives 0.05, a
    // loss of 300 on 2000 gives 0.15 and wins. A profit or a balance of zero or less counts as 0.
    const double drawdown = s->totalBalance > 0 && s->totalPL < 0 ? std::abs(s->totalPL) / s->totalBalance : 0.0;
    if (!worst || drawdown > deepest) {
      worst = s;
      deepest = drawdown;
    }
  }
  return worst;
}

}  // namespace zedevid
