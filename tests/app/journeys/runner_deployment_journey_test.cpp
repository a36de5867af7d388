// A strategy gets its server through the deployment dialog in the program against the
// development backend, loopback DigitalOcean and Binance, and a fake runner that acts only when the
// journey says so: the DigitalOcean tile, a token and launch; the four steps complete while the
// fake runner boots from the user data the host got; the management card takes over; "Open Health
// Dashboard" shows the vitals following the runner's heartbeats; the runner's own incident appears
// in the audit trail; and with the runner silent, the emergency stop cancels both markets' orders
// on Binance directly and says positions stay open. The dialog is opened the way the VPS tab's
// deploy button opens it; rows are checked at each step, among them the broker key the card
// showed, which the deployment wrote to the account and the runner reads there. Each dialog and
// screen is also seen in the three languages at two sizes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <cstdlib>
#include <map>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/brokers/application/broker_service.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/presentation/emergency_stop_dialog.h"
#include "app/features/runner/presentation/runner_deployment_dialog.h"
#include "app/features/runner/presentation/runner_health_dashboard_screen.h"
#include "app/features/runner/presentation/runner_incidents_sheet.h"
#include "app/features/runner/presentation/runner_pages.h"
#include "app/features/runner/presentation/vps_tab.h"
#include "app/support/screen_text_walk.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "program_run.h"
#include "support/fakes/fake_broker_failover.h"
#include "support/fakes/fake_cloud.h"
#include "support/fakes/fake_runner.h"

namespace zedevid::runner_deployment_journey {
namespace {

using testing::DevBackend;

constexpr const char* kImage = "registry.example/zedevid/runner@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::map<std::string, std::string> envOf(const std::string& userData) {
  std::map<std::string, std::string> env;
  const auto at = userData.find("- path: /etc/zedevid/runner.env");
  if (at == std::string::npos) return env;
  std::size_t pos = userData.find("content: |\n", at);
  if (pos == std::string::npos) return env;
  pos += std::string("content: |\n").size();
  while (pos < userData.size() && userData.compare(pos, 6, "      ") == 0) {
    const auto end = userData.find('\n', pos);
    const std::string entry = userData.substr(pos + 6, end - pos - 6);
    env[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    pos = end + 1;
  }
  return env;
}


// Each screen of the journey in the three languages at 1280x720 and 1440x900: a picture of the
// window when ZEDEVID_SCREENSHOT_DIR names a folder, and its texts walked for identifiers and for
// English left on the French and Russian screens. `show` puts the screen up in a language and
// answers the widget to walk (null: it did not come); `hide` takes it down again.
struct LanguageTour {
  QWidget& window;
  text_walk::Rules rules;

