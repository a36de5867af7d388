// The workspace controller's state changes and its order gate (read-only account, connection,
// pre-trade rules with the market's step, then the markets service without an order route), and
// the open positions source behind the lists and the risk guard, on the fake clock.

#include <gtest/gtest.h>

#include "app/features/strategies/application/markets_service.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/application/workspace_positions.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using B = SupportedBroker;

MarketData market(const std::string& epic) {
  MarketData::Fields f;
  f.epic = epic;
  f.instrumentName = epic;
  return MarketData(std::move(f));
}

CreatePositionRequest order(double size, std::optional<double> stopLevel = 63900.0) {
  CreatePositionRequest::Fields f;
  f.epic = "BTCUSDT";
  f.size = NumberValue::real(size);
  if (stopLevel) f.stopLevel = NumberValue::real(*stopLevel);
  return CreatePositionRequest(std::move(f));
}

struct Harness {
  explicit Harness(B broker = B::binance) {
    BrokerWorkspaceParams params;
    params.broker = broker;
    params.isDemo = false;
    BrokerWorkspaceController::Deps deps;
    deps.readOnly = [this] { return readOnly; };
    deps.connection = [this] { return status; };
    deps.markets = std::make_shared<MarketsService>(repository);
    deps.loop = &loop;
    deps.userId = [this] { return user; };
    deps.upsertProfile = [this](const ChartProfile& profile, std::function<void(std::exception_ptr)> done) {
      profiles.push_back(profile);
      done(nullptr);
    };
    controller = std::make_unique<BrokerWorkspaceController>(params, std::move(deps));
  }
  OtcOrderResult place(const CreatePositionRequest& request) {
    std::optional<OtcOrderResult> result;
    controller->placeOtcOrder(request, [&](OtcOrderResult r) { result = std::move(r); });
    loop.runPending();
    EXPECT_TRUE(result.has_value());
    return result.value_or(OtcOrderResult{});
  }
  ManualEventLoop loop;
  SupabaseService gateway{loop};
  MarketsRepository repository{gateway, [] { return std::optional<SupportedBroker>(B::binance); }};
  std::optional<bool> readOnly = false;
  ConnectionStatus status = ConnectionStatus::connected;
  std::optional<std::string> user = std::string("user-a");
  std::vector<ChartProfile> profiles;
  std::unique_ptr<BrokerWorkspaceController> controller;
};

TEST(BrokerWorkspaceController, LayoutChangesAreSavedOnceASecondAfterTheLastAndFlushedAtTheEnd) {
  Harness h;
  h.controller->addMarket(market("BTCUSDT"));
  h.loop.advance(milliseconds(500));
  h.controller->setResolution(Resolution::HOUR);
  h.loop.advance(milliseconds(999));
  EXPECT_TRUE(h.profiles.empty()) << "the second change restarts the wait";
  h.loop.advance(milliseconds(1));
  ASSERT_EQ(h.profiles.size(), 1u);
  const ChartProfile first = h.profiles[0];
  EXPECT_EQ(first.resolution(), Resolution::HOUR);
  EXPECT_EQ(first.marketEpic(), "BTCUSDT");
  EXPECT_EQ(first.userId(), "user-a");
  EXPECT_EQ(first.name(), "BTCUSDT - HOUR");
  EXPECT_EQ(first.id().size(), 36u) << "a whole UUID";
  EXPECT_EQ(first.broker(), B::binance);
  EXPECT_FALSE(first.isDemo());
  // Not part of the layout: the ticket and the depth of market.
  h.controller->openDealTicket(TradeDirection::buy);
  h.controller->toggleDom();
  EXPECT_FALSE(h.controller->hasPendingSave());
  // A change just before the workspace closes is written at its end, to the same row.
  h.controller->toggleStrategyReport();
  EXPECT_TRUE(h.controller->hasPendingSave());
  h.controller.reset();
  ASSERT_EQ(h.profiles.size(), 2u);
  EXPECT_EQ(h.profiles[1].id(), first.id());
  EXPECT_TRUE(h.profiles[1].isStrategyReportVisible());
  EXPECT_EQ(h.loop.timerCount(), 0u);
}

TEST(BrokerWorkspaceController, NothingIsSavedWithoutAUserOrAMarket) {
  Harness h;
  h.controller->setResolution(Resolution::HOUR);
  EXPECT_FALSE(h.controller->hasPendingSave()) << "no active market";
  h.user.reset();
  h.controller->addMarket(market("BTCUSDT"));
  h.loop.advance(seconds(2));
  EXPECT_TRUE(h.profiles.empty());
  EXPECT_FALSE(h.controller->currentProfileId());
}

