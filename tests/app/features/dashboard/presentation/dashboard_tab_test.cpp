// The dashboard tab offscreen over snapshots it is handed: failed reads are said, never shown as
// empty accounts or an empty period; every deal of the window is reachable page by page; the
// figures' words follow the language.

#include "app/features/dashboard/presentation/dashboard_tab.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/core/widgets/qt_text.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

const DateTime kNow = DateTime::utc(2026, 3, 2, 12);

QString textOf(DashboardTab& tab, const char* name) {
  auto* label = tab.findChild<QLabel*>(QString::fromLatin1(name));
  return label != nullptr ? label->text() : QStringLiteral("<none>");
}

LinkedBrokerAccount account(SupportedBroker broker, std::optional<double> balance, std::optional<std::string> currency) {
  LinkedBrokerAccount a;
  a.broker = broker;
  a.isDemo = true;
  a.access = BrokerAccessMode::trade;
  a.balance = balance;
  a.currency = std::move(currency);
  if (balance) a.syncedAt = kNow;
  return a;
}

std::vector<AccountDeal> deals(int count) {
  std::vector<AccountDeal> out;
  for (int i = 0; i < count; ++i) {
    AccountDeal d;
    d.id = "d" + std::to_string(i);
    d.dealId = "D" + std::to_string(i);
    d.marketName = "M" + std::to_string(i);
    // One an hour back from now: the 24 hour window holds the first 24.
    d.openedAt = kNow.subtract(hours(i)).subtract(minutes(30));
    d.closedAt = kNow.subtract(hours(i)).subtract(minutes(10));
    d.profit = 1;
    out.push_back(d);
  }
  return out;
}

struct Tab {
  Tab() : loop(kNow) {
    DashboardDeps deps;
    deps.loop = &loop;
    tab = std::make_unique<DashboardTab>(deps);
    tab->resize(1280, 800);
    tab->show();
  }
  ManualEventLoop loop;
  std::unique_ptr<DashboardTab> tab;
};

TEST(DashboardTab, FailedReadsAreSaidNotShownAsEmpty) {
  Tab t;
  const std::vector<LinkedBrokerAccount> accounts{account(SupportedBroker::igGroup, 1000, "EUR")};
  t.tab->present(buildAccountSnapshot(std::nullopt, deals(3), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "accountTotals"), QStringLiteral("The accounts could not be read."));
  EXPECT_TRUE(t.tab->findChild<QLabel*>(QStringLiteral("curveUnavailable"))->isVisible());

  t.tab->present(buildAccountSnapshot(accounts, std::nullopt, {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "accountTotals"), QStringLiteral("EUR 1000.00"));
  EXPECT_EQ(textOf(*t.tab, "tradesEmpty"), QStringLiteral("Deals unavailable: the read failed"));
  EXPECT_EQ(textOf(*t.tab, "curveUnavailable"), QStringLiteral("Equity curve unavailable"));
  EXPECT_TRUE(t.tab->findChild<QLabel*>(QStringLiteral("curveUnavailable"))->isVisible());

  t.tab->present(buildAccountSnapshot(accounts, deals(0), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "tradesEmpty"), QStringLiteral("No recent trades for this period"));
  EXPECT_FALSE(t.tab->findChild<QLabel*>(QStringLiteral("curveUnavailable"))->isVisible());
  EXPECT_EQ(textOf(*t.tab, "curveValue"), QStringLiteral("EUR 1000.00"));
}

TEST(DashboardTab, EveryDealOfTheWindowPageByPage) {
  Tab t;
  t.tab->present(buildAccountSnapshot(std::vector<LinkedBrokerAccount>{}, deals(45), {}, kNow));
  auto* table = t.tab->findChild<QTableWidget*>(QStringLiteral("recentTrades"));
  auto* next = t.tab->findChild<QPushButton*>(QStringLiteral("tradesNext"));
  auto* prev = t.tab->findChild<QPushButton*>(QStringLiteral("tradesPrev"));
  struct Step {
    QPushButton* click;
    const char* page;
    int rows;
    const char* firstMarket;
  };
  const Step steps[] = {{nullptr, "1\u201320 of 45", 20, "M0"},
                        {next, "21\u201340 of 45", 20, "M20"},
                        {next, "41\u201345 of 45", 5, "M40"},
                        {prev, "21\u201340 of 45", 20, "M20"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.page);
    if (s.click) QTest::mouseClick(s.click, Qt::LeftButton);
    EXPECT_EQ(textOf(*t.tab, "tradesPage"), QString::fromUtf8(s.page));
    ASSERT_EQ(table->rowCount(), s.rows);
    EXPECT_EQ(table->item(0, 1)->text(), QString::fromLatin1(s.firstMarket));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("\u2014")) << "no session, no broker";
  }
  EXPECT_FALSE(next->isEnabled() && textOf(*t.tab, "tradesPage").startsWith(QStringLiteral("41")));
  // The last 24 hours: 24 deals, back on the first page.
  QTest::mouseClick(t.tab->findChild<QPushButton*>(QStringLiteral("tradesWindow_24H")), Qt::LeftButton);
  EXPECT_EQ(textOf(*t.tab, "tradesPage"), QStringLiteral("1\u201320 of 24"));
}

TEST(DashboardTab, TheFiguresWordsFollowTheLanguage) {
  Tab t;
  t.tab->present(buildAccountSnapshot(
      std::vector<LinkedBrokerAccount>{account(SupportedBroker::igGroup, 1000, "EUR"), account(SupportedBroker::bybit, std::nullopt, std::nullopt)},
      deals(0), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "account_bybit_demo_balance"), QStringLiteral("Not synchronised"));
  EXPECT_EQ(textOf(*t.tab, "account_igGroup_demo_balance"), QStringLiteral("EUR 1000.00"));
  t.tab->applyContext(ScreenContext{Language::fr, nullptr});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textOf(*t.tab, "account_bybit_demo_balance"), QStringLiteral("Non synchronisé"));
  EXPECT_EQ(textOf(*t.tab, "totalBalanceLabel"), QStringLiteral("Solde total"));
  t.tab->applyContext(ScreenContext{Language::ru, nullptr});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textOf(*t.tab, "account_bybit_demo_balance"), QStringLiteral("Не синхронизировано"));
}

}  // namespace
}  // namespace zedevid
