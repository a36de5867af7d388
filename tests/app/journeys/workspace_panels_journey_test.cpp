// The workspace's AI assistant and strategy search against a development backend whose
// "strategy-chat" function forwards to the loopback AI provider, with the loopback exchange for
// candles. On Binance demo's BTCUSDT: the assistant's reply with a fenced strategy is saved as a
// new stopped strategy, its button attaches it to the market and opens the builder; a second reply
// updates that attached strategy in place (same row, same id). With the account linked, the chart's
// BUY opens the ticket on the buy side in place of the strategy panels and the toolbar's SELL turns
// it to the sell side; the builder then opens beside it. The strategy search lists it under
// "MY STRATEGIES", while "Top" holds only the published strategy of another user; picking that one
// opens its market with the builder and the report, and the layout row names it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QLayout>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/core/l10n/app_locale.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/domain/panel_sizes.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "app/features/workspace/presentation/workspace_side_panels.h"
#include "copilot_journey_steps.h"
#include "program_run.h"
#include "workspace_journey_steps.h"
#include "support/backend/dev_server_process.h"
#include "support/fakes/fake_ai_provider.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::FakeAiProvider;

void panelsPicture(QWidget* window, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

std::string replyStrategy(const std::string& name) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream s;
  s << in.rdbuf();
  Json map = decodeJson(s.str());
  map["name"] = name;
  map["status"] = "running";  // what a hostile reply would ask for
  return map.dump(2);
}

using testing::strategyMenuEntry;
using testing::lastMessage;
using testing::send;

std::vector<QString> shownTexts(QWidget& root, const char* name) {
  std::vector<QString> out;
  for (auto* w : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
    if (!w->isVisible()) continue;
    if (auto* l = qobject_cast<QLabel*>(w)) out.push_back(l->text());
    if (auto* b = qobject_cast<QPushButton*>(w)) out.push_back(b->text().section(QLatin1Char('\n'), 0, 0));
  }
  return out;
}

// Whether `w` lies whole inside `pane` (its left and right edges within the pane's).
bool wholeIn(QWidget* w, QWidget* pane) {
  const int left = w->mapTo(pane, QPoint(0, 0)).x();
  return left >= 0 && left + w->width() <= pane->width();
}

