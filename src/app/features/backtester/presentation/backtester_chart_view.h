#pragma once

// The "Chart & Orders" tab: the last run's candles with its orders, under a header with a legend.
// It builds the run's chart once when it is created and holds it (and through it the run) until it
// is dropped; the tab drops it on leaving and builds it again on coming back. Without a run it
// shows a notice instead.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/l10n/language.h"
#include "app/features/backtester/domain/backtest_chart.h"

namespace zedevid {

// Makes the widget that draws a finished chart; the window gives it.
using BacktestChartCanvasFactory = std::function<QWidget*(std::shared_ptr<chart::Chart> chart, QWidget* parent)>;

class BacktesterChartView : public QWidget {
 public:
  BacktesterChartView(std::shared_ptr<const BacktestRun> run, const BacktestChartCanvasFactory& canvas, Language language,
                      QWidget* parent = nullptr);
  // The chart's entry; null without a run or when the build failed.
  const std::shared_ptr<BacktestChartController>& entry() const { return entry_; }
  // The generation shown (0 without a run).
  std::uint64_t generation() const { return generation_; }

 private:
  std::shared_ptr<BacktestChartController> entry_;
  std::uint64_t generation_ = 0;
};

}  // namespace zedevid
