// The workspace controller's state changes and its order gate (read-only account, connection,
// pre-trade rules with the market's step, then the markets service without an order route), and
// the open positions source behind the lists and the risk guard, on the fake clock.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/features/market_data/domain/default_symbols.h"
#include "app/features/market_data/application/markets_service.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/application/workspace_positions.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

using B = SupportedBroker;

// The market carries nothing but its epic, which doubles as its name. Dealing rules such as the
// 0.001 step expected further down are therefore not taken from this object; the controller has to
// obtain the detail itself.
MarketData market(const std::string& epic) {
  MarketData::Fields f;
  f.epic = epic;
  f.instrumentName = epic;
  return MarketData(std::move(f));
}

// Builds a BTCUSDT order whose size is the value under test. The stop is filled in by default so
// that a case about size is not also a case about a missing stop; passing std::nullopt leaves the
// field unset.
CreatePositionRequest order(double size, std::optional<double> stopLevel = 63900.0) {
  CreatePositionRequest::Fields f;
  f.epic = "BTCUSDT";
  f.size = NumberValue::real(size);
  if (stopLevel) f.stopLevel = NumberValue::real(*stopLevel);
  return CreatePositionRequest(std::move(f));
}

// Owns the controller together with everything its callbacks touch. The callbacks capture this, so
// a Harness has to stay where it was built: a moved or copied one would leave them pointing at the
// old object.
struct Harness {
  // The controller is built in the constructor body, by which time the members declared further
  // down (loop, gateway, repository, flags) have been initialised. Building it in an initialiser
  // ahead of them would hand it objects that do not exist yet.
  explicit Harness(B broker = B::binance) {
    BrokerWorkspaceParams params;
    params.broker = broker;
    params.isDemo = false;
    BrokerWorkspaceController::Deps deps;
    // Read-only, connection and user are read through callbacks at the time of the call, so a test
    // can change the fields after construction and the next order or save sees the new value.
    deps.gate.readOnly = [this] { return readOnly; };
    deps.gate.connection = [this] { return status; };
    deps.gate.markets = std::make_shared<MarketsService>(repository);
    deps.loop = &loop;
    deps.userId = [this] { return user; };
    // Saving answers success before it returns, so a layout that falls due is recorded in profiles
    // within the same loop.advance call.
    deps.upsertProfile = [this](const ChartProfile& profile, std::function<void(std::exception_ptr)> done) {
      profiles.push_back(profile);
      done(nullptr);
    };
    // The answer is parked instead of given, which lets a test look at the controller between the
    // request and the store's reply, and even destroy it in that gap.
    deps.createStrategy = [this](const StrategyByMarket& strategy, std::function<void(std::optional<std::string>)> done) {
      created.push_back(strategy);
      answerCreation = std::move(done);
    };
    deps.setActiveStrategy = [this](const std::string& epic, const std::string& id) { attached.emplace_back(epic, id); };
    deps.reloadStrategy = [this](const std::string& epic, const std::string& id) { reloaded.emplace_back(epic, id); };
    // The call is recorded before the failure check, so a refused save still adds an entry to
    // stored. The flag beside the strategy is false for a new one and true when an existing one is
    // written over.
    deps.saveStrategy = [this](const StrategyByMarket& strategy, bool update, std::function<void(Outcome<StrategyByMarket>)> done) {
      stored.emplace_back(strategy, update);
      if (saveFailure) return done(Outcome<StrategyByMarket>::failure(saveFailure));
      done(Outcome<StrategyByMarket>::success(strategy));
    };
    // Searches backwards so that the latest attachment to an epic wins: after ETHUSDT/p1 and then
    // ETHUSDT/p2 the answer is p2. An epic nothing was attached to gives no value.
    deps.activeStrategyId = [this](const std::string& epic) -> std::optional<std::string> {
      for (auto it = attached.rbegin(); it != attached.rend(); ++it) {
        if (it->first == epic) return it->second;
      }
      return std::nullopt;
    };
    controller = std::make_unique<BrokerWorkspaceController>(params, std::move(deps));
  }
  std::vector<std::pair<StrategyByMarket, bool>> stored;
  std::exception_ptr saveFailure;
  // Sends one order and drains the loop, so an answer posted to the loop is seen as well as an
  // immediate one. The callback writes to a local by reference, so it has to run before this
  // returns. A missing answer fails the expectation and yields a default result, which avoids
  // reading an empty optional.
  OtcOrderResult place(const CreatePositionRequest& request) {
    std::optional<OtcOrderResult> result;
    controller->placeOtcOrder(request, [&](OtcOrderResult r) { result = std::move(r); });
    loop.runPending();
    EXPECT_TRUE(result.has_value());
    return result.value_or(OtcOrderResult{});
  }
  // Declared ahead of the gateway, which is constructed from it, and the repository, which is
  // constructed from the gateway. Members are destroyed in reverse order, so each outlives what
  // was built on it.
  ManualEventLoop loop;
  SupabaseService gateway{loop};
  // The repository is told Binance whatever broker the Harness was given, so Harness(B::igGroup)
  // changes the controller's parameters but not this lookup.
  MarketsRepository repository{gateway, [] { return std::optional<SupportedBroker>(B::binance); }};
  // Three states: true, false, and no value while the flag is still loading. Clear it to test the
  // loading state.
  std::optional<bool> readOnly = false;
  ConnectionStatus status = ConnectionStatus::connected;
  std::optional<std::string> user = std::string("user-a");
  std::vector<ChartProfile> profiles;
  std::vector<StrategyByMarket> created;
  std::function<void(std::optional<std::string>)> answerCreation;
  std::vector<std::pair<std::string, std::string>> attached, reloaded;
  // Keep this as the last member. It is destroyed first, and closing a workspace with a pending
  // change still calls upsertProfile, which writes to profiles above.
  std::unique_ptr<BrokerWorkspaceController> controller;
};

