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
#include "app/support/screen_text_walk.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Hands snapshots to a real DashboardTab and reads the outcome back from its widgets by object
// name. buildAccountSnapshot takes accounts, deals, sessions and the time; for the first two,
// std::nullopt stands for a failed read and an empty vector for a read that found nothing, and the
// tests hold the tab to that difference. Several tests present again or change the language on one
// tab, so what was shown before must be fully replaced.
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
  // A sync time is set only along with a balance, so an account built without one counts as not
  // synchronised.
  if (balance) a.syncedAt = kNow;
  return a;
}

// Numbered from the newest: deal 0 closed 10 minutes before kNow and each next one an hour
// earlier, so a market name such as "M20" tells which deal a row shows.
std::vector<AccountDeal> deals(int count) {
  std::vector<AccountDeal> out;
  for (int i = 0; i < count; ++i) {
    AccountDeal d;
    d.id = "d" + std::to_string(i);
    d.dealId = "D" + std::to_string(i);
    d.marketName = "M" + std::to_string(i);
    // One an hour back from now: the 24 hour window holds the first 24.
    d.openedAt = kNow.subtract(hours(i)).subtract(minutes(30));
    // Deal 23 closed 23 h 10 min ago and falls inside the 24 hour window; deal 24, at 24 h 10 min,
    // falls outside.
    d.closedAt = kNow.subtract(hours(i)).subtract(minutes(10));
    d.profit = 1;
    out.push_back(d);
  }
  return out;
}

// The loop is declared before the tab, so it is destroyed after it: the tab is given a pointer to
// the loop and must not outlive it.
struct Tab {
  Tab() : loop(kNow) {
    DashboardDeps deps;
    deps.loop = &loop;
    tab = std::make_unique<DashboardTab>(deps);
    tab->resize(1280, 800);
    // Needed by the visibility checks: isVisible() is true only when the window itself is shown
    // too.
    tab->show();
  }
  ManualEventLoop loop;
  std::unique_ptr<DashboardTab> tab;
};

TEST(DashboardTab, FailedReadsAreSaidNotShownAsEmpty) {
  Tab t;
  const std::vector<LinkedBrokerAccount> accounts{account(SupportedBroker::igGroup, 1000, "EUR")};
  // The deals are readable here, but without accounts there is still no curve.
  t.tab->present(buildAccountSnapshot(std::nullopt, deals(3), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "accountTotals"), QStringLiteral("The accounts could not be read."));
  EXPECT_TRUE(t.tab->findChild<QLabel*>(QStringLiteral("curveUnavailable"))->isVisible());

  // The other way round: the balances still show, while the deals and the curve are said to be
  // unavailable.
  t.tab->present(buildAccountSnapshot(accounts, std::nullopt, {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "accountTotals"), QStringLiteral("EUR 1000.00"));
  EXPECT_EQ(textOf(*t.tab, "tradesEmpty"), QStringLiteral("Deals unavailable: the read failed"));
  EXPECT_EQ(textOf(*t.tab, "curveUnavailable"), QStringLiteral("Equity curve unavailable"));
  EXPECT_TRUE(t.tab->findChild<QLabel*>(QStringLiteral("curveUnavailable"))->isVisible());

  // Both reads worked and there are just no deals, so the failure texts of the step before must go
  // and the curve stands at the balance.
  t.tab->present(buildAccountSnapshot(accounts, deals(0), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "tradesEmpty"), QStringLiteral("No recent trades for this period"));
  EXPECT_FALSE(t.tab->findChild<QLabel*>(QStringLiteral("curveUnavailable"))->isVisible());
  EXPECT_EQ(textOf(*t.tab, "curveValue"), QStringLiteral("EUR 1000.00"));
}

TEST(DashboardTab, EveryDealOfTheWindowPageByPage) {
  Tab t;
  // Deals are listed even with no linked account. 45 of them make pages of 20, 20 and 5.
  t.tab->present(buildAccountSnapshot(std::vector<LinkedBrokerAccount>{}, deals(45), {}, kNow));
  auto* table = t.tab->findChild<QTableWidget*>(QStringLiteral("recentTrades"));
  auto* next = t.tab->findChild<QPushButton*>(QStringLiteral("tradesNext"));
  auto* prev = t.tab->findChild<QPushButton*>(QStringLiteral("tradesPrev"));
  // One step of the paging; a null click reads the first page as presented. The steps build on
  // each other, so their order matters.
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
    // Stops before the item() calls below, which return null for a row that does not exist.
    ASSERT_EQ(table->rowCount(), s.rows);
    EXPECT_EQ(table->item(0, 1)->text(), QString::fromLatin1(s.firstMarket));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("\u2014")) << "no session, no broker";
  }
  EXPECT_FALSE(next->isEnabled() && textOf(*t.tab, "tradesPage").startsWith(QStringLiteral("41")));
  // The last 24 hours: 24 deals, back on the first page.
  QTest::mouseClick(t.tab->findChild<QPushButton*>(QStringLiteral("tradesWindow_24H")), Qt::LeftButton);
  // The click comes from the second page, so the new window must also reset the page; staying
  // there would show 21–24.
  EXPECT_EQ(textOf(*t.tab, "tradesPage"), QStringLiteral("1\u201320 of 24"));
}

