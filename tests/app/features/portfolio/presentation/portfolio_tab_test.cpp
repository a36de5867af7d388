// The desk on screen over scripted snapshots and a live chart's trade: each currency group's
// blotter holds its deals with their brokers, a live trade's exposure raises its alert, the audit
// export shows the ledger of the group on screen, and the position-only tools stay hidden.

#include "app/features/portfolio/presentation/portfolio_tab.h"

#include <gtest/gtest.h>

#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPieSeries>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "app/features/portfolio/presentation/portfolio_risk_warning_widget.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace {

// A fixed moment stands in for the clock throughout, so deal times, ledger texts and snapshots
// come out the same on each run.
const DateTime kPortfolioNow = DateTime::utc(2026, 12, 30, 1, 0);

// Builds the snapshot most desk tests start from: a EUR account and a USDT account, with two
// closed deals for the first and one for the second. The deals name no broker, only a strategy id;
// the two sessions at the end pair each strategy with its broker, and so lead a deal to its
// account.
AccountSnapshot twoCurrencies() {
  std::vector<LinkedBrokerAccount> rows;
  for (const auto& [broker, currency, equity] :
       {std::tuple{SupportedBroker::igGroup, "EUR", 1000.0}, std::tuple{SupportedBroker::bybit, "USDT", 2500.0}}) {
    LinkedBrokerAccount a;
    a.id = std::string(displayName(broker));
    a.broker = broker;
    a.isDemo = true;
    a.balance = equity;
    a.equity = equity;
    a.currency = currency;
    a.syncedAt = kPortfolioNow.subtract(minutes(1));
    rows.push_back(a);
  }
  std::vector<AccountDeal> deals;
  int n = 0;
  for (const auto& [strategy, profit] : {std::pair{"ig-s", 12.5}, std::pair{"ig-s", -3.0}, std::pair{"by-s", 40.0}}) {
    AccountDeal d;
    d.id = "deal-" + std::to_string(++n);
    d.dealId = d.id;
    d.strategyId = strategy;
    // The strategy is a plain character pointer here, so it is wrapped in a string to compare the
    // text and not the address.
    d.marketName = std::string(strategy) == "ig-s" ? "CS.D.EURUSD.CFD.IP" : "BTCUSDT";
    d.entryPrice = 100;
    d.exitPrice = 100 + profit;
    d.profit = profit;
    // The counter was already raised for the id, so the first deal opened two hours before the
    // fixed moment and closed one hour before it. Each deal lasts one hour, and later ones in the
    // list lie further back.
    d.openedAt = kPortfolioNow.subtract(hours(n + 1));
    d.closedAt = kPortfolioNow.subtract(hours(n));
    deals.push_back(d);
  }
  RunnerSession ig;
  ig.strategyId = "ig-s";
  ig.broker = "igGroup";
  RunnerSession bybit;
  bybit.strategyId = "by-s";
  bybit.broker = "bybit";
  return buildAccountSnapshot(rows, deals, {ig, bybit}, kPortfolioNow);
}

// Declared ahead of its definition further down, because the first test already needs it. Both
// stand in the same unnamed namespace of this source, so they are one function.
QStringList latinWords(const QString& text);