TEST(BrokerWorkspaceController, LayoutChangesAreSavedOnceASecondAfterTheLastAndFlushedAtTheEnd) {
  Harness h;
  // Adding a market is itself a layout change and starts the one-second wait. The change at 500 ms
  // restarts it, so nothing is written at 1499 ms and one row holding both changes is written at
  // 1500 ms.
  h.controller->addMarket(market("BTCUSDT"));
  h.loop.advance(milliseconds(500));
  h.controller->setResolution(Resolution::HOUR);
  h.loop.advance(milliseconds(999));
  EXPECT_TRUE(h.profiles.empty()) << "the second change restarts the wait";
  h.loop.advance(milliseconds(1));
  ASSERT_EQ(h.profiles.size(), 1u);
  // Taken as a copy because the flush at the end appends to profiles, which may reallocate and
  // would leave a reference dangling.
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
  // Destroying the controller writes the pending change without waiting for the second to pass;
  // the loop is not advanced here.
  h.controller.reset();
  ASSERT_EQ(h.profiles.size(), 2u);
  EXPECT_EQ(h.profiles[1].id(), first.id());
  EXPECT_TRUE(h.profiles[1].isStrategyReportVisible());
  // The save timer has to go with the controller, or it would later fire into a destroyed object.
  EXPECT_EQ(h.loop.timerCount(), 0u);
}

TEST(BrokerWorkspaceController, TheChartsIndicatorListIsKeptAndSavedInTheLayout) {
  Harness h;
  h.controller->addMarket(market("BTCUSDT"));
  h.loop.advance(seconds(1));
  // Adding the market has already caused a save, so the indicator change is measured against this
  // count instead of against zero.
  const std::size_t saved = h.profiles.size();
  // The id 7 is chosen by the test and expected back unchanged, which shows that the controller
  // keeps the chart's own ids instead of numbering the list again.
  auto bb = IndicatorSettings::createDefault(7, IndicatorName::bollingerBands,
                                             IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands));
  h.controller->updateIndicators({bb});
  ASSERT_EQ(h.controller->state().activeIndicators.size(), 1u);
  EXPECT_EQ(h.controller->state().activeIndicators.front().id, 7);
  h.loop.advance(seconds(1));
  ASSERT_EQ(h.profiles.size(), saved + 1);
  ASSERT_EQ(h.profiles.back().indicators().size(), 1u);
  EXPECT_EQ(h.profiles.back().indicators().front().indicatorName, IndicatorName::bollingerBands);
}

TEST(BrokerWorkspaceController, ANewStrategyEmptiesTheChartAttachesToTheMarketAndOpensTheBuilder) {
  Harness h;
  std::optional<bool> made;
  // Without a market the request is answered with false straight away and the store is not asked.
  h.controller->createNewStrategy([&](bool ok) { made = ok; });
  EXPECT_EQ(made, std::optional<bool>(false)) << "no market";
  EXPECT_TRUE(h.created.empty());

  h.controller->addMarket(market("BTCUSDT"));
  auto bb = IndicatorSettings::createDefault(7, IndicatorName::bollingerBands,
                                             IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands));
  h.controller->updateIndicators({bb});
  h.loop.advance(seconds(1));
  // The refused pass has to come first. It expects both panels to be hidden, which would no longer
  // hold after a successful pass had opened them, and it leaves the accepted strategy as the last
  // entry in created for the checks after the loop.
  for (const bool fails : {true, false}) {
    made.reset();
    // The previous pass left the chart empty, so the indicator is put back; otherwise the check
    // that it is emptied at once would pass without anything having been removed.
    h.controller->updateIndicators({bb});
    h.controller->createNewStrategy([&](bool ok) { made = ok; });
    EXPECT_TRUE(h.controller->state().activeIndicators.empty()) << "emptied at once";
    EXPECT_TRUE(h.controller->state().isCreatingStrategy);
    // Emptying the chart counts as a layout change, so a save is already waiting before the store
    // has replied.
    EXPECT_TRUE(h.controller->hasPendingSave());
    ASSERT_TRUE(h.answerCreation);
    const StrategyByMarket& strategy = h.created.back();
    EXPECT_EQ(strategy.recommendedMarkets(), std::vector<std::string>{"BTCUSDT"});
    EXPECT_EQ(strategy.broker(), std::optional<SupportedBroker>(B::binance));
    EXPECT_EQ(strategy.userId(), "user-a");
    EXPECT_EQ(strategy.id().size(), 36u);
    // The callback is taken out before it is called, leaving the field empty. The next pass can
    // then tell that a new request really reached the store. A string means refusal, no value
    // means success.
    std::exchange(h.answerCreation, {})(fails ? std::optional<std::string>("refused") : std::nullopt);
    EXPECT_EQ(made, std::optional<bool>(!fails));
    EXPECT_FALSE(h.controller->state().isCreatingStrategy);
    EXPECT_TRUE(h.controller->state().activeIndicators.empty()) << "the indicators stay emptied";
    EXPECT_EQ(h.controller->state().isStrategyBuilderVisible, !fails);
    EXPECT_EQ(h.controller->state().isStrategyReportVisible, !fails);
  }
  ASSERT_EQ(h.attached.size(), 1u) << "only the stored one is attached";
  EXPECT_EQ(h.attached[0], std::make_pair(std::string("BTCUSDT"), h.created.back().id()));
  // The newly attached strategy is also reloaded, once and for the same epic and id.
  EXPECT_EQ(h.reloaded, h.attached);
  h.loop.advance(seconds(1));
  EXPECT_TRUE(h.profiles.back().indicators().empty());
  EXPECT_EQ(h.profiles.back().activeStrategyId(), std::optional<std::string>(h.created.back().id()))
      << "the layout names the new strategy";
  // A workspace gone before the store answers takes nothing.
  h.controller->createNewStrategy([&](bool ok) { made = ok; });
  // The reply is held outside the Harness while the controller is destroyed, which imitates a
  // store that answers late.
  auto answer = std::exchange(h.answerCreation, {});
  h.controller.reset();
  // Cleared so that the value checked below can come from the late reply and not from an earlier
  // pass.
  made.reset();
  answer(std::nullopt);
  // The caller is still told that the strategy was stored, but the closed workspace attaches
  // nothing: the count of attachments stays at the one made in the loop.
  EXPECT_EQ(made, std::optional<bool>(true));
  EXPECT_EQ(h.attached.size(), 1u);
}

