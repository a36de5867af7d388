// The copilot resources' writes over the user's running strategies, reported as the store answered,
// the slider's schedules, and the broker a strategy from the copilot opens in.

#include "app/features/dashboard/application/copilot_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <set>

#include "domain/core/json.h"

namespace zedevid::copilot_resources_test {
namespace {

// Runs the copilot controller against an in-memory store that plays both of its ports. Reads are
// answered at once, while writes are queued until the test releases them, so a test can look at
// the controller in the middle of a write. The usual path is to fill the store, reload the
// controller, start a write, release the answers, then compare the report with what the store
// really holds. The slider mapping, the choice of broker and the builder route are plain
// functions, checked by tables or a single call.
AiManagerProfile profile(const std::string& cron, bool pace) {
  AiManagerProfile::Fields f;
  f.scheduleCron = cron;
  f.isAiPaceEnabled = pace;
  // The provider and prompt are there to be preserved: a write that rebuilt the profile instead of
  // changing one field would lose them and fail the comparison with the stored one.
  f.provider = "claude-3";
  f.systemPrompt = "keep me";
  return AiManagerProfile(f);
}

// The default market names no broker, so broker cases that keep it depend on the other sources
// alone. The hourly resolution reappears in the builder route.
StrategyByMarket strategy(const std::string& id, StrategyStatus status, std::optional<AiManagerProfile> ai,
                          std::optional<SupportedBroker> broker = std::nullopt, std::string epic = "XAUUSD") {
  StrategyByMarket::Fields f;
  f.id = id;
  f.name = "S " + id;
  f.status = status;
  f.aiManager = std::move(ai);
  f.broker = broker;
  f.recommendedMarkets = {std::move(epic)};
  f.resolutions = {Resolution::HOUR};
  return StrategyByMarket(std::move(f));
}

// The store: the user's strategies, the profiles written, the ids it refuses; answers held until
// the test lets them go.
struct Store {
  // Changing this list does not reach a controller until it reads again.
  std::vector<StrategyByMarket> mine;
  // Looked up when a held answer is released, not when the write is requested.
  std::set<std::string> refuses;
  bool readFails = false;
  int reads = 0;
  std::map<std::string, AiManagerProfile> written;
  std::vector<std::function<void()>> held;