TEST(WorkspacePanelsJourney, AiStrategyIntoTheWorkspaceThenSearchAndPickAPublishedOne) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  FakeAiProvider fake;
  testing::DevServerProcess server(loaded->server, loaded->db, loaded->dir + "/storage", loaded->secret(),
                                   {"--ai-provider-url", "openai=" + fake.url(), "--vault-key", loaded->dir + "/vault_key"});
  ASSERT_FALSE(server.url().empty());
  const Json user = loaded->signUp("workspace-panels", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  const Json other = loaded->signUp("workspace-panels-author", Json{{"has_seen_walkthrough", true}});
  const std::string otherId = other["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  // Another user's strategies: one published, one not. The backend keeps earlier runs' rows, so the
  // published name carries this run's author.
  const QString breakout = QStringLiteral("Community Breakout ") + QString::fromStdString(otherId.substr(0, 8));
  const std::string published =
      db.value("insert into public.strategies (author_id, name, recommended_markets, resolutions, is_published, rating, followers_count)"
               " values ($1, $2, '[\"ETHUSDT\"]', '[\"HOUR\"]', true, 4.5, 12) returning id",
               {otherId, breakout.toStdString()})
          .value_or("");
  ASSERT_FALSE(published.empty());
  ASSERT_TRUE(db.value("insert into public.strategies (author_id, name, recommended_markets, resolutions, is_published, rating)"
                       " values ($1, 'Private Draft', '[\"ETHUSDT\"]', '[\"HOUR\"]', false, 5) returning id",
                       {otherId})
                  .has_value());
  testing::FakeExchange exchange;
  exchange.generateSeries("BTCUSDT", minutes(1), DateTime::utc(2024, 5, 1), 30, 64000);
  exchange.generateSeries("ETHUSDT", minutes(1), DateTime::utc(2024, 5, 1), 30, 3100);
  testing::TempFolder folder("zedevid-workspace-panels");
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  testing::ProgramRun run(server.url(), server.anonKey(), preferences, testing::ProgramRun::loopbackProbe(server.url()),
                          [&](Program::Options& options) { testing::useLoopbackExchange(options, exchange); });
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));

  // The AI key, through the settings' AI keys row.
  SettingsTab* settings = run.settingsTab();
  ASSERT_NE(settings, nullptr);
  testing::clickNamed(*settings, "aiKeysRow");
  ModalOverlay* keys = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (keys = run.window().window().findChild<ModalOverlay*>(QStringLiteral("aiKeysLayer"))) != nullptr; }, 20000));
  keys->findChild<QComboBox*>(QStringLiteral("aiProvider"))->setCurrentIndex(0);
  keys->findChild<QLineEdit*>(QStringLiteral("aiKeyInput"))->setText(QStringLiteral("sk-journey-Zx8cVb7nM6qW5eR4tY"));
  QTest::mouseClick(testing::buttonIn(keys, "aiKeySave"), Qt::LeftButton);
  QTest::mouseClick(testing::buttonIn(keys, "aiKeysClose"), Qt::LeftButton);

  // Linked with its keys, so that the workspace's buttons open the ticket rather than ask to link.
  ASSERT_TRUE(testing::linkBinanceDemo(run, db, userId));

  BrokerWorkspaceScreen* workspace = testing::openBinanceDemoWorkspace(run);
  ASSERT_NE(workspace, nullptr);

  // The assistant: a fenced strategy in the reply becomes a new, stopped strategy of the user.
  ASSERT_NE(strategyMenuEntry(*workspace, "menuAiAssistant"), nullptr);
  strategyMenuEntry(*workspace, "menuAiAssistant")->trigger();
  AiCopilotScreen* chat = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    chat = testing::screenIn<AiCopilotScreen>(workspace->aiPanel());
    return workspace->aiPanel()->isVisible() && chat != nullptr && chat->isVisible();
  }, 20000));
  fake.setReply("A trend follower.\n```json\n" + replyStrategy("Workspace Trend") + "\n```\nBacktest it first.");
  send(*chat, "EMA cross with an RSI filter for BTCUSDT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastMessage(*chat).contains(QStringLiteral("Strategy Generated Successfully")); }, 30000))
      << toStd(lastMessage(*chat));
  ASSERT_TRUE(testing::rowsBecome(db, "select name, status from public.strategies where author_id = $1", {userId},
                                  {{"Workspace Trend", "stopped"}}));
  const std::string created = db.value("select id from public.strategies where author_id = $1", {userId}).value_or("");
  panelsPicture(&run.window().window(), "workspace_ai_panel_en_1280x720.png");

  // Its button ("Open in Strategy Builder") attaches it to the market and opens the builder.
  auto* list = chat->findChild<QListView*>(QStringLiteral("aiConversation"));
  const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
  list->scrollTo(last);
  QCoreApplication::processEvents();
  const QRect button = ChatMessageDelegate::buttonRect(list->visualRect(last), last.data().toString(), false, list->font());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->builderPanel()->isVisible(); }, 20000));
  EXPECT_EQ(run.window().container().read(activeStrategyIdProvider("BTCUSDT")), created);
  EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->builderPanel()->editorStrategyId() == created; }, 20000));
  // The toolbar's strategy controls offer to launch the stopped strategy of the market.
  EXPECT_NE(testing::shownChild(*workspace, "launchStrategyControl"), nullptr);
  testing::languagePictures(run, "workspace-strategy-controls");

  // With the builder, the ticket and the depth ladder open at once, in every language and at both
  // desktop sizes: the toolbar keeps every control whole without a scroll bar, and the chart keeps
  // its width left of the ladder.
  testing::clickNamed(*workspace, "toggleDom");
  ASSERT_NE(testing::shownChild(*workspace, "depthOfMarketPanel"), nullptr);
  // The chart's BUY opens the ticket on the buy side in the strategy panels' place, and the layout
  // row records them hidden; the toolbar's SELL turns the same ticket to the sell side.
  testing::clickNamed(*workspace, "chartBuyButton");
  auto* ticket = testing::shownChild<DealTicketPanel>(*workspace, "dealTicketPanel");
  ASSERT_NE(ticket, nullptr);
  auto* submit = ticket->findChild<QPushButton*>(QStringLiteral("ticketSubmit"));
  ASSERT_NE(submit, nullptr);
  EXPECT_EQ(ticket->state().direction, TradeDirection::buy);
  EXPECT_EQ(submit->text(), QStringLiteral("Buy (Coins / Tokens)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->builderPanel()->isVisible(); }, 20000)) << "the builder stays beside the ticket";
  EXPECT_FALSE(workspace->controller().state().isStrategyReportVisible);
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select is_strategy_builder_visible::text, is_strategy_report_visible::text from "
                                  "public.chart_profiles where user_id = $1 and broker = 'binance'",
                                  {userId}, {{"false", "false"}}));
  testing::clickNamed(*workspace, "openDealTicketSell");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->state().direction == TradeDirection::sell; }, 20000));
  EXPECT_EQ(testing::visibleChild<DealTicketPanel>(*workspace, "dealTicketPanel"), ticket) << "the open ticket turns, it is not built again";
  EXPECT_EQ(submit->text(), QStringLiteral("Sell (Coins / Tokens)"));
  EXPECT_EQ(workspace->controller().state().dealTicketDirection, TradeDirection::sell);
  // The builder comes back beside the ticket and the ladder.
  strategyMenuEntry(*workspace, "menuStrategyBuilder")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->builderPanel()->isVisible(); }, 20000));
  EXPECT_NE(testing::visibleChild<DealTicketPanel>(*workspace, "dealTicketPanel"), nullptr) << "the builder leaves the ticket open";
  auto* chartRow = workspace->findChild<QWidget*>(QStringLiteral("workspaceChartRow"));
  ASSERT_NE(chartRow, nullptr);
  auto& locale = run.window().container().notifier(appLocaleProvider);
  for (const char* code : {"en", "fr", "ru"}) {
    locale.setLocale(code);
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      run.window().window().resize(size);
      for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      SCOPED_TRACE(std::string(code) + " " + std::to_string(size.width()));
      auto* scroll = workspace->findChild<QScrollArea*>(QStringLiteral("workspaceToolbarScroll"));
      ASSERT_NE(scroll, nullptr);
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
      for (const char* name : {"toggleDom", "openDealTicketSell", "openDealTicketBuy"}) {
        auto* b = workspace->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        EXPECT_LE(b->mapTo(scroll->viewport(), QPoint(b->width(), 0)).x(), scroll->viewport()->width()) << name;
      }
      QWidget* chart = chartRow->layout()->itemAt(0)->widget();
      QWidget* dom = workspace->findChild<QWidget*>(QStringLiteral("depthOfMarketPanel"));
      EXPECT_GE(chart->width(), static_cast<int>(kWorkspaceChartMinWidth));
      EXPECT_LE(chart->mapTo(workspace, QPoint(chart->width(), 0)).x(), dom->mapTo(workspace, QPoint(0, 0)).x());
      // The builder, narrowed first, keeps its editor within the pane: the tabs keep their labels
      // (the strip steps to the ones it cuts), and the category pills read whole.
      QWidget* builder = workspace->builderPanel();
      auto* editor = builder->findChild<QWidget*>(QStringLiteral("strategyForgeScreen"));
      ASSERT_NE(editor, nullptr);
      EXPECT_LE(editor->width(), builder->width());
      EXPECT_TRUE(wholeIn(editor->findChild<QWidget*>(QStringLiteral("forgeTabStrip")), builder));
      int shownTabs = 0;
      for (const char* name : {"tabTriggers", "tabTriggerFunctions", "tabProperties", "categoryPill.buy", "categoryPill.sell",
                               "categoryPill.close"}) {
        auto* b = editor->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        if (!b->isVisible()) continue;  // a tab the strip has stepped past, or the pills of wider layouts
        if (b->objectName().startsWith(QStringLiteral("tab"))) ++shownTabs;
        EXPECT_GE(b->width(), b->sizeHint().width()) << name;
        EXPECT_TRUE(wholeIn(b, builder)) << name;
      }
      EXPECT_GE(shownTabs, 1);
      // On that narrow chart the market header keeps left of the price axis, its prices whole.
      auto* view = dynamic_cast<ChartView*>(chart->findChild<QWidget*>(QStringLiteral("chartView")));
      ASSERT_NE(view, nullptr);
      ASSERT_TRUE(view->controller().chart() != nullptr && !view->controller().chart()->panels().empty());
      const double plotRight = view->controller().chart()->panels().front().graphArea.right();
      QWidget* header = view->findChild<QWidget*>(QStringLiteral("chartMarketHeader"));
      ASSERT_TRUE(header != nullptr && header->isVisible());
      EXPECT_LE(header->mapTo(&view->canvas(), QPoint(header->width(), 0)).x(), static_cast<int>(plotRight));
      EXPECT_GE(header->width(), header->sizeHint().width());
      for (const char* name : {"chartHlocOpen", "chartHlocHigh", "chartHlocLow", "chartHlocClose", "chartHlocChange"}) {
        auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(label != nullptr && label->isVisible()) << name;
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
        EXPECT_LE(label->mapTo(&view->canvas(), QPoint(label->width(), 0)).x(), static_cast<int>(plotRight)) << name;
      }
      // So do the indicator rows, each left of its own panel's value axis.
      for (QWidget* row : view->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^legendRow_\\d+$")))) {
        if (!row->isVisible()) continue;
        const std::string id = toStd(row->objectName().section(QLatin1Char('_'), 1));
        const bool own = row->parentWidget() == &view->canvas();
        const chart::Panel* panel = view->controller().chart()->panel(own ? "panel_" + id : "panel_main");
        ASSERT_NE(panel, nullptr) << id;
        EXPECT_LE(row->mapTo(&view->canvas(), QPoint(row->width(), 0)).x(), static_cast<int>(panel->graphArea.right())) << id;
      }
      // The list's column titles read whole beside their badges; a condition row too narrow for
      // its text (an indicator's long name) holds the whole text as its tooltip.
      int titles = 0;
      for (auto* column : editor->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^reasonColumn\\.")))) {
        if (!column->isVisible()) continue;
        auto* title = column->findChild<QLabel*>(QStringLiteral("columnTitle"));
        ASSERT_NE(title, nullptr);
        ++titles;
        EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(title->text())) << toStd(title->text());
        EXPECT_TRUE(wholeIn(title, builder)) << toStd(title->text());
        for (auto* tile : column->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^compositeCard_")))) {
          if (!tile->isVisible()) continue;
          EXPECT_TRUE(wholeIn(tile, builder)) << toStd(tile->objectName());
          EXPECT_FALSE(tile->text().contains(QStringLiteral("exponentialMovingAverage"))) << toStd(tile->text());
          bool runsPast = false;
          for (const QString& part : tile->text().split(QLatin1Char('\n'))) {
            runsPast = runsPast || tile->fontMetrics().horizontalAdvance(part) > tile->width() - 18;
          }
          if (runsPast) EXPECT_EQ(tile->toolTip(), tile->text()) << toStd(tile->objectName());
        }
      }
      EXPECT_GE(titles, 1);
      panelsPicture(&run.window().window(), std::string("workspace_builder_") + code + "_" + std::to_string(size.width()) + ".png");
    }
  }
  locale.setLocale("en");
  run.window().window().resize(1280, 720);
  testing::languagePictures(run, "workspace-ticket-dom-builder");
  workspace->controller().closeDealTicket();
  testing::clickNamed(*workspace, "toggleDom");
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return testing::visibleChild<QWidget>(*workspace, "depthOfMarketPanel") == nullptr &&
           testing::visibleChild<QWidget>(*workspace, "dealTicketPanel") == nullptr;
  }, 20000));

  // A second reply while the strategy is attached changes that strategy, not a new one.
  strategyMenuEntry(*workspace, "menuAiAssistant")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->aiPanel()->isVisible() && workspace->aiPanel()->activeStrategyId() == created; }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto value = run.window().container().read(activeStrategyByMarketProvider("BTCUSDT"));
    return value.valueOrNull() != nullptr && value.valueOrNull()->id() == created;
  }, 20000));
  fake.setReply("Tightened.\n```json\n" + replyStrategy("Workspace Trend v2") + "\n```");
  send(*chat, "Tighten the stop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.requests().size() == 2u && lastMessage(*chat).startsWith(QStringLiteral("Tightened.")); },
                              30000));
  EXPECT_TRUE(testing::rowsBecome(db, "select id, name, status from public.strategies where author_id = $1", {userId},
                                  {{created, "Workspace Trend v2", "stopped"}}))
      << toStd(lastMessage(*chat));

  // The strategy search: own strategies, and only the published ones under "Top".
  ASSERT_NE(strategyMenuEntry(*workspace, "menuSearchStrategy"), nullptr);
  strategyMenuEntry(*workspace, "menuSearchStrategy")->trigger();
  ModalOverlay* search = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    search = run.window().window().findChild<ModalOverlay*>(QStringLiteral("strategySearchLayer"));
    return search != nullptr && search->isVisible();
  }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts(*search, "strategySearchHeader") == std::vector<QString>{QStringLiteral("MY STRATEGIES")} &&
                                            shownTexts(*search, "strategySearchOpen") == std::vector<QString>{QStringLiteral("Workspace Trend v2")}; },
                              20000));
  panelsPicture(&run.window().window(), "workspace_strategy_search_en_1280x720.png");
  QTest::mouseClick(search->findChild<QPushButton*>(QStringLiteral("strategySearchTop")), Qt::LeftButton);
  // Other journeys publish strategies into the same backend: only these three names are asked about.
  auto topHas = [&](const QString& name) {
    const auto names = shownTexts(*search, "strategySearchOpen");
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return topHas(breakout); }, 20000));
  EXPECT_EQ(shownTexts(*search, "strategySearchHeader"), std::vector<QString>{QStringLiteral("TOP")});
  EXPECT_FALSE(topHas(QStringLiteral("Private Draft"))) << "another user's unpublished strategy";
  EXPECT_FALSE(topHas(QStringLiteral("Workspace Trend v2"))) << "the user's own unpublished strategy";
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    auto& locale = run.window().container().notifier(appLocaleProvider);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        run.window().window().resize(size);
        panelsPicture(&run.window().window(), std::string("workspace_search_top_") + code + "_" + std::to_string(size.width()) + ".png");
      }
    }
    locale.setLocale("en");
    run.window().window().resize(1280, 720);
  }

  // The pick: the dialog closes, the strategy's market opens with the builder and the report, and
  // the layout row names the strategy.
  // Other journeys publish into the same backend and the list follows them: a row being replaced
  // as it is pressed is pressed again in its new place; a press on a shown row closes at once.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QPushButton* pick = nullptr;
    for (auto* open : search->findChildren<QPushButton*>(QStringLiteral("strategySearchOpen"))) {
      if (open->isVisible() && open->text().startsWith(breakout + QLatin1Char('\n'))) pick = open;
    }
    if (pick == nullptr) return false;
    QTest::mouseClick(pick, Qt::LeftButton);
    return search->dismissed();
  }, 20000)) << "the dialog closes on the pick";
  // The strategy trades ETHUSDT, not the BTCUSDT on screen: the trader is asked, and moves the chart.
  ModalOverlay* attach = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    attach = run.window().window().findChild<ModalOverlay*>(QStringLiteral("attachStrategyLayer"));
    return attach != nullptr && attach->isVisible();
  }, 20000));
  EXPECT_EQ(testing::buttonIn(attach, "attachKeepMarket")->text(), QStringLiteral("Keep BTCUSDT"));
  EXPECT_EQ(workspace->controller().state().activeMarket->epic(), "BTCUSDT") << "the chart waits for the answer";
  QTest::mouseClick(testing::buttonIn(attach, "attachOpenOnStrategyMarket"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto& state = workspace->controller().state();
    return state.activeMarket && state.activeMarket->epic() == "ETHUSDT" && state.isStrategyBuilderVisible &&
           state.isStrategyReportVisible;
  }, 20000));
  EXPECT_EQ(run.window().container().read(activeStrategyIdProvider("ETHUSDT")), published);
  // The chart's strategy is the picked one: the strategy menu names it once it has loaded.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    auto* button = workspace->findChild<QPushButton*>(QStringLiteral("strategyMenuButton"));
    return button != nullptr && button->toolTip() == QStringLiteral("Strategy | ") + breakout;
  }, 20000));
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select market_epic, active_strategy_id, is_strategy_builder_visible::text, "
                                  "is_strategy_report_visible::text from public.chart_profiles where user_id = $1",
                                  {userId}, {{"ETHUSDT", published, "true", "true"}}));
  EXPECT_EQ(db.value("select count(*) from public.strategies where author_id = $1", {userId}), "1") << "a pick writes no strategy";
  panelsPicture(&run.window().window(), "workspace_picked_en_1280x720.png");

  // With the AI assistant open again on this strategy, its logs tab has the strategy's (empty) log.
  // In every language and at both sizes the chat's buttons under the prompt stay inside the pane.
  strategyMenuEntry(*workspace, "menuAiAssistant")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->aiPanel()->isVisible(); }, 20000));
  {
    auto& locale = run.window().container().notifier(appLocaleProvider);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        run.window().window().resize(size);
        for (int i = 0; i < 4; ++i) {
          QCoreApplication::sendPostedEvents();
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        SCOPED_TRACE(std::string(code) + " " + std::to_string(size.width()));
        QWidget* pane = workspace->aiPanel();
        for (const char* name : {"aiAttachData", "aiChart", "aiYoutube", "aiPineScript", "aiEngineGroup"}) {
          auto* w = pane->findChild<QWidget*>(QString::fromLatin1(name));
          ASSERT_NE(w, nullptr) << name;
          EXPECT_GE(w->width(), w->sizeHint().width()) << name;
          EXPECT_TRUE(wholeIn(w, pane)) << name;
        }
        panelsPicture(&run.window().window(), std::string("workspace_ai_") + code + "_" + std::to_string(size.width()) + ".png");
      }
    }
    locale.setLocale("en");
  }
}

}  // namespace
}  // namespace zedevid
