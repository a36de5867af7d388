/*
 * Turns an indicator and its plots into the text and colours of one legend row. updateData is the
 * entry point: it compares the indicator's hash, the handler's version, the hover index and the
 * newest candle with those kept from the previous call, and rebuilds the title and the plot values
 * independently of each other. titleOf and formatValue work from their arguments alone, so a row's
 * whole memory is in the controller's fields. Listeners are told once per call at most, after the
 * state has been written.
 */
#include "app/features/chart/application/chart_legend.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/features/chart/domain/chart_formats.h"
#include "app/features/chart/domain/indicator_settings_form.h"
#include "domain/indicators/plot_history.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

// The position in this table is the numeric value of IndicatorName, so an entry must be added,
// removed or moved together with its enumerator. Equal texts such as the two "ATR" entries are
// separate kinds. A list shorter than 78 still compiles and leaves empty labels at the end.
constexpr std::array<std::string_view, 78> kLegendLabels{
    "Ichimoku", "BB",       "SMA",     "EMA",      "RSI",       "CE",          "ST",        "CV",     "VO",
    "MACD",     "Stoch",    "ZEMA",    "Chaikin Osc", "ZLSMA",  "SAR",         "CMF",       "Hull",   "QQE Mod",
    "DMI",      "ATR",      "ATR",     "Stoch RSI", "Williams %R", "TSI",      "Fisher",    "Chande MO", "VFI",
    "PM",       "SQZ",      "TTC",     "REV",      "Stiff",     "REX",         "MFI",       "KeyLevels", "RevPts",
    "CRat",     "OBF",      "PPHL",    "ADX",      "VSA",       "SpreadATR",   "WyoVol",    "PinB",   "VWAP",
    "PVO",      "ALMA",     "VWT",     "DLO",      "MSB",       "AURA",        "WT",        "HT",     "WAE",
    "TPO",      "UTBot",    "AlphaT",  "CCI",      "ROC",       "WMA",         "LSMA",      "TEMA",   "MFI",
    "AO",       "OBV",      "KC",      "DC",       "DTR",       "Aroon",       "BF",        "SSL",    "STC",
    "SQZ",      "CHOP",     "VI",      "McGinley", "RF",        "TRAMA"};

// Without a precision, to_chars writes the fewest digits that read back as the same double. Only
// scientific output holds an 'e', so other text passes through untouched.
std::string legendShortest(double v, std::chars_format format) {
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, format);
  std::string out(buf.data(), r.ptr);
  const auto e = out.find('e');
  if (e != std::string::npos) {
    // "1e-07" -> "1e-7", "1e+21" -> "1e21".
    std::string mantissa = out.substr(0, e);
    std::string exponent = out.substr(e + 1);
    bool negative = false;
    // The sign has to come off first, or the zeros behind it could not be stripped. A plus is
    // dropped and a minus is put back below; the loop leaves one digit, so "1e+00" becomes "1e0".
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
      negative = exponent[0] == '-';
      exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    out = mantissa + "e" + (negative ? "-" : "") + exponent;
  }
  return out;
}

std::string legendFixed(double v, int decimals) {
  std::array<char, 64> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  return std::string(buf.data(), r.ptr);
}

bool legendOnPricePanel(const Indicator& indicator) {
  return indicator.position() == IndicatorPosition::overlayOnTheChart ||
         indicator.position() == IndicatorPosition::overlayAndBelowTheChart;
}

}  // namespace

std::string_view legendTitleLabel(IndicatorName name) { return kLegendLabels[static_cast<std::size_t>(name)]; }