// Decodes the fixture afresh on each call, so a test may alter the map it gets without affecting
// the next load.
Json aiStrategyMap() {
  return decodeJson(testing::readTextFile(testing::fixturePath("strategies/ema_cross_rsi_filter_atr.json")));
}

TEST(BrokerWorkspaceController, AnAiStrategyIsCheckedSavedStoppedAndAttachedOrUpdatesTheAttachedOne) {
  Harness h;
  std::optional<AiStrategyLoadResult> result;
  // The result is cleared before each load so that no answer at all can be told from a failed one.
  // With no market on screen the callback is not called, unlike createNewStrategy, which answers
  // false in that case.
  auto load = [&](Json map, const std::optional<StrategyByMarket>& attached) {
    result.reset();
    h.controller->loadAiStrategy(std::move(map), attached, [&](AiStrategyLoadResult r) { result = std::move(r); });
  };
  load(aiStrategyMap(), std::nullopt);
  EXPECT_FALSE(result) << "nothing without a market";
  EXPECT_TRUE(h.stored.empty());
  h.controller->addMarket(market("BTCUSDT"));

  // Validator errors refuse the map: nothing is stored and the flag comes back down.
  Json broken = aiStrategyMap();
  broken["indicator_settings"] = 5;
  load(broken, std::nullopt);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok());
  // A map refused by the validator is explained in errors, whereas a refusal by the store further
  // down arrives as an exception in error. Callers have to look at both.
  EXPECT_FALSE(result->errors.empty());
  EXPECT_TRUE(h.stored.empty());
  EXPECT_FALSE(h.controller->state().isCreatingStrategy);

  // A new strategy: fresh id, stopped, the signed-in author, the market on screen; then attached.
  Json forged = aiStrategyMap();
  // The map claims a running, highly rated strategy. Neither claim may survive a load as a new
  // strategy: it is stored as stopped with a rating of 0.0, and under another id than the map's.
  forged["status"] = "running";
  forged["rating"] = 5.0;
  load(forged, std::nullopt);
  ASSERT_TRUE(result && result->ok());
  ASSERT_EQ(h.stored.size(), 1u);
  // Copied because the later loads append to stored, and this strategy is still needed for its id
  // and as the base of the attached one.
  const StrategyByMarket created = h.stored[0].first;
  EXPECT_FALSE(h.stored[0].second);
  EXPECT_NE(created.id(), forged["id"].get<std::string>());
  EXPECT_EQ(created.status(), StrategyStatus::stopped);
  EXPECT_EQ(created.rating(), 0.0);
  EXPECT_EQ(created.userId(), "user-a");
  EXPECT_EQ(created.recommendedMarkets(), std::vector<std::string>{"BTCUSDT"});
  ASSERT_FALSE(h.attached.empty());
  EXPECT_EQ(h.attached.back(), (std::pair<std::string, std::string>{"BTCUSDT", created.id()}));
  EXPECT_TRUE(h.controller->state().isStrategyBuilderVisible);
  EXPECT_TRUE(h.controller->state().isStrategyReportVisible);
  // The strategy's own indicators are put on the chart, one active indicator for each entry in its
  // settings.
  EXPECT_EQ(h.controller->state().activeIndicators.size(), created.indicatorSettings().size());
  h.loop.advance(seconds(1));
  ASSERT_FALSE(h.profiles.empty());
  EXPECT_EQ(h.profiles.back().activeStrategyId(), created.id()) << "the layout names the market's strategy";

  // "Apply Changes": the attached strategy is written over, keeping its id, status and author.
  StrategyByMarketChanges running;
  running.status = StrategyStatus::running;
  running.userId = std::string("user-a");
  // Stands for the strategy as it is attached by now: the same id as the one just created, but set
  // running, so that a load which fell back to stopped would show.
  const StrategyByMarket attachedStrategy = created.copyWith(running);
  load(aiStrategyMap(), attachedStrategy);
  ASSERT_TRUE(result && result->ok());
  ASSERT_EQ(h.stored.size(), 2u);
  EXPECT_TRUE(h.stored[1].second) << "an update";
  EXPECT_EQ(h.stored[1].first.id(), created.id());
  EXPECT_EQ(h.stored[1].first.status(), StrategyStatus::running);

  // The store's lock check refuses the update: the failure comes back, nothing is attached anew.
  h.saveFailure = std::make_exception_ptr(StrategyLockedException());
  // Compared with the count before the call and not with a fixed number, so the check does not
  // depend on whether the successful update above attached the strategy again.
  const std::size_t attachedBefore = h.attached.size();
  load(aiStrategyMap(), attachedStrategy);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->ok());
  EXPECT_TRUE(result->error);
  EXPECT_EQ(h.attached.size(), attachedBefore);
  // The flag has to come down on failure too, or the workspace would go on showing a creation in
  // progress.
  EXPECT_FALSE(h.controller->state().isCreatingStrategy);
}