  // Layout requests and resizes travel as posted events, a few rounds deep.
  static void settle() {
    for (int round = 0; round < 8; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  void visit(const std::string& stage, const std::function<QWidget*(Language)>& show,
             const std::function<void(QWidget*)>& hide = {}) {
    const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
    const QSize before = window.size();
    text_walk::ShownTexts english;
    for (const Language language : {Language::en, Language::fr, Language::ru}) {
      for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        window.resize(size);
        settle();
        QWidget* shown = show(language);
        if (shown == nullptr) {
          ADD_FAILURE() << stage << " did not show in " << languageCode(language);
          continue;
        }
        // A wrapped text settles its height over a few layout rounds.
        settle();
        if (folder != nullptr && *folder != '\0') {
          window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/runner-%1-%2-%3x%4.png")
                                                                  .arg(qs(stage), qs(languageCode(language)))
                                                                  .arg(size.width())
                                                                  .arg(size.height()));
        }
        if (size.width() == 1280) {
          const text_walk::ShownTexts texts = text_walk::shownTexts(*shown);
          EXPECT_FALSE(texts.empty()) << stage;
          for (const std::string& fault : text_walk::faults(texts, english, language, rules)) ADD_FAILURE() << stage << ": " << fault;
          if (language == Language::en) english = texts;
        }
        if (hide) hide(shown);
        // A closed layer goes at once, so that later finds by name meet only the journey's own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
      }
    }
    window.resize(before);
  }
};

// What stays the same in every language: names of hosts, brokers and the trader's strategy,
// addresses, figures and times.
text_walk::Rules runnerRules() {
  text_walk::Rules rules;
  rules.owned = [](const QString& key) {
    // The broker's own field names, the broker and mode as stored, the region as recorded, what
    // the runner wrote, the strategy's name; the steps of a deployment read in the language it
    // was started in.
    for (const char* name : {"tileTitle@", "regionChoice@", "cloudBrokerChoice@", "brokerChoice@", "scriptBox@",
                             "metric_serverIp@", "metric_broker@", "metric_datacenter@", "deploymentSubtitle@", "emergencySubtitle@",
                             "incidentsSubtitle@", "installProviderHetzner@", "installProviderDigitalOcean@", "brokerIdentifier@",
                             "brokerSecret@", "brokerExtra@", "cloudBrokerIdentifier@", "cloudBrokerSecret@", "cloudBrokerExtra@",
                             "stepTitle", "stepDetail", "incidentEvent", "incidentReason", "vpsCardName@", "vpsCardTelemetry@",
                             "vpsNodeLine@"}) {
      if (key.startsWith(QString::fromLatin1(name))) return true;
    }
    return false;
  };
  rules.shared = QRegularExpression(
      QStringLiteral("^(VPS 24/7|Heartbeat|docker-compose.yml|Docker|DigitalOcean|Hetzner Cloud|Binance|BINANCE|Bybit|Kraken|IG|OKX)$"));
  return rules;
}

TEST(RunnerDeploymentJourney, DeployWatchTheVitalsAndStopInAnEmergency) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("runner-deploy-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::TempFolder folder("zedevid-runner-deploy-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::FakeCloud cloud;
  cloud.setBootReads(2);
  testing::FakeBrokerFailover binance;
  binance.setBinanceKeys({"bin-key", "bin-secret"});
  testing::ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.cloudHosts.digitalOcean = cloud.url();
    options.cloudHosts.hetzner = cloud.url();
    options.failoverHosts.binanceTest = binance.url();
    options.failoverHosts.binanceLive = "http://127.0.0.1:9";
    options.runnerImage = kImage;
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  const auto value = [&](const std::string& sql, const std::vector<std::string>& params) {
    return testing::pgValue(loaded->db, sql, params).value_or("<none>");
  };
  QWidget* window = &run.window().window();
  const auto find = [&](const char* name) { return window->findChild<QWidget*>(QString::fromLatin1(name)); };
  const auto shown = [&](const char* name) {
    auto* w = find(name);
    return w != nullptr && w->isVisibleTo(window);
  };
  const auto text = [&](const char* name) {
    auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? toStd(l->text()) : std::string();
  };
  const auto click = [&](const char* name) {
    auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    // Pressed directly: a control below the fold of a scrolled dialog has no point on screen.
    b->click();
  };

  ProviderContainer& container = run.window().container();
  const auto platform = container.read(runnerPlatformProvider);
  ASSERT_TRUE(platform && platform->secrets);
  // Binance's demo keys as the broker link keeps them on this device: the safety net's.
  platform->secrets->write(userSecretKey(userId, BrokerService::secretName(SupportedBroker::binance, true)),
                           Json{{"identifier", "bin-key"}, {"secret", "bin-secret"}, {"extra", ""}}.dump());
  const std::string strategyId = value(
      "insert into public.strategies (author_id, name, status, recommended_markets) values ($1, 'Deploy journey', 'stopped', "
      "'[\"BTCUSDT\", \"ETHUSDT\"]') returning id",
      {userId});

  RunnerScreenHooks hooks;
  hooks.context = [] { return ScreenContext{Language::en, &obsidianHybridStyle()}; };
  hooks.openLocation = [&](const std::string& location) { run.window().router().push(location); };
  std::vector<std::string> marketsRead;
  // As the window reads them: the strategy's markets from the program's strategy store.
  hooks.strategyMarkets = [&](const std::string& id, std::function<void(std::vector<std::string>)> done) {
    container.read(strategyByMarketRepositoryProvider)->getStrategyByMarket(id, [&, done](Outcome<std::optional<StrategyByMarket>> found) {
      marketsRead = found && found.value() ? found.value()->allActiveSymbols() : std::vector<std::string>{};
      done(marketsRead);
    });
  };
  const RunnerScreenOpeners openers = runnerScreenOpeners(container, hooks);
  const auto servicesIn = [&](Language language) {
    RunnerScreenHooks in = hooks;
    in.context = [language] { return ScreenContext{language, &obsidianHybridStyle()}; };
    return runnerScreenServices(container, in);
  };
  LanguageTour tour{*window, runnerRules()};
  const auto dismiss = [](QWidget* layer) { static_cast<ModalOverlay*>(layer)->dismiss(); };
  // The strategy's deployment dialog in a language, the buttons of `press` pressed in turn, once
  // `awaited` shows in it.
  const auto deploymentIn = [&](bool force, const char* awaited, std::vector<const char*> press = {}) {
    return [&, force, awaited, press](Language language) -> QWidget* {
      ModalOverlay* layer = showRunnerDeploymentModal(window, servicesIn(language), {strategyId, "Deploy journey", std::string("binance"), force});
      for (const char* name : press) {
        const auto button = [&] { return layer->findChild<QAbstractButton*>(QString::fromLatin1(name)); };
        if (!QTest::qWaitFor([&] { return button() != nullptr && button()->isVisibleTo(layer); }, 20000)) return nullptr;
        button()->click();
      }
      QWidget* came = nullptr;
      if (!QTest::qWaitFor(
              [&] {
                came = layer->findChild<QWidget*>(QString::fromLatin1(awaited));
                return came != nullptr && came->isVisibleTo(layer);
              },
              20000)) {
        return nullptr;
      }
      // Scrolled to once laid out, for the picture.
      LanguageTour::settle();
      if (auto* body = layer->findChild<QScrollArea*>(QStringLiteral("deploymentBody"))) body->ensureWidgetVisible(came);
      return layer;
    };
  };

  // The VPS tab's deploy button: the deployers, forced.
  openers.openDeployment(window, {strategyId, "Deploy journey", std::string("binance"), true});
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("cloudDeployCard"); }, 20000));
  EXPECT_EQ(text("deploymentTitle"), "Deploy New VPS");
  const std::string sessionId = value("select id::text from public.runner_sessions where strategy_id = $1", {strategyId});
  ASSERT_NE(sessionId, "<none>") << "the dialog created the strategy's record";
  tour.visit("deploy-cloud", deploymentIn(true, "cloudDeployCard"), dismiss);
  tour.visit("deploy-existing", deploymentIn(true, "advancedVpsCard", {"segmentExisting"}), dismiss);
  tour.visit("deploy-existing-broker", deploymentIn(true, "brokerSectionBody", {"segmentExisting", "snippetTab1", "brokerSectionToggle"}),
             dismiss);
  click("tileDigitalOcean");
  auto* region = window->findChild<QComboBox*>(QStringLiteral("regionChoice"));
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->currentText().contains(QStringLiteral("fra1")) || region->currentData().toString() == QStringLiteral("fra1"));
  window->findChild<QLineEdit*>(QStringLiteral("cloudToken"))->setText(QStringLiteral("cloud-token"));
  click("launchDeployment");
  EXPECT_TRUE(shown("deployProgress")) << text("deployError");
  EXPECT_FALSE(shown("deployForm"));
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("tileHetzner"))->isEnabled()) << "no other host while one deploys";

  // The host boots the server; the runner in it enrols with the code it was given and beats.
  std::unique_ptr<testing::FakeRunner> runner;
  std::set<std::string> stepStates;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int i = 1; i <= 4; ++i) {
          if (auto* row = window->findChild<QWidget*>(QStringLiteral("provisioningStep%1").arg(i))) {
            stepStates.insert(std::to_string(i) + ":" + toStd(row->property("state").toString()));
          }
        }
        const auto servers = cloud.servers();
        if (!runner && !servers.empty() && servers.front().reads >= 2) {
          const auto env = envOf(servers.front().userData);
          runner = std::make_unique<testing::FakeRunner>(env.at("SUPABASE_URL"), env.at("SUPABASE_ANON_KEY"));
          EXPECT_TRUE(runner->enrol(env.at("RUNNER_ENROLMENT_CODE")));
          EXPECT_TRUE(runner->heartbeat("online", {{"latency_ms", 12}, {"cpu_percent", 12.0}, {"memory_rss_mb", 180}}));
        }
        return shown("activeVpsManagementCard");
      },
      90000));
  ASSERT_TRUE(runner);
  for (const char* seen : {"1:inProgress", "1:completed", "2:inProgress", "2:completed", "3:inProgress", "3:completed", "4:inProgress"}) {
    EXPECT_TRUE(stepStates.count(seen)) << seen;
  }
  const InvisibleDeployState deployed = container.read(invisibleDeploymentControllerProvider)->state(sessionId);
  for (const ProvisioningStepItem& step : deployed.steps) EXPECT_EQ(step.state, ProvisioningStepState::completed) << step.title;
  EXPECT_EQ(text("deploymentTitle"), "24/7 Trading Node Management");
  EXPECT_EQ(text("nodeTitle"), "24/7 Active Trading Node");
  EXPECT_EQ(text("metric_serverIp"), "203.0.113.24");
  EXPECT_EQ(value("select cloud_provider || ' ' || server_ip || ' ' || (cloud_instance_id is not null)::text from public.runner_sessions where id = $1",
                  {sessionId}),
            "digitalocean 203.0.113.24 true");
  // The cloud token was remembered once the host took it; the start-up data carried no broker key.
  EXPECT_EQ(cloud.servers().front().userData.find("bin-secret"), std::string::npos);
  // The keys the card showed went to the backend as a trading link, and the runner reads them there.
  EXPECT_EQ(testing::pgValue(loaded->vaultDb(),
                             "select provider || ' ' || mode || ' ' || (pgp_sym_decrypt(secret, zedevid_vault.key_secret())::jsonb ->> 'secret') "
                             "from public.app_user_keys where user_id = $1",
                             {userId}),
            "binance demo bin-secret");
  EXPECT_EQ(value("select access_mode from public.broker_accounts where user_id = $1 and broker = 'binance' and is_demo", {userId}), "trade");
  const Json readByRunner = runner->config()["broker_credential"];
  EXPECT_EQ(readByRunner.value("identifier", "") + " " + readByRunner.value("secret", ""), "bin-key bin-secret") << readByRunner.dump();

  tour.visit("deploy-management", deploymentIn(false, "activeVpsManagementCard"), dismiss);

  // The health dashboard follows the runner's heartbeats.
  click("openHealthDashboard");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("runnerHealthDashboard"); }, 20000));
  EXPECT_EQ(run.window().router().location(), "/runner-health?strategyId=" + strategyId);
  EXPECT_FALSE(shown("runnerDeploymentDialog")) << "the dialog closed first";
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("vitalValue_cpu") == "12.0 %"; }, 20000)) << text("vitalValue_cpu");
  EXPECT_EQ(text("vitalValue_health"), "Healthy & Optimal");
  ASSERT_TRUE(runner->heartbeat("online", {{"latency_ms", 12}, {"cpu_percent", 86.0}, {"memory_rss_mb", 180}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("vitalValue_cpu") == "86.0 %"; }, 20000)) << text("vitalValue_cpu");
  EXPECT_EQ(text("vitalValue_health"), "High Resource Load");

  // The runner's own incident reaches the audit trail.
  click("healthAudit");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("runnerIncidents"); }, 20000));
  EXPECT_EQ(runner->logIncident("WATCHDOG_RESTART", "Container restarted by its watchdog", "vps_daemon"), 200);
  ASSERT_TRUE(QTest::qWaitFor([&] { return text("incidentEvent0") == "• WATCHDOG_RESTART"; }, 20000)) << text("incidentEvent0");
  EXPECT_EQ(text("incidentChannel0"), "Execution channel: VPS Runner");
  click("incidentsClose");
  tour.visit("incidents", [&](Language language) -> QWidget* {
    ModalOverlay* layer = showRunnerIncidentsSheet(window, servicesIn(language), strategyId, "Deploy journey");
    return QTest::qWaitFor([&] { return layer->findChild<QWidget*>(QStringLiteral("incidentEvent0")) != nullptr; }, 20000) ? layer : nullptr;
  }, dismiss);
  tour.visit("health", [&](Language language) -> QWidget* {
    auto* screen = testing::visibleChild<RunnerHealthDashboardScreen>(*window, "runnerHealthDashboard");
    if (screen != nullptr) screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    return screen;
  });
  if (auto* screen = testing::visibleChild<RunnerHealthDashboardScreen>(*window, "runnerHealthDashboard")) {
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  }

  // The runner goes silent; the management card's emergency stop.
  openers.openDeployment(window, {strategyId, "Deploy journey", std::string("binance"), false});
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("activeVpsManagementCard"); }, 20000));
  std::optional<RunnerSession> record;
  container.read(runnerRepositoryProvider)->getRunnerSession(strategyId, [&](Outcome<std::optional<RunnerSession>> found) {
    if (found && found.value()) record = *found.value();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return record.has_value(); }, 20000));
  tour.visit("emergency", [&](Language language) -> QWidget* {
    return showEmergencyStopDialog(window, servicesIn(language), *record, "Deploy journey");
  }, dismiss);
  click("emergencyStop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("emergencyStopDialog"); }, 5000));
  EXPECT_EQ(text("emergencyStatusBox"), "VPS Online (Realtime acknowledgment active)");
  click("cutAllPositions");
  // The markets are read first, then the runner is asked.
  EXPECT_TRUE(QTest::qWaitFor([&] { return text("emergencyProgress") == "Contacting your VPS..."; }, 5000)) << text("emergencyProgress");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown("emergencyResult"); }, 30000));
  EXPECT_EQ(text("emergencyResultTitle"), "Emergency stop validated");
  const std::string result = text("emergencyResultText");
  EXPECT_NE(result.find("BINANCE"), std::string::npos) << result;
  EXPECT_NE(result.find("BTCUSDT"), std::string::npos) << result;
  EXPECT_NE(result.find("ETHUSDT"), std::string::npos) << result;
  EXPECT_NE(result.find("Positions were not closed."), std::string::npos) << result;
  EXPECT_EQ(text("emergencyChannel").rfind("✓ Executed via Direct Safety Net (", 0), 0u) << text("emergencyChannel");
  EXPECT_EQ(marketsRead, (std::vector<std::string>{"BTCUSDT", "ETHUSDT"}));
  EXPECT_EQ(binance.server().requestsTo("DELETE", "/api/v3/openOrders").size(), 2u);
  click("emergencyUnderstood");

  EXPECT_EQ(value("select status from public.strategies where id = $1", {strategyId}), "stopped");
  EXPECT_EQ(value("select status from public.runner_sessions where id = $1", {sessionId}), "paused");
  EXPECT_EQ(value("select string_agg(command || ':' || status, ',') from public.runner_commands where strategy_id = $1 and command = 'EMERGENCY_STOP'",
                  {strategyId}),
            "EMERGENCY_STOP:pending")
      << "left for a runner that comes back";
  EXPECT_EQ(value("select string_agg(event_type || ':' || executed_via, ',' order by created_at) from public.runner_incidents where strategy_id = $1",
                  {strategyId}),
            "WATCHDOG_RESTART:vps_daemon,FAILOVER_EXECUTED:direct_broker_api");

  // The VPS tab with the strategy's server, the dialogs closed.
  for (auto* layer : window->findChildren<ModalOverlay*>(QStringLiteral("runnerDeploymentLayer"))) layer->dismiss();
  run.window().router().push("/vps");
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::visibleChild<VpsTab>(*window, "vpsTab") != nullptr; }, 20000));
  tour.visit("vps", [&](Language language) -> QWidget* {
    auto* tab = testing::visibleChild<VpsTab>(*window, "vpsTab");
    if (tab != nullptr) tab->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    return tab;
  });
}

