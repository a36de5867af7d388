// One frame of a divider drag in the workspace at 1440x900 with the chart, the side pane and the
// report shown: the strip's move, the containers' new geometry, the layouts it sets off and the
// paint of the whole body (goal: median <= 4 ms). The chart and the editor are stand-ins that fill
// their panes with a grid of rectangles; the report is the real panel with the backtester's key
// figures.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <cstdlib>
#include <utility>

#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "app/features/workspace/presentation/resizable_panels.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"

namespace zedevid {
namespace {

// Paints as much as a busy pane: a 40 x 20 grid of cells.
class BusyPane : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int w = std::max(width() / 40, 1);
    const int h = std::max(height() / 20, 1);
    for (int x = 0; x < 40; ++x) {
      for (int y = 0; y < 20; ++y) p.fillRect(x * w, y * h, w - 1, h - 1, QColor(20 + x * 3, 40, 60 + y * 5));
    }
  }
};

void send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void dragFrames(benchmark::State& state, const char* stripName, QPoint step) {
  QWidget window;
  window.resize(1440, 900);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* ticket = new BusyPane;
  auto* chart = new BusyPane;
  auto* left = new ResizableLeftPanel(ticket, chart);
  auto* editor = new BusyPane;
  auto* side = new ResizableSidePanel(left, editor, 0.35, [](double) {});
  auto* bottom = new ResizableBottomPanel(
      side,
      [](const BottomPanelCommands& commands, QWidget* parent) -> QWidget* {
        // The key figures only, as the window makes them.
        ReportCardFactories cards;
        cards.keyFigures = [](const ReportCardInput& in, QWidget* host) -> QWidget* {
          auto* grid = new BacktesterKpiGrid(host);
          grid->setLanguage(in.language);
          grid->setReport(in.report.get());
          return grid;
        };
        auto* report = new StrategyReportWidget(commands, [] {}, std::move(cards), parent);
        report->applyContext(ScreenContext{});
        report->showReport(BacktestReport(10000, {}));
        return report;
      },
      0.3, [](double) {});
  column->addWidget(bottom);
  window.show();
  QApplication::processEvents();
  QWidget* strip = bottom->findChild<QWidget*>(QString::fromLatin1(stripName));
  QPoint at = strip->mapToGlobal(strip->rect().center());
  send(strip, QEvent::MouseButtonPress, at, Qt::LeftButton);
  QPixmap frame(window.size());
  int sign = 1;
  for (auto _ : state) {
    at += step * sign;
    sign = -sign;
    send(strip, QEvent::MouseMove, at, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.render(&frame);
  }
  send(strip, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void BM_WorkspaceBottomDividerDragFrame(benchmark::State& state) { dragFrames(state, "bottomPanelGrabStrip", QPoint(0, 3)); }
void BM_WorkspaceSideDividerDragFrame(benchmark::State& state) { dragFrames(state, "sidePanelGrabStrip", QPoint(3, 0)); }

BENCHMARK(BM_WorkspaceBottomDividerDragFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WorkspaceSideDividerDragFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