TEST(BrokerWorkspaceController, APickedStrategyJoinsItsMarketWithTheBuilderAndTheReport) {
  Harness h;
  h.controller->addMarket(market("BTCUSDT"));
  // Another market: opened (a placeholder without a lookup), then the panels.
  h.controller->selectStrategy("ETHUSDT", "p1");
  const auto& s = h.controller->state();
  ASSERT_TRUE(s.activeMarket);
  EXPECT_EQ(s.activeMarket->epic(), "ETHUSDT");
  // The picked market joins the one already open instead of replacing it, and becomes the active
  // one.
  EXPECT_EQ(s.selectedMarkets.size(), 2u);
  EXPECT_TRUE(s.isStrategyBuilderVisible);
  EXPECT_TRUE(s.isStrategyReportVisible);
  EXPECT_EQ(h.attached.back(), (std::pair<std::string, std::string>{"ETHUSDT", "p1"}));
  h.loop.advance(seconds(1));
  EXPECT_EQ(h.profiles.back().marketEpic(), "ETHUSDT");
  EXPECT_EQ(h.profiles.back().activeStrategyId(), "p1");
  // The market on screen: the report stays shown (not flipped), the strategy changes.
  h.controller->selectStrategy("ETHUSDT", "p2");
  EXPECT_TRUE(h.controller->state().isStrategyReportVisible);
  EXPECT_EQ(h.controller->state().selectedMarkets.size(), 2u);
  h.loop.advance(seconds(1));
  EXPECT_EQ(h.profiles.back().activeStrategyId(), "p2");
}

TEST(BrokerWorkspaceController, NothingIsSavedWithoutAUserOrAMarket) {
  Harness h;
  // A change with no active market starts no timer, so there is nothing to write later either.
  h.controller->setResolution(Resolution::HOUR);
  EXPECT_FALSE(h.controller->hasPendingSave()) << "no active market";
  h.user.reset();
  h.controller->addMarket(market("BTCUSDT"));
  // Two seconds is past the one-second wait, so an empty list means the save was dropped for lack
  // of a user and not that it is still waiting. No profile id is assigned either.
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
  // Closing hides the ticket but leaves its direction, so the sell side is still there afterwards.
  EXPECT_EQ(h.controller->state().dealTicketDirection, TradeDirection::sell);
  // With an argument toggleDom sets the given state; without one it flips the current state.
  h.controller->toggleDom(false);
  EXPECT_FALSE(h.controller->state().isDomVisible);
  h.controller->toggleDom();
  EXPECT_TRUE(h.controller->state().isDomVisible);
  // Six controller calls were made since the listener was added. The bound is a minimum because
  // one call may announce more than one change, for instance a market and then its detail.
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
  // The rows show the order of the checks where two rules are broken at once. The first is both
  // read-only and offline and gets the read-only message. Size 0.0005 is below the 0.001 minimum
  // and also half a step, and gets the minimum message. Size 0.0015 clears the minimum but is one
  // and a half steps, so the step rule answers and suggests 0.001.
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
    // Each row gets its own workspace, and the flags are set after the market was added, so they
    // bear on the order alone.
    Harness h;
    h.controller->addMarket(market("BTCUSDT"));
    h.readOnly = c.readOnly;
    h.status = c.status;
    const OtcOrderResult result = h.place(order(c.size));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    // A refusal by the gate carries a message and no exception. The order that passes the gate
    // ends the other way round, with an exception and no message.
    EXPECT_EQ(result.error, nullptr);
  }
  // Every check passes: the service has no route.
  Harness h;
  h.controller->addMarket(market("BTCUSDT"));
  const OtcOrderResult result = h.place(order(0.002));
  EXPECT_FALSE(result.ok);
  EXPECT_FALSE(result.message);
  // Has to be an ASSERT: calling rethrow_exception with a null pointer is undefined behaviour.
  ASSERT_NE(result.error, nullptr);
  EXPECT_THROW(std::rethrow_exception(result.error), PreconditionException);
  // IG is not a public feed: a flag still loading does not make it read-only.
  Harness ig(B::igGroup);
  ig.readOnly = std::nullopt;
  // The same unset flag made Binance refuse an order in the table above, so the meaning of a
  // loading flag depends on the broker.
  EXPECT_FALSE(ig.controller->isReadOnlySync());
}

