/*
 * Packs each candle into a row number, which codes the plots and their colours, and up to three
 * values. `calculateRow` does this for one candle and `calculateRowsPass` for the whole feed; both
 * drive the same calculator and must number rows alike, because `rowPlots` is the one place that
 * turns a number back into plots. A changed input goes through the binding table, which corrects
 * the settings and then hands them to the calculator.
 */
#include "domain/indicators/trend/profit_maximizer.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

constexpr SharedColor kAverage{0xFF0585E1};
constexpr SharedColor kGreen{0xFF4CAF50};
constexpr SharedColor kProfitMaximizerRed{0xFFFF0000};

}  // namespace

ProfitMaximizer::ProfitMaximizer(std::int64_t id, Settings settings, std::shared_ptr<RollingPM> calculator)
    : IndicatorKind(IndicatorName::profitMaximizer, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ProfitMaximizer> ProfitMaximizer::make(std::int64_t id, const std::vector<InputIndicator>& inputs) {
  // The saved values reach the calculator through the inputs, which clamp them to their bounds.
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::profitMaximizer);
  return Indicator::create<ProfitMaximizer>(inputs, id, Settings{}, std::make_shared<RollingPM>());
}

std::vector<InputIndicator> ProfitMaximizer::defaultInputs() { return default_inputs::profitMaximizer(); }

const ProfitMaximizer::Bindings& ProfitMaximizer::inputBindings() {
  // Captures nothing and takes the indicator as its argument, so the one static table below serves
  // every instance.
  const After reconfigure = [](ProfitMaximizer& k) {
    Settings& s = k.settings_;
    // The corrected values are written back before the calculator is configured, so that both hold
    // the same ones: a stored length of 0 becomes 1 in each.
    s.atrLength = setting_checks::atLeast(s.atrLength, 1, IndicatorName::profitMaximizer, "atrLength");
    s.smoothLength = setting_checks::atLeast(s.smoothLength, 1, IndicatorName::profitMaximizer, "smoothLength");
    s.atrMultiplier = setting_checks::atLeast(s.atrMultiplier, 0.0, IndicatorName::profitMaximizer, "atrMultiplier");
    // The fields are filled by position, and their order is not that of the settings struct; a
    // swapped pair of numbers or of flags would still compile.
    k.calculator_->reconfigure(PmConfig{s.atrLength, s.atrMultiplier, s.candleSource, s.changeAtrCalculationMethod,
                                        s.normalizeAtr, s.smoothLength, s.smoothType});
  };
  static const Bindings table{
      bind("candleSource", &Settings::candleSource, reconfigure),
      bind("atrLength", &Settings::atrLength, reconfigure),
      bind("atrMultiplier", &Settings::atrMultiplier, reconfigure),
      bind("smoothType", &Settings::smoothType, reconfigure),
      bind("smoothLength", &Settings::smoothLength, reconfigure),
      bind("changeAtrCalculationMethod", &Settings::changeAtrCalculationMethod, reconfigure),
      bind("normalizeAtr", &Settings::normalizeAtr, reconfigure),
  };
  return table;
}

SharedColor ProfitMaximizer::getDefaultCurveColor(std::string_view curveName) const {
  if (curveName == "Moving Avg Line") return kAverage;
  // Red is only the default here: `rowPlots` draws the line green on rows whose average is above
  // it.
  if (curveName == "PMax") return kProfitMaximizerRed;
  if (curveName == "Buy") return kGreen;
  if (curveName == "Sell") return kProfitMaximizerRed;
  return Indicator::getDefaultCurveColor(curveName);
}

// The fill finds its two edges by name, so these must stay equal to the plot titles in `rowPlots`.
std::vector<Fill> ProfitMaximizer::fills() const {
  return {Fill("Moving Avg Line", "PMax", std::nullopt, SharedColor(0x264CAF50), SharedColor(0x26F44336), false, true,
               "PMax Highlighter")};
}

void ProfitMaximizer::resetState() {
  // The copies share this calculator, so clearing it empties it for them too.
  calculator_->clear();
  Indicator::resetState();
}

