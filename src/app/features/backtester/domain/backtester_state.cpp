/*
 * Turns the frozen record of a run and its finished report into what gets shown and exported:
 * audit metadata, file names, the candle CSV and the texts of the key figures grid. The functions
 * share no state and work from their arguments alone, so the same input gives the same output.
 * Fallbacks are applied here, so an unnamed strategy or a null report still yields a complete
 * result. The export names are built from common pieces: a cleaned name, the resolution's short
 * code and, for the journal and the audit bundle, a time stamp.
 */
#include "app/features/backtester/domain/backtester_state.h"

#include <cmath>

#include "domain/core/number_text.h"
#include "domain/history/candle_cache_csv.h"
#include "domain/models/chart/resolution_row_code.h"

namespace zedevid {

// Empty texts get a placeholder, so the bundle does not carry a blank id, name or epic. Enums are
// stored by name rather than by number.
BacktestAuditMetadata BacktestRunRecord::auditMetadata() const {
  BacktestAuditMetadata meta;
  meta.strategyId = strategyId.empty() ? "custom" : strategyId;
  meta.strategyName = strategyName.empty() ? "Custom Backtest" : strategyName;
  meta.epic = epic.empty() ? "CUSTOM" : epic;
  meta.resolution = std::string(enumName(resolution));
  meta.broker = std::string(enumName(broker));
  // Start and end each test the same optional, so the two dates come from one range and are not
  // mixed.
  meta.startDate = testedRange ? testedRange->start : startDate;
  meta.endDate = testedRange ? testedRange->end : endDate;
  meta.slippagePips = slippagePips;
  meta.commissionPerTrade = commissionPerTrade;
  meta.intraBarCollisionPolicy = std::string(enumName(intraBarCollisionPolicy));
  meta.pyramiding = pyramiding;
  for (const IncompleteTimeframe& t : incompleteTimeframes) {
    meta.incompleteTimeframes.push_back(
        {std::string(enumName(t.timeframe)), t.candlesPerBar, static_cast<std::int64_t>(t.candles)});
  }
  return meta;
}

// The ids are matched exactly, case included, and are the same ones the basket picker's preset
// chips carry. With three assets of weight 1.0 each, every asset has a displayed share of 33.3 %.
std::optional<std::vector<PortfolioAssetConfig>> presetBasket(std::string_view presetId) {
  if (presetId == "forex_majors") {
    return std::vector<PortfolioAssetConfig>{{"CS.D.EURUSD.TODAY.IP", 1.0, "EUR/USD"},
                                             {"CS.D.GBPUSD.TODAY.IP", 1.0, "GBP/USD"},
                                             {"CS.D.USDJPY.TODAY.IP", 1.0, "USD/JPY"}};
  }
  if (presetId == "us_indices") {
    return std::vector<PortfolioAssetConfig>{{"IX.D.SPTRD.MONTH1.IP", 1.0, "US 500"},
                                             {"IX.D.NASDAQ.MONTH1.IP", 1.0, "US Tech 100"},
                                             {"IX.D.DOW.MONTH1.IP", 1.0, "Wall Street 30"}};
  }
  if (presetId == "commodities") {
    return std::vector<PortfolioAssetConfig>{{"CS.D.CFDGOLD.TODAY.IP", 1.0, "Spot Gold"},
                                             {"CC.D.CL.USS.IP", 1.0, "Crude Oil"},
                                             {"CS.D.CFDSILVER.TODAY.IP", 1.0, "Spot Silver"}};
  }
  // An unknown id gives no value rather than an empty list, so a caller can tell it from a basket
  // without assets.
  return std::nullopt;
}

std::string backtestResolutionCode(Resolution resolution) { return std::string(resolutionShortLabel(resolution)); }

// An unnamed strategy becomes "strategy" before cleaning. The name alone passes through
// safeFileName; the other pieces are appended as they are.
std::string tradeJournalFileName(std::string_view strategyName, Resolution resolution, DateTime localTime) {
  return safeFileName(strategyName.empty() ? "strategy" : strategyName) + "_trade_journal_" +
         backtestResolutionCode(resolution) + "_" + exportTimeStamp(localTime) + ".csv";
}

std::string auditBundleFileName(std::string_view strategyName, Resolution resolution, DateTime localTime) {
  return safeFileName(strategyName.empty() ? "strategy" : strategyName) + "_audit_bundle_" +
         backtestResolutionCode(resolution) + "_" + exportTimeStamp(localTime) + ".json";
}

// Only an absent name becomes "candles"; a present but empty one is passed on as it is. There is
// no time stamp, so two exports of the same dataset and resolution get the same name.
std::string candleExportFileName(const std::optional<std::string>& datasetName, Resolution resolution) {
  return safeFileName(datasetName ? *datasetName : "candles") + "_" + backtestResolutionCode(resolution) + ".csv";
}

std::string candlesToCsv(const std::vector<Candle>& candles) { return writeCandleCacheCsv(candles); }

// Accepts null: each report read is guarded, and the figures then come out as zeros, "0.00" and
// "N/A".
BacktesterKpiGridState BacktesterKpiGridState::fromReport(const BacktestReport* report) {
  BacktesterKpiGridState s;
  const std::size_t trades = report != nullptr ? report->trades().size() : 0;
  s.netPnl = report != nullptr ? report->netPnl() : 0.0;
  const double capital = report != nullptr ? report->initialCapital() : 50'000.0;
  // A capital of 0 or less gives 0 % instead of a division by zero. A net result of 250 on 10,000
  // gives 2.5.
  s.netPnlPercent = capital > 0 ? s.netPnl / capital * 100.0 : 0.0;
  s.winRatePercent = report != nullptr ? report->winRate() * 100.0 : 0.0;
  s.winningTrades = report != nullptr ? report->profitableTradesCount() : 0;
  s.losingTrades = report != nullptr ? report->losingTradesCount() : 0;
  // The order matters: without trades the text is "0.00" whatever the report's factor is, and only
  // then is an infinite factor shown as the infinity sign instead of being formatted as a number.
  if (report == nullptr || trades == 0) {
    s.profitFactorText = "0.00";
  } else if (std::isinf(report->profitFactor())) {
    s.profitFactorText = "\u221E";
  } else {
    s.profitFactorText = toStringAsFixed(report->profitFactor(), 2);
  }
  // The absolute value makes the grid show a positive depth whichever sign the report uses.
  s.maxDrawdownPercent = report != nullptr ? std::abs(report->maxEquityDrawdownPercent()) : 0.0;
  s.totalTrades = static_cast<std::int64_t>(trades);
  // A net result of exactly 0 counts as profitable.
  s.isProfitable = s.netPnl >= 0;
  // With fewer than two trades all three ratios read "N/A", so a single trade shows a profit
  // factor but no ratios.
  if (report == nullptr || trades < 2) {
    s.sharpeText = s.sortinoText = s.calmarText = "N/A";
  } else {
    s.sharpeText = toStringAsFixed(report->sharpeRatio(), 2);
    s.sortinoText = report->formattedSortinoRatio();
    s.calmarText = report->formattedCalmarRatio();
  }
  return s;
}

// The comparisons are strict: 699 gives 2 columns, 700 gives 3 and 1100 gives 6.
int kpiGridColumns(int width) {
  if (width < 700) return 2;
  if (width < 1100) return 3;
  return 6;
}

}  // namespace zedevid