std::string IndicatorLegendRowController::formatNumberForUI(double number) {
  if (!std::isfinite(number)) return legendShortest(number, std::chars_format::general);
  // The 1e18 bound keeps the cast inside the range of a 64-bit integer, which ends near 9.2e18.
  if (std::trunc(number) == number && std::fabs(number) < 1e18) return std::to_string(static_cast<std::int64_t>(number));
  const double magnitude = std::fabs(number);
  const std::string text =
      legendShortest(number, magnitude < 1e-6 || magnitude >= 1e21 ? std::chars_format::scientific : std::chars_format::fixed);
  // Text of up to six characters, sign and point included, is kept whole: 12.345 stays as it is,
  // while 1.50004 has seven, is rounded to "1.5000" and trimmed to "1.5".
  if (text.size() < 7) return text;
  std::string out = legendFixed(number, 4);
  while (!out.empty() && out.back() == '0') out.pop_back();
  // For 3.00001 the loop turns "3.0000" into "3." and this step leaves "3".
  if (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

// The indicator's own precision is a lower bound that both branches can only raise. Off the price
// panel, 0.00456 at precision 2 would read "0.00"; it gets four decimals and reads "0.0046", and
// 0.0005 gets six. An exact zero keeps the plain precision.
std::string IndicatorLegendRowController::formatValue(double value, const Indicator& indicator, const std::string& epic,
                                                      std::optional<double> newestClose) {
  int d = indicator.precision();
  if (legendOnPricePanel(indicator)) {
    d = std::max(d, CurrencyInference::inferPrecision(epic, newestClose));
  } else if (value != 0 && std::fabs(value) < 0.01) {
    const double m = std::fabs(value);
    d = std::max(d, m < 0.0001 ? 8 : m < 0.001 ? 6 : 4);
  }
  return legendFixed(value, d) + std::string(indicator.valueSuffix());
}

std::string IndicatorLegendRowController::titleOf(const Indicator& indicator, const IndicatorsHandler& handler) {
  std::string title(legendTitleLabel(indicator.name()));
  std::vector<const Indicator*> same;
  for (const Indicator* i : handler.view()) {
    if (i != nullptr && i->name() == indicator.name()) same.push_back(i);
  }
  // The number is the place among indicators of the same kind in the handler's order, so the
  // second BB reads "BB 2 (20, 2)" and a lone one has no number. The title thus depends on the
  // handler too, which is why updateData compares its version as well as the hash.
  if (same.size() >= 2) {
    for (std::size_t p = 0; p < same.size(); ++p) {
      if (same[p]->id() == indicator.id()) {
        title += " " + std::to_string(p + 1) + " ";
        break;
      }
    }
  }
  if (indicator.timeframe()) title += " (" + chart::formatResolutionLabel(*indicator.timeframe()) + ")";
  std::vector<std::string> numbers;
  // The Inputs tab's numbers: widths, levels and other style inputs stay out ("BB(20, 2)").
  for (const InputIndicator& input : indicator.inputs()) {
    if (checkIsStyleProperty(input)) continue;
    if (const auto* i = std::get_if<std::int64_t>(&input.value())) {
      numbers.push_back(std::to_string(*i));
    } else if (const auto* v = std::get_if<double>(&input.value())) {
      numbers.push_back(formatNumberForUI(*v));
    }
  }
  if (!numbers.empty()) {
    title += "(";
    for (std::size_t i = 0; i < numbers.size(); ++i) title += (i ? ", " : "") + numbers[i];
    title += ")";
  }
  return title;
}

void IndicatorLegendRowController::updateData(const std::string& epic, const CandlesFeed& feed, std::int64_t hoverIndex,
                                              const Indicator& indicator, const IndicatorsHandler& handler) {
  bool changed = false;
  const std::size_t hash = indicator.hash();
  // The stored hash starts empty and an empty optional equals no value, so the first call always
  // builds both title and values.
  const bool sameIndicator = indicatorHash_ == hash;
  if (!sameIndicator || handlerVersion_ != handler.version() || state_.title.empty()) {
    const std::string title = titleOf(indicator, handler);
    if (title != state_.title) changed = true;
    state_.title = title;
  }
  std::optional<Newest> newest;
  if (const auto last = feed.last()) newest = Newest{last->openTime().millisecondsSinceEpoch(), last->volume(), last->close()};
  // A live tick counts only while the newest candle is shown. At hover index 5 the tick is
  // recorded in newest_ but the values stay as they are.
  const bool tickMoved = hoverIndex == 0 && newest && newest != newest_;
  if (!sameIndicator || hoverIndex_ != hoverIndex || !hasValues_ || tickMoved || handlerVersion_ != handler.version()) {
    ++valueComputations_;
    std::vector<PlotDisplayData> values;
    const auto& history = indicator.curvesDataByIndex();
    if (indicator.isVisible() && history && history->length() > 0) {
      const auto styled = indicator.styleCurveNames();
      // The newest candle's plots decide which curves are listed and in what order, even when an
      // older candle is hovered. The length check above makes index 0 valid.
      const PlotList newestPlots = (*history)[0];
      for (std::size_t pos = 0; pos < newestPlots.size(); ++pos) {
        const Plot& head = newestPlots[pos];
        if (!head.isVisible() || head.is<Fill>() || head.is<PlotShape>()) continue;
        const std::string title(head.title().view());
        if (std::find(styled.begin(), styled.end(), title) == styled.end()) continue;
        // The curve's offset is applied before mapping. An index outside the history leaves the
        // plot null, and the entry then shows "∅" instead of vanishing from the row.
        const std::int64_t m = indicator.getMappedIndex(hoverIndex + indicator.getOffsetForCurve(title));
        const Plot* plot = nullptr;
        if (m >= 0 && m < static_cast<std::int64_t>(history->length())) plot = indicator.findPlot(title, m);
        // Later sources win: the curve's default colour, then that of the newest plot, then that
        // of the hovered plot.
        std::uint32_t argb = indicator.getDefaultCurveColor(title).value;
        if (head.color()) argb = head.color()->value;
        if (plot != nullptr && plot->color()) argb = plot->color()->value;
        // A colour with zero alpha is made opaque, 0x00FF0000 becoming 0xFFFF0000; partly
        // transparent ones are kept.
        if ((argb >> 24) == 0) argb |= 0xFF000000u;
        PlotDisplayData data;
        data.argb = argb;
        const auto value = plot != nullptr ? plot->value() : std::nullopt;
        data.valueText = value && std::isfinite(*value)
                             ? formatValue(*value, indicator, epic, newest ? std::optional<double>(newest->close) : std::nullopt)
                             : "∅";
        values.push_back(std::move(data));
      }
    }
    // The comparison is on shown text and colour, so a move from 1.23411 to 1.23412 at four
    // decimals is not announced.
    if (values != state_.plotValues) changed = true;
    state_.plotValues = std::move(values);
    hasValues_ = true;
  }
  indicatorHash_ = hash;
  handlerVersion_ = handler.version();
  hoverIndex_ = hoverIndex;
  newest_ = newest;
  if (changed) changed_.emit(true);
}

void IndicatorLegendRowController::setHovered(bool hovered) {
  if (state_.isHovered == hovered) return;
  state_.isHovered = hovered;
  changed_.emit(true);
}

}  // namespace zedevid