// Rows: 0 before the first value; else 1 + 1 for a PMax under its average (green) + 2 for a buy label
// + 4 for a sell label.
bool ProfitMaximizer::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                   RowValues& out) {
  RollingPM& pm = *calculator_;
  pm.add(FeedIndexInput{feed, index, isNewCandle});
  if (!pm.isInitialized()) {
    // Two empty values, one for each line that `rowPlots` lists for row 0.
    out.set(0, {std::nullopt, std::nullopt});
    return true;
  }
  const std::optional<double> ma = pm.maVg();
  const std::optional<double> pMax = pm.pMax();
  // A label needs the committed direction to be the opposite one, so a direction with no opposite
  // before it gives none.
  const bool buy = pm.dir() == TradingSignal::buy && pm.committedDir() == TradingSignal::sell;
  const bool sell = !buy && pm.dir() == TradingSignal::sell && pm.committedDir() == TradingSignal::buy;
  // An average of 105 over a PMax of 100 with a buy gives 1 + 1 + 2 = 4; an average of 95 with a
  // sell gives 1 + 0 + 4 = 5. Equal lines count as not above.
  out.use(1 + (ma && pMax && *ma > *pMax ? 1U : 0U) + (buy ? 2U : 0U) + (sell ? 4U : 0U));
  out.setAt(0, ma);
  out.setAt(1, pMax);
  // Buy and sell exclude each other, so both use slot 2. With a PMax of 200 the buy label sits at
  // 199 and the sell label at 201.
  if (buy) out.setAt(2, pMax ? std::optional<double>(*pMax * 0.995) : std::nullopt);
  if (sell) out.setAt(2, pMax ? std::optional<double>(*pMax * 1.005) : std::nullopt);
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool ProfitMaximizer::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingPM& pm = *calculator_;
  candleRunsPass<3>(feed, rows, [&](std::int64_t index, const Candle&, RowRuns<3>& runs) {
    pm.add(FeedIndexInput{feed, index, true});
    // The runs take values as raw bits, so a missing value needs its own pattern.
    constexpr std::uint64_t kNone = PlotHistory::bitsOf(std::nullopt);
    if (!pm.isInitialized()) {
      // A run has a fixed width of three, so unlike in `calculateRow` the label column is filled
      // even when there is no label.
      runs.add(0, {kNone, kNone, kNone});
      return;
    }
    const std::optional<double> ma = pm.maVg();
    const std::optional<double> pMax = pm.pMax();
    const bool buy = pm.dir() == TradingSignal::buy && pm.committedDir() == TradingSignal::sell;
    const bool sell = !buy && pm.dir() == TradingSignal::sell && pm.committedDir() == TradingSignal::buy;
    // A signal's label beside the lines, off the PMax line by half a percent.
    std::uint64_t label = kNone;
    if (buy) label = PlotHistory::bitsOf(pMax ? std::optional<double>(*pMax * 0.995) : std::nullopt);
    if (sell) label = PlotHistory::bitsOf(pMax ? std::optional<double>(*pMax * 1.005) : std::nullopt);
    // Must stay the same sum as in `calculateRow`, or a candle would change its look depending on
    // which of the two worked it out.
    runs.add(1 + (ma && pMax && *ma > *pMax ? 1U : 0U) + (buy ? 2U : 0U) + (sell ? 4U : 0U),
             {PlotHistory::bitsOf(ma), PlotHistory::bitsOf(pMax), label});
  });
  return true;
}

// Gives only the look of a row, hence the empty values. The order of the plots has to follow the
// value slots: average, PMax, label.
PlotList ProfitMaximizer::rowPlots(std::uint32_t row) const {
  PlotList plots;
  plots.reserve(3);
  if (row == 0) {
    plots.emplace_back(PlotLine("Moving Avg Line", std::nullopt, kAverage, 1.0));
    plots.emplace_back(PlotLine("PMax", std::nullopt, kProfitMaximizerRed, 1.0));
    return plots;
  }
  // Without the 1 that sets these rows apart from row 0, the three flags remain: row 4 leaves 3, a
  // green PMax with a buy label, and row 5 leaves 4, a red one with a sell label.
  const std::uint32_t bits = row - 1;
  plots.emplace_back(PlotLine("Moving Avg Line", std::nullopt, kAverage, 1.0));
  plots.emplace_back(PlotLine("PMax", std::nullopt, (bits & 1U) != 0 ? kGreen : kProfitMaximizerRed, 2.0));
  const auto label = [](SharedText title, LabelShape shape, SharedColor color, SharedText text) {
    PlotShape s(std::move(title), std::nullopt, shape, LabelPosition::absolute, color, 2.0);
    s.text = std::move(text);
    s.textColor = SharedColor(0xFFFFFFFF);
    return s;
  };
  if ((bits & 2U) != 0) {
    plots.emplace_back(label("Buy", LabelShape::labelUp, kGreen, "Buy"));
  } else if ((bits & 4U) != 0) {
    plots.emplace_back(label("Sell", LabelShape::labelDown, kProfitMaximizerRed, "Sell"));
  }
  return plots;
}

}  // namespace zedevid
