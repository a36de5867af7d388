// The desk's blotter on the offscreen platform at 1440x900: 100,000 deals of one currency group in
// the virtual table model, scrolled a page at a time, each frame painted. Goal: a frame within
// 16 ms at the 99th percentile (`frameP99Ms`); memory is the process's high-water mark (`peakMB`).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/features/portfolio/presentation/portfolio_tab.h"

namespace zedevid {
namespace {

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BlotterScroll(benchmark::State& state) {
  std::vector<DeskTrade> rows(100'000);
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    DeskTrade& t = rows[i];
    t.dealId = "deal-" + std::to_string(i);
    t.symbol = i % 2 == 0 ? "BTCUSDT" : "ETHUSDT";
    t.brokerText = "Bybit Demo";
    t.currency = "USDT";
    t.entryPrice = 100 + static_cast<double>(i % 17);
    t.closePrice = t.entryPrice + 1;
    t.realizedPnL = 1;
    t.executedAt = DateTime::utc(2026, 1, 1).add(minutes(static_cast<std::int64_t>(i)));
    order[i] = i;
  }
  DeskTradesModel model;
  model.reset(std::move(rows), std::move(order));
  QTableView view;
  view.setModel(&model);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  QScrollBar* bar = view.verticalScrollBar();
  std::vector<double> frames;
  int at = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    at = (at + bar->pageStep()) % std::max(1, bar->maximum());
    bar->setValue(at);
    view.viewport()->repaint();
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) state.counters["frameP99Ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_BlotterScroll)->Iterations(300)->Unit(benchmark::kMillisecond);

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