TEST(WorkspacePositions, ServedOnlyForAConnectedTradingAccountAndTheTradeStreamBacksOff) {
  ManualEventLoop loop;
  WorkspacePositions positions(loop);
  int fetches = 0;
  int subscriptions = 0;
  WorkspacePositions::Sources sources;
  // Answers at once with a successful but empty list, so loaded() can be true while there are no
  // positions; the two must not be confused.
  sources.fetchPositions = [&](WorkspacePositions::Answer<BrokerPosition> done) {
    ++fetches;
    done(Outcome<std::vector<BrokerPosition>>::success({}));
  };
  // Reports the end of the stream from inside the subscribe call, before the Subscription has been
  // returned. The source has to cope with that order and wait before trying again, or it would
  // recurse.
  sources.subscribeTrades = [&](std::function<void()>, std::function<void()> ended) {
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
  // The second value, the connection, is still unset here and the fetch goes ahead. An unknown
  // connection does not block it, while a known false one does, as shown further down. The last
  // value, the read-only flag, has to be known on Binance.
  EXPECT_EQ(fetches, 1);
  EXPECT_TRUE(positions.loaded());
  EXPECT_TRUE(positions.positions().empty());
  // Every 60 seconds again; the ended trade stream is subscribed again after 1, 2, 4 ... 60 s.
  loop.advance(seconds(60));
  EXPECT_EQ(fetches, 2);
  const int before = subscriptions;
  // With waits of 1, 2, 4, 8 and 16 s the attempts fall at 0, 1, 3, 7, 15 and 31 s, which makes
  // six; the next is due at 63 s. The bound of five leaves a little room.
  EXPECT_GE(before, 5);
  loop.advance(seconds(600));
  EXPECT_EQ(positions.nextResubscribeDelay(), WorkspacePositions::kLongestResubscribe);
  // From the attempt at 63 s the wait is capped at 60 s, so about ten attempts fit into these 600
  // s.
  EXPECT_LE(subscriptions - before, 12) << "at most one a minute once backed off";

  // A disconnected account, and no account at all: empty and no timer of the old account runs.
  positions.setAccount({BrokerEnvKey{B::binance, false}, false, false});
  EXPECT_FALSE(positions.hasRefreshTimer());
  const int stopped = fetches;
  // Long enough for two refreshes of the old account, had its timer survived.
  loop.advance(seconds(120));
  EXPECT_EQ(fetches, stopped);
  positions.setAccount({});
  EXPECT_EQ(loop.timerCount(), 0u);
  EXPECT_EQ(positions.count(), 0);
  EXPECT_TRUE(positions.openPositions().empty()) << "the risk guard reads the same empty list";
}

// A workspace opened on its route's parameters, with the saved layouts and the market lookup
// answering only when the test says so.
struct Opening {
  // Stores the route and nothing more. The controller starts reading as soon as it is built, so
  // rows, user and readOnly have to be set between this and open().
  explicit Opening(BrokerWorkspaceParams p) : params(std::move(p)) {}
  void open() {
    // Connection, strategy creation and strategy saving are left unset here. Tests of orders or of
    // the strategy store belong on Harness.
    BrokerWorkspaceController::Deps deps;
    deps.gate.readOnly = [this] { return readOnly; };
    deps.gate.markets = std::make_shared<MarketsService>(repository);
    deps.loop = &loop;
    deps.userId = [this] { return user; };
    deps.upsertProfile = [this](const ChartProfile& profile, std::function<void(std::exception_ptr)> done) {
      saved.push_back(profile);
      done(nullptr);
    };
    deps.getProfile = [this](const std::string& id, std::function<void(std::optional<ChartProfile>)> done) {
      asked.push_back(id);
      // The id and the callback are captured by value because the read runs later, when the
      // caller's references may be gone. The rows are searched at that time too, so the answer
      // reflects them as they are when answer() is called.
      pending.push_back([this, id, done] {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const ChartProfile& r) { return r.id() == id; });
        done(it == rows.end() ? std::nullopt : std::optional<ChartProfile>(*it));
      });
    };
    deps.getLatestProfile = [this](std::function<void(std::optional<ChartProfile>)> done) {
      asked.push_back("latest");
      // Newest means last in rows, not a comparison of times, so a test has to list its layouts
      // from old to new.
      pending.push_back([this, done] { done(rows.empty() ? std::nullopt : std::optional<ChartProfile>(rows.back())); });
    };
    deps.findMarket = [this](const std::string& epic, std::function<void(std::optional<MarketData>)> done) {
      asked.push_back("market " + epic);
      pending.push_back([epic, done] { done(market(epic + "")); });
    };
    deps.setActiveStrategy = [this](const std::string& epic, const std::string& id) { attached.emplace_back(epic, id); };
    controller = std::make_unique<BrokerWorkspaceController>(params, std::move(deps));
  }
  // Answers every read asked so far, and those they ask in turn.
  void answer() {
    // The list is tested again after each read because a reply may queue another: the layout's
    // reply asks for its market, and that is answered in the same call.
    while (!pending.empty()) {
      // Moved out and erased before it is called. The call may append to pending, and a
      // reallocation would otherwise move the function while it is running.
      auto next = std::move(pending.front());
      pending.erase(pending.begin());
      next();
    }
  }
  BrokerWorkspaceParams params;
  ManualEventLoop loop;
  SupabaseService gateway{loop};
  MarketsRepository repository{gateway, [] { return std::optional<SupportedBroker>(B::binance); }};
  std::optional<bool> readOnly = false;
  std::optional<std::string> user = std::string("user-a");
  std::vector<ChartProfile> rows;
  std::vector<std::string> asked;
  std::vector<std::function<void()>> pending;
  std::vector<ChartProfile> saved;
  std::vector<std::pair<std::string, std::string>> attached;
  std::unique_ptr<BrokerWorkspaceController> controller;
};

