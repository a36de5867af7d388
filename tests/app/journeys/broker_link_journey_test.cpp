// Linking broker accounts in the main window against the development backend: Binance live through
// the risk disclosure, then Binance demo (a blank secret is refused under its field and stores
// nothing). The cards read "Not synchronised", the backend holds one encrypted key per mode and the
// desktop its own copies. The live workspace (on the loopback exchange) opens on the broker's first
// market and saves that layout; its deal ticket refuses a size off the market's step with the
// pre-trade rule's message, and a valid buy with a stop passes every check and meets the missing
// order route, the ticket keeping its inputs; the positions list is empty. The saved layout's own
// route restores it. Unlinking demo leaves live and its key for the runner.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <string>

#include "app/core/l10n/app_locale.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/market_data/presentation/broker_workspace_empty_state.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/features/workspace/presentation/resizable_panels.h"
#include "app/features/workspace/presentation/workspace_draggable_sheet.h"
#include "app/features/workspace/presentation/workspace_side_panels.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/brokers/presentation/broker_integration_screen.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// Saves a picture only when ZEDEVID_SCREENSHOT_DIR is set and not empty; otherwise it returns at
// once, so a plain run writes no files. The result of save() is ignored: a picture that can't be
// written never fails the test.
void brokerPicture(QWidget* window, const char* name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  // Pending layout and paint events are handled first, so the grab shows the state the test has
  // just reached.
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromLatin1(name));
}

// The open layer of a name, once it is shown.
ModalOverlay* brokerLayer(testing::ProgramRun& run, const char* name) {
  // Stays null when 20 seconds pass without a match. The wait's own result is dropped because the
  // null pointer already tells callers, who assert on it before using the layer.
  ModalOverlay* found = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        // The same layer name is opened several times in this test, and a dismissed overlay may
        // still be a child of the window. Skipping dismissed ones keeps a closed form from being
        // taken for the new one.
        for (auto* l : run.window().window().findChildren<ModalOverlay*>(QString::fromLatin1(name))) {
          if (!l->dismissed() && l->isVisible()) found = l;
        }
        return found != nullptr;
      },
      20000);
  return found;
}

// Looks only at the dismissed flag, not at visibility, and is also true when no layer of that name
// exists. It therefore means something only after brokerLayer has found the layer open.
bool brokerLayerGone(testing::ProgramRun& run, const char* name) {
  return QTest::qWaitFor(
      [&] {
        for (auto* l : run.window().window().findChildren<ModalOverlay*>(QString::fromLatin1(name))) {
          if (!l->dismissed()) return false;
        }
        return true;
      },
      20000);
}

