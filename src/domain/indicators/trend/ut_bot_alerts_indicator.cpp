/*
 * Turns the calculator's buy and sell signals into label rows: each candle goes into the
 * calculator, the two signals become a two-bit row number, and `rowPlots` builds the labels that
 * number stands for. `calculateRow` does this for one candle and `calculateRowsPass` for the whole
 * feed, on the same calculator and with the same row numbers. A changed input alters the settings
 * only; `adoptAsCopy` carries it into a new calculator, while `resetState` empties the present
 * one.
 */
#include "domain/indicators/trend/ut_bot_alerts_indicator.h"

#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

UtBotAlertsIndicator::UtBotAlertsIndicator(std::int64_t id, Settings settings,
                                           std::shared_ptr<RollingUtBotAlerts> calculator)
    : IndicatorKind(IndicatorName::utBotAlerts, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

UtBotAlertsIndicator::Settings UtBotAlertsIndicator::checked(Settings s) {
  // Below the bounds the inputs clamp to, without a warning of their own.
  s.atrPeriod = setting_checks::atLeast(s.atrPeriod, 1, IndicatorName::utBotAlerts, "ATR Period");
  s.keyValue = setting_checks::atLeast(s.keyValue, 0.1, IndicatorName::utBotAlerts, "Key Value");
  return s;
}

std::unique_ptr<UtBotAlertsIndicator> UtBotAlertsIndicator::make(std::int64_t id,
                                                                 const std::vector<InputIndicator>& inputs) {
  Settings s;
  bool periodRead = false;
  bool keyRead = false;
  // The first usable value under each title is taken and later duplicates are ignored. A value
  // that gives no number, or NaN, is passed over without setting the flag, so a later input of the
  // same title can still supply it.
  for (const InputIndicator& in : inputs) {
    const std::optional<double> n = inputValueNumber(in.value());
    if (!n || std::isnan(*n)) continue;
    if (!periodRead && in.title() == "ATR Period") {
      s.atrPeriod = saved_inputs::lengthOf(in.value());
      periodRead = true;
    } else if (!keyRead && in.title() == "Key Value") {
      s.keyValue = *n;
      keyRead = true;
    }
  }
  s = checked(s);
  auto calculator = std::make_shared<RollingUtBotAlerts>(s.atrPeriod, s.keyValue);
  return Indicator::create<UtBotAlertsIndicator>(inputs, id, s, std::move(calculator));
}

std::vector<InputIndicator> UtBotAlertsIndicator::defaultInputs() { return default_inputs::utBotAlerts(); }

// The inputs store their values only; the calculator takes them at the next copy.
const UtBotAlertsIndicator::Bindings& UtBotAlertsIndicator::inputBindings() {
  static const Bindings table{
      bind("Key Value", &Settings::keyValue),
      bind("ATR Period", &Settings::atrPeriod),
  };
  return table;
}

// The settings are checked before the calculator is built from them, and `drawn_` takes the same
// checked figures. The new calculator starts without candles, so the copy does not advance the
// state of its source.
void UtBotAlertsIndicator::adoptAsCopy(const UtBotAlertsIndicator&) {
  settings_ = checked(settings_);
  drawn_ = settings_;
  calculator_ = std::make_shared<RollingUtBotAlerts>(settings_.atrPeriod, settings_.keyValue);
}

void UtBotAlertsIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// Rows: bit 0 a buy alert, bit 1 a sell alert (row 0: an empty list).
bool UtBotAlertsIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                        RowValues& out) {
  RollingUtBotAlerts& ut = *calculator_;
  ut.add(FeedIndexInput{feed, index, isNewCandle});
  const std::uint32_t row = (ut.isBuySignal() ? 1U : 0U) | (ut.isSellSignal() ? 2U : 0U);
  out.use(row);
  const double close = feed[index].close();
  // Values are placed by position in the list of `rowPlots`: with both alerts (row 3) buy takes
  // slot 0 and sell slot 1, but in row 2 the sell label stands alone and takes slot 0.
  std::size_t next = 0;
  if ((row & 1U) != 0) out.setValue(next++, close);
  if ((row & 2U) != 0) out.setValue(next, close);
  return true;
}

// As `calculateRow` on every candle, the rows gathered into runs that go into the columns at once.
bool UtBotAlertsIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingUtBotAlerts& ut = *calculator_;
  candleRunsPass<2>(feed, rows, [&](std::int64_t index, const Candle& c, RowRuns<2>& runs) {
    ut.add(FeedIndexInput{feed, index, true});
    const std::uint32_t row = (ut.isBuySignal() ? 1U : 0U) | (ut.isSellSignal() ? 2U : 0U);
    // Each signal's label at the close, in the row's order.
    const std::uint64_t close = PlotHistory::bitsOf(c.close());
    constexpr std::uint64_t kNone = PlotHistory::bitsOf(std::nullopt);
    // Rows 1 and 2 fill the first slot, row 3 both, row 0 neither. A sell alert at a close of 105
    // gives row 2 with 105 and no value.
    runs.add(row, {row != 0 ? close : kNone, row == 3 ? close : kNone});
  });
  return true;
}

// The labels are built without a value. Buy must stay ahead of sell, because both row calculations
// fill the slots in that order.
PlotList UtBotAlertsIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  const auto alert = [](SharedText title, LabelShape shape, LabelPosition location, SharedColor color,
                        SharedText text) {
    PlotShape s(std::move(title), std::nullopt, shape, location, color, 2.0);
    s.text = std::move(text);
    s.textColor = colors::white;
    return s;
  };
  if ((row & 1U) != 0) {
    plots.emplace_back(alert("Buy Label", LabelShape::labelUp, LabelPosition::belowBar, colors::green, "Buy"));
  }
  if ((row & 2U) != 0) {
    plots.emplace_back(alert("Sell Label", LabelShape::labelDown, LabelPosition::aboveBar, colors::red, "Sell"));
  }
  return plots;
}

}  // namespace zedevid