// A full row with both strategy panels shown, so that a hidden panel in a test comes from the
// route or the account and not from the row. The ratios and heights are compared exactly, so they
// have to come back without any arithmetic on them.
ChartProfile savedLayout(const std::string& id, const std::string& epic) {
  ChartProfile::Fields f;
  f.id = id;
  f.userId = "user-a";
  f.marketEpic = epic;
  f.resolution = Resolution::HOUR_4;
  f.indicators = {IndicatorSettings::createDefault(7, IndicatorName::relativeStrengthIndex,
                                                   IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex))};
  f.activeStrategyId = "strategy-1";
  f.isStrategyBuilderVisible = true;
  f.isStrategyReportVisible = true;
  f.strategyReportHeightRatio = 0.3;
  f.strategyBuilderWidthRatio = 0.4;
  f.chartPanelHeights = std::vector<double>{0.7, 0.3};
  f.broker = B::binance;
  f.isDemo = false;
  return ChartProfile(std::move(f));
}

// An unset showReport leaves the saved choice alone, while false hides a report that the row
// shows. A false showBuilder does not hide a saved builder; true asks for it.
BrokerWorkspaceParams routeOf(std::optional<std::string> profileId, bool showBuilder = false,
                              std::optional<bool> showReport = std::nullopt) {
  BrokerWorkspaceParams p;
  p.broker = B::binance;
  p.isDemo = false;
  p.profileId = std::move(profileId);
  p.showBuilder = showBuilder;
  p.showReport = showReport;
  return p;
}