// One ordered story: each stage builds on the rows, keys and widgets left by the one before, so a
// stage can't be moved or run alone. ASSERT guards what later lines dereference or depend on;
// EXPECT lets the story go on.
TEST(BrokerLinkJourney, LinkLiveThroughTheDisclosureThenDemoThenUnlinkDemo) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("broker-link", Json{{"has_seen_walkthrough", true}});
  // The user's id filters the queries below, so rows belonging to other users of the same backend
  // don't affect the counts.
  const std::string id = seeded["user"]["id"].get<std::string>();
  testing::TempFolder folder("zedevid-broker-link");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::FakeExchange exchange;
  // Thirty one-minute candles for BTCUSDT. The chart wait further down asks for a feed length of
  // at least 30, so lowering this number would make that wait time out.
  exchange.generateSeries("BTCUSDT", minutes(1), DateTime::utc(2024, 5, 1), 30, 64000);
  // The exchange is declared before the run and so is destroyed after it, which keeps its
  // addresses served for as long as the program may use them. Streams and history for both Binance
  // and Bybit are pointed at it.
  testing::ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  // A connection of the test's own, so that stored rows are checked directly and not through what
  // the screens say.
  testing::PgConnection db(loaded->db);

  run.window().router().go("/broker-integration");
  ASSERT_TRUE(testing::reaches(run, "/broker-integration"));
  QWidget* page = run.window().router().currentPage();
  ASSERT_NE(dynamic_cast<BrokerIntegrationScreen*>(page), nullptr);
  // Without links the public demos stand in, as market data.
  auto* binanceDemo = testing::shownChild<QFrame>(*page, "brokerCard_binance_true");
  ASSERT_NE(binanceDemo, nullptr);
  EXPECT_EQ(binanceDemo->findChild<QLabel*>(QStringLiteral("cardBadge"))->text(), QStringLiteral("MARKET DATA"));
  ASSERT_NE(testing::shownChild<QFrame>(*page, "brokerCard_bybit_true"), nullptr);
  brokerPicture(&run.window().window(), "broker-integration.png");

  // Binance's demo is there already: its card opens the live form, which asks for the disclosure.
  testing::clickNamed(*page, "availableBroker_binance");
  ModalOverlay* form = brokerLayer(run, "brokerConnectionLayer");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(testing::visibleChild<QPushButton>(*form, "modeLive")->property("selected").toBool());
  EXPECT_EQ(testing::visibleChild(*form, "chartOnlyPanel"), nullptr) << "chart-only is for demo mode";
  // Without a desktop keychain here, the line names the owner-only file the copy goes to.
  EXPECT_TRUE(testing::visibleChild<QLabel>(*form, "encryptionLine")->text().contains(QStringLiteral("owner-only permissions (0600)")));
  // The identifier is typed with blanks around it, and linking must still succeed. The test
  // doesn't compare the stored identifier itself.
  testing::typeInto(*form, "brokerIdentifier", "  bin-live-key ");
  testing::typeInto(*form, "brokerPassword", "bin-live-secret");
  // In live mode this click leads to the disclosure and not straight to the link; in demo mode,
  // further down, the same button links without it.
  testing::clickNamed(*form, "connectAccount");
  ModalOverlay* disclosure = brokerLayer(run, "liveDisclaimerLayer");
  ASSERT_NE(disclosure, nullptr);
  auto* accept = disclosure->findChild<QPushButton*>(QStringLiteral("disclaimerAccept"));
  auto* box = disclosure->findChild<QCheckBox*>(QStringLiteral("disclaimerAcceptBox"));
  // The box is disabled until the disclosure text has loaded, and the accept button until the box
  // is ticked. Ticking before the wait ends would skip the first of these two gates.
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->isEnabled(); }, 20000)) << "the stored disclosure loads";
  EXPECT_FALSE(accept->isEnabled());
  box->setChecked(true);
  EXPECT_TRUE(accept->isEnabled());
  brokerPicture(&run.window().window(), "broker-disclaimer.png");
  QTest::mouseClick(accept, Qt::LeftButton);
  // Accepting carries on with the link that was held back, so the form below the disclosure closes
  // without a second click on connect.
  ASSERT_TRUE(brokerLayerGone(run, "brokerConnectionLayer")) << "the form closes once linked";
  auto* message = testing::shownChild<QLabel>(*page, "brokerMessage");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), QStringLiteral("Connected successfully!"));
  // rowsBecome is used because the write may land after the form has closed; one immediate query
  // could be too early.
  EXPECT_TRUE(testing::rowsBecome(db, "select disclaimer_accepted::text from public.app_users where id = $1", {id}, {{"true"}}));
  // Values are compared as text, hence the casts, and coalesce turns a missing balance into the
  // word null. That null is what a freshly linked account has before any figures are known.
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select broker, is_demo::text, access_mode, coalesce(balance::text, 'null') from public.broker_accounts"
                                  " where user_id = $1",
                                  {id}, {{"binance", "false", "trade", "null"}}));
  // position() counts from 1 and gives 0 when the text isn't found, so true means the typed secret
  // can't be read in the stored bytes. A key stored as plain text would give a positive position
  // and false.
  EXPECT_TRUE(testing::rowsBecome(
      db, "select mode, (position('bin-live-secret' in encode(secret, 'escape')) = 0)::text from public.app_user_keys where user_id = $1",
      {id}, {{"live", "true"}}));

  // Now demo: a blank secret is refused under its field and nothing more is stored.
  auto* liveCard = testing::shownChild<QFrame>(*page, "brokerCard_binance_false");
  ASSERT_NE(liveCard, nullptr);
  EXPECT_EQ(liveCard->findChild<QLabel*>(QStringLiteral("figureBalance"))->text(), QStringLiteral("Not synchronised"));
  EXPECT_EQ(liveCard->findChild<QLabel*>(QStringLiteral("cardBadge"))->text(), QStringLiteral("LIVE"));
  brokerPicture(&run.window().window(), "broker-cards.png");
  // The same entry as before, but with live linked it now opens the form on demo.
  testing::clickNamed(*page, "availableBroker_binance");
  form = brokerLayer(run, "brokerConnectionLayer");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(testing::visibleChild<QPushButton>(*form, "modeDemo")->property("selected").toBool());
  ASSERT_NE(testing::visibleChild(*form, "chartOnlyPanel"), nullptr);
  testing::typeInto(*form, "brokerIdentifier", "bin-demo-key");
  // Only the identifier has been filled in at this point, so the secret is the one field that can
  // be refused.
  testing::clickNamed(*form, "connectAccount");
  auto* error = testing::shownChild<QLabel>(*form, "brokerPasswordError");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("API Secret is required"));
  // The one row is the live account from the first link; a 2 would mean the refused demo form had
  // been stored.
  EXPECT_EQ(db.value("select count(*) from public.broker_accounts where user_id = $1", {id}), "1");
  // The form stays open after the refusal and keeps the identifier, so typing the secret alone is
  // enough to go on.
  testing::typeInto(*form, "brokerPassword", "bin-demo-secret");
  testing::clickNamed(*form, "connectAccount");
  ASSERT_TRUE(brokerLayerGone(run, "brokerConnectionLayer"));
  // Sorting by mode puts demo before live, which gives the expected list a fixed order.
  EXPECT_TRUE(testing::rowsBecome(db, "select mode from public.app_user_keys where user_id = $1 order by mode", {id},
                                  {{"demo"}, {"live"}}));
  // The desktop's copies are kept under a key made from the user's id, the broker and the mode.
  // Separate names for demo and live are what let one be deleted later without touching the other.
  // The reference is used again after the unlink.
  SecureCredentialStore& secrets = run.window().accounts().secrets();
  EXPECT_TRUE(secrets.read(userSecretKey(id, "broker_credential_binance_demo")).has_value());
  EXPECT_TRUE(secrets.read(userSecretKey(id, "broker_credential_binance_live")).has_value());

  // The live workspace: BTCUSDT on the loopback exchange, the deal ticket through the guard.
  run.window().router().go("/broker-workspace/binance?demo=false");
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/binance?demo=false"));
  auto* workspace = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
  ASSERT_NE(workspace, nullptr);
  // Without a saved layout the workspace opens the broker's first market, BTCUSDT, and its chart.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The state is read afresh at each poll, and activeMarket is tested before it is dereferenced
    // because no market is set until the workspace has chosen one.
    const auto& state = workspace->controller().state();
    return state.activeMarket && state.activeMarket->epic() == "BTCUSDT";
  }, 20000));
  ChartCanvas* canvas = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // The canvas is looked up again at each poll since it may not exist at first. Waiting for 30
    // candles as well as visibility means the whole generated series has arrived before the ticket
    // is opened.
    canvas = workspace->findChild<ChartCanvas*>(QStringLiteral("chartCanvas"));
    return canvas != nullptr && canvas->isVisible() && canvas->controller().feed().length() >= 30;
  }, 20000));
  testing::clickNamed(*workspace, "openDealTicketBuy");
  DealTicketPanel* ticket = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ticket = dynamic_cast<DealTicketPanel*>(workspace->findChild<QWidget*>(QStringLiteral("dealTicketPanel")));
    return ticket != nullptr && ticket->isVisible();
  }, 20000)) << "a live account with its keys is not read-only";
  auto* quantity = ticket->findChild<QLineEdit*>(QStringLiteral("ticketQuantity"));
  auto* stop = ticket->findChild<QLineEdit*>(QStringLiteral("ticketStop"));
  auto* ticketMessage = ticket->findChild<QLabel*>(QStringLiteral("ticketMessage"));
  EXPECT_EQ(quantity->text(), QStringLiteral("0.001")) << "the market's smallest size";
  // Selecting the old text makes the typed keys replace it; without this they would be added to
  // the 0.001 already there.
  quantity->selectAll();
  // 0.0015 is above the minimum of 0.001 but is 1.5 steps of 0.001, so only the step rule can
  // refuse it. The message then offers 0.001, the whole step below.
  QTest::keyClicks(quantity, QStringLiteral("0.0015"));
  stop->selectAll();
  QTest::keyClicks(stop, QStringLiteral("20"));
  testing::clickNamed(*ticket, "ticketSubmit");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticketMessage->isVisible(); }, 20000));
  EXPECT_EQ(ticketMessage->text(),
            QStringLiteral("Failed to place order: Order size (0.0015) does not align with broker step increment of 0.001 "
                           "(expected 0.001)."));
  // 0.002 is exactly two steps, so this size gets past the step rule that stopped the last one.
  quantity->selectAll();
  QTest::keyClicks(quantity, QStringLiteral("0.002"));
  // This also matters for the next wait: if the old refusal were still visible, that wait would
  // end at once and the old text would be compared.
  EXPECT_FALSE(ticketMessage->isVisible()) << "a new value clears the old refusal";
  testing::clickNamed(*ticket, "ticketSubmit");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticketMessage->isVisible(); }, 20000));
  EXPECT_EQ(ticketMessage->text(),
            QStringLiteral("Failed to place order: direct orders are not available; strategies trade through a runner."));
  EXPECT_TRUE(ticket->isVisible()) << "a refused order keeps the ticket open";
  EXPECT_EQ(quantity->text(), QStringLiteral("0.002"));
  EXPECT_EQ(stop->text(), QStringLiteral("20"));
  auto* positionsEmpty = testing::shownChild<QLabel>(*workspace, "positionsEmpty");
  ASSERT_NE(positionsEmpty, nullptr);
  EXPECT_EQ(positionsEmpty->text(), QStringLiteral("No open positions on this account"));
  // The ticket is the pane left of the chart; its strip widens it.
  auto* strip = testing::shownChild(*workspace, "leftPanelGrabStrip");
  ASSERT_NE(strip, nullptr);
  auto* chartRow = testing::shownChild(*workspace, "workspaceChartRow");
  ASSERT_NE(chartRow, nullptr);
  const int ticketWidth = ticket->width();
  EXPECT_GE(ticketWidth, 300);
  // All edges are mapped into the workspace's coordinates, since each widget counts from its own
  // corner. The ticket must end at or before the strip's left edge, and the strip must end exactly
  // where the chart row begins.
  EXPECT_LE(ticket->mapTo(workspace, QPoint(ticket->width(), 0)).x(), strip->mapTo(workspace, QPoint(0, 0)).x());
  EXPECT_EQ(strip->mapTo(workspace, QPoint(strip->width(), 0)).x(), chartRow->mapTo(workspace, QPoint(0, 0)).x());
  // The pane lies left of its strip, so a drag to the right widens it: 300 would become 360. The
  // move and the release both carry the offset of 60, yet it must count once.
  QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, strip->rect().center());
  QTest::mouseMove(strip, strip->rect().center() + QPoint(60, 0));
  QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, strip->rect().center() + QPoint(60, 0));
  EXPECT_EQ(ticket->width(), ticketWidth + 60);
  brokerPicture(&run.window().window(), "workspace-ticket.png");
  // The size is changed for the picture only; it is set to 1280 by 800 after the pictures, before
  // the layout steps that follow.
  run.window().window().resize(1440, 900);
  brokerPicture(&run.window().window(), "workspace-ticket-1440.png");
  // The folder is tested here too, so that without pictures the locale switches and resizes are
  // skipped altogether.
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    // The other languages, for a look (pictures only).
    auto& locale = run.window().container().notifier(appLocaleProvider);
    for (const char* code : {"fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        run.window().window().resize(size);
        // Gives names such as workspace-ticket-fr-1280.png. The temporary string lives until the
        // call returns, so the pointer from c_str() stays valid inside brokerPicture.
        brokerPicture(&run.window().window(), (std::string("workspace-ticket-") + code + "-" + std::to_string(size.width()) + ".png").c_str());
      }
    }
    // English must be back before going on, because later checks compare English texts such as
    // "Strategy Builder".
    locale.setLocale("en");
  }
  run.window().window().resize(1280, 800);
  testing::clickNamed(*ticket, "ticketClose");
  // Once the panel is no longer found, the pointers to the ticket, its fields and its message must
  // not be used again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->findChild<QWidget*>(QStringLiteral("dealTicketPanel")) == nullptr; }, 20000));

  // That first layout was saved as the account's profile; its own route (where the account card's
  // "Same Window" and a workspace opened without one are sent) restores it.
  ASSERT_TRUE(testing::rowsBecome(db,
                                  "select market_epic, broker, is_demo::text, resolution from public.chart_profiles"
                                  " where user_id = $1",
                                  {id}, {{"BTCUSDT", "binance", "false", "1MINUTE"}}));
  const std::string profile = db.value("select id::text from public.chart_profiles where user_id = $1", {id}).value_or("");
  // A UUID in text form is 32 hex digits and 4 hyphens, 36 characters. A missing row gives the
  // empty string and fails here with size 0, before the id is put into a route.
  EXPECT_EQ(profile.size(), 36u) << "a whole UUID";
  run.window().router().go("/broker-workspace/binance/" + profile + "?isDemo=false");
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/binance/" + profile + "?isDemo=false"))
      << run.window().router().location();
  BrokerWorkspaceScreen* restored = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    restored = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
    // The null test comes first, so the controller is asked only when the current page really is a
    // workspace. While it is restoring, its state may not yet hold the saved market.
    if (restored == nullptr || restored->controller().restoring()) return false;
    const auto& state = restored->controller().state();
    // A pending redirect would mean the workspace is about to leave this route, so the layout
    // counts as restored only without one.
    return state.activeMarket && state.activeMarket->epic() == "BTCUSDT" && !state.pendingRedirect;
  }, 20000));
  EXPECT_EQ(restored->controller().currentProfileId(), profile);
  EXPECT_TRUE(QTest::qWaitFor([&] {
    auto* shown = restored->findChild<ChartCanvas*>(QStringLiteral("chartCanvas"));
    return shown != nullptr && shown->isVisible();
  }, 20000)) << "the restored market's chart";
  EXPECT_EQ(db.value("select count(*) from public.chart_profiles where user_id = $1", {id}), "1")
      << "restoring writes no row of its own";

  // The builder and the report from the strategy menu; both dividers dragged; the layout keeps
  // the sizes, and the route visited again shows them.
  auto menuEntry = [&](BrokerWorkspaceScreen* screen, const char* name) {
    auto* menu = screen->findChild<QMenu*>(QStringLiteral("strategyMenu"));
    QAction* found = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String(name)) found = action;
    }
    return found;
  };
  ASSERT_NE(menuEntry(restored, "menuStrategyBuilder"), nullptr);
  EXPECT_EQ(menuEntry(restored, "menuStrategyBuilder")->text(), QStringLiteral("Strategy Builder"));
  // trigger() runs the action directly, so the menu needn't be opened on screen. The entries are
  // switches: triggering them again near the end hides the panels.
  menuEntry(restored, "menuStrategyBuilder")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return restored->builderPanel()->isVisible(); }, 20000));
  menuEntry(restored, "menuStrategyReport")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return restored->reportPanel()->isVisible(); }, 20000));
  EXPECT_TRUE(menuEntry(restored, "menuStrategyReport")->isChecked());
  EXPECT_TRUE(QTest::qWaitFor([&] {
    auto* empty = restored->builderPanel()->findChild<QLabel*>(QStringLiteral("builderEmptyTitle"));
    return empty != nullptr && empty->isVisible() && empty->text() == QStringLiteral("No Strategy Selected");
  }, 20000)) << "no strategy is attached to the market";
  EXPECT_EQ(testing::shownChild<QLabel>(*restored, "strategyReportTitle")->text(), QStringLiteral("Strategy Report"));
  auto* bottomStrip = testing::shownChild(*restored, "bottomPanelGrabStrip");
  auto* sideStrip = testing::shownChild(*restored, "sidePanelGrabStrip");
  ASSERT_NE(bottomStrip, nullptr);
  ASSERT_NE(sideStrip, nullptr);
  const int area = restored->bottomPanel()->height();
  const int reportHeight = restored->reportPanel()->height();
  // The 10 is the grab strip's height, which belongs to the report's share. With an area of 600
  // the share is 180, leaving 170 for the report; one pixel of slack covers rounding.
  EXPECT_NEAR(reportHeight + 10, area * 0.3, 1.0) << "the report starts at 0.3 of the area, strip included";
  // Screen y grows downwards, so moving the strip by -80 raises the divider and makes the report
  // 80 taller.
  QTest::mousePress(bottomStrip, Qt::LeftButton, Qt::NoModifier, bottomStrip->rect().center());
  QTest::mouseMove(bottomStrip, bottomStrip->rect().center() + QPoint(0, -80));
  QTest::mouseRelease(bottomStrip, Qt::LeftButton, Qt::NoModifier, bottomStrip->rect().center() + QPoint(0, -80));
  EXPECT_NEAR(restored->reportPanel()->height(), reportHeight + 80, 1);
  const int sideWidth = restored->builderPanel()->width();
  // The builder lies right of its strip, so here a drag to the left, -100, widens it, the reverse
  // of the ticket's strip.
  QTest::mousePress(sideStrip, Qt::LeftButton, Qt::NoModifier, sideStrip->rect().center());
  QTest::mouseMove(sideStrip, sideStrip->rect().center() + QPoint(-100, 0));
  QTest::mouseRelease(sideStrip, Qt::LeftButton, Qt::NoModifier, sideStrip->rect().center() + QPoint(-100, 0));
  EXPECT_NEAR(restored->builderPanel()->width(), sideWidth + 100, 1) << "widths are whole pixels of exact shares";
  const BrokerWorkspaceState& sized = restored->controller().state();
  ASSERT_TRUE(sized.strategyReportHeightRatio.has_value());
  ASSERT_TRUE(sized.strategyBuilderWidthRatio.has_value());
  // The ratios are copied into plain numbers because they are compared again after this workspace
  // has been left and a new one opened.
  const double heightRatio = *sized.strategyReportHeightRatio;
  const double widthRatio = *sized.strategyBuilderWidthRatio;
  // Writing 80.0 keeps the division from being an integer one. With an area of 605 the exact start
  // is 181.5; starting from a rounded 182 would shift the ratio by about 0.0008, far outside the
  // tolerance of 1e-9.
  EXPECT_NEAR(heightRatio, 0.3 + 80.0 / area, 1e-9) << "the drag starts from the unrounded height";
  // A column name can't be a bound parameter, so it is joined into the query; both callers pass
  // literals. No row, a null or an empty text gives -1, which no real share comes near, so the
  // wait below simply keeps polling.
  auto storedRatio = [&](const char* column) {
    const auto text = db.value(std::string("select ") + column + "::text from public.chart_profiles where user_id = $1", {id});
    return text && !text->empty() ? std::stod(*text) : -1.0;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return std::abs(storedRatio("strategy_report_height_ratio") - heightRatio) < 1e-6 &&
           std::abs(storedRatio("strategy_builder_width_ratio") - widthRatio) < 1e-6;
  }, 20000)) << "the dragged sizes are saved with the layout";
  brokerPicture(&run.window().window(), "workspace-builder-report.png");
  // This block ends in English at 1280 by 800, the state it started from, so the steps after it
  // run alike with or without pictures.
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    auto& locale = run.window().container().notifier(appLocaleProvider);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        run.window().window().resize(size);
        brokerPicture(&run.window().window(),
                      (std::string("workspace-builder-report-") + code + "-" + std::to_string(size.width()) + ".png").c_str());
      }
    }
    locale.setLocale("en");
    run.window().window().resize(1280, 800);
  }
  // A window under 768 wide: the same panels rise in sheets over the chart, with the bottom bar.
  run.window().window().resize(700, 900);
  // Both panels were open in the wide layout, so their sheets must come up without any click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return restored->isMobileLayout() && restored->builderSheet()->isVisible(); }, 20000));
  EXPECT_TRUE(restored->reportSheet()->isVisible());
  // The report is the same widget moved into the sheet, not a second copy, so its parent changes
  // with the layout.
  EXPECT_EQ(restored->reportPanel()->parentWidget(), restored->reportSheet());
  // findChild also returns hidden widgets: the strip still exists in the narrow layout but must
  // not be shown.
  EXPECT_FALSE(restored->sidePanel()->findChild<QWidget*>(QStringLiteral("sidePanelGrabStrip"))->isVisible());
  EXPECT_EQ(restored->builderSheet()->findChild<QLabel*>(QStringLiteral("sheetTitle"))->toolTip(), QStringLiteral("Strategy Builder"));
  auto* builderItem = testing::shownChild<QPushButton>(*restored, "bottomBarBuilder");
  ASSERT_NE(builderItem, nullptr);
  EXPECT_TRUE(builderItem->property("selected").toBool());
  // A click on the handle, without a drag, maximises the sheet. The flag changes at once while the
  // size follows, which is why the next wait compares current and target size before the picture
  // is taken.
  QTest::mouseClick(restored->builderSheet()->findChild<QWidget*>(QStringLiteral("sheetHandle")), Qt::LeftButton);
  EXPECT_TRUE(restored->builderSheet()->isMaximized());
  ASSERT_TRUE(QTest::qWaitFor([&] { return restored->builderSheet()->currentSize() == restored->builderSheet()->targetSize(); }, 20000));
  brokerPicture(&run.window().window(), "workspace-phone-builder.png");
  // The bar's items are switches too: the builder is open, so this click closes its sheet, and the
  // report's item must still be selected.
  testing::clickNamed(*restored, "bottomBarBuilder");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !restored->builderSheet()->isVisible(); }, 20000));
  EXPECT_TRUE(testing::shownChild<QPushButton>(*restored, "bottomBarReport")->property("selected").toBool());
  brokerPicture(&run.window().window(), "workspace-phone-report.png");
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    auto& locale = run.window().container().notifier(appLocaleProvider);
    for (const char* code : {"fr", "ru"}) {
      locale.setLocale(code);
      brokerPicture(&run.window().window(), (std::string("workspace-phone-report-") + code + ".png").c_str());
    }
    locale.setLocale("en");
  }
  // The builder is opened again before the window is widened, since the next wait needs its pane
  // to be visible in the wide layout.
  testing::clickNamed(*restored, "bottomBarBuilder");
  ASSERT_TRUE(QTest::qWaitFor([&] { return restored->builderSheet()->isVisible(); }, 20000));
  run.window().window().resize(1280, 800);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !restored->isMobileLayout() && restored->builderPanel()->isVisible(); }, 20000));
  EXPECT_FALSE(restored->reportSheet()->isVisible());
  EXPECT_TRUE(restored->reportPanel()->isVisible()) << "back under the chart";
  EXPECT_EQ(testing::visibleChild<QWidget>(*restored, "workspaceBottomBar"), nullptr);
  // The ratio is a share of the side panel's width without the 10 wide strip. A panel of 1010 with
  // a ratio of 0.4 gives a pane of 400. Maximising the sheet in between must not have altered it.
  EXPECT_NEAR(restored->builderPanel()->width(), (restored->sidePanel()->width() - 10) * widthRatio, 1.0)
      << "the pane starts again from the stored share";

  // Leaving for the dashboard makes the next visit build a new screen from the stored layout. From
  // here on the old pointer is only compared, never dereferenced.
  run.window().router().go("/dashboard");
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  run.window().router().go("/broker-workspace/binance/" + profile + "?isDemo=false");
  BrokerWorkspaceScreen* again = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    again = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
    return again != nullptr && again != restored && !again->controller().restoring() && again->reportPanel()->isVisible() &&
           again->builderPanel()->isVisible();
  }, 20000)) << "the layout brings both panels back";
  // A ratio that wasn't restored becomes 0 through value_or and fails the comparison, so the
  // optional is never read while empty.
  EXPECT_NEAR(again->controller().state().strategyReportHeightRatio.value_or(0), heightRatio, 1e-9);
  EXPECT_NEAR(again->reportPanel()->height() + 10, again->bottomPanel()->height() * heightRatio, 1.0);
  EXPECT_NEAR(again->builderPanel()->width(), (again->sidePanel()->width() - 10) * widthRatio, 1.0);
  // The empty builder's "Create Strategy": one stored strategy, attached to the market and named by the layout.
  auto* create = testing::shownChild<QPushButton>(*again, "builderCreateStrategy");
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->text(), QStringLiteral("Create Strategy"));
  QTest::mouseClick(create, Qt::LeftButton);
  ASSERT_TRUE(testing::rowsBecome(db, "select count(*) from public.strategies where author_id = $1", {id}, {{"1"}}));
  // The id is read only after exactly one strategy is known to exist, then matched with the one
  // the layout names. A layout without a strategy reads as an empty text there and doesn't match.
  const std::string createdId = db.value("select id::text from public.strategies where author_id = $1", {id}).value_or("");
  EXPECT_TRUE(testing::rowsBecome(db, "select coalesce(active_strategy_id::text, '') from public.chart_profiles where user_id = $1",
                                  {id}, {{createdId}}));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    // The label may be missing at first or hold another text, so both are checked again at each
    // poll.
    auto* message = testing::visibleChild<QLabel>(*again, "workspaceMessage");
    return message != nullptr && message->text() == QStringLiteral("New strategy created successfully!");
  }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return testing::visibleChild<QPushButton>(*again, "builderCreateStrategy") == nullptr; }, 20000))
      << "the builder shows the new strategy";
  menuEntry(again, "menuStrategyReport")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !again->reportPanel()->isVisible(); }, 20000));
  menuEntry(again, "menuStrategyBuilder")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !again->builderPanel()->isVisible(); }, 20000));

  // Unlink demo: live's row and key stay for the runner.
  run.window().router().go("/broker-integration");
  ASSERT_TRUE(testing::reaches(run, "/broker-integration"));
  // The page is fetched again because the earlier pointer belongs to the visit that ended when the
  // workspace was opened.
  page = run.window().router().currentPage();
  auto* demoCard = testing::shownChild<QFrame>(*page, "brokerCard_binance_true");
  ASSERT_NE(demoCard, nullptr);
  EXPECT_EQ(demoCard->findChild<QLabel*>(QStringLiteral("figureEquity"))->text(), QStringLiteral("Not synchronised"));
  // This click only opens the question; the rows and keys are checked after the confirm button has
  // been pressed.
  QTest::mouseClick(demoCard->findChild<QPushButton*>(QStringLiteral("cardUnlink")), Qt::LeftButton);
  ModalOverlay* ask = brokerLayer(run, "unlinkBrokerLayer");
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->findChild<QLabel*>(QStringLiteral("unlinkText"))->text(),
            QStringLiteral("Are you sure you want to unlink your Binance (DEMO) account? This will delete your stored credentials."));
  QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("unlinkConfirm")), Qt::LeftButton);
  EXPECT_TRUE(testing::rowsBecome(db, "select is_demo::text from public.broker_accounts where user_id = $1", {id}, {{"false"}}));
  EXPECT_TRUE(testing::rowsBecome(db, "select mode from public.app_user_keys where user_id = $1", {id}, {{"live"}}));
  // The desktop's copy is polled for separately, since it may be removed later than the backend's
  // rows.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !secrets.read(userSecretKey(id, "broker_credential_binance_demo")); }, 20000));
  EXPECT_TRUE(secrets.read(userSecretKey(id, "broker_credential_binance_live")).has_value());
  // The public demo card must not come back in place of the unlinked one: with live still linked,
  // Binance keeps only its live card.
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::visibleChild<QFrame>(*page, "brokerCard_binance_true") == nullptr; }, 20000));
  EXPECT_NE(testing::shownChild<QFrame>(*page, "brokerCard_binance_false"), nullptr);

  // The IG live form, for a look.
  run.window().router().go("/broker-integration?broker=igGroup&isDemo=false");
  form = brokerLayer(run, "brokerConnectionLayer");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(testing::visibleChild<QPushButton>(*form, "modeLive")->property("selected").toBool());
  // This form has an API key field of its own beside the password. The key is shown as typed,
  // while the password is masked.
  ASSERT_NE(testing::visibleChild<QLineEdit>(*form, "brokerApiKey"), nullptr);
  EXPECT_EQ(testing::visibleChild<QLineEdit>(*form, "brokerApiKey")->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(testing::visibleChild<QLineEdit>(*form, "brokerPassword")->echoMode(), QLineEdit::Password);
  brokerPicture(&run.window().window(), "broker-ig-live-form.png");
}

}  // namespace
}  // namespace zedevid