TEST(DashboardTab, TheFiguresWordsFollowTheLanguage) {
  Tab t;
  // One account with figures and one without: the second shows a phrase that has to be translated.
  t.tab->present(buildAccountSnapshot(
      std::vector<LinkedBrokerAccount>{account(SupportedBroker::igGroup, 1000, "EUR"), account(SupportedBroker::bybit, std::nullopt, std::nullopt)},
      deals(0), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "account_bybit_demo_balance"), QStringLiteral("Not synchronised"));
  EXPECT_EQ(textOf(*t.tab, "account_igGroup_demo_balance"), QStringLiteral("EUR 1000.00"));
  t.tab->applyContext(ScreenContext{Language::fr, nullptr});
  // Widgets released with deleteLater() can still be found by name until their deferred delete
  // runs, and no event loop runs in this test. Flushing it here keeps textOf from reading an old
  // label.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textOf(*t.tab, "account_bybit_demo_balance"), QStringLiteral("Non synchronisé"));
  EXPECT_EQ(textOf(*t.tab, "totalBalanceLabel"), QStringLiteral("Solde total"));
  t.tab->applyContext(ScreenContext{Language::ru, nullptr});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(textOf(*t.tab, "account_bybit_demo_balance"), QStringLiteral("Не синхронизировано"));
}

