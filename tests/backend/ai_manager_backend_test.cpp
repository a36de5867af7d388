// A strategy's AI manager settings against the development backend: writers a moment apart both
// keep their change, turning the manager on grants nothing else, only the author writes, a locked
// strategy refuses and the switch falls back, and malformed settings are refused whole.

#include <gtest/gtest.h>

#include "app/core/errors/exception_text.h"
#include "app/features/strategies/application/ai_manager_controllers.h"
#include "app/features/ai/data/ai_strategy_repository.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "backend_env.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/services/backend_exception.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::pgExec;
using testing::pgValue;

struct Author {
  Author(const DevBackend& backend, const std::string& who) {
    account = backend.signUp(who);
    id = account["user"]["id"].get<std::string>();
    harness = backend.gateway(account);
    strategies = std::make_unique<StrategyByMarketRepository>(harness->gateway);
    ai = std::make_unique<AiStrategyRepository>(harness->gateway);
  }
  AiManagerStore store() {
    AiManagerStore s;
    s.merge = [this](const std::string& sid, const Json& patch, std::function<void(Outcome<AiManagerProfile>)> done) {
      ai->mergeAiManager(sid, patch, std::move(done));
    };
    return s;
  }
  StrategyByMarket save(const std::string& name) {
    StrategyByMarketChanges c;
    c.name = name;
    c.recommendedMarkets = std::vector<std::string>{"EURUSD"};
    auto stored = harness->await<StrategyByMarket>(
        [&](auto done) { strategies->createStrategyByMarket(StrategyByMarket::createDefault("", "").copyWith(c), done); });
    EXPECT_TRUE(stored.ok()) << errorText(stored.error());
    return stored.value();
  }
  Outcome<AiManagerProfile> merge(const std::string& sid, const Json& patch) {
    return harness->await<AiManagerProfile>([&](auto done) { ai->mergeAiManager(sid, patch, done); });
  }

  Json account;
  std::string id;
  std::unique_ptr<testing::GatewayHarness> harness;
  std::unique_ptr<StrategyByMarketRepository> strategies;
  std::unique_ptr<AiStrategyRepository> ai;
};

std::string storedManager(const DevBackend& b, const std::string& strategyId) {
  return pgValue(b.db, "select coalesce(ai_manager::text, 'null') from public.strategies where id = $1", {strategyId})
      .value_or("");
}

TEST(AiManagerBackend, AToggleAndAGoalChangeInFlightTogetherBothStayAndTurningOnGrantsNothingElse) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  Author ann(*backend, "ai-manager-merge");
  const auto s = ann.save("Merged");
  ASSERT_EQ(storedManager(*backend, s.id()), "null");

  AutonomousAiController autonomous(ann.store());
  AiInstructionsController instructions(ann.store(), s.id(), s);
  std::vector<AiManagerWrite> answers;
  auto record = [&](const AiManagerWrite& w) { answers.push_back(w); };
  // Both writes are on the wire before either answers.
  autonomous.toggleAutonomousAi(true, s, record);
  instructions.updateOptimizationGoal("Minimize Drawdown", record);
  instructions.setHalt(true, record);
  ann.harness->runToCompletion([&] { return answers.size() == 3; });
  ASSERT_EQ(answers.size(), 3u);
  for (const auto& a : answers) EXPECT_TRUE(a.stored) << errorText(a.error);

  const auto row = decodeJson(storedManager(*backend, s.id()));
  EXPECT_EQ(row["is_enabled"], true);
  EXPECT_EQ(row["optimization_goal"], "Minimize Drawdown");
  EXPECT_EQ(row["allow_halt"], true);
  EXPECT_EQ(row["allow_direct_execution"], false) << "turning the manager on grants no direct execution";
  EXPECT_EQ(row["schedule_cron"], "0 0 * * *") << "the first write starts from the default settings";
  EXPECT_EQ(row["is_ai_pace_enabled"], true);
  EXPECT_EQ(row["provider"], "gpt-4o");

  // The save stores the trimmed directives and answers the stored settings.
  answers.clear();
  instructions.saveSettings("  - Hold in ranges.\n", record);
  ann.harness->runToCompletion([&] { return !answers.empty(); });
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].stored);
  const auto merged = ann.merge(s.id(), Json{{"provider", "claude-sonnet-4"}});
  ASSERT_TRUE(merged.ok()) << errorText(merged.error());
  EXPECT_EQ(merged.value().systemPrompt(), "- Hold in ranges.");
  EXPECT_EQ(merged.value().provider(), "claude-sonnet-4");
  EXPECT_TRUE(merged.value().isEnabled());
  EXPECT_EQ(merged.value().optimizationGoal(), "Minimize Drawdown");
}