  // The callbacks keep a pointer to this store, so it must stay in place and outlive the
  // controller. The tests declare it first, which destroys it last.
  CopilotResourcesPorts ports() {
    CopilotResourcesPorts p;
    p.myStrategies = [this](std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) {
      // Counted before the failure check, so a failed read counts too.
      ++reads;
      if (readFails) return done(Outcome<std::vector<StrategyByMarket>>::failure(std::make_exception_ptr(std::runtime_error("offline"))));
      done(Outcome<std::vector<StrategyByMarket>>::success(mine));
    };
    p.writeProfile = [this](const std::string& id, const Json& map, std::function<void(std::optional<std::string>)> done) {
      // The id and the map arrive as references that may be gone by the time the answer is
      // released, so the closure keeps its own copies.
      held.push_back([this, id, map, done] {
        // A refused id leaves no entry in written and answers with a message; an empty optional
        // means success.
        if (refuses.count(id)) return done("Strategy " + id + " is locked");
        written.insert_or_assign(id, AiManagerProfile::fromMap(map));
        done(std::nullopt);
      });
    };
    return p;
  }
  void answerAll() {
    // The queue is taken out before it is run, because an answer may lead to another write. That
    // write then lands in the fresh queue and waits for the next call instead of changing the
    // vector being walked. A moved-from vector has unspecified contents, hence the clear.
    auto now = std::move(held);
    held.clear();
    for (auto& answer : now) answer();
  }
};

TEST(CopilotResources, SliderPositionsChooseTheSlowerScheduleAtEachBoundary) {
  // Each limit belongs to the slower side: 0.1 still gives the daily schedule while 0.11 gives
  // every four hours, and 0.8 still gives every 15 minutes while 0.81 gives every five.
  const std::pair<double, const char*> releases[] = {
      {0.0, "0 0 * * *"},      {0.1, "0 0 * * *"},     {0.11, "0 */4 * * *"}, {0.3, "0 */4 * * *"},
      {0.45, "0 * * * *"},     {0.6, "0 * * * *"},     {0.7, "*/15 * * * *"}, {0.8, "*/15 * * * *"},
      {0.81, "*/5 * * * *"},   {1.0, "*/5 * * * *"},
  };
  for (const auto& [position, cron] : releases) {
    SCOPED_TRACE(position);
    EXPECT_EQ(cronForSliderPosition(position), cron);
  }
  // The way back uses five evenly spaced positions. Each falls in the range of its own schedule:
  // 0.25 lies between 0.11 and 0.3, which both give every four hours. A schedule the slider cannot
  // express, such as "30 2 * * 1", is shown in the middle at 0.5.
  const std::pair<const char*, double> stored[] = {
      {"0 0 * * *", 0.0}, {"0 */4 * * *", 0.25}, {"0 * * * *", 0.5}, {"*/15 * * * *", 0.75},
      {"*/5 * * * *", 1.0}, {"30 2 * * 1", 0.5}, {"", 0.5},
  };
  for (const auto& [cron, position] : stored) {
    SCOPED_TRACE(cron);
    EXPECT_DOUBLE_EQ(sliderPositionOfCron(cron), position);
  }
}

TEST(CopilotResources, AWriteChangesOneFieldOfEveryRunningProfileAndReportsWhatTheStoreDid) {
  struct Case {
    const char* name;
    std::vector<StrategyByMarket> mine;
    std::set<std::string> refuses;
    // The counts are, in order, running, written, without profile and failed. In each case the
    // last three add up to the first, for example 7 = 6 + 1 + 0 and 3 = 2 + 0 + 1.
    CopilotWriteReport expected;
    std::set<std::string> written;
  };
  // Paused strategies are not counted at all, even with a profile, whereas running ones without a
  // profile are counted but not written. The locked strategy stands between two others to show
  // that a refusal does not stop the writes after it.
  const std::vector<Case> cases = {
      {"nothing runs: nothing written, nothing claimed",
       {strategy("p", StrategyStatus::paused, profile("0 0 * * *", true))}, {}, {0, 0, 0, 0, {}}, {}},
      {"running without profiles are left alone",
       {strategy("a", StrategyStatus::running, std::nullopt), strategy("b", StrategyStatus::running, std::nullopt)},
       {}, {2, 0, 2, 0, {}}, {}},
      {"seven running, one without a profile, a paused one untouched",
       {strategy("1", StrategyStatus::running, profile("0 0 * * *", true)),
        strategy("2", StrategyStatus::running, profile("0 * * * *", false)),
        strategy("3", StrategyStatus::running, std::nullopt),
        strategy("4", StrategyStatus::running, profile("30 2 * * 1", true)),
        strategy("5", StrategyStatus::running, profile("0 0 * * *", true)),
        strategy("6", StrategyStatus::running, profile("0 0 * * *", true)),
        strategy("7", StrategyStatus::running, profile("0 0 * * *", true)),
        strategy("p", StrategyStatus::paused, profile("0 0 * * *", true))},
       {}, {7, 6, 1, 0, {}}, {"1", "2", "4", "5", "6", "7"}},
      {"a locked strategy fails, the others are still written",
       {strategy("1", StrategyStatus::running, profile("0 0 * * *", true)),
        strategy("L", StrategyStatus::running, profile("0 0 * * *", true)),
        strategy("3", StrategyStatus::running, profile("0 0 * * *", true))},
       {"L"}, {3, 2, 0, 1, std::string("Strategy L is locked")}, {"1", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    store.mine = c.mine;
    store.refuses = c.refuses;
    CopilotResourcesController controller(store.ports());
    controller.reload();
    std::optional<CopilotWriteReport> report;
    // Accepted even when there is nothing to write. In the first two cases the store holds no
    // answers to release, so the report has to come from the controller by itself.
    ASSERT_TRUE(controller.setSchedule("*/15 * * * *", [&](CopilotWriteReport r) { report = r; }));
    store.answerAll();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->running, c.expected.running);
    EXPECT_EQ(report->written, c.expected.written);
    EXPECT_EQ(report->withoutProfile, c.expected.withoutProfile);
    EXPECT_EQ(report->failed, c.expected.failed);
    EXPECT_EQ(report->firstError, c.expected.firstError);
    std::set<std::string> ids;
    for (const auto& entry : store.written) {
      // A named reference rather than a structured binding, because the lambda below captures it,
      // which C++ does not allow for bindings before C++20.
      const std::string& id = entry.first;
      const AiManagerProfile& written = entry.second;
      ids.insert(id);
      EXPECT_EQ(written.scheduleCron(), "*/15 * * * *");
      // Everything else as stored.
      const auto stored = std::find_if(c.mine.begin(), c.mine.end(), [&](const StrategyByMarket& s) { return s.id() == id; });
      // Puts the old schedule back into the written profile and compares the whole with the stored
      // one, so a change to any other compared field shows up. The search result needs no end
      // check as long as the written ids come from this case's list.
      AiManagerProfileChanges back;
      back.scheduleCron = stored->aiManager()->scheduleCron();
      EXPECT_EQ(written.copyWith(back), *stored->aiManager());
    }
    EXPECT_EQ(ids, c.written);
    // The list is read again after the write.
    EXPECT_EQ(store.reads, 2);
    EXPECT_FALSE(controller.writing());
  }
}

TEST(CopilotResources, PaceAndScheduleShareOneWriteAtATimeAndShowTheFirstRunningProfile) {
  Store store;
  // The strategy without a profile comes first on purpose: if the controller skipped ahead to "1",
  // the switch would show off and the slider 1.0.
  store.mine = {strategy("n", StrategyStatus::running, std::nullopt),
                strategy("1", StrategyStatus::running, profile("*/5 * * * *", false))};
  CopilotResourcesController controller(store.ports());
  controller.reload();
  // The first running strategy has no profile: the switch shows on and the slider the middle.
  EXPECT_TRUE(controller.paceShown());
  EXPECT_DOUBLE_EQ(controller.positionShown(), 0.5);

  store.mine = {strategy("1", StrategyStatus::running, profile("*/5 * * * *", false))};
  controller.reload();
  EXPECT_FALSE(controller.paceShown());
  EXPECT_DOUBLE_EQ(controller.positionShown(), 1.0);

  int reports = 0;
  // True means that the write was accepted, not that it is done; the report waits for the store's
  // answer.
  ASSERT_TRUE(controller.setPace(true, [&](CopilotWriteReport) { ++reports; }));
  EXPECT_TRUE(controller.writing());
  // While the pace is written a schedule change is dropped: nothing written, no report.
  EXPECT_FALSE(controller.setSchedule("0 0 * * *", [&](CopilotWriteReport) { ++reports; }));
  store.answerAll();
  // One report for two calls: the callback of the dropped change is never run.
  EXPECT_EQ(reports, 1);
  ASSERT_EQ(store.written.count("1"), 1u);
  EXPECT_TRUE(store.written.at("1").isAiPaceEnabled());
  // The schedule is the stored one, so the dropped change was not queued behind the pace write
  // either.
  EXPECT_EQ(store.written.at("1").scheduleCron(), "*/5 * * * *");
  EXPECT_FALSE(controller.writing());
}

TEST(CopilotResources, AFailedReadIsSaidAndWritesNothing) {
  Store store;
  store.readFails = true;
  CopilotResourcesController controller(store.ports());
  int changes = 0;
  // Set before reload(), because this store answers reads synchronously and a later observer would
  // miss the change.
  controller.setOnChange([&] { ++changes; });
  controller.reload();
  EXPECT_EQ(controller.phase(), CopilotResourcesController::Phase::failed);
  EXPECT_NE(controller.loadError().find("offline"), std::string::npos);
  EXPECT_EQ(changes, 1);
  std::optional<CopilotWriteReport> report;
  // With no list read there is nothing running, so the report arrives at once with zeros, without
  // answerAll() being called.
  controller.setPace(false, [&](CopilotWriteReport r) { report = r; });
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->running, 0);
  EXPECT_EQ(report->written, 0);
}

TEST(CopilotResources, AStrategyOpensInTheFirstKnownBrokerOrNone) {
  using B = SupportedBroker;
  struct Case {
    const char* name;
    std::optional<B> own;
    std::string epic;
    std::optional<B> workspace;
    std::vector<B> linked;
    std::optional<B> expected;
  };
  // Each row takes away the source that won the row before, leaving weaker ones in place to be
  // outranked. In the first row, for example, the market names Binance but the strategy's own
  // Alpaca wins. The fourth row lists two linked brokers to show that their order decides.
  const Case cases[] = {
      {"its own broker first", B::alpaca, "BTCUSDT", B::bybit, {B::igGroup}, B::alpaca},
      {"then the broker its market names", std::nullopt, "BTCUSDT", B::bybit, {B::igGroup}, B::binance},
      {"then the workspace on screen", std::nullopt, "XAUUSD", B::bybit, {B::igGroup}, B::bybit},
      {"then the first linked broker", std::nullopt, "XAUUSD", std::nullopt, {B::oanda, B::igGroup}, B::oanda},
      {"nothing known: ask, never a default", std::nullopt, "XAUUSD", std::nullopt, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copilotStrategyBroker(strategy("s", StrategyStatus::running, std::nullopt, c.own, c.epic), c.workspace,
                                    c.linked),
              c.expected);
  }
  // The strategy has no broker of its own, so the route must use the one passed in. The space in
  // "id 1" has to be escaped as %20, while the dots in the epic stay as they are.
  EXPECT_EQ(copilotBuilderLocation(strategy("id 1", StrategyStatus::stopped, std::nullopt, std::nullopt, "CS.D.EURUSD.MINI.IP"),
                                   B::igGroup),
            "/broker-workspace/igGroup?demo=true&epic=CS.D.EURUSD.MINI.IP&resolution=HOUR&strategyId=id%201"
            "&showBuilder=true&showReport=true");
}

}  // namespace
}  // namespace zedevid::copilot_resources_test
