// The dashboard's hold buttons and execution switches as the user works them, on a clock the test
// moves: a hold shorter than the whole hold time runs nothing, a whole one runs the action once, and
// an action that reached no runner says so; a read-only account's switch cannot be pressed, and a
// switch whose command failed turns back and says why.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "app/core/widgets/qt_text.h"
#include "app/features/dashboard/presentation/dashboard_tab.h"
#include "app/features/runner/data/account_ledger_repository.h"
#include "app/features/runner/data/backend_clock.h"
#include "app/features/runner/data/runner_commands_repository.h"
#include "app/features/runner/data/runner_repository.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid::dashboard_safety_widgets_test {
namespace {

const DateTime kNow = DateTime::utc(2026, 3, 2, 12);

TEST(SafetyHoldButton, OnlyAWholeUninterruptedHoldRunsTheActionOnce) {
  struct Case {
    const char* name;
    std::vector<Duration> holds;  // each a press held that long, then released
    int runs;
    const char* shownAfter;       // the button's text once released
  };
  const Case cases[] = {
      {"a click", {milliseconds(5)}, 0, "Halt all"},
      {"1400 ms", {milliseconds(1400)}, 0, "Halt all"},
      {"two holds of 1000 ms never add up", {milliseconds(1000), milliseconds(1000)}, 0, "Halt all"},
      {"1500 ms", {milliseconds(1500)}, 1, "Done"},
      // Once, however long the press goes on; after the rest the button reads as before.
      {"held on for 6 s", {seconds(6)}, 1, "Halt all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualEventLoop loop(kNow);
    int runs = 0;
    SafetyHoldButton button(loop, [&] { ++runs; });
    button.setTexts(QStringLiteral("Halt all"), QStringLiteral("pause every runner"), QStringLiteral("HOLD"),
                    QStringLiteral("HOLDING"), QStringLiteral("Done"));
    button.resize(300, 60);
    button.show();
    for (Duration held : c.holds) {
      QTest::mousePress(&button, Qt::LeftButton);
      EXPECT_TRUE(button.text().startsWith(QStringLiteral("HOLDING")) || runs > 0) << toStd(button.text());
      loop.advance(held);
      QTest::mouseRelease(&button, Qt::LeftButton);
    }
    EXPECT_EQ(runs, c.runs);
    EXPECT_TRUE(button.text().startsWith(QString::fromUtf8(c.shownAfter))) << toStd(button.text());
  }
}

LinkedBrokerAccount account(SupportedBroker broker, BrokerAccessMode access) {
  LinkedBrokerAccount a;
  a.broker = broker;
  a.isDemo = true;
  a.access = access;
  a.balance = 1000;
  a.currency = "EUR";
  a.syncedAt = kNow;
  return a;
}

// The real safety actions over a backend the program cannot reach: every read and command fails.
struct Unreachable {
  Unreachable()
      : loop(kNow), gateway(loop), ledger(gateway, [] { return std::optional<std::string>("user-1"); }), accounts(ledger),
        commands(gateway), sessions(gateway), clock(gateway), writer(commands, sessions, clock),
        safety(accounts, writer, commands, [] { return std::optional<std::string>("user-1"); }) {
    DashboardDeps deps;
    deps.loop = &loop;
    deps.safety = &safety;
    tab = std::make_unique<DashboardTab>(deps);
    tab->resize(1280, 900);
    tab->show();
  }
  QString message() const { return tab->findChild<QLabel*>(QStringLiteral("dashboardMessage"))->text(); }

  ManualEventLoop loop;
  SupabaseService gateway;
  AccountLedgerRepository ledger;
  AccountSnapshotService accounts;
  RunnerCommandsRepository commands;
  RunnerRepository sessions;
  BackendClock clock;
  RunnerCommandWriter writer;
  DashboardSafetyController safety;
  std::unique_ptr<DashboardTab> tab;
};

TEST(DashboardSafetyWidgets, HaltAllRunsOnlyAfterTheWholeHoldAndSaysItCouldNotHalt) {
  Unreachable u;
  auto* halt = u.tab->findChild<SafetyHoldButton*>(QStringLiteral("haltAll"));
  ASSERT_NE(halt, nullptr);
  const QString before = u.message();

  QTest::mousePress(halt, Qt::LeftButton);
  u.loop.advance(milliseconds(1400));
  QTest::mouseRelease(halt, Qt::LeftButton);
  u.loop.runPending();
  EXPECT_EQ(u.message(), before) << "a hold of 1400 ms asks the runners nothing";

  QTest::mousePress(halt, Qt::LeftButton);
  u.loop.advance(milliseconds(1500));
  QTest::mouseRelease(halt, Qt::LeftButton);
  u.loop.runPending();
  // The sessions cannot be read: the halt is said to be incomplete, never "0 of 0 paused".
  EXPECT_EQ(u.message(), QStringLiteral("Halt incomplete: the runner sessions could not be read"));

  // The liquidation likewise answers that it reached no runner rather than that it stopped them all.
  auto* liquidate = u.tab->findChild<SafetyHoldButton*>(QStringLiteral("emergencyLiquidation"));
  ASSERT_NE(liquidate, nullptr);
  QTest::mousePress(liquidate, Qt::LeftButton);
  u.loop.advance(milliseconds(1500));
  QTest::mouseRelease(liquidate, Qt::LeftButton);
  u.loop.runPending();
  EXPECT_TRUE(u.message().contains(QStringLiteral("the runner sessions could not be read"))) << toStd(u.message());
}

TEST(DashboardSafetyWidgets, AReadOnlyAccountCannotBeSwitchedAndAFailedSwitchTurnsBack) {
  Unreachable u;
  u.tab->present(buildAccountSnapshot(
      std::vector<LinkedBrokerAccount>{account(SupportedBroker::igGroup, BrokerAccessMode::trade),
                                       account(SupportedBroker::bybit, BrokerAccessMode::marketData)},
      std::vector<AccountDeal>{}, {}, kNow));
  auto* ig = u.tab->findChild<QCheckBox*>(QStringLiteral("execution_igGroup_demo"));
  auto* bybit = u.tab->findChild<QCheckBox*>(QStringLiteral("execution_bybit_demo"));
  ASSERT_NE(ig, nullptr);
  ASSERT_NE(bybit, nullptr);
  auto state = [&](const char* name) { return u.tab->findChild<QLabel*>(QString::fromLatin1(name))->text(); };

  // A market-data account cannot trade: its switch is off and cannot be pressed.
  EXPECT_FALSE(bybit->isEnabled());
  EXPECT_FALSE(bybit->isChecked());
  EXPECT_EQ(state("executionState_bybit_demo"), QStringLiteral("READ-ONLY"));

  // The trading account's position is read first; until then the switch waits.
  u.loop.runPending();
  ASSERT_TRUE(ig->isEnabled());
  ASSERT_TRUE(ig->isChecked());

  QTest::mouseClick(ig, Qt::LeftButton);
  // No runner could be asked: the failure is said and the switch reads as before, never "blocked".
  u.loop.runPending();
  EXPECT_TRUE(u.message().startsWith(QStringLiteral("Failed to update trading execution: "))) << toStd(u.message());
  EXPECT_EQ(state("executionState_igGroup_demo"), QStringLiteral("ACTIVE"));
  EXPECT_TRUE(ig->isChecked()) << "execution stays on when switching it off failed";
  EXPECT_TRUE(ig->isEnabled());
}

}  // namespace
}  // namespace zedevid::dashboard_safety_widgets_test
