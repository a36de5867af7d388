#pragma once

// The result cards of one report, as the results tabs build them, for a report shown outside the
// backtester (the workspace's report panel): equity, drawdown, detailed statistics with the costs,
// the trade log and the Monte Carlo card.

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/backtester/domain/backtester_result_cards.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/report/backtest_report.h"

class QLabel;
class QProgressBar;
class QChartView;

namespace zedevid {

class BacktesterProgressBar;

struct MonteCarloFanChartState;

struct ReportCardInputs {
  std::shared_ptr<const BacktestReport> report;
  std::string currency = "USD";
  Language language = Language::en;
};

// The benchmark toggle calls `toggleBenchmark`; the caller builds the card again with the flag flipped.
QWidget* equityCardFor(const ReportCardInputs& in, bool showBenchmark, const std::function<void()>& toggleBenchmark,
                       QWidget* parent);
QWidget* drawdownCardFor(const ReportCardInputs& in, QWidget* parent);
// None for a report without trades.
QWidget* statsCardFor(const ReportCardInputs& in, QWidget* parent);
// `openTrades` head the rows; a row's button calls `onSelect` with its trade, or opens its details
// without one. Without `exportJournal` the card has no CSV button.
QWidget* tradeLogCardFor(const ReportCardInputs& in, const std::vector<Trade>& openTrades, const std::function<void()>& exportJournal,
                         const std::function<void(const Trade&)>& onSelect, QWidget* parent);

// The Monte Carlo card of one report: its head (the question and the run button, the progress, or
// the result's figures and fan chart) changes in place; the distribution and the sides follow the report.
class BacktesterMonteCarloCard : public QFrame {
 public:
  BacktesterMonteCarloCard(ReportCardInputs inputs, std::function<void()> run, QWidget* parent = nullptr);
  void showRun(std::shared_ptr<const MonteCarloResult> result, bool running, int done);
  // Moves the running head's bar and count, nothing else.
  void setProgress(int done);

 private:
  // The head's three appearances, each made when first needed and kept: a relaunch and its result
  // only set the texts that changed and hand the fan its new lines.
  enum Appearance { idle = 0, running = 1, result = 2 };
  QWidget* makeHead(Appearance a, const MonteCarloResult* result, int done);
  void updateResultHead(const MonteCarloResult& result);
  void prepareRunningHead();
  // The fan's lines for `result`, reduced and made into the chart's points off the window's thread.
  void prepareFan(std::shared_ptr<const MonteCarloResult> result);
  void fillFanChart(QWidget* slot);

  struct Box {
    QPointer<QLabel> icon;
    QPointer<QLabel> value;
    QPointer<QLabel> note;
    CardTone tone;
  };
  struct FanLines;

  ReportCardInputs in_;
  std::function<void()> run_;
  QPointer<QWidget> top_;
  QPointer<QWidget> heads_[3];
  int shownHead_ = -1;
  // The appearance asked for last, shown on a later turn.
  int wantedHead_ = -1;
  QPointer<QWidget> fanSlot_;
  bool fanSlotShown_ = false;
  std::vector<Box> boxes_;
  std::shared_ptr<const FanLines> fan_;
  std::shared_ptr<const MonteCarloResult> fanFor_;
  QPointer<QChartView> fanView_;
  QPointer<BacktesterProgressBar> bar_;
  QPointer<QLabel> count_;
};

}  // namespace zedevid