// Finds a widget by object name at any depth below the root. It returns a value, which rules out
// ASSERT: an unknown name records a failure and gives null back to the caller.
template <typename T>
T* child(QWidget& root, const char* name) {
  T* w = root.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Walks one desk through its life in a fixed order: nothing open, a snapshot arriving, a live
// trade raising the alert, the audit export, then two language changes. Later steps rely on
// earlier ones, above all on the EUR group still being selected, so a step cannot be moved without
// checking those after it.
TEST(PortfolioTab, BlottersAlertsAndTheLedgerOfEachCurrencyGroup) {
  TradeController chart;
  chart.setEpic("CS.D.EURUSD.CFD.IP");
  chart.setQuoteCurrency("USD");
  chart.setBroker(SupportedBroker::igGroup);
  chart.setTradingActive(true);
  // The only bar stands at 1.1, the entry price of the trade added below, so no price move
  // disturbs the 45000 EUR the alert and the pill are expected to show.
  const std::vector<Candle> bar = {Candle(kPortfolioNow, kPortfolioNow.add(minutes(1)), 1.1, 1.1, 1.1, 1.1, 1)};
  chart.feed().addAll(bar);
  PortfolioRiskManager::Sources sources;
  // Anything other than IG, an absent broker included, is answered with the USDT account.
  sources.account = [](std::optional<SupportedBroker> b) {
    return b == SupportedBroker::igGroup ? RiskAccount{"IG Group demo", "EUR"} : RiskAccount{"Bybit demo", "USDT"};
  };
  // The desk and the pill share this one manager, so a single trade change has to show up in both.
  auto risk = std::make_shared<PortfolioRiskManager>(nullptr, sources);
  Broadcast<AccountSnapshot> snapshots;
  PortfolioDeskController::Inputs inputs;
  // The desk gets a bare pointer. The broadcast is declared before the desk and the tab, so it is
  // destroyed after them.
  inputs.snapshots = &snapshots;
  inputs.risk = risk;
  inputs.now = [] { return kPortfolioNow; };
  auto desk = std::make_shared<PortfolioDeskController>(std::move(inputs));
  desk->setTableTab("trades");
  PortfolioTab tab(desk, PortfolioTab::Hooks{{}, [] { return kPortfolioNow; }});
  PortfolioRiskWarningWidget pill(risk, [] { return Language::en; });
  EXPECT_TRUE(pill.isHidden()) << "nothing open";

  const AccountSnapshot snapshot = twoCurrencies();
  snapshots.emit(snapshot);
  const DeskTradesModel* model = tab.blotterModel();
  // Reads the model anew on each call, so the same check can be repeated after each click. Columns
  // 0 and 1 hold the market and the broker.
  const auto brokersShown = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (int r = 0; r < model->rowCount(); ++r) {
      out.emplace_back(model->data(model->index(r, 0), Qt::DisplayRole).toString().toStdString(),
                       model->data(model->index(r, 1), Qt::DisplayRole).toString().toStdString());
    }
    return out;
  };
  using Rows = std::vector<std::pair<std::string, std::string>>;
  // No currency has been clicked yet: the EUR group is the one shown at the start.
  EXPECT_EQ(brokersShown(), (Rows{{"CS.D.EURUSD.CFD.IP", "IG Group Demo"}, {"CS.D.EURUSD.CFD.IP", "IG Group Demo"}}));
  child<QPushButton>(tab, "currency_USDT")->click();
  EXPECT_EQ(brokersShown(), (Rows{{"BTCUSDT", "Bybit Demo"}}));
  // Back to EUR, because the alert, the ledger and the deal counts below are those of this group.
  child<QPushButton>(tab, "currency_EUR")->click();
  EXPECT_TRUE(child<QPushButton>(tab, "rebalanceButton")->isHidden());
  EXPECT_TRUE(child<QPushButton>(tab, "stressButton")->isHidden());
  EXPECT_FALSE(child<QLabel>(tab, "allocationEmpty")->isHidden());
  EXPECT_TRUE(child<QWidget>(tab, "riskAlerts")->isHidden());

  // A registered chart's open virtual trade of 45 000 EUR.
  risk->registerController(chart);
  TradeList trades;
  trades.push_back(TradeOwner(new Trade("v1", "v1", "CS.D.EURUSD.CFD.IP", "-", 1.1, DealDirection::BUY, 45000, kPortfolioNow, "L", TradeType::projection)));
  chart.replaceActiveTrades(std::move(trades));
  QWidget* alerts = child<QWidget>(tab, "riskAlerts");
  // Checked straight after the change with no event loop run in between, so the update has to
  // arrive within the call itself.
  ASSERT_FALSE(alerts->isHidden());
  QStringList texts;
  for (const QLabel* l : alerts->findChildren<QLabel*>(QStringLiteral("riskAlert"))) texts << l->text();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.front().startsWith(QStringLiteral("High EUR Exposure"))) << texts.front().toStdString();
  EXPECT_FALSE(pill.isHidden());
  EXPECT_TRUE(pill.text().startsWith(QStringLiteral("Exp: EUR 45000"))) << pill.text().toStdString();
  // Two rows mean the EUR group is still selected; a fall back to USDT would leave one.
  EXPECT_EQ(brokersShown().size(), 2u) << "the risk tick keeps the chosen group";

  // The ledger of the group on screen, in each format.
  PortfolioAuditExportDialog* dialog = tab.openAuditExport();
  ASSERT_NE(dialog, nullptr);
  // The expected ledger is put together from the desk's state, not read from the dialog. With the
  // same scope and the same fixed time, the preview must equal the generator's text to the last
  // character in each format.
  AuditLedgerInput expected;
  expected.currency = "EUR";
  expected.figures = desk->state().selected()->figures;
  expected.trades = desk->state().selected()->blotter;
  ASSERT_EQ(expected.trades.size(), 2u);
  for (const auto& [button, format] : {std::pair{"auditFormat_json", AuditFormat::json}, std::pair{"auditFormat_txt", AuditFormat::formattedTranscript},
                                       std::pair{"auditFormat_csv", AuditFormat::csv}}) {
    child<QPushButton>(*dialog, button)->click();
    const std::string shown = child<QPlainTextEdit>(*dialog, "auditPreview")->toPlainText().toStdString();
    EXPECT_EQ(shown, generateAuditLedger(format, AuditScope::fullCompliancePack, expected, kPortfolioNow).content) << button;
  }
  delete dialog;

  // French and Russian: the desk's own texts follow the language, the figures stay.
  ScreenContext fr;
  fr.language = Language::fr;
  tab.applyContext(fr);
  EXPECT_EQ(child<QPushButton>(tab, "exportAudit")->text(), QStringLiteral("Exporter l'audit"));
  EXPECT_EQ(child<QPushButton>(tab, "tab_trades")->text(), QStringLiteral("Dernières transactions (2)"));
  // Qt takes a single & in a button text as the mark of a shortcut key and draws && as one &. The
  // text property returns the raw form, with both.
  EXPECT_EQ(child<QPushButton>(tab, "outcome_ALL")->text(), QStringLiteral("Tous P&&L")) << "an & shown, not a shortcut mark";
  ScreenContext ru;
  ru.language = Language::ru;
  tab.applyContext(ru);
  EXPECT_EQ(child<QPushButton>(tab, "account_ALL")->text(), QStringLiteral("Консолидированная СЧА"));
  for (int i = 0; i < 8; ++i) {
    const QString card = child<QLabel>(tab, ("kpi_" + std::to_string(i)).c_str())->text();
    QStringList english = latinWords(card);
    // VaR has three letters and one of them is lower case, so latinWords would report it as an
    // English word.
    english.removeAll(QStringLiteral("VaR"));
    EXPECT_TRUE(english.isEmpty()) << card.toStdString();
  }
  const QString metrics = child<QLabel>(tab, "blotterMetrics")->text();
  EXPECT_TRUE(latinWords(metrics).isEmpty()) << metrics.toStdString();
  EXPECT_EQ(tab.blotterModel()->headerData(7, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Время исполнения"));
  // The exposure alert reads in Russian too, with the book's figures.
  const auto alertTexts = alerts->findChildren<QLabel*>(QStringLiteral("riskAlert"));
  ASSERT_FALSE(alertTexts.isEmpty());
  for (const QLabel* l : alertTexts) {
    QStringList english = latinWords(l->text());
    // IG is all upper case and is not collected; Group is part of the broker's name and stays as
    // it is in any language.
    english.removeAll(QStringLiteral("Group"));
    EXPECT_TRUE(english.isEmpty()) << l->text().toStdString();
  }
  EXPECT_TRUE(alertTexts.front()->text().contains(QStringLiteral("45000 EUR"))) << alertTexts.front()->text().toStdString();
  EXPECT_EQ(brokersShown().size(), 2u);
  risk->unregisterController(chart);
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

TEST(PortfolioPlanners, RebalanceStagesWithoutSendingAndStressNamesItsLevel) {
  // Weights in percent on a total of 100000. Staging needs two things at once: targets that add up
  // to 100, and at least one that differs from its weight.
  PortfolioRebalanceDialog planner({{"Crypto", 60}, {"Equities", 40}}, 100000);
  auto* stage = planner.findChild<QPushButton*>(QStringLiteral("stageOrders"));
  ASSERT_NE(stage, nullptr);
  EXPECT_FALSE(stage->isEnabled()) << "targets equal to the weights: nothing to stage";
  planner.setTarget("Crypto", 50);
  EXPECT_FALSE(stage->isEnabled()) << "targets sum to 90";
  planner.setTarget("Equities", 50);
  ASSERT_TRUE(stage->isEnabled());
  const QString orders = planner.findChild<QLabel*>(QStringLiteral("rebalanceOrders"))->text();
  // From 60 to 50 percent is 10 percent of 100000, a sale of 10000; from 40 to 50 is a purchase of
  // the same size. Each order costs 5.00, which gives the 10.00 of the summary.
  EXPECT_EQ(orders, QStringLiteral("SELL / REDUCE Crypto 10000 (fee ~5.00)\nBUY Equities 10000 (fee ~5.00)\n"));
  EXPECT_TRUE(planner.findChild<QLabel*>(QStringLiteral("rebalanceSummary"))->text().endsWith(QStringLiteral("Est. fees 10.00")));
  stage->click();
  EXPECT_TRUE(planner.staged());
  EXPECT_EQ(stage->text(), QStringLiteral("Orders staged (not sent)"));
  planner.setTarget("Equities", 49);
  EXPECT_FALSE(planner.staged()) << "a new target clears the staged mark";

  PortfolioStressDialog stress({{"Equities", 100000}}, 100000);
  const auto level = [&] { return stress.findChild<QLabel*>(QStringLiteral("stressResult"))->text(); };
  // The whole 100000 sits in Equities, so the equity shock is also the loss of the portfolio in
  // percent. The levels include their bounds: -6.99 is still Optimal, while -7.0 already reads
  // Level 1.
  for (const auto& [shock, text] : {std::pair{-6.99, "Optimal"}, std::pair{-7.0, "Level 1 (-7%)"}, std::pair{-13.0, "Level 2 (-13%)"},
                                    std::pair{-20.0, "Level 3 (-20%)"}}) {
    stress.setShocks(StressShocks{shock, 0, 200});
    EXPECT_TRUE(level().contains(QString::fromLatin1(text))) << shock;
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

TEST(TradeAuditRows, ShowTheDealAsItWasRecorded) {
  // Close reason and close time are left unset on purpose of the checks below, which expect a
  // stock reason and the execution time in their place.
  DeskTrade loss;
  loss.dealId = "d-9";
  loss.symbol = "EURUSD";
  loss.brokerText = "IG Group Demo";
  loss.currency = "EUR";
  loss.direction = DealDirection::SELL;
  loss.size = 2;
  loss.entryPrice = 1.1;
  loss.closePrice = 1.2;
  loss.realizedPnL = -12.5;
  loss.realizedPnLPercent = -1.25;
  loss.executedAt = DateTime::utc(2026, 12, 29, 8, 0, 5);
  const auto rows = tradeAuditRows(loss);
  // Looks a row up by its label, so these checks do not depend on the order of the rows. Both
  // returns have to give a std::string, since the lambda's return type is deduced from them.
  const auto value = [&](const char* label) {
    for (const auto& [l, v] : rows) {
      if (l == label) return v;
    }
    return std::string("missing");
  };
  EXPECT_EQ(value("Direction"), "SELL (SHORT)");
  EXPECT_EQ(value("Entry Fill Price"), "1.1000");
  EXPECT_EQ(value("Position Size"), "2.0000");
  EXPECT_EQ(value("Net Realized P&L"), "EUR -12.50 (-1.25%)");
  EXPECT_EQ(value("Close Reason"), "Manual / Strategy Trigger");
  EXPECT_EQ(value("Execution Time"), "2026-12-29 08:00:05 UTC") << "no close time: the execution time";
  DeskTrade even = loss;
  even.direction = DealDirection::BUY;
  even.realizedPnL = 0;
  even.realizedPnLPercent = 0;
  even.closedAt = DateTime::utc(2026, 12, 29, 9, 30);
  even.closeReason = "TakeProfitReached";
  const auto rows2 = tradeAuditRows(even);
  EXPECT_EQ(rows2[2].second, "BUY (LONG)");
  // A zero result is signed in the money part but not in the percent part.
  EXPECT_EQ(rows2[6].second, "EUR +0.00 (0.00%)");
  // Here the rows are read by position, which pins their order: direction at index 2, result at 6,
  // close reason at 7, time at 8.
  EXPECT_EQ(rows2[7].second, "TakeProfitReached");
  EXPECT_EQ(rows2[8].second, "2026-12-29 09:30:00 UTC");
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Every text a window shows, in widget order: title, tooltip, labels, buttons, list items. Texts that
// carry only the trader's data (file name, asset classes, format names, the ledger itself) are left out.
std::vector<QString> shownTexts(QWidget& root) {
  // The order of the result matters: windows built by the same steps give lists that can be
  // compared index by index, one language against another.
  std::vector<QString> out = {root.windowTitle(), root.toolTip()};
  const auto add = [&](QWidget* w) {
    const QString name = w->objectName();
    if (name == QLatin1String("auditFileName") || name == QLatin1String("rebalanceAsset") || name.startsWith(QLatin1String("auditFormat_"))) return;
    if (auto* l = qobject_cast<QLabel*>(w)) out.push_back(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) out.push_back(b->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i));
    }
  };
  // findChildren returns descendants only, so the root is added by hand; a label or button used as
  // the root would otherwise lose its own text.
  add(&root);
  for (QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isWindow()) add(w);  // a tooltip's own window is not the pill's text
  }
  return out;
}

// Latin words with a lower-case letter (tickers, currencies and figures are upper case or digits).
QStringList latinWords(const QString& text) {
  QStringList words;
  static const QRegularExpression token(QStringLiteral("[A-Za-z0-9]+"));
  for (auto it = token.globalMatch(text); it.hasNext();) {
    const QString w = it.next().captured();
    if (w.size() >= 3 && !w.contains(QRegularExpression(QStringLiteral("[0-9]"))) && w != w.toUpper()) words << w;
  }
  return words;
}

// Builds the same list of windows once per language and compares them text by text with the
// English ones.
TEST(PortfolioDialogs, SpeakTheTradersLanguage) {
  TradeController chart;
  chart.setEpic("CS.D.EURUSD.CFD.IP");
  chart.setQuoteCurrency("USD");
  chart.setBroker(SupportedBroker::igGroup);
  chart.setTradingActive(true);
  const std::vector<Candle> bar = {Candle(kPortfolioNow, kPortfolioNow.add(minutes(1)), 1.1, 1.1, 1.1, 1.1, 1)};
  chart.feed().addAll(bar);
  PortfolioRiskManager::Sources sources;
  // The account is called IG, and so is the deal's broker below: a name with lower-case letters
  // would count as untranslated text in the Russian round.
  sources.account = [](std::optional<SupportedBroker>) { return RiskAccount{"IG", "EUR"}; };
  auto risk = std::make_shared<PortfolioRiskManager>(nullptr, sources);
  // The chart and its 45000 EUR trade give the exposure pill something to report, as it stays
  // hidden with nothing open.
  risk->registerController(chart);
  TradeList trades;
  trades.push_back(TradeOwner(new Trade("v1", "v1", "CS.D.EURUSD.CFD.IP", "-", 1.1, DealDirection::BUY, 45000, kPortfolioNow, "L", TradeType::projection)));
  chart.replaceActiveTrades(std::move(trades));

  DeskTrade deal;
  deal.dealId = "d-9";
  deal.symbol = "EURUSD";
  deal.brokerText = "IG";
  deal.currency = "EUR";
  deal.direction = DealDirection::SELL;
  deal.size = 2;
  deal.realizedPnL = -12.5;
  deal.executedAt = kPortfolioNow;
  AuditLedgerInput ledger;
  ledger.currency = "EUR";
  ledger.trades = {deal};

  Language language = Language::en;
  // Captures the language by reference, so each call builds its windows in the language set just
  // before it.
  const auto windows = [&] {
    std::vector<std::pair<std::string, std::unique_ptr<QWidget>>> w;
    w.emplace_back("audit export", std::make_unique<PortfolioAuditExportDialog>(ledger, [] { return kPortfolioNow; }, language));
    auto rebalance = std::make_unique<PortfolioRebalanceDialog>(WeightList{{"Crypto", 60}, {"Equities", 40}}, 100000, language);
    rebalance->setTarget("Crypto", 50);
    rebalance->setTarget("Equities", 50);
    w.emplace_back("rebalance with orders", std::move(rebalance));
    auto staged = std::make_unique<PortfolioRebalanceDialog>(WeightList{{"Crypto", 60}, {"Equities", 40}}, 100000, language);
    staged->setTarget("Crypto", 50);
    staged->setTarget("Equities", 50);
    staged->stage();
    w.emplace_back("rebalance staged", std::move(staged));
    w.emplace_back("rebalance balanced", std::make_unique<PortfolioRebalanceDialog>(WeightList{{"Crypto", 100}}, 100000, language));
    // One shock for each outcome, from Optimal down to Level 3, so the wording of all four is
    // compared.
    for (const double shock : {-3.0, -7.0, -13.0, -20.0}) {
      auto stress = std::make_unique<PortfolioStressDialog>(std::vector<StressPosition>{{"Equities", 100000}}, 100000, language);
      stress->setShocks(StressShocks{shock, 0, 200});
      w.emplace_back("stress " + std::to_string(shock), std::move(stress));
    }
    w.emplace_back("trade audit", std::unique_ptr<QWidget>(tradeAuditDialog(deal, language, nullptr)));
    // Drawn in English first: the language asked for when the tooltip is asked for is the one shown.
    auto pillLanguage = std::make_shared<Language>(Language::en);
    auto pill = std::make_unique<PortfolioRiskWarningWidget>(risk, [pillLanguage] { return *pillLanguage; });
    *pillLanguage = language;
    QEvent tip(QEvent::ToolTip);
    // sendEvent delivers at once and leaves the event with the caller, so a local object will do
    // and the pill has handled it when the call returns. No real hovering is needed.
    QCoreApplication::sendEvent(pill.get(), &tip);
    w.emplace_back("exposure pill", std::move(pill));
    return w;
  };

  // Built before the loop below changes the language; these windows stay alive as the reference
  // for both rounds.
  const auto english = windows();
  for (const auto& [name, window] : english) {
    QStringList words;
    for (const QString& t : shownTexts(*window)) words << latinWords(t);
    // Guards the test itself: a window from which no English word is collected would pass the
    // comparison below without anything being compared.
    EXPECT_FALSE(words.isEmpty()) << name << ": English words are what the check looks for";
  }
  for (const Language other : {Language::fr, Language::ru}) {
    language = other;
    const auto translated = windows();
    ASSERT_EQ(translated.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
      const std::string& name = english[i].first;
      const std::vector<QString> en = shownTexts(*english[i].second);
      const std::vector<QString> shown = shownTexts(*translated[i].second);
      // Stops at a different count, since the comparison by index below would pair unrelated texts
      // or run past the end.
      ASSERT_EQ(shown.size(), en.size()) << name;
      for (std::size_t k = 0; k < en.size(); ++k) {
        // Texts made of figures, tickers or currency codes may rightly be the same in each
        // language.
        if (latinWords(en[k]).isEmpty()) continue;
        EXPECT_NE(shown[k], en[k]) << name << " keeps its English text in " << static_cast<int>(other) << ": " << en[k].toStdString();
        // Only Russian can be held to having no Latin words. French is written in the same
        // letters, so there the check is limited to the text being different.
        if (other == Language::ru) {
          EXPECT_TRUE(latinWords(shown[k]).isEmpty()) << name << ": " << shown[k].toStdString();
        }
      }
    }
  }
  risk->unregisterController(chart);
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

TEST(DeskWrapGrid, WrapsItsCardsToTheWidth) {
  struct Case {
    int width, minCell, most, columns;
  };
  // Columns are the width divided by the smallest cell, rounded down, then kept between 1 and the
  // given maximum. 919 / 230 = 3.99 gives 3 and 920 gives exactly 4, so no gap between cells is
  // counted; 1280 / 230 = 5.6 is cut to 4; widths of 100 and 0 still give one column.
  for (const Case& c : {Case{1280, 230, 4, 4}, Case{919, 230, 4, 3}, Case{920, 230, 4, 4}, Case{500, 230, 4, 2}, Case{100, 230, 4, 1},
                        Case{0, 230, 4, 1}, Case{2000, 320, 3, 3}}) {
    EXPECT_EQ(DeskWrapGrid::columnsFor(c.width, c.minCell, c.most), c.columns) << c.width << " " << c.minCell;
  }
  DeskWrapGrid grid(230, 4);
  std::vector<QWidget*> cells;
  for (int i = 0; i < 8; ++i) cells.push_back(new QLabel(QString::number(i)));
  grid.setCells(cells);
  // Finds a card's place by asking the layout for it, not by working it out, so it shows where the
  // reflow really put it.
  const auto at = [&](int i) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid.grid()->getItemPosition(grid.grid()->indexOf(grid.cells()[static_cast<std::size_t>(i)]), &row, &column, &rows, &columns);
    return std::pair{row, column};
  };
  // 1000 / 230 gives 4 columns, so card 4 opens the second row. At 470 there are 2, and card 7
  // moves to row 7 / 2 = 3, column 7 % 2 = 1.
  grid.layoutFor(1000);
  EXPECT_EQ(at(3), (std::pair{0, 3}));
  EXPECT_EQ(at(4), (std::pair{1, 0}));
  EXPECT_EQ(at(7), (std::pair{1, 3}));
  grid.layoutFor(470);
  EXPECT_EQ(at(3), (std::pair{1, 1}));
  EXPECT_EQ(at(7), (std::pair{3, 1}));
  EXPECT_EQ(grid.grid()->count(), 8) << "each card once after a reflow";
  // New cards replace the old at once: the old ones leave the grid.
  QPointer<QWidget> old = grid.cells()[0];
  grid.setCells({new QLabel(QStringLiteral("one"))});
  EXPECT_EQ(grid.grid()->count(), 1);
  // Still alive at this point: the card is detached from its parent first and destroyed later, by
  // the deferred delete sent below.
  ASSERT_FALSE(old.isNull());
  EXPECT_EQ(old->parent(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull()) << "the old cards are deleted once the event loop has them";
}

TEST(AllocationDonut, RingWhileEmptyAndASliceEachClass) {
  QChartView view;
  // Returns the label of each slice, or a marker where the label is hidden. It also checks on each
  // call that the chart holds one series, so redrawing the same view has to replace the old one.
  const auto slices = [&] {
    const auto series = view.chart()->series();
    EXPECT_EQ(series.size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(series.value(0));
    EXPECT_NE(pie, nullptr);
    QStringList out;
    for (QPieSlice* s : pie ? pie->slices() : QList<QPieSlice*>{}) out << (s->isLabelVisible() ? s->label() : QStringLiteral("(ring)"));
    return out;
  };
  showAllocation(&view, {}, Language::en);
  EXPECT_EQ(slices(), QStringList{QStringLiteral("(ring)")});
  showAllocation(&view, {{"Crypto", 0}}, Language::en);
  EXPECT_EQ(slices(), QStringList{QStringLiteral("(ring)")}) << "no weight: still empty";
  showAllocation(&view, {{"Crypto", 30}, {"Equities", 10}, {"Bonds", 10}}, Language::ru);
  // The weights are turned into shares of their sum: 30 of 50 is 60%, 10 of 50 is 20%. Crypto and
  // Equities have Russian names here, while Bonds is shown as it was given.
  EXPECT_EQ(slices(), (QStringList{QStringLiteral("Крипто 60%"), QStringLiteral("Акции 20%"), QStringLiteral("Bonds 20%")}));
}

}  // namespace
}  // namespace zedevid

#include "app/support/screen_text_walk.h"

namespace zedevid {
namespace {

// Adds what the blotter shows (its headers and the cells of its rows) to the walked texts.
void addBlotterTexts(QWidget& root, text_walk::ShownTexts& texts) {
  // A table paints its cells from the model and has no child widget for them, so a walk over
  // widgets does not meet these texts. Tables hidden within the root are skipped.
  for (auto* view : root.findChildren<QTableView*>()) {
    if (!view->isVisibleTo(&root) || view->model() == nullptr) continue;
    const QAbstractItemModel& m = *view->model();
    const QString name = view->objectName();
    for (int c = 0; c < m.columnCount(); ++c) {
      // The key is built from the table's name and the position, not from the text, so a cell has
      // the same key in each language and can be matched with its English form.
      texts[name + QStringLiteral(".header%1").arg(c)] = m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      for (int r = 0; r < m.rowCount(); ++r) texts[name + QStringLiteral(".%1,%2").arg(r).arg(c)] = m.data(m.index(r, c), Qt::DisplayRole).toString();
    }
  }
}

// Every text of the desk, for a new user and for two currencies of which one account is not
// synchronised yet, reads in the screen's language; the blotter's broker and side words too.
TEST(PortfolioTab, EveryShownTextIsAWordOfTheScreensLanguage) {
  AccountSnapshot oneUnsynced = twoCurrencies();
  // This account gets no synchronisation time and no balance, which makes it the unsynchronised
  // one; with the demo mark off it is listed as Live.
  LinkedBrokerAccount binance;
  binance.broker = SupportedBroker::binance;
  binance.isDemo = false;
  std::vector<LinkedBrokerAccount> rows;
  for (const AccountFigures& a : oneUnsynced.accounts) rows.push_back(a.account);
  rows.push_back(binance);
  std::vector<AccountDeal> deals = oneUnsynced.deals;
  RunnerSession ig;
  ig.strategyId = "ig-s";
  ig.broker = "igGroup";
  RunnerSession bybit;
  bybit.strategyId = "by-s";
  bybit.broker = "bybit";
  // Rebuilt from the accounts and deals of the first snapshot plus the new account, with the
  // sessions stated again so that the deals still find their brokers.
  oneUnsynced = buildAccountSnapshot(rows, deals, {ig, bybit}, kPortfolioNow);
  const std::pair<const char*, AccountSnapshot> steps[] = {
      {"new user", buildAccountSnapshot(std::vector<LinkedBrokerAccount>{}, std::vector<AccountDeal>{}, {}, kPortfolioNow)},
      {"two currencies, one account not synchronised", oneUnsynced},
  };
  text_walk::Rules rules;
  // Ratio names and "Drawdown" are French words too; broker names are names.
  rules.shared = QRegularExpression(QStringLiteral("(?s)^(Sharpe / Sortino\\n.*|Drawdown\\n.*|IG Group|Bybit)$"));
  for (const auto& [name, snapshot] : steps) {
    // Each step gets its own broadcast, desk and tab, so the new user's screen leaves nothing
    // behind for the next one.
    Broadcast<AccountSnapshot> snapshots;
    PortfolioDeskController::Inputs inputs;
    inputs.snapshots = &snapshots;
    inputs.risk = std::make_shared<PortfolioRiskManager>(nullptr, PortfolioRiskManager::Sources{});
    inputs.now = [] { return kPortfolioNow; };
    auto desk = std::make_shared<PortfolioDeskController>(std::move(inputs));
    desk->setTableTab("trades");
    PortfolioTab tab(desk, PortfolioTab::Hooks{[] {}, [] { return kPortfolioNow; }});
    tab.resize(1280, 900);
    tab.show();
    snapshots.emit(snapshot);
    text_walk::ShownTexts english;
    // English has to come first: its texts are kept at the end of the round and serve as the
    // reference for French and Russian.
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      tab.applyContext(ScreenContext{l, nullptr});
      // Carries out pending deletions now, so widgets replaced by the language change are gone
      // before the walk and do not turn up with the previous language's text.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      text_walk::ShownTexts texts = text_walk::shownTexts(tab);
      addBlotterTexts(tab, texts);
      EXPECT_FALSE(texts.empty()) << name;
      for (const std::string& fault : text_walk::faults(texts, english, l, rules)) ADD_FAILURE() << name << ": " << fault;
      if (l == Language::en) english = texts;
    }
    if (std::string_view(name) == "new user") {
      EXPECT_FALSE(child<QPushButton>(tab, "linkBroker")->isHidden()) << "a new user is offered the broker linking";
      // The loop ended in Russian, so the tab is set back to English before its exact texts are
      // compared.
      tab.applyContext(ScreenContext{Language::en, nullptr});
      // Nothing measured: no figure reads as a measurement.
      EXPECT_EQ(child<QLabel>(tab, "kpi_0")->text(), QStringLiteral("Net Liquidity Value\n\u2014\nNo broker account linked yet"));
      // The other seven cards end in a dash on a line of its own, so a zero would fail here as
      // well.
      for (int i = 1; i < 8; ++i) {
        EXPECT_TRUE(child<QLabel>(tab, ("kpi_" + std::to_string(i)).c_str())->text().endsWith(QStringLiteral("\n\u2014"))) << i;
      }
    } else {
      EXPECT_TRUE(child<QPushButton>(tab, "linkBroker")->isHidden());
      tab.applyContext(ScreenContext{Language::en, nullptr});
      EXPECT_EQ(child<QLabel>(tab, "portfolioUnsynchronised")->text(),
                QStringLiteral("Not synchronised yet (no runner figures): Binance Live"));
    }
  }
}

}  // namespace
}  // namespace zedevid