// A refused create fails its step and offers the retry, which starts again at the first step with
// the same token; meanwhile another strategy's dialog shows its own, untouched deployment, and a
// second start of the running one is refused.
TEST(RunnerDeploymentJourney, AFailedStepRetriesWithTheSameFieldsAndEachStrategyKeepsItsOwn) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("runner-retry-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::TempFolder folder("zedevid-runner-retry-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::FakeCloud cloud;
  cloud.setBootReads(1);
  testing::ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.cloudHosts.digitalOcean = cloud.url();
    options.cloudHosts.hetzner = cloud.url();
    options.runnerImage = kImage;
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  const auto value = [&](const std::string& sql, const std::vector<std::string>& params) {
    return testing::pgValue(loaded->db, sql, params).value_or("<none>");
  };
  QWidget* window = &run.window().window();
  const auto in = [&](QWidget* layer, const char* name) { return layer->findChild<QWidget*>(QString::fromLatin1(name)); };
  const auto state = [&](QWidget* layer, int step) {
    auto* row = in(layer, ("provisioningStep" + std::to_string(step)).c_str());
    return row ? toStd(row->property("state").toString()) : std::string("<none>");
  };
  ProviderContainer& container = run.window().container();
  RunnerScreenHooks hooks;
  hooks.context = [] { return ScreenContext{Language::en, &obsidianHybridStyle()}; };
  const RunnerScreenOpeners openers = runnerScreenOpeners(container, hooks);
  const auto strategy = [&](const char* name) {
    return value("insert into public.strategies (author_id, name, status) values ($1, $2, 'stopped') returning id", {userId, name});
  };
  const std::string first = strategy("First"), second = strategy("Second");

  cloud.server().script("POST", "/v2/droplets", {422, R"({"id":"unprocessable_entity","message":"Region is unavailable"})"});
  openers.openDeployment(window, {first, "First", std::string("binance"), true});
  auto* layer = window->findChild<QWidget*>(QStringLiteral("runnerDeploymentLayer"));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return in(layer, "cloudDeployCard") != nullptr; }, 20000));
  layer->findChild<QLineEdit*>(QStringLiteral("cloudToken"))->setText(QStringLiteral("cloud-token"));
  layer->findChild<QAbstractButton*>(QStringLiteral("launchDeployment"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return in(layer, "retryDeployment") != nullptr; }, 30000));
  EXPECT_EQ(state(layer, 1), "completed");
  EXPECT_EQ(state(layer, 2), "failed");
  EXPECT_EQ(state(layer, 3), "pending");
  const std::string firstSession = value("select id::text from public.runner_sessions where strategy_id = $1", {first});
  const auto deployments = container.read(invisibleDeploymentControllerProvider);
  EXPECT_NE(deployments->state(firstSession).errorMessage.value_or("").find("Error during deployment: "), std::string::npos);
  EXPECT_EQ(cloud.servers().size(), 0u);
  LanguageTour tour{*window, runnerRules()};
  // The first strategy's dialog in a language once `awaited` shows in it.
  const auto firstIn = [&](const char* awaited) {
    return [&, awaited](Language language) -> QWidget* {
      RunnerScreenHooks localized = hooks;
      localized.context = [language] { return ScreenContext{language, &obsidianHybridStyle()}; };
      ModalOverlay* shown = showRunnerDeploymentModal(window, runnerScreenServices(container, localized), {first, "First", std::string("binance"), true});
      return QTest::qWaitFor([&] { return in(shown, awaited) != nullptr && in(shown, awaited)->isVisibleTo(shown); }, 20000) ? shown : nullptr;
    };
  };
  const auto dismiss = [](QWidget* shown) { static_cast<ModalOverlay*>(shown)->dismiss(); };
  tour.visit("deploy-failed", firstIn("retryDeployment"), dismiss);

  // The other strategy's dialog: its own deployment, not this one's failure.
  openers.openDeployment(window, {second, "Second", std::string("binance"), true});
  ModalOverlay* other = nullptr;
  for (auto* candidate : window->findChildren<ModalOverlay*>(QStringLiteral("runnerDeploymentLayer"))) {
    if (candidate != layer && !candidate->dismissed()) other = candidate;
  }
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return in(other, "deployForm") != nullptr && in(other, "deployForm")->isVisibleTo(other); }, 20000));
  EXPECT_EQ(in(other, "retryDeployment"), nullptr);
  other->dismiss();

  // The retry starts at step 1 with the same token and orders the server this time.
  const auto validations = [&] { return cloud.server().requestsTo("GET", "/v2/account").size(); };
  const std::size_t before = validations();
  layer->findChild<QAbstractButton*>(QStringLiteral("retryDeployment"))->click();
  EXPECT_EQ(state(layer, 1), "inProgress");
  EXPECT_EQ(state(layer, 2), "pending");
  std::optional<bool> refused;
  deployments->startDeployment(RunnerSession{.id = firstSession, .userId = userId, .strategyId = first}, userId, "cloud-token", {},
                               Language::en, [&](bool ok) { refused = !ok; });
  EXPECT_EQ(refused, true) << "a second start while one runs is refused";
  ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.servers().size() == 1; }, 30000));
  EXPECT_EQ(validations(), before + 1);
  const auto account = cloud.server().requestsTo("GET", "/v2/account").back();
  bool sameToken = false;
  for (const auto& [name, header] : account.headers) sameToken = sameToken || (name == "Authorization" && header == "Bearer cloud-token");
  EXPECT_TRUE(sameToken);
  // No runner ever beats here: once the server has its address the card waits for it, so stop
  // waiting and leave the record as it is.
  ASSERT_TRUE(QTest::qWaitFor([&] { return state(layer, 4) == "inProgress"; }, 30000));
  tour.visit("deploy-waiting", firstIn("deployProgress"), dismiss);
  // The address is written as the last step starts; the program moves on before the write is answered.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return value("select server_ip from public.runner_sessions where id = $1", {firstSession}) == "203.0.113.24"; }, 20000));
}

}  // namespace
}  // namespace zedevid::runner_deployment_journey
