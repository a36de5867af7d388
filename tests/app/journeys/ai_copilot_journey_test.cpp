// The AI copilot against a development backend whose "strategy-chat" function forwards to the
// loopback AI provider: a trader stores an OpenAI key in the settings, asks the copilot for a
// strategy, gets the provider's prose with the strategy saved as one stopped row under a fresh id,
// opens it in the builder, converts a Pine Script locally (no request), sees why a script with a loop
// is not converted locally, and gets the copilot's notice for a rate limit. The key travels only in
// the function's body and the provider's auth header: it is in no row and no line of the server's log.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <sstream>

#include "app/core/l10n/app_locale.h"
#include "app/core/network/http_service.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "app/features/ai/presentation/ai_instructions_tab.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "copilot_journey_steps.h"
#include "program_run.h"
#include "support/backend/dev_server_process.h"
#include "support/fakes/fake_ai_provider.h"

namespace zedevid {
namespace ai_copilot_journey_test {

using testing::DevBackend;
using testing::FakeAiProvider;

constexpr const char* kKey = "sk-journey-Qw3rTy8uIo9pAs2dFg";

using testing::copilotPicture;
using testing::lastMessage;
using testing::messageCount;
using testing::openCopilot;
using testing::send;

TEST(AiCopilotJourney, KeyPromptStoppedStrategyBuilderPineAndRateLimit) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  FakeAiProvider fake;
  testing::DevServerProcess server(loaded->server, loaded->db, loaded->dir + "/storage", loaded->secret(),
                                   {"--ai-provider-url", "openai=" + fake.url()});
  ASSERT_FALSE(server.url().empty());
  const Json user = loaded->signUp("copilot", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  testing::TempFolder folder("zedevid-copilot");
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  testing::ProgramRun run(server.url(), server.anonKey(), preferences, testing::ProgramRun::loopbackProbe(server.url()));
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));

  testing::storeOpenAiKey(run, kKey);

