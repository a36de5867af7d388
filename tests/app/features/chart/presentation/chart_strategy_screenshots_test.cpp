// Pictures for a look under the offscreen platform: a chart running the example strategy (its
// entries, signals and closes marked) with the crosshair, in each language and at two window sizes.
// Written only when ZEDEVID_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/features/chart/application/chart_strategy_binding.h"
#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

using namespace chart_testing;

// Renders six pictures, one for each pair of size and language. Each round builds its own Fixture,
// so no candles, simulations or indicators carry over from the last. The strategy's indicator
// settings reach the controller before the candles are loaded, and the binding gets the strategy
// after them. Loop runs and polls then alternate before the canvas is created and grabbed. With no
// folder named, the test is skipped before anything is read or built.
TEST(ChartStrategyScreenshots, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "ZEDEVID_SCREENSHOT_DIR is not set";
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  const StrategyByMarket strategy = StrategyByMarket::fromMap(decodeJson(text.str()));
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1440, 900}}) {
    for (const Language language : {Language::en, Language::fr, Language::ru}) {
      Fixture f;
      std::vector<Candle> candles;
      for (int i = 0; i < 600; ++i) {
        const DateTime open = kTen.subtract(minutes(599 - i));
        // Two sine waves of different period keep the close between 93 and 107 and turn it again
        // and again, which gives the averages something to cross.
        const double c = 100 + 5 * std::sin(i / 9.0) + 2 * std::sin(i / 3.7);
        candles.emplace_back(open, open.add(minutes(1)), c - 0.3, c + 0.8, c - 0.8, c, 5);
      }
      ChartStrategyContext context;
      context.panels = [] { return std::optional<chart::SignalPanels>(chart::SignalPanels{true, false, false}); };
      ChartStrategyBinding binding(*f.controller, f.loop, context);
      f.controller->updateIndicators(strategy.indicatorSettings());
      f.load(candles);
      binding.updateStrategy(strategy);
      // Each round runs the queued loop work before it polls, so anything one poll queues gets its
      // turn in the next round.
      for (int i = 0; i < 4; ++i) {
        f.loop.runPending();
        binding.pollSimulations(true);
      }
      // The deleter does nothing because the fixture owns the controller; the canvas is declared
      // later and so goes first.
      ChartCanvas canvas(std::shared_ptr<ChartController>(f.controller.get(), [](ChartController*) {}));
      canvas.setLanguage(language);
      canvas.resize(width, height);
      canvas.show();
      QApplication::processEvents();
      const QPointF at(width * 0.55, height * 0.4);
      QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&canvas, &move);
      QApplication::processEvents();
      canvas.grab().save(QString::fromStdString(std::string(dir) + "/chart-strategy-" + std::to_string(width) + "-" +
                                                std::string(languageCode(language)) + ".png"));
    }
  }
}

}  // namespace
}  // namespace zedevid