TEST(BrokerWorkspaceController, ANamedLayoutIsRestoredWithItsMarketPeriodIndicatorsPanelsAndSizes) {
  struct Case {
    const char* name;
    bool readOnly;
    bool showBuilder;
    std::optional<bool> showReport;
    bool builder, report;
  };
  // The last row shows precedence: the route asks for the builder and the layout shows both
  // panels, yet the read-only account hides both.
  const Case cases[] = {
      {"as saved", false, false, std::nullopt, true, true},
      {"the route asks for the builder without the report", false, true, false, true, false},
      {"a read-only account hides the strategy panels", true, true, std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Opening o(routeOf("layout-1", c.showBuilder, c.showReport));
    o.rows = {savedLayout("layout-1", "ETHUSDT")};
    o.readOnly = c.readOnly;
    o.open();
    EXPECT_TRUE(o.controller->restoring());
    EXPECT_FALSE(o.controller->state().activeMarket) << "nothing before the row is read";
    o.answer();
    EXPECT_FALSE(o.controller->restoring());
    const auto& s = o.controller->state();
    // The order matters: the row is read first because it names the market to look up.
    EXPECT_EQ(o.asked, (std::vector<std::string>{"layout-1", "market ETHUSDT"}));
    ASSERT_TRUE(s.activeMarket);
    EXPECT_EQ(s.activeMarket->epic(), "ETHUSDT");
    EXPECT_TRUE(s.activeMarketDetail) << "the restored market's detail is read";
    EXPECT_EQ(s.activeResolution, Resolution::HOUR_4);
    ASSERT_EQ(s.activeIndicators.size(), 1u);
    EXPECT_EQ(s.activeIndicators[0].id, 7);
    EXPECT_EQ(s.isStrategyBuilderVisible, c.builder);
    EXPECT_EQ(s.isStrategyReportVisible, c.report);
    EXPECT_EQ(s.strategyReportHeightRatio, 0.3);
    EXPECT_EQ(s.strategyBuilderWidthRatio, 0.4);
    EXPECT_EQ(s.chartPanelHeights, (std::vector<double>{0.7, 0.3}));
    // The layout's strategy is attached in all three cases, including the read-only one in which
    // its panels stay hidden.
    EXPECT_EQ(o.attached, (std::vector<std::pair<std::string, std::string>>{{"ETHUSDT", "strategy-1"}}));
    // Restoring is not a change of the layout; the next change writes to the same row.
    EXPECT_FALSE(o.controller->hasPendingSave());
    o.controller->setResolution(Resolution::DAY);
    o.loop.advance(seconds(1));
    ASSERT_EQ(o.saved.size(), 1u);
    EXPECT_EQ(o.saved[0].id(), "layout-1");
    EXPECT_EQ(o.saved[0].resolution(), Resolution::DAY);
  }
}

TEST(BrokerWorkspaceController, WithoutANamedLayoutTheNewestRedirectsOrTheDefaultMarketOpensAndIsSaved) {
  // A row that is missing: the parameters' layout, no market.
  Opening missing(routeOf("gone"));
  missing.open();
  missing.answer();
  EXPECT_FALSE(missing.controller->state().activeMarket);
  // The period comes from the route's parameters, which were left at their default, and not from a
  // stored row.
  EXPECT_EQ(missing.controller->state().activeResolution, Resolution::MINUTE);
  // A missing named layout does not fall back to the newest one, and no default market is looked
  // up.
  EXPECT_EQ(missing.asked, std::vector<std::string>{"gone"});

  // The account has layouts: the newest is the redirect and the id this workspace writes.
  Opening redirect(routeOf(std::nullopt));
  // Listed from old to new, as getLatestProfile takes the last row.
  redirect.rows = {savedLayout("older", "BTCUSDT"), savedLayout("newest", "ETHUSDT")};
  redirect.open();
  redirect.answer();
  EXPECT_EQ(redirect.controller->state().pendingRedirect, "newest");
  EXPECT_EQ(redirect.controller->currentProfileId(), "newest");
  EXPECT_FALSE(redirect.controller->state().activeMarket) << "the profile's route restores it";
  EXPECT_EQ(redirect.asked, std::vector<std::string>{"latest"});
  redirect.controller->setResolution(Resolution::HOUR);
  EXPECT_EQ(redirect.controller->state().pendingRedirect, "newest") << "copies keep it";
  redirect.controller->clearPendingRedirect();
  EXPECT_FALSE(redirect.controller->state().pendingRedirect);

  // None: the broker's first default market, looked up, with its detail, saved a second later.
  Opening first(routeOf(std::nullopt));
  first.open();
  first.answer();
  const auto& s = first.controller->state();
  ASSERT_TRUE(s.activeMarket);
  EXPECT_EQ(s.activeMarket->epic(), DefaultSymbols::defaultFirstMarket(B::binance).epic());
  EXPECT_TRUE(s.activeMarketDetail);
  // The default market is looked up after the search for the newest layout has found none, so it
  // is the last read asked for.
  EXPECT_EQ(first.asked.back(), "market " + s.activeMarket->epic());
  EXPECT_TRUE(first.saved.empty());
  first.loop.advance(seconds(1));
  ASSERT_EQ(first.saved.size(), 1u);
  EXPECT_EQ(first.saved[0].marketEpic(), s.activeMarket->epic());
  // The id generated for the first save becomes the workspace's own, so later changes go to the
  // same row.
  EXPECT_EQ(first.controller->currentProfileId(), first.saved[0].id());

  // Signed out: no layout to read or write, and the route gives no market.
  Opening signedOut(routeOf(std::nullopt));
  signedOut.user.reset();
  signedOut.open();
  signedOut.answer();
  EXPECT_TRUE(signedOut.asked.empty());
  EXPECT_FALSE(signedOut.controller->restoring());
  EXPECT_FALSE(signedOut.controller->state().activeMarket);
}

TEST(BrokerWorkspaceController, AWorkspaceClosedBeforeItsLayoutIsReadIgnoresTheAnswer) {
  Opening o(routeOf("layout-1"));
  o.rows = {savedLayout("layout-1", "ETHUSDT")};
  o.open();
  o.controller.reset();
  // The queued reply still holds the controller's callback, which now has to notice that its owner
  // is gone. Acting on it would attach strategy-1 or start a save timer.
  o.answer();
  EXPECT_TRUE(o.attached.empty());
  EXPECT_TRUE(o.saved.empty());
  EXPECT_EQ(o.loop.timerCount(), 0u);
}

// A positions source whose reads and trade streams the test drives: each fetch answers with the
// positions of the account asked for, each stream stays open until the test ends it.
struct DrivenPositions {
  // The callbacks refer to this object and to the given positions, so both have to stay in place
  // for as long as fetches or streams can be started.
  explicit DrivenPositions(WorkspacePositions& positions) {
    WorkspacePositions::Sources sources;
    sources.fetchPositions = [this, &positions](WorkspacePositions::Answer<BrokerPosition> done) {
      // The account is read when the fetch is made, so this shows whether the new account was
      // already in force when its first fetch went out.
      const auto key = positions.account().key;
      fetchedFor.push_back(key ? key->broker : B::binance);
      BrokerPosition p;
      // The epic names the broker and the running number of the fetch, so igGroup-3 is the third
      // read. A test can thus tell which reply the list holds.
      p.epic = std::string(enumName(fetchedFor.back())) + "-" + std::to_string(fetchedFor.size());
      p.size = 1;
      done(Outcome<std::vector<BrokerPosition>>::success({p}));
    };
    sources.subscribeTrades = [this](std::function<void()> event, std::function<void()> ended) {
      // The open flag is shared, because the Subscription has to reach it after the Stream entry
      // has been moved by a growing vector or copied by a test.
      streams.push_back(Stream{std::move(event), std::move(ended), std::make_shared<bool>(true)});
      auto open = streams.back().open;
      // Cancelling does no more than clear the flag. The stored callbacks can still be called,
      // which lets a test send an event from a stream that was already closed.
      return Subscription([open] { *open = false; });
    };
    positions.setSources(std::move(sources));
  }
  struct Stream {
    std::function<void()> event, ended;
    std::shared_ptr<bool> open;
  };
  std::vector<B> fetchedFor;
  std::vector<Stream> streams;
};

TEST(WorkspacePositions, AnUpdateOnTheTradeStreamFetchesThePositionsAgain) {
  ManualEventLoop loop;
  WorkspacePositions positions(loop);
  DrivenPositions driven(positions);
  positions.setAccount({BrokerEnvKey{B::igGroup, false}, true, false});
  ASSERT_EQ(driven.fetchedFor.size(), 1u);
  ASSERT_EQ(driven.streams.size(), 1u);
  int announced = 0;
  // Added after the first fetch, so just the two updates are counted. Both are announced although
  // the count stays at one: a completed read is announced even when the number is the same.
  auto listening = positions.onCountChanged().listen([&](const int&) { ++announced; });
  // Two updates: two reads, at once and without a timer of their own; the list is the newest read.
  driven.streams[0].event();
  driven.streams[0].event();
  EXPECT_EQ(driven.fetchedFor.size(), 3u);
  EXPECT_EQ(announced, 2);
  ASSERT_EQ(positions.positions().size(), 1u);
  // Setting the account made the first read and the updates the second and third. One entry in the
  // list shows that a read replaces the previous one instead of adding to it.
  EXPECT_EQ(positions.positions()[0].epic, "igGroup-3");
  EXPECT_EQ(loop.timerCount(), 1u) << "only the 60-second refresh";
  // The periodic refresh still runs on its own clock.
  loop.advance(seconds(60));
  EXPECT_EQ(driven.fetchedFor.size(), 4u);
  // A read-only account listens to nothing: an update of a stream it no longer holds reads nothing.
  positions.setAccount({BrokerEnvKey{B::igGroup, false}, true, true});
  EXPECT_FALSE(*driven.streams[0].open);
  driven.streams[0].event();
  EXPECT_EQ(driven.fetchedFor.size(), 4u);
  EXPECT_TRUE(positions.positions().empty());
}

TEST(WorkspacePositions, SwitchingTheAccountCancelsTheOldTimersAndFetchesForTheNewOne) {
  ManualEventLoop loop;
  WorkspacePositions positions(loop);
  DrivenPositions driven(positions);
  positions.setAccount({BrokerEnvKey{B::igGroup, false}, true, false});
  // The old account's stream ends: its resubscription waits 1 s beside the 60-second refresh.
  loop.advance(seconds(59));
  // The stream ends at 59 s, so its resubscription is due at 60 s, the same moment as the first
  // refresh. Both are pending when the account changes.
  driven.streams[0].ended();
  loop.runPending();
  EXPECT_EQ(loop.timerCount(), 2u);
  // A copy, because the new account's stream is appended to the vector and could invalidate a
  // reference.
  const auto oldStream = driven.streams[0];

  // The same account again (another market or panel) changes nothing.
  positions.setAccount({BrokerEnvKey{B::igGroup, false}, true, false});
  EXPECT_EQ(driven.fetchedFor.size(), 1u);

  positions.setAccount({BrokerEnvKey{B::oanda, true}, true, false});
  EXPECT_FALSE(*oldStream.open) << "the old stream is closed";
  ASSERT_EQ(driven.fetchedFor.size(), 2u);
  EXPECT_EQ(driven.fetchedFor[1], B::oanda);
  EXPECT_EQ(loop.timerCount(), 1u) << "the new account's refresh only";
  // The backoff belongs to the account: the new one starts from the first delay and does not
  // inherit the wait the old one had reached.
  EXPECT_EQ(positions.nextResubscribeDelay(), WorkspacePositions::kFirstResubscribe);
  // One second on, the old resubscription would have run; 60 s on, the old refresh: neither does.
  loop.advance(seconds(1));
  EXPECT_EQ(driven.streams.size(), 2u);
  // Calls the closed stream's callbacks directly. A late end must not schedule a resubscription,
  // and a late event must not fetch, now that another account is in force.
  oldStream.ended();
  oldStream.event();
  loop.runPending();
  EXPECT_EQ(driven.fetchedFor.size(), 2u);
  EXPECT_EQ(loop.timerCount(), 1u);
  // The switch happened at 59 s, so this reaches 119 s, exactly 60 s after it. A refresh still
  // tied to the old account would have added a read at 60 s.
  loop.advance(seconds(59));
  ASSERT_EQ(driven.fetchedFor.size(), 3u) << "one refresh, the new account's, a minute after the switch";
  EXPECT_EQ(driven.fetchedFor[2], B::oanda);
}

}  // namespace
}  // namespace zedevid
