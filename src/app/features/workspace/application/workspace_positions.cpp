/*
 * Keeps the position and order lists in step with asynchronous sources. New sources or a changed
 * account run stop(), which empties the lists, then start(), which subscribes, arms the refresh
 * timer and fetches if served() agrees. The timer, the trade stream and refresh() all lead to
 * fetch(), whose answers replace a list whole and emit the position count. Every asynchronous
 * callback carries the generation_ it was made under and drops its work once stop() has raised it,
 * so a late answer cannot fill a newer account's lists.
 */
#include "app/features/workspace/application/workspace_positions.h"

#include <algorithm>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr const char* kWorkspacePositionsTag = "WorkspaceUiController";
}

WorkspacePositions::WorkspacePositions(EventLoop& loop) : loop_(loop) {}

WorkspacePositions::~WorkspacePositions() { stop(); }

void WorkspacePositions::setSources(Sources sources) {
  sources_ = std::move(sources);
  stop();
  start();
}

bool WorkspacePositions::served() const {
  if (!account_.key) return false;
  // A connected flag of none passes, so fetching starts while the test still runs; only a known
  // false refuses.
  if (account_.connected && !*account_.connected) return false;
  const bool publicFeed = account_.key->broker == SupportedBroker::binance || account_.key->broker == SupportedBroker::bybit;
  return !account_.readOnly.value_or(publicFeed);
}

void WorkspacePositions::setAccount(const WorkspacePositionsAccount& account) {
  if (account == account_) return;
  // Stored before stop(), whose emit may run listeners that read the new account beside the
  // emptied lists.
  account_ = account;
  stop();
  start();
}

void WorkspacePositions::stop() {
  // Raised before trades_ closes, so an end reported by that close is ignored and schedules no
  // resubscription.
  ++generation_;
  if (refreshTimer_ != 0) loop_.cancel(refreshTimer_);
  if (resubscribeTimer_ != 0) loop_.cancel(resubscribeTimer_);
  refreshTimer_ = 0;
  resubscribeTimer_ = 0;
  trades_.close();
  backoff_ = kFirstResubscribe;
  const bool had = !positions_.empty() || !orders_.empty();
  positions_.clear();
  orders_.clear();
  loaded_ = false;
  if (had) changes_.emit(0);
}

void WorkspacePositions::start() {
  if (!served()) return;
  subscribeTrades();
  scheduleRefresh();
  fetch();
}

void WorkspacePositions::scheduleRefresh() {
  const std::uint64_t generation = generation_;
  refreshTimer_ = loop_.schedule(kRefreshEvery, [this, generation] {
    refreshTimer_ = 0;
    if (generation != generation_) return;
    fetch();
    // The timer fires once and is armed again here, without waiting for the fetch to answer.
    scheduleRefresh();
  });
}

void WorkspacePositions::fetch() {
  const std::uint64_t generation = generation_;
  if (sources_.fetchPositions) {
    sources_.fetchPositions([this, generation](Outcome<std::vector<BrokerPosition>> answer) {
      if (generation != generation_) return;
      if (!answer) {
        // A failure leaves the previous list and loaded_ as they were.
        AppLog::w("Fallback timer failed to fetch positions: " + errorText(answer.error()), kWorkspacePositionsTag);
        return;
      }
      positions_ = std::move(answer).value();
      loaded_ = true;
      changes_.emit(count());
    });
  } else {
    loaded_ = true;
  }
  if (sources_.fetchWorkingOrders) {
    sources_.fetchWorkingOrders([this, generation](Outcome<std::vector<WorkingOrderUpdate>> answer) {
      if (generation != generation_ || !answer) return;
      orders_ = std::move(answer).value();
      // Sends the position count although the orders changed, so listeners must not skip a number
      // they have already seen.
      changes_.emit(count());
    });
  }
}

void WorkspacePositions::refresh() {
  if (served()) fetch();
}

void WorkspacePositions::subscribeTrades() {
  if (!sources_.subscribeTrades) return;
  const std::uint64_t generation = generation_;
  auto event = [this, generation] {
    // A deal or an order changed on the account: the lists are read again, not patched.
    if (generation == generation_) fetch();
  };
  trades_ = sources_.subscribeTrades(std::move(event), [this, generation] {
    if (generation != generation_) return;
    // Posted: the stream may end inside its own subscription call.
    loop_.post([this, generation] {
      // A pending timer means the end was already handled; a second one would subscribe twice.
      if (generation != generation_ || resubscribeTimer_ != 0) return;
      AppLog::i("Trade stream closed. Re-subscribing in " + std::to_string(backoff_.count() / 1'000'000) + "s...", kWorkspacePositionsTag);
      resubscribeTimer_ = loop_.schedule(backoff_, [this, generation] {
        resubscribeTimer_ = 0;
        if (generation != generation_) return;
        // Doubled before subscribing, so a stream that ends at once meets the longer pause: 1, 2,
        // 4, 8, 16, 32, then 60 seconds, as 64 is capped. Only stop() resets it.
        backoff_ = std::min(backoff_ * 2, kLongestResubscribe);
        subscribeTrades();
      });
    });
  });
}

std::vector<OpenPositionData> WorkspacePositions::openPositions() const {
  std::vector<OpenPositionData> measured;
  measured.reserve(positions_.size());
  for (const auto& p : positions_) {
    measured.push_back(OpenPositionData{p.epic, p.direction == DealDirection::SELL ? -p.size : p.size, p.level});
  }
  return measured;
}

std::vector<BrokerPosition> WorkspacePositions::positionsFor(const std::string& epic) const {
  std::vector<BrokerPosition> found;
  for (const auto& p : positions_) {
    if (p.epic == epic) found.push_back(p);
  }
  return found;
}

std::vector<WorkingOrderUpdate> WorkspacePositions::workingOrdersFor(const std::string& epic) const {
  std::vector<WorkingOrderUpdate> found;
  for (const auto& o : orders_) {
    if (o.fields().epic == epic) found.push_back(o);
  }
  return found;
}

// Skips served() and reads positions only: the orders and loaded_ stay untouched, and a failure
// keeps the old list.
void WorkspacePositions::reconcile() {
  if (!sources_.fetchPositions) return;
  const std::uint64_t generation = generation_;
  sources_.fetchPositions([this, generation](Outcome<std::vector<BrokerPosition>> answer) {
    if (generation != generation_) return;
    if (!answer) {
      AppLog::w("Position reconciliation failed: " + errorText(answer.error()), kWorkspacePositionsTag);
      return;
    }
    positions_ = std::move(answer).value();
    AppLog::i("Reconciliation after the outage is complete: " + std::to_string(positions_.size()) +
                  " positions confirmed with the broker",
              kWorkspacePositionsTag);
    changes_.emit(count());
  });
}

}  // namespace zedevid