TEST(BrokerWorkspaceController, AMarketComesWithItsDetailAndTheTicketKeepsItsSideWhenClosed) {
  Harness h;
  int changes = 0;
  auto listening = h.controller->onChanged().listen([&](const BrokerWorkspaceState&) { ++changes; });
  h.controller->addMarket(market("BTCUSDT"));
  const auto& s = h.controller->state();
  ASSERT_TRUE(s.activeMarket && s.activeMarketDetail);
  EXPECT_EQ(s.activeMarketDetail->dealingRules().minStepDistance()->value(), 0.001);
  h.controller->addMarket(market("BTCUSDT"));
  EXPECT_EQ(h.controller->state().selectedMarkets.size(), 1u) << "one entry per epic";
  h.controller->openDealTicket(TradeDirection::sell);
  EXPECT_TRUE(h.controller->state().isDealTicketVisible);
  h.controller->closeDealTicket();
  EXPECT_FALSE(h.controller->state().isDealTicketVisible);
  EXPECT_EQ(h.controller->state().dealTicketDirection, TradeDirection::sell);
  h.controller->toggleDom(false);
  EXPECT_FALSE(h.controller->state().isDomVisible);
  h.controller->toggleDom();
  EXPECT_TRUE(h.controller->state().isDomVisible);
  EXPECT_GE(changes, 6);
}

TEST(BrokerWorkspaceController, TheOrderGateRefusesInItsOrderAndAValidOrderMeetsTheMissingRoute) {
  struct Case {
    const char* name;
    std::optional<bool> readOnly;
    ConnectionStatus status;
    double size;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"read-only", true, ConnectionStatus::offline, 0.002, "Workspace is in read-only mode."},
      {"flag still loading on Binance", std::nullopt, ConnectionStatus::connected, 0.002, "Workspace is in read-only mode."},
      {"offline", false, ConnectionStatus::offline, 0.002, "Order rejected: Market connection is degraded or offline."},
      {"reconnecting", false, ConnectionStatus::reconnecting, 0.002, "Order rejected: Market connection is degraded or offline."},
      {"off the step", false, ConnectionStatus::connected, 0.0015,
       "Order size (0.0015) does not align with broker step increment of 0.001 (expected 0.001)."},
      {"below the market's minimum", false, ConnectionStatus::connected, 0.0005,
       "Order size (0.0005) is below minimum allowable size of 0.001."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.controller->addMarket(market("BTCUSDT"));
    h.readOnly = c.readOnly;
    h.status = c.status;
    const OtcOrderResult result = h.place(order(c.size));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.error, nullptr);
  }
  // Every check passes: the service has no route.
  Harness h;
  h.controller->addMarket(market("BTCUSDT"));
  const OtcOrderResult result = h.place(order(0.002));
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.message);
  ASSERT_NE(result.error, nullptr);
  EXPECT_THROW(std::rethrow_exception(result.error), PreconditionException);
  // IG is not a public feed: a flag still loading does not make it read-only.
  Harness ig(B::igGroup);
  ig.readOnly = std::nullopt;
  EXPECT_FALSE(ig.controller->isReadOnlySync());
}

TEST(WorkspacePositions, ServedOnlyForAConnectedTradingAccountAndTheTradeStreamBacksOff) {
  ManualEventLoop loop;
  WorkspacePositions positions(loop);
  int fetches = 0;
  int subscriptions = 0;
  WorkspacePositions::Sources sources;
  sources.fetchPositions = [&](WorkspacePositions::Answer<BrokerPosition> done) {
    ++fetches;
    done(Outcome<std::vector<BrokerPosition>>::success({}));
  };
  sources.subscribeTrades = [&](std::function<void()> ended) {
    ++subscriptions;
    ended();
    return Subscription();
  };
  positions.setSources(sources);
  EXPECT_EQ(fetches, 0) << "no workspace, no fetch";
  EXPECT_EQ(loop.timerCount(), 0u);

  // Binance before its read-only flag is known: nothing; known to trade: fetched.
  positions.setAccount({BrokerEnvKey{B::binance, false}, std::nullopt, std::nullopt});
  EXPECT_EQ(fetches, 0);
  positions.setAccount({BrokerEnvKey{B::binance, false}, std::nullopt, false});
  EXPECT_EQ(fetches, 1);
  EXPECT_TRUE(positions.loaded());
  EXPECT_TRUE(positions.positions().empty());
  // Every 60 seconds again; the ended trade stream is subscribed again after 1, 2, 4 ... 60 s.
  loop.advance(seconds(60));
  EXPECT_EQ(fetches, 2);
  const int before = subscriptions;
  EXPECT_GE(before, 5);
  loop.advance(seconds(600));
  EXPECT_EQ(positions.nextResubscribeDelay(), WorkspacePositions::kLongestResubscribe);
  EXPECT_LE(subscriptions - before, 12) << "at most one a minute once backed off";

  // A disconnected account, and no account at all: empty and no timer of the old account runs.
  positions.setAccount({BrokerEnvKey{B::binance, false}, false, false});
  EXPECT_FALSE(positions.hasRefreshTimer());
  const int stopped = fetches;
  loop.advance(seconds(120));
  EXPECT_EQ(fetches, stopped);
  positions.setAccount({});
  EXPECT_EQ(loop.timerCount(), 0u);
  EXPECT_EQ(positions.count(), 0);
  EXPECT_TRUE(positions.openPositions().empty()) << "the risk guard reads the same empty list";
}

}  // namespace
}  // namespace zedevid
