#include "domain/models/indicators/indicator_name.h"

#include <cstddef>
#include <utility>

#include "domain/core/text.h"

namespace zedevid {

namespace {

struct NameInfo {
  std::string_view displayName;
  std::vector<std::string_view> aliases;
};

// clang-format off
const std::array<NameInfo, 78>& nameInfos() {
  static const std::array<NameInfo, 78> infos{{
    {"Ichimoku Cloud", {}},
    {"Bollinger Bands", {}},
    {"Simple Moving Average (SMA)", {"SMA"}},
    {"Exponential Moving Average (EMA)", {"EMA"}},
    {"Relative Strength Index (RSI)", {"RSI"}},
    {"Chandelier Exit", {"CE"}},
    {"SuperTrend", {"ST"}},
    {"Chaikin Volatility", {"CV"}},
    {"Volume Oscillator", {"VO"}},
    {"Moving Average Convergence Divergence (MACD)", {"MACD"}},
    {"Stochastic Oscillator", {"Stoch"}},
    {"Zero Lag Exponential Moving Average (ZEMA)", {"ZEMA"}},
    {"Chaikin Oscillator", {}},
    {"Zero Lag Least Squares Moving Average (ZLSMA)", {"ZLSMA"}},
    {"Parabolic SAR", {"SAR", "PSAR"}},
    {"Chaikin Money Flow (CMF)", {"CMF"}},
    {"Hull Suite", {}},
    {"QQE Mod", {"QQE"}},
    {"Directional Movement Index (DMI)", {"DMI"}},
    {"Average True Range Bands (ATR)", {"ATR"}},
    {"Average True Range (ATR)", {"ATR"}},
    {"Stochastic RSI", {"StochRSI", "Stoch RSI"}},
    {"Williams Percent Range (Williams %R)", {"%R", "Williams"}},
    {"True Strength Index (TSI)", {"TSI"}},
    {"Fisher Transform", {"Fisher", "FisherTransform"}},
    {"Chande Momentum Oscillator", {"ChandeMO", "Chande MO"}},
    {"Volume Flow Indicator (VFI)", {"VFI"}},
    {"Profit Maximizer (PMax)", {"PM", "PMax"}},
    {"Squeeze Index", {"SQZ"}},
    {"Turtle Trade Channels", {"TTC"}},
    {"Reversal Finder", {"REV"}},
    {"Stiffness Indicator", {}},
    {"Rex Oscillator", {}},
    {"Market Facilitation Index (MFI)", {"MFI"}},
    {"Key Levels Indicator", {}},
    {"Reversal Points", {}},
    {"Candles Ratios", {}},
    {"Order Block Finder", {"OBF", "OB"}},
    {"Pivot Point High/Low", {"PPHL"}},
    {"Average Directional Index (ADX)", {"ADX"}},
    {"Volume Spread Analysis (VSA)", {"VSA"}},
    {"Spread ATR Indicator", {}},
    {"Wyckoff Volume Indicator", {"WyoVol"}},
    {"Pin Bar Indicator", {}},
    {"Rolling Volume Weighted Average Price (VWAP)", {"VWAP"}},
    {"Percentage Volume Oscillator (PVO)", {"PVO"}},
    {"Arnaud Legoux Moving Average (ALMA)", {"ALMA"}},
    {"Volume Weighted Trend", {"VWT"}},
    {"Directional Logistic Oscillator (DLO)", {"DLO"}},
    {"Market Structure Shift / Order Block (MSB OB)", {"MSB", "OB"}},
    {"AURA Trend", {}},
    {"Wave Trend", {"WT"}},
    {"Half Trend", {"HT"}},
    {"Waddah Attar Explosion", {"WAE"}},
    {"Two Pole Oscillator", {"TPO"}},
    {"UT Bot Alerts", {"UTBot"}},
    {"Alpha Trend", {"AlphaT"}},
    {"Commodity Channel Index (CCI)", {"CCI"}},
    {"Rate of Change (ROC)", {"ROC"}},
    {"Weighted Moving Average (WMA)", {"WMA"}},
    {"Least Squares Moving Average (LSMA)", {"LSMA"}},
    {"Triple Exponential Moving Average (TEMA)", {"TEMA"}},
    {"Money Flow Index (MFI)", {"MFI"}},
    {"Awesome Oscillator", {"AO"}},
    {"On Balance Volume (OBV)", {"OBV"}},
    {"Keltner Channels", {"KC"}},
    {"Donchian Channels", {"DC"}},
    {"Donchian Trend Ribbon", {"DTR"}},
    {"Aroon", {}},
    {"Breakout Finder", {"BF"}},
    {"SSL Hybrid", {"SSL", "SSLH"}},
    {"Schaff Trend Cycle (STC)", {"STC"}},
    {"Squeeze Momentum Indicator [Quillmoth]", {"SQZMOM", "SQZ"}},
    {"Choppiness Index", {"CHOP"}},
    {"Vortex Indicator", {"VI", "Vortex"}},
    {"McGinley Dynamic", {"MD", "McGinley"}},
    {"Range Filter", {"RF", "RangeFilter"}},
    {"Trend Regularity Adaptive Moving Average (TRAMA)", {"TRAMA"}},
  }};
  return infos;
}
// clang-format on

const NameInfo& info(IndicatorName name) { return nameInfos()[static_cast<std::size_t>(name)]; }

using N = IndicatorName;

struct ExactCurve {
  std::string_view text;
  IndicatorName name;
};

// clang-format off
constexpr std::array kExactCurves{
    ExactCurve{"psi", N::squeezeIndex},
    ExactCurve{"stc", N::schaffTrendCycle},
    ExactCurve{"squeeze momentum", N::squeezeMomentum}, ExactCurve{"squeeze state", N::squeezeMomentum},
    ExactCurve{"qqe line", N::qqeMod}, ExactCurve{"histo", N::qqeMod}, ExactCurve{"qqe up", N::qqeMod},
    ExactCurve{"qqe down", N::qqeMod},
    ExactCurve{"chaikin oscillator", N::chaikinOscillator},
    ExactCurve{"rsi", N::relativeStrengthIndex}, ExactCurve{"sma rsi", N::relativeStrengthIndex},
    ExactCurve{"macd", N::macd}, ExactCurve{"signal", N::macd}, ExactCurve{"signal line", N::macd},
    ExactCurve{"histogram", N::macd},
    ExactCurve{"atr upper band", N::atrBands}, ExactCurve{"atr lower band", N::atrBands},
    ExactCurve{"atr", N::atr},
    ExactCurve{"stoch rsi", N::stochasticRsi}, ExactCurve{"stochrsi", N::stochasticRsi},
    ExactCurve{"williams %r", N::williamsR}, ExactCurve{"williamsr", N::williamsR}, ExactCurve{"%r", N::williamsR},
    ExactCurve{"tsi", N::tsi}, ExactCurve{"true strength index", N::tsi},
    ExactCurve{"fisher", N::fisherTransform}, ExactCurve{"fisher transform", N::fisherTransform},
    ExactCurve{"fishertransform", N::fisherTransform},
    ExactCurve{"chande mo", N::chandeMo}, ExactCurve{"chandemo", N::chandeMo},
    ExactCurve{"chande momentum oscillator", N::chandeMo},
    ExactCurve{"upper", N::bollingerBands}, ExactCurve{"basis", N::bollingerBands}, ExactCurve{"lower", N::bollingerBands},
    ExactCurve{"up trend", N::superTrend}, ExactCurve{"down trend", N::superTrend},
    ExactCurve{"sma", N::simpleMovingAverage},
    ExactCurve{"ema", N::exponentialMovingAverage},
    ExactCurve{"long stop", N::chandelierExit}, ExactCurve{"short stop", N::chandelierExit},
    ExactCurve{"long stop start", N::chandelierExit}, ExactCurve{"short stop start", N::chandelierExit},
    ExactCurve{"chandelier exit signal", N::chandelierExit},
    ExactCurve{"zlsma", N::zlsma},
    ExactCurve{"zema", N::zema},
    ExactCurve{"moving avg line", N::profitMaximizer}, ExactCurve{"pmax", N::profitMaximizer},
    ExactCurve{"rex", N::rex},
    // "ADX", "DIPlus" and "DIMinus" are the ADX kind's curves, "DI Plus" and "DI Minus" the DMI kind's.
    ExactCurve{"adx", N::ADX}, ExactCurve{"di plus", N::DMI}, ExactCurve{"di minus", N::DMI},
    ExactCurve{"diplus", N::ADX}, ExactCurve{"diminus", N::ADX},
    ExactCurve{"%k", N::stochastic}, ExactCurve{"%d", N::stochastic},
    ExactCurve{"vfi", N::volumeFlow},
    ExactCurve{"alma", N::alma},
    ExactCurve{"aura trend", N::aura}, ExactCurve{"buy", N::aura}, ExactCurve{"sell", N::aura},
    ExactCurve{"buy label", N::utBotAlerts}, ExactCurve{"sell label", N::utBotAlerts},
    ExactCurve{"uptrend block", N::waddahAttar}, ExactCurve{"downtrend block", N::waddahAttar},
    ExactCurve{"explosionline", N::waddahAttar}, ExactCurve{"deadzoneline", N::waddahAttar},
    ExactCurve{"cci", N::cci},
    ExactCurve{"roc", N::roc},
    ExactCurve{"wma", N::wma},
    ExactCurve{"lsma", N::lsma},
    ExactCurve{"tema", N::tema},
    ExactCurve{"mfi", N::mfi},
    ExactCurve{"rf", N::rangeFilter}, ExactCurve{"range filter", N::rangeFilter}, ExactCurve{"rangefilter", N::rangeFilter},
    ExactCurve{"trama", N::trama},
};

// Tried in this order; the first fragment the text contains decides.
constexpr std::array kContainedCurves{
    ExactCurve{"chaikin", N::chaikinOscillator},
    ExactCurve{"rsi", N::relativeStrengthIndex},
    ExactCurve{"macd", N::macd},
    ExactCurve{"sar", N::parabolicSar},
    ExactCurve{"bollinger", N::bollingerBands},
    ExactCurve{"supertrend", N::superTrend}, ExactCurve{"super trend", N::superTrend},
    ExactCurve{"moving average", N::simpleMovingAverage}, ExactCurve{"movingavg", N::simpleMovingAverage},
    ExactCurve{"chandelier", N::chandelierExit},
    ExactCurve{"squeeze", N::squeezeIndex},
    ExactCurve{"qqe", N::qqeMod},
    ExactCurve{"waddah", N::waddahAttar},
    ExactCurve{"awesome", N::awesomeOscillator},
    ExactCurve{"obv", N::onBalanceVolume}, ExactCurve{"balance volume", N::onBalanceVolume},
    ExactCurve{"keltner", N::keltnerChannels},
    ExactCurve{"trend ribbon", N::donchianTrendRibbon},
    ExactCurve{"donchian", N::donchianChannels},
    ExactCurve{"aroon", N::aroon},
    ExactCurve{"breakout", N::breakoutFinder}, ExactCurve{"breakdown", N::breakoutFinder},
    ExactCurve{"ssl", N::sslHybrid},
    ExactCurve{"schaff", N::schaffTrendCycle}, ExactCurve{"stc", N::schaffTrendCycle},
};
// clang-format on

constexpr std::string_view kVideoSearchBase = "https://www.youtube.com/results?search_query=";

// Percent-encoding of a URI component: the unreserved marks stay, every other byte is %XX.
std::string encodeUriComponent(std::string_view text) {
  static constexpr std::string_view kMarks = "-_.!~*'()";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      kMarks.find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string searchTutorialUrl(IndicatorName name) {
  std::string query(displayName(name));
  query += " indicator tutorial";
  std::string url(kVideoSearchBase);
  url += encodeUriComponent(query);
  return url;
}

}  // namespace

std::string_view displayName(IndicatorName name) { return info(name).displayName; }

std::string_view abbreviation(IndicatorName name) {
  const std::string_view d = displayName(name);
  // The first "(" followed by at least one character other than ")" and then ")".
  for (std::size_t open = d.find('('); open != std::string_view::npos; open = d.find('(', open + 1)) {
    const std::size_t close = d.find(')', open + 1);
    if (close == std::string_view::npos) break;
    if (close > open + 1) return d.substr(open + 1, close - open - 1);
  }
  return d;
}

std::span<const std::string_view> searchAliases(IndicatorName name) { return info(name).aliases; }

std::vector<std::string> getAbbreviations(IndicatorName name) {
  std::vector<std::string> out;
  for (std::string_view a : searchAliases(name)) out.emplace_back(a);
  return out;
}

bool matchesQuery(IndicatorName name, std::string_view query) {
  if (query.empty()) return true;
  const std::string q = toLowerAscii(trim(query));
  if (contains(toLowerAscii(displayName(name)), q)) return true;
  if (contains(toLowerAscii(enumName(name)), q)) return true;
  for (std::string_view alias : searchAliases(name)) {
    if (contains(toLowerAscii(alias), q)) return true;
  }
  return false;
}

IndicatorDescription description(IndicatorName name) {
  IndicatorDescription d;
  switch (name) {
    case N::bollingerBands:
      d.whatItIs = "Bollinger Bands is a volatility channel indicator consisting of a middle simple moving average and two outer standard deviation bands.";
      d.howItWorks = "The bands automatically expand during high volatility and contract (squeeze) during low volatility, framing the price action.";
      d.whyItsGreat = "It is perfect for identifying overextended prices (reverting to mean) and anticipating explosive volatility breakouts.";
      break;
    case N::relativeStrengthIndex:
      d.whatItIs = "The Relative Strength Index (RSI) is a popular momentum oscillator that measures the speed and change of price movements.";
      d.howItWorks = "It oscillates between 0 and 100. By default, values above 70 indicate overbought conditions, and values below 30 indicate oversold conditions.";
      d.whyItsGreat = "It is excellent for identifying trend exhaustion, market reversals, and bullish or bearish price divergences.";
      break;
    case N::macd:
      d.whatItIs = "Moving Average Convergence Divergence (MACD) is a trend-following momentum indicator showing the relationship between two moving averages.";
      d.howItWorks = "It consists of the MACD line (12 EMA - 26 EMA), the Signal line (9 EMA of MACD), and a Histogram showing the difference between them.";
      d.whyItsGreat = "It excels at indicating trend direction, duration, and momentum changes, providing clear entry/exit signals via crossovers.";
      break;
    case N::choppinessIndex:
      d.whatItIs = "The Choppiness Index (CHOP) is a volatility indicator designed to determine if the market is choppy (trading sideways) or not choppy (trading in a trend in either direction).";
      d.howItWorks = "It fluctuates between 0 and 100. Higher values (above 61.8) indicate sideways consolidation, while lower values (below 38.2) suggest a strong, directional trend.";
      d.whyItsGreat = "It helps traders avoid entering trend-following strategies during choppy ranges, keeping them on the sidelines until a clear breakout occurs.";
      break;
    case N::vortexIndicator:
      d.whatItIs = "The Vortex Indicator (VI) is a trend-following oscillator composed of two lines\u2014a positive trend line (VI+) and a negative trend line (VI-)\u2014used to identify trend reversals and confirm trends.";
      d.howItWorks = "It measures the distance between current highs and prior lows (bullish vortex movement) and current lows and prior highs (bearish vortex movement).";
      d.whyItsGreat = "It is highly effective at identifying the start of a trend early. Crossings of the VI+ and VI- lines serve as clear, non-repainting buy and sell signals.";
      break;
    case N::mcginleyDynamic:
      d.whatItIs = "The McGinley Dynamic is a technical indicator designed to improve upon standard moving averages by adjusting its speed dynamically to the market.";
      d.howItWorks = "Unlike SMAs or EMAs, it uses a formula that automatically adjusts for market acceleration. It tracks price much closer during breakouts and slows down in choppy ranges.";
      d.whyItsGreat = "It greatly reduces lag and minimizes false whipsaw signals, making it an exceptional dynamic support/resistance level or trend filter.";
      break;
    default:
      d.whatItIs = "The ";
      d.whatItIs += displayName(name);
      d.whatItIs += " is a technical analysis indicator designed to assist in evaluating market trends, momentum, or volatility.";
      d.howItWorks = "It calculates data points based on price feed history and plots them as visual curves or signals on the chart interface.";
      d.whyItsGreat = "It helps traders refine entry/exit timing, filter out market noise, and improve overall strategy execution consistency.";
      break;
  }
  // No fixed tutorial videos have been chosen yet, so every kind links to the platform's search.
  d.tutorialUrl = searchTutorialUrl(name);
  return d;
}

std::optional<IndicatorName> indicatorNameFromCurveName(std::string_view curveName) {
  const std::string text = toLowerAscii(trim(curveName));
  if (text.empty()) return std::nullopt;
  for (const auto& e : kExactCurves) {
    if (text == e.text) return e.name;
  }
  for (const auto& e : kContainedCurves) {
    if (contains(text, e.text)) return e.name;
  }
  for (IndicatorName n : enumValues<IndicatorName>()) {
    if (toLowerAscii(enumName(n)) == text) return n;
  }
  return std::nullopt;
}

std::string listDisplayName(std::span<const IndicatorListEntry> list, std::int64_t id, IndicatorName name) {
  std::size_t sameKind = 0;
  std::optional<std::size_t> position;
  for (const IndicatorListEntry& e : list) {
    if (e.name != name) continue;
    if (e.id == id) position = sameKind;
    ++sameKind;
  }
  std::string label(enumName(name));
  if (position) {
    if (sameKind > 1) {
      label += ' ';
      label += std::to_string(*position + 1);
    }
  } else if (sameKind > 0) {
    label += ' ';
    label += std::to_string(sameKind + 1);
  }
  return label;
}

}  // namespace zedevid
