// The deal ticket's per-keystroke work: the three boxes parsed, the levels and money computed, the
// costs read from the broker tables and every figure written as text (goal: median <= 20 us on one
// core); the panel's whole update offscreen, its labels set and the panel painted (goal <= 3 ms);
// and one order through the ticket's checks, the request, the workspace's guards and the pre-trade
// rules up to the markets service's refusal (goal: median <= 20 us).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <cstdlib>

#include "app/core/theme/app_theme_style.h"
#include "app/features/market_data/application/markets_service.h"
#include "app/features/market_data/domain/market_detail_rules.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/chart/domain/deal_ticket.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// The ticket is timed at three depths. The first benchmark calls the parsing, calculation and
// formatting functions directly, the second types into a real DealTicketPanel, and the third takes
// an order through checkDealTicketOrder, buildDealTicketRequest and placeOtcOrder in turn. Each
// prepares its market and inputs before its timed loop. The first two cycle through these quantity
// texts, so the input changes from one iteration to the next, and one text in four uses a decimal
// comma.
const char* const kTexts[] = {"0.5", "0,25", "1.75", "2"};

void BM_TicketEstimatePerKeystroke(benchmark::State& state) {
  const MarketDetail detail = marketDetailFromRules("EURUSD", SupportedBroker::igGroup);
  BrokerExecutionCostModel costs;
  // A fixed time keeps the cost calculation on the same inputs in each run.
  const DateTime now = DateTime::utc(2024, 5, 7, 10);
  DealTicketState s;
  s.stopDistance = 20;
  s.limitDistance = 30;
  std::size_t i = 0;
  for (auto _ : state) {
    // The 4 must match the size of kTexts; a larger number would read past its end.
    s.quantity = DealTicketUtils::parseDouble(kTexts[i++ % 4], 0.1);
    s = s.withStopValue(DealTicketUtils::parseDouble("20"));
    s = s.withLimitValue(DealTicketUtils::parseDouble("30"));
    const auto calc = DealTicketOrderCalculation::compute(SupportedBroker::igGroup, &detail.instrument(), s, 1.08502, 1.08494);
    const auto fees = DealTicketFeesBreakdown::calculate(SupportedBroker::igGroup, s.direction, &detail.instrument(),
                                                         &detail.snapshot(), s.quantity, 1.08502, 1.08494, costs, now);
    // Joining the texts into one string lets the single DoNotOptimize below keep all the
    // formatting work alive.
    std::string texts = calc.stopLevelText + calc.limitLevelText + calc.valuePerPointText + calc.riskRewardRatioStr() +
                        DealTicketUtils::formatPrice(calc.maxLoss) + DealTicketUtils::formatPrice(calc.maxGain);
    for (const auto& amount : {fees.margin, fees.openingCost, fees.closingCost, fees.overnightFunding, fees.totalCost}) {
      texts += dealTicketMoneyText(amount, fees.currencySymbol, Language::en);
    }
    benchmark::DoNotOptimize(texts);
  }
}
BENCHMARK(BM_TicketEstimatePerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_OffscreenPanelUpdate(benchmark::State& state) {
  CandlesFeed feed(100);
  const DateTime t = DateTime::utc(2024, 5, 7, 10);
  // Gives the feed a price before the panel is built on it.
  feed.onNewCandle(Candle(t, t.add(minutes(1)), 1.0849, 1.0851, 1.0848, 1.0850, 3, 1.08502, 1.08494), Resolution::MINUTE);
  DealTicketInputs inputs;
  inputs.broker = SupportedBroker::igGroup;
  inputs.epic = "EURUSD";
  inputs.marketDetail = marketDetailFromRules("EURUSD", SupportedBroker::igGroup);
  // Reads the detail set on the line above, so the two must stay in this order.
  inputs.limits = DealTicketLimits::fromDetail(inputs.broker, &*inputs.marketDetail);
  // A plain pointer: the feed is declared before the panel and so outlives it.
  inputs.feed = &feed;
  DealTicketPanel panel(std::move(inputs), [] {}, [](const CreatePositionRequest&, auto done) { done(std::nullopt); });
  panel.applyContext({Language::en, &obsidianHybridStyle()});
  panel.resize(340, 720);
  panel.show();
  // Delivers the events queued by show(), so that first-time setup is not charged to the first
  // iteration.
  QApplication::processEvents();
  // Found by object name. If the panel's name for the box changed, this would be null and the loop
  // would dereference it.
  auto* quantity = panel.findChild<QLineEdit*>(QStringLiteral("ticketQuantity"));
  std::size_t i = 0;
  for (auto _ : state) {
    // A keystroke: the box's text, the state, the estimate, and the panel painted.
    quantity->setText(QString::fromLatin1(kTexts[i++ % 4]));
    // setText() emits textChanged but not textEdited, which Qt keeps for edits by the user, so the
    // signal is sent by hand.
    Q_EMIT quantity->textEdited(quantity->text());
    // grab() renders the panel before it returns, which puts the painting inside the measured
    // time.
    QPixmap painted = panel.grab();
    benchmark::DoNotOptimize(painted);
  }
}
BENCHMARK(BM_OffscreenPanelUpdate)->Unit(benchmark::kMillisecond);

void BM_PreTradeValidationPlusGuards(benchmark::State& state) {
  // The loop, the gateway and the repository each feed the next. Declared ahead of the controller,
  // they are destroyed after it.
  ManualEventLoop loop;
  SupabaseService gateway(loop);
  MarketsRepository repository(gateway, [] { return std::optional<SupportedBroker>(SupportedBroker::binance); });
  BrokerWorkspaceParams params;
  params.broker = SupportedBroker::binance;
  params.isDemo = false;
  BrokerWorkspaceController::Deps deps;
  // A known false, not an empty optional; with the connected status below, it lets the order get
  // past these guards.
  deps.gate.readOnly = [] { return std::optional<bool>(false); };
  deps.gate.connection = [] { return ConnectionStatus::connected; };
  deps.gate.markets = std::make_shared<MarketsService>(repository);
  BrokerWorkspaceController controller(params, std::move(deps));
  MarketData::Fields btc;
  btc.epic = "BTCUSDT";
  controller.addMarket(MarketData(std::move(btc)));
  // Dereferences an optional, so the market must have been added first.
  const MarketDetail& detail = *controller.state().activeMarketDetail;
  DealTicketState s;
  // Twice the minimum of 0.001 set in the check, so the order is not too small.
  s.quantity = 0.002;
  s.stopDistance = 20;
  const DealTicketUnits units = dealTicketUnits(SupportedBroker::binance, &detail.instrument(), "BTCUSDT", 64000);
  std::size_t refused = 0;
  for (auto _ : state) {
    DealTicketCheck check;
    check.broker = SupportedBroker::binance;
    check.state = &s;
    check.ask = 64000.5;
    check.bid = 63999.5;
    check.minQuantity = 0.001;
    check.units = units;
    // A refusal here is counted but does not stop the iteration: the request is still built and
    // placed, so one pass can add 2 to refused.
    if (checkDealTicketOrder(check, Language::en)) ++refused;
    const CreatePositionRequest request =
        buildDealTicketRequest(SupportedBroker::binance, &detail.instrument(), "BTCUSDT", s, 64000.5, 63999.5);
    controller.placeOtcOrder(request, [&refused](OtcOrderResult result) { refused += result.ok ? 0 : 1; });
  }
  benchmark::DoNotOptimize(refused);
}
BENCHMARK(BM_PreTradeValidationPlusGuards)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  // The final 0 keeps a platform already set in the environment, so another one can be chosen from
  // outside. It has to run before the QApplication is constructed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Takes the Qt options it recognises out of argv, leaving the rest for the benchmark library.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
