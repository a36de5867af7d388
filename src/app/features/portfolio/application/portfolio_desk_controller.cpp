/*
 * Merges the account snapshot, the risk state and the user's selections into one desk state and
 * announces it. Snapshots, risk changes and the currency, account and timeframe setters go through
 * recompute(), which derives the whole state anew; the table tab and the trades filter bypass it.
 */
#include "app/features/portfolio/application/portfolio_desk_controller.h"

namespace zedevid {

PortfolioDeskController::PortfolioDeskController(Inputs inputs) : inputs_(std::move(inputs)) {
  // Takes the snapshot already held by the source, since the subscription below reports later
  // ones.
  if (inputs_.snapshot) snapshot_ = inputs_.snapshot();
  if (inputs_.snapshots != nullptr) {
    snapshotChanges_ = inputs_.snapshots->listen([this](const AccountSnapshot& s) {
      snapshot_ = s;
      recompute();
    });
  }
  if (inputs_.risk) riskChanges_ = inputs_.risk->onChanged().listen([this](const PortfolioRiskState&) { recompute(); });
  recompute();
}

void PortfolioDeskController::recompute() {
  const DateTime now = inputs_.now ? inputs_.now() : DateTime::now();
  const PortfolioRiskState risk = inputs_.risk ? inputs_.risk->state() : PortfolioRiskState{};
  state_ = computeDeskState(snapshot_.value_or(AccountSnapshot{}), risk, selections_, now);
  // A currency that is not (yet) there keeps the user's choice for when it comes back.
  changed_.emit(state_);
}

void PortfolioDeskController::setCurrency(const std::string& currency) {
  if (selections_.currency == currency) return;
  selections_.currency = currency;
  // The old account filter belongs to the previous currency group and might match nothing in the
  // new one.
  selections_.accountFilter = "ALL";
  recompute();
}

void PortfolioDeskController::setAccountFilter(const std::string& filter) {
  if (selections_.accountFilter == filter) return;
  selections_.accountFilter = filter;
  recompute();
}

void PortfolioDeskController::setTimeframe(const std::string& timeframe) {
  if (selections_.timeframe == timeframe) return;
  selections_.timeframe = timeframe;
  recompute();
}

void PortfolioDeskController::setTableTab(const std::string& tab) {
  if (selections_.tableTab == tab) return;
  selections_.tableTab = tab;
  // Written in both places: selections_ feeds the next recompute, state_ is what listeners receive
  // now.
  state_.selections.tableTab = tab;
  changed_.emit(state_);
}

void PortfolioDeskController::refresh() {
  if (inputs_.refresh) inputs_.refresh();
}

void PortfolioDeskController::setFilter(TradesFilter filter) {
  if (filter == filter_) return;
  filter_ = std::move(filter);
  filterChanged_.emit(filter_);
}

}  // namespace zedevid