TEST(AiManagerBackend, RefusesOthersAnonymousAndMalformedSettingsAndWritesNothing) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  Author ann(*backend, "ai-manager-owner");
  Author bob(*backend, "ai-manager-other");
  const auto s = ann.save("Guarded");
  ASSERT_TRUE(ann.merge(s.id(), Json{{"is_enabled", false}}).ok());
  const std::string before = storedManager(*backend, s.id());
  auto anonymous = backend->gateway();
  AiStrategyRepository anonymousAi(anonymous->gateway);

  struct Case {
    const char* name;
    std::function<Outcome<AiManagerProfile>()> run;
    const char* code;
  };
  const Case cases[] = {
      {"another trader", [&] { return bob.merge(s.id(), Json{{"is_enabled", true}}); }, "42501"},
      {"anonymous",
       [&] {
         return anonymous->await<AiManagerProfile>(
             [&](auto done) { anonymousAi.mergeAiManager(s.id(), Json{{"is_enabled", true}}, done); });
       },
       nullptr},
      {"unknown key", [&] { return ann.merge(s.id(), Json{{"is_enabled", true}, {"risk_multiplier", 9}}); }, "22023"},
      {"text for a switch", [&] { return ann.merge(s.id(), Json{{"allow_halt", "yes"}}); }, "22023"},
      {"number for a text", [&] { return ann.merge(s.id(), Json{{"provider", 4}}); }, "22023"},
      {"empty patch", [&] { return ann.merge(s.id(), Json::object()); }, "22023"},
      {"a list", [&] { return ann.merge(s.id(), Json::array({1})); }, "22023"},
      {"directives too long", [&] { return ann.merge(s.id(), Json{{"system_prompt", std::string(20001, 'x')}}); },
       "22023"},
      {"no such strategy", [&] { return ann.merge("no-such-strategy", Json{{"is_enabled", true}}); }, "42501"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = c.run();
    ASSERT_FALSE(result.ok());
    if (c.code) {
      try {
        std::rethrow_exception(result.error());
      } catch (const BackendException& e) {
        ASSERT_TRUE(e.postgrestError().has_value()) << e.what();
        EXPECT_EQ(e.postgrestError()->code.value_or(""), c.code);
      } catch (...) {
        ADD_FAILURE() << "not a backend refusal: " << errorText(result.error());
      }
    }
    EXPECT_EQ(storedManager(*backend, s.id()), before);
  }
}

TEST(AiManagerBackend, ALockedStrategyRefusesTheToggleWhichFallsBackWithTheLockText) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  Author ann(*backend, "ai-manager-locked");
  const auto s = ann.save("Running");
  pgExec(backend->db,
         "insert into public.runner_sessions (user_id, strategy_id, status, last_heartbeat_at) values ($1, $2, 'online', now())",
         {ann.id, s.id()});
  AutonomousAiController autonomous(ann.store());
  std::optional<AiManagerWrite> answer;
  autonomous.toggleAutonomousAi(true, s, [&](const AiManagerWrite& w) { answer = w; });
  EXPECT_TRUE(autonomous.state().resolveAiEnabled(s)) << "shown at once";
  ann.harness->runToCompletion([&] { return answer.has_value(); });
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->stored);
  EXPECT_FALSE(autonomous.state().resolveAiEnabled(s)) << "back to the stored position";
  EXPECT_FALSE(autonomous.state().isUpdating(s.id()));
  const auto failure = strategyFailure(answer->error);
  EXPECT_EQ(failure->typeName(), "StrategyLockedException");
  EXPECT_EQ(getExceptionString(*failure, Language::en), getExceptionString(StrategyLockedException(), Language::en));
  EXPECT_EQ(storedManager(*backend, s.id()), "null");
}