// A new user's dashboard says why each card is empty: no linked account, then accounts the runner
// has not written yet, then some not yet; the figures themselves stay the domain's totals.
TEST(DashboardTab, EmptyFiguresSayWhy) {
  Tab t;
  // What one set of accounts must show; the texts are in English, the tab's default language.
  struct Case {
    const char* name;
    std::vector<LinkedBrokerAccount> accounts;
    const char* note;  // empty: hidden
    const char* cardNote;
    const char* balance;
    bool linkOffered;
    bool noSwitches;
  };
  const Case cases[] = {
      {"no account", {}, "No broker account is linked: link one, and the figures its runner writes appear here.", "No linked account",
       "\u2014", true, true},
      {"none synchronised",
       {account(SupportedBroker::igGroup, std::nullopt, std::nullopt), account(SupportedBroker::bybit, std::nullopt, std::nullopt)},
       "No runner has written the figures of your linked accounts yet.", "Not synchronised", "\u2014", false, false},
      {"one of two synchronised",
       {account(SupportedBroker::igGroup, 10250, "EUR"), account(SupportedBroker::bybit, std::nullopt, std::nullopt)},
       "Not synchronised yet, so not in these totals: Bybit Demo", "", "EUR 10250.00",
       false, false},
      {"all synchronised", {account(SupportedBroker::igGroup, 10250, "EUR"), account(SupportedBroker::bybit, 5000, "USDT")}, "", "",
       "EUR 10250.00\nUSDT 5000.00", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kept in a variable because the available funds below are compared with this snapshot's own
    // totals.
    const AccountSnapshot snapshot = buildAccountSnapshot(c.accounts, deals(0), {}, kNow);
    // One tab serves all the cases, so the last one also proves that the notes and the link offer
    // of the earlier ones go away.
    t.tab->present(snapshot);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A widget that does not exist counts as not shown, so the tab may either hide a note or not
    // create it.
    const auto shown = [&](const char* name) {
      auto* w = t.tab->findChild<QWidget*>(QString::fromLatin1(name));
      return w != nullptr && w->isVisible();
    };
    EXPECT_EQ(shown("accountTotalsNote"), *c.note != '\0');
    if (*c.note != '\0') EXPECT_EQ(textOf(*t.tab, "accountTotalsNote"), QString::fromUtf8(c.note));
    EXPECT_EQ(shown("totalBalanceNote"), *c.cardNote != '\0');
    // Visibility is checked on the balance card and the text on the profit card, so both must
    // carry the note.
    if (*c.cardNote != '\0') EXPECT_EQ(textOf(*t.tab, "totalPlNote"), QString::fromUtf8(c.cardNote));
    EXPECT_EQ(textOf(*t.tab, "totalBalance"), QString::fromUtf8(c.balance));
    // The expected text comes from the domain's own totals line, with its separator turned into a
    // line break. For EUR and USDT this gives two lines, and with no totals a dash.
    EXPECT_EQ(textOf(*t.tab, "availableFunds"), snapshot.totals.empty() ? QStringLiteral("\u2014")
                                                                         : qs(totalsLine(snapshot.totals, TotalFigure::available))
                                                                               .replace(QStringLiteral(" \u00b7 "), QStringLiteral("\n")));
    EXPECT_EQ(shown("linkBroker"), c.linkOffered);
    EXPECT_EQ(shown("noExecutionSwitches"), c.noSwitches);
  }
  // Goes back from full figures to no accounts. The curve then names its reason, unlike the bare
  // text used when the deals could not be read.
  t.tab->present(buildAccountSnapshot(std::vector<LinkedBrokerAccount>{}, deals(0), {}, kNow));
  EXPECT_EQ(textOf(*t.tab, "curveUnavailable"), QStringLiteral("Equity curve unavailable \u2014 No linked account"));
}

// Adds what the tables show (headers and cells) to the walked texts.
void addTableTexts(QWidget& root, text_walk::ShownTexts& texts) {
  // Table cells and headers are items, not child widgets, so they are collected here through the
  // table itself.
  for (auto* table : root.findChildren<QTableWidget*>()) {
    if (!table->isVisibleTo(&root)) continue;
    const QString name = table->objectName();
    for (int c = 0; c < table->columnCount(); ++c) {
      // Keys are built from the table's name and position, as in "recentTrades.header1" or
      // "recentTrades.0,3". They hold no shown text, so the same cell has the same key in each
      // language. Unset headers and cells are null and are left out.
      if (auto* h = table->horizontalHeaderItem(c)) texts[name + QStringLiteral(".header%1").arg(c)] = h->text();
      for (int r = 0; r < table->rowCount(); ++r) {
        if (auto* item = table->item(r, c)) texts[name + QStringLiteral(".%1,%2").arg(r).arg(c)] = item->text();
      }
    }
  }
}

// Every text of the dashboard, for a new user and for two accounts of which one is synchronised,
// reads in the screen's language: no identifier, and in French and Russian nothing left in English
// but broker and market names.
TEST(DashboardTab, EveryShownTextIsAWordOfTheScreensLanguage) {
  // The sessions share strategy ids with the two deals below, so the broker column shows names and
  // not just dashes.
  RunnerSession ig;
  ig.strategyId = "s-ig";
  ig.broker = "igGroup";
  RunnerSession bybit;
  bybit.strategyId = "s-bybit";
  bybit.broker = "bybit";
  bybit.brokerEnv = "live";
  std::vector<AccountDeal> traded = deals(2);
  traded[0].strategyId = "s-ig";
  traded[1].strategyId = "s-bybit";
  // Makes sure the word for a sell is among the walked texts.
  traded[1].direction = TradeDirection::sell;
  // A live account without figures brings in the words for the environment and for a missing
  // synchronisation.
  LinkedBrokerAccount live = account(SupportedBroker::bybit, std::nullopt, std::nullopt);
  live.isDemo = false;
  const std::vector<LinkedBrokerAccount> accounts{account(SupportedBroker::igGroup, 10250, "EUR"), live};
  const std::pair<const char*, AccountSnapshot> steps[] = {
      {"new user", buildAccountSnapshot(std::vector<LinkedBrokerAccount>{}, std::vector<AccountDeal>{}, {}, kNow)},
      {"one of two synchronised", buildAccountSnapshot(accounts, traded, {ig, bybit}, kNow)},
      {"accounts unread", buildAccountSnapshot(std::nullopt, std::nullopt, {}, kNow)},
  };
  // Without the shared names, a broker that reads the same in French as in English would be
  // reported as untranslated.
  text_walk::Rules rules;
  // Broker names are names: "IG Group" reads the same everywhere.
  rules.shared = QRegularExpression(QStringLiteral("^(IG Group|Bybit)$"));
  for (const auto& [name, snapshot] : steps) {
    // A new tab per snapshot, presented once: after that only applyContext changes the texts, so
    // each label has to follow the language without new data.
    Tab t;
    t.tab->present(snapshot);
    // Filled by the English pass, which therefore has to come first; the French and Russian passes
    // are compared with it.
    text_walk::ShownTexts english;
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      t.tab->applyContext(ScreenContext{l, nullptr});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      text_walk::ShownTexts texts = text_walk::shownTexts(*t.tab);
      addTableTexts(*t.tab, texts);
      EXPECT_FALSE(texts.empty()) << name;
      // Each fault is its own failure and does not stop the loop, so one run lists all
      // untranslated texts.
      for (const std::string& fault : text_walk::faults(texts, english, l, rules)) ADD_FAILURE() << name << ": " << fault;
      if (l == Language::en) english = texts;
    }
  }
}

}  // namespace
}  // namespace zedevid