  // The prompt: prose around a fenced strategy.
  fake.setReply("Here is a trend follower with a momentum filter.\n```json\n" + testing::repliedStrategy() +
                "\n```\nBacktest it before you run it.");
  AiCopilotScreen* copilot = openCopilot(run);
  ASSERT_NE(copilot, nullptr);
  send(*copilot, "EMA 9/21 cross with RSI filter");
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage(*copilot).contains(QStringLiteral("Strategy Generated Successfully")); }, 30000))
      << toStd(lastMessage(*copilot));
  const QString reply = lastMessage(*copilot);
  EXPECT_TRUE(reply.startsWith(QStringLiteral("Here is a trend follower with a momentum filter.\n✅"))) << toStd(reply);
  EXPECT_TRUE(reply.endsWith(QStringLiteral("\nBacktest it before you run it.")));
  const auto rows = db.rows("select id::text, status, coalesce(nullif(ai_manager::text, 'null'), ''), is_verified::text from public.strategies "
                            "where author_id = $1",
                            {userId});
  ASSERT_EQ(rows.size(), 1u);
  const std::string id = rows[0][0];
  EXPECT_NE(id, "3f6c2a9e-7b41-4d8a-9c5e-2a1b0c9d8e7f") << "the reply's id is not taken";
  EXPECT_EQ(rows[0][1], "stopped");
  EXPECT_EQ(rows[0][2], "");
  EXPECT_EQ(rows[0][3], "false");
  ASSERT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(fake.requests()[0].header("Authorization").value_or(""), std::string("Bearer ") + kKey);
  EXPECT_EQ(fake.requests()[0].body.find(kKey), std::string::npos);
  copilotPicture(&run.window().window(), "ai_copilot_en_1280x720.png");

  // Its button opens the strategy in its broker's workspace with the builder and the report.
  auto* list = copilot->findChild<QListView*>(QStringLiteral("aiConversation"));
  const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
  list->scrollTo(last);
  QCoreApplication::processEvents();
  const QRect button = ChatMessageDelegate::buttonRect(list->visualRect(last), reply, false, list->font());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
  EXPECT_TRUE(testing::reaches(run, "/broker-workspace/igGroup?demo=true&epic=EURUSD&resolution=HOUR&strategyId=" + id +
                                        "&showBuilder=true&showReport=true"))
      << run.window().router().location();
  run.window().router().push("/strategy-builder?strategyId=" + id);
  ASSERT_TRUE(testing::reaches(run, "/strategy-builder?strategyId=" + id)) << run.window().router().location();

  // The editor's AI Instructions tab writes the strategy's AI manager settings key by key: the
  // manager turned on grants no direct execution; the halt permission and the goal are stored.
  StrategyForgeScreen* forge = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        forge = testing::screenIn<StrategyForgeScreen>(run.window().router().currentPage());
        return forge != nullptr && forge->findChild<QPushButton*>(QStringLiteral("tabAiInstructions")) != nullptr &&
               forge->findChild<QPushButton*>(QStringLiteral("tabAiInstructions"))->isVisible();
      },
      20000));
  forge->findChild<QPushButton*>(QStringLiteral("tabAiInstructions"))->click();
  auto* instructions = testing::screenIn<AiInstructionsTab>(forge);
  ASSERT_NE(instructions, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return instructions->findChild<QPushButton*>(QStringLiteral("aiSaveInstructions"))->isEnabled(); }, 20000));
  instructions->findChild<QCheckBox*>(QStringLiteral("autonomousSwitch"))->click();
  instructions->findChild<QCheckBox*>(QStringLiteral("haltSwitch"))->click();
  auto* goal = instructions->findChild<QComboBox*>(QStringLiteral("aiGoal"));
  goal->setCurrentIndex(2);
  Q_EMIT goal->activated(2);
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select ai_manager->>'is_enabled', ai_manager->>'allow_halt', ai_manager->>'optimization_goal', "
                                  "ai_manager->>'allow_direct_execution' from public.strategies where id = $1",
                                  {id}, {{"true", "true", "Balanced Growth", "false"}}));
  copilotPicture(&run.window().window(), "ai_instructions_journey_en_1280x720.png");

  // A script the local converter translates is saved without a request; one with a loop is sent.
  copilot = openCopilot(run);
  ASSERT_NE(copilot, nullptr);
  send(*copilot,
       "//@version=5\nstrategy(\"Local EMA\", overlay=true)\nfast = ta.ema(close, 9)\nslow = ta.ema(close, 21)\n"
       "if ta.crossover(fast, slow)\n    strategy.entry(\"Long\", strategy.long)\n"
       "if ta.crossunder(fast, slow)\n    strategy.close(\"Long\")");
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage(*copilot).contains(QStringLiteral("local transpiler")); }, 20000))
      << toStd(lastMessage(*copilot));
  EXPECT_EQ(fake.requests().size(), 1u) << "the fast path sends nothing";
  EXPECT_TRUE(testing::rowsBecome(db, "select status from public.strategies where author_id = $1 and name = 'Local EMA'", {userId},
                                  {{"stopped"}}));
  fake.setReply("I could not convert that one fully.");
  send(*copilot,
       "//@version=5\nstrategy(\"Loopy\")\nfast = ta.ema(close, 9)\nlongCondition = close > fast\nfor i = 0 to 3\n    x = i\n"
       "if longCondition\n    strategy.entry(\"L\", strategy.long)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.requests().size() == 2u; }, 20000));
  EXPECT_NE(fake.requests()[1].body.find("Convert the following optimized"), std::string::npos);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage(*copilot) == QStringLiteral("I could not convert that one fully."); }, 20000));
  auto* model = list = copilot->findChild<QListView*>(QStringLiteral("aiConversation"));
  const int count = model->model()->rowCount();
  EXPECT_TRUE(model->model()->index(count - 2, 0).data().toString().contains(QStringLiteral("loop")))
      << toStd(model->model()->index(count - 2, 0).data().toString());

  // A rate limit.
  fake.scriptNext(FakeAiProvider::Scripted::rateLimited);
  send(*copilot, "make it faster");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return lastMessage(*copilot) ==
               QStringLiteral("⏳ Too many requests sent in a short period. Please wait a few seconds before trying again.");
      },
      20000))
      << toStd(lastMessage(*copilot));
  copilotPicture(&run.window().window(), "ai_copilot_rate_limit_en_1280x720.png");

  // The key is in no row and in no line of the server's log.
  const std::string like = std::string("%") + kKey + "%";
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select (select count(*) from public.strategies where row_to_json(strategies)::text like $1) + "
                                  "(select count(*) from public.user_activity_logs where row_to_json(user_activity_logs)::text like $1) + "
                                  "(select count(*) from public.system_error_logs where row_to_json(system_error_logs)::text like $1)",
                                  {like}, {{"0"}}));
  EXPECT_TRUE(server.waitForLog("POST /functions/v1/strategy-chat 429")) << server.log();
  EXPECT_EQ(server.log().find(kKey), std::string::npos);
}