TEST(AiManagerBackend, AMirroredKeyIsWriteOnlyEncryptedAndGoneWhenTheMirrorIsTurnedOff) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  Author ann(*backend, "ai-mirror-a");
  Author bob(*backend, "ai-mirror-b");
  const std::string key = "sk-proj-mirror-0123456789abcdef";
  auto put = [](Author& who, const std::string& provider, const std::string& k) {
    return who.harness->await<Json>([&](auto done) { who.ai->mirrorAiKey(provider, k, done); });
  };
  ASSERT_TRUE(put(ann, "openai", key).ok());
  ASSERT_TRUE(put(ann, "openai", key + "x").ok()) << "a second write replaces the first";
  ASSERT_TRUE(put(bob, "anthropic", "sk-ant-bob-0123456789").ok());
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.app_user_keys where user_id = $1 and mode = 'ai'", {ann.id}), "1");
  EXPECT_EQ(pgValue(backend->db,
                    "select count(*) from public.app_user_keys where position(convert_to($1, 'UTF8') in secret) > 0",
                    {key}),
            "0")
      << "stored encrypted";

  // What a signed-in client can read: its own mirror's status, never a key; nothing of another user.
  for (auto* who : {&ann, &bob}) {
    auto rows = who->harness->await<std::vector<Json>>([&](auto done) {
      who->harness->gateway.select<Json>([](const Json& r) { return r; }, "app_user_keys", SupabaseQuery(), done);
    });
    EXPECT_FALSE(rows.ok() && !rows.value().empty()) << "the keys table is closed to clients";
    auto status = who->harness->await<std::vector<Json>>([&](auto done) {
      who->harness->gateway.select<Json>([](const Json& r) { return r; }, "ai_key_mirror_status", SupabaseQuery(), done);
    });
    ASSERT_TRUE(status.ok()) << errorText(status.error());
    ASSERT_EQ(status.value().size(), 1u);
    EXPECT_EQ(status.value()[0]["provider"], who == &ann ? "openai" : "anthropic");
    EXPECT_EQ(status.value()[0].dump().find("sk-"), std::string::npos);
    auto brokers = who->harness->await<std::vector<Json>>([&](auto done) {
      who->harness->gateway.select<Json>([](const Json& r) { return r; }, "app_user_key_status", SupabaseQuery(), done);
    });
    ASSERT_TRUE(brokers.ok());
    EXPECT_TRUE(brokers.value().empty()) << "broker screens never see AI rows";
  }

  struct Refused {
    const char* name;
    std::string provider, key;
  };
  for (const auto& r : {Refused{"unknown provider", "ibm", key}, Refused{"blank key", "openai", "   "},
                        Refused{"tab inside", "openai", "sk-a\tb"}, Refused{"too long", "openai", std::string(513, 'k')}}) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(put(ann, r.provider, r.key).ok());
  }
  auto anonymous = backend->gateway();
  AiStrategyRepository anonymousAi(anonymous->gateway);
  EXPECT_FALSE(anonymous->await<Json>([&](auto done) { anonymousAi.mirrorAiKey("openai", key, done); }).ok());

  auto gone = ann.harness->await<Json>([&](auto done) { ann.ai->unmirrorAiKeys(std::nullopt, done); });
  ASSERT_TRUE(gone.ok()) << errorText(gone.error());
  EXPECT_EQ(gone.value().get<int>(), 1);
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.app_user_keys where user_id = $1", {ann.id}), "0");
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.app_user_keys where user_id = $1", {bob.id}), "1")
      << "another user's copy stays";
}

TEST(AiManagerBackend, AStrategysLogStreamKeepsItsRowsWhenAnotherStrategyLogsSixtyNewer) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  Author ann(*backend, "ai-logs-a");
  const auto a = ann.save("Quiet");
  const auto b = ann.save("Busy");
  auto log = [&](const std::string& strategyId, int minutesAgo, const std::string& summary) {
    pgExec(backend->db,
           "insert into public.ai_strategy_logs (user_id, strategy_id, summary, created_at) "
           "values ($1, $2, $3, now() - ($4 || ' minutes')::interval)",
           {ann.id, strategyId, summary, std::to_string(minutesAgo)});
  };
  for (int i = 0; i < 5; ++i) log(a.id(), 120 - i, "quiet " + std::to_string(i));
  for (int i = 0; i < 60; ++i) log(b.id(), 60 - i, "busy " + std::to_string(i));

  std::vector<std::vector<AiStrategyLog>> deliveries;
  auto stream = ann.ai->watchAiLogs(a.id(), [&](std::vector<AiStrategyLog> logs) { deliveries.push_back(std::move(logs)); });
  ASSERT_TRUE(ann.harness->loop.runUntil([&] { return !deliveries.empty() && deliveries.back().size() == 5; }))
      << (deliveries.empty() ? 0 : deliveries.back().size());
  EXPECT_EQ(deliveries.back().front().summary, "quiet 4") << "newest first";
  for (const auto& l : deliveries.back()) EXPECT_EQ(l.strategyId, a.id());

  log(a.id(), 0, "quiet new");
  ASSERT_TRUE(ann.harness->loop.runUntil([&] { return deliveries.back().size() == 6; }));
  EXPECT_EQ(deliveries.back().front().summary, "quiet new");
}

}  // namespace
}  // namespace zedevid