// Each kind of answer through the backend's function and the loopback provider, in the program's
// three languages: a good reply writes one row (a second one of the same name gets " (2)"); a
// cut-off strategy, a body that is not JSON, the provider's 500 and 429, a provider slower than the
// backend's limit and a wait the trader cancels write none and say why.
TEST(AiCopilotJourney, EachAnswerSaysWhatItMadeAndOnlyAGoodReplyWritesARow) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  FakeAiProvider fake;
  testing::DevServerProcess server(loaded->server, loaded->db, loaded->dir + "/storage", loaded->secret(),
                                   {"--ai-provider-url", "openai=" + fake.url(), "--ai-timeout-seconds", "1"});
  ASSERT_FALSE(server.url().empty());
  const Json user = loaded->signUp("copilot-table", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  testing::TempFolder folder("zedevid-copilot-table");
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  testing::ProgramRun run(server.url(), server.anonKey(), preferences, testing::ProgramRun::loopbackProbe(server.url()));
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  testing::storeOpenAiKey(run, kKey);
  AiCopilotScreen* copilot = openCopilot(run);
  ASSERT_NE(copilot, nullptr);

  const std::string strategy = testing::repliedStrategy();
  const std::string name = decodeJson(strategy)["name"].get<std::string>();
  const std::string good = "Here you go.\n```json\n" + strategy + "\n```";
  const std::string cutOff = "Here you go.\n```json\n" + strategy.substr(0, strategy.size() / 2);
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& row : db.rows("select name from public.strategies where author_id = $1 order by created_at", {userId})) {
      out.push_back(row[0]);
    }
    return out;
  };
  enum class Wait { reply, held, cancelled };
  struct Row {
    const char* what;
    const char* locale;
    std::function<void()> script;
    Wait wait;
    std::string shown;  // within the last message
    std::vector<std::string> rows;
  };
  const std::vector<Row> rows{
      {"good", "en", [&] { fake.setReply(good); }, Wait::reply, "✅ Strategy Generated Successfully!", {name}},
      {"good again", "fr", [&] { fake.setReply(good); }, Wait::reply, "✅ Stratégie générée avec succès !",
       {name, name + " (2)"}},
      {"cut off", "ru", [&] { fake.setReply(cutOff); }, Wait::reply, "В этом ответе нет полной стратегии",
       {name, name + " (2)"}},
      {"cancelled", "fr",
       [&] {
         fake.setReply(good);
         fake.holdNext(FakeAiProvider::kChatCompletions);
       },
       Wait::cancelled, "Demande annulée. Rien n'a été enregistré.", {name, name + " (2)"}},
      {"not JSON", "fr", [&] { fake.scriptNext(FakeAiProvider::Scripted::notJson); }, Wait::reply,
       "La réponse du fournisseur d'IA est illisible.", {name, name + " (2)"}},
      {"provider 500", "en", [&] { fake.scriptNext(FakeAiProvider::Scripted::serverError); }, Wait::reply,
       "The AI provider answered with an error (HTTP 500).", {name, name + " (2)"}},
      {"provider 429", "ru", [&] { fake.scriptNext(FakeAiProvider::Scripted::rateLimited); }, Wait::reply,
       "⏳ Слишком много запросов", {name, name + " (2)"}},
      {"slower than the backend's limit", "en",
       [&] {
         fake.setReply(good);
         fake.holdNext(FakeAiProvider::kChatCompletions);
       },
       Wait::held, "The AI provider did not answer in time.", {name, name + " (2)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    run.window().container().notifier(appLocaleProvider).setLocale(row.locale);
    row.script();
    const std::size_t before = fake.requests().size();
    // The function's answers so far, whatever their status.
    const auto answered = [&] {
      const std::string log = server.log();
      std::size_t n = 0;
      for (auto at = log.find("POST /functions/v1/strategy-chat "); at != std::string::npos;
           at = log.find("POST /functions/v1/strategy-chat ", at + 1)) {
        ++n;
      }
      return n;
    };
    const std::size_t answers = answered();
    send(*copilot, std::string("strategy please: ") + row.what);
    if (row.wait == Wait::cancelled) {
      auto* cancel = copilot->findChild<QPushButton*>(QStringLiteral("aiCancel"));
      ASSERT_NE(cancel, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible() && fake.requests().size() > before; }, 20000));
      QTest::mouseClick(cancel, Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage(*copilot).contains(qs(row.shown)); }, 30000))
        << toStd(lastMessage(*copilot));
    EXPECT_FALSE(lastMessage(*copilot).contains(QStringLiteral("{\""))) << "no raw JSON in the chat";
    if (row.wait != Wait::reply) {
      // The held reply goes out at last. For a cancelled wait the function's answer still reaches
      // the program, which drops it: the rows the later answers check would show a late save.
      fake.releaseHeld();
      if (row.wait == Wait::cancelled) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered() > answers; }, 20000)) << server.log();
      }
    }
    EXPECT_TRUE(testing::rowsBecome(db, "select count(*)::text from public.strategies where author_id = $1", {userId},
                                    {{std::to_string(row.rows.size())}}));
    EXPECT_EQ(names(), row.rows);
    if (row.wait == Wait::reply || row.wait == Wait::held) {
      copilotPicture(&run.window().window(), std::string("ai_copilot_") + row.locale + "_" + std::to_string(&row - rows.data()) +
                                                 "_1280x720.png");
    }
  }

  // Provider errors in a row open the breaker of the function's host in the window's HTTP client;
  // while it is open a chat is refused without a request, says why and writes nothing.
  auto* client = dynamic_cast<OVHttpService*>(run.window().container().read(httpServiceProvider));
  ASSERT_NE(client, nullptr);
  CircuitBreaker& breaker = client->breakerFor(server.url());
  auto* cancel = copilot->findChild<QPushButton*>(QStringLiteral("aiCancel"));
  ASSERT_NE(cancel, nullptr);
  const auto waiting = [cancel] { return cancel->isVisible(); };
  run.window().container().notifier(appLocaleProvider).setLocale("en");
  for (int i = 0; breaker.state() != CircuitState::open; ++i) {
    ASSERT_LT(i, CircuitBreaker::kFailureThreshold) << "the breaker never opened";
    fake.scriptNext(FakeAiProvider::Scripted::serverError);
    const int shown = messageCount(*copilot);
    send(*copilot, "strategy please: provider 500 again");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageCount(*copilot) >= shown + 2 && !waiting(); }, 30000));
    ASSERT_TRUE(lastMessage(*copilot).contains(QStringLiteral("(HTTP 500)"))) << toStd(lastMessage(*copilot));
  }
  const std::vector<std::pair<const char*, const char*>> paused{
      {"en", "The AI service failed several times in a row, so requests to it are paused for about 20 seconds."},
      {"fr", "Le service d'IA a échoué plusieurs fois de suite : ses requêtes sont suspendues pendant environ 20 secondes."},
      {"ru", "Сервис ИИ несколько раз подряд не ответил, поэтому запросы к нему приостановлены примерно на 20 секунд."},
  };
  const std::size_t stored = names().size();
  for (const auto& [locale, text] : paused) {
    SCOPED_TRACE(locale);
    run.window().container().notifier(appLocaleProvider).setLocale(locale);
    const std::size_t before = fake.requests().size();
    const int shown = messageCount(*copilot);
    send(*copilot, "strategy please: while the host is paused");
    ASSERT_TRUE(QTest::qWaitFor([&] { return messageCount(*copilot) >= shown + 2 && !waiting(); }, 30000));
    EXPECT_TRUE(lastMessage(*copilot).contains(QString::fromUtf8(text))) << toStd(lastMessage(*copilot));
    EXPECT_EQ(fake.requests().size(), before) << "a request reached the provider";
    EXPECT_EQ(names().size(), stored);
    copilotPicture(&run.window().window(), std::string("ai_copilot_paused_") + locale + "_1280x720.png");
  }
}

}  // namespace ai_copilot_journey_test
}  // namespace zedevid
