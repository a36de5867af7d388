/*
 * Holds the fixed lists and the edit rules behind the Properties tab: broker markets, resolutions,
 * recommended markets, indicators and AI choices. The edit functions are pure: they copy the
 * stored or shown list, change the copy and return it whole, leaving the write to the caller. For
 * resolutions, position carries meaning, as the first entry is the main one and the rest are
 * secondaries. Market lookups all go through one broker table, and the lists are built once and
 * handed out by reference.
 */
#include "app/features/strategy_editor/domain/properties_sections.h"

#include <algorithm>
#include <map>

#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {

namespace {

const MarketLabels kIg{{"IX.D.DAX.IDF.IP", "Germany 40 (DAX)"},       {"IX.D.DOW.IDF.IP", "Wall Street (Dow Jones)"},
                       {"IX.D.NASDAQ.IDF.IP", "US Tech 100 (NASDAQ)"}, {"IX.D.SPX.IDF.IP", "US 500 (S&P 500)"},
                       {"CS.D.CFEGOLD.CFE.IP", "Gold (Spot)"},         {"CS.D.EURUSD.CFD.IP", "EUR/USD"},
                       {"CS.D.GBPUSD.CFD.IP", "GBP/USD"},              {"CS.D.USDJPY.CFD.IP", "USD/JPY"}};
const MarketLabels kBinance{{"BTCUSDT", "Bitcoin / USDT"}, {"ETHUSDT", "Ethereum / USDT"}, {"SOLUSDT", "Solana / USDT"},
                            {"BNBUSDT", "BNB / USDT"},     {"ADAUSDT", "Cardano / USDT"},  {"XRPUSDT", "Ripple / USDT"}};
const MarketLabels kOanda{{"EUR_USD", "EUR/USD"}, {"GBP_USD", "GBP/USD"}, {"USD_JPY", "USD/JPY"},
                          {"USD_CHF", "USD/CHF"}, {"AUD_USD", "AUD/USD"}, {"XAU_USD", "Gold (XAU/USD)"}};
const MarketLabels kKraken{{"XXBTZUSD", "Bitcoin / USD"}, {"XETHZUSD", "Ethereum / USD"}, {"SOLUSD", "Solana / USD"},
                           {"ADAUSD", "Cardano / USD"}};
const MarketLabels kAlpaca{{"AAPL", "Apple Inc."},     {"MSFT", "Microsoft Corp."}, {"GOOGL", "Alphabet Inc."},
                           {"AMZN", "Amazon.com Inc."}, {"NVDA", "NVIDIA Corp."},    {"TSLA", "Tesla Inc."},
                           {"SPY", "SPDR S&P 500 ETF"}, {"QQQ", "Invesco QQQ Trust"}};
const MarketLabels kCoinbase{{"BTC-USD", "Bitcoin / USD"}, {"ETH-USD", "Ethereum / USD"}, {"SOL-USD", "Solana / USD"},
                             {"ADA-USD", "Cardano / USD"}};
const MarketLabels kBybit{{"BTCUSDT", "Bitcoin / USDT"}, {"ETHUSDT", "Ethereum / USDT"}, {"SOLUSDT", "Solana / USDT"},
                          {"XRPUSDT", "Ripple / USDT"}};
// Also serves KuCoin in the table below, so an edit here changes both brokers' lists.
const MarketLabels kOkx{{"BTC-USDT", "Bitcoin / USDT"}, {"ETH-USDT", "Ethereum / USDT"}, {"SOL-USDT", "Solana / USDT"}};
const MarketLabels kDeribit{{"BTC-PERPETUAL", "Bitcoin Perpetual"}, {"ETH-PERPETUAL", "Ethereum Perpetual"},
                            {"SOL_USDC-PERPETUAL", "Solana Perpetual"}};
const MarketLabels kTradier{{"SPY", "SPDR S&P 500 ETF"}, {"QQQ", "Invesco QQQ Trust"}, {"AAPL", "Apple Inc."},
                            {"NVDA", "NVIDIA Corp."}};
const MarketLabels kTradovate{{"ES", "E-mini S&P 500"}, {"NQ", "E-mini NASDAQ 100"}, {"CL", "Crude Oil"},
                              {"GC", "Gold Futures"}};
const MarketLabels kIb{{"SPY", "SPDR S&P 500 ETF"}, {"AAPL", "Apple Inc."}, {"EUR.USD", "EUR/USD"},
                       {"MSFT", "Microsoft Corp."}};
// Shared by Saxo Bank and cTrader through the table below.
const MarketLabels kSaxo{{"EURUSD", "EUR/USD"}, {"GBPUSD", "GBP/USD"}, {"USDJPY", "USD/JPY"}, {"XAUUSD", "Gold / USD"}};
const MarketLabels kFxcm{{"EUR/USD", "EUR/USD"}, {"GBP/USD", "GBP/USD"}, {"USD/JPY", "USD/JPY"}, {"XAU/USD", "Gold / USD"}};
const MarketLabels kZerodha{{"RELIANCE", "Reliance Industries"}, {"TCS", "Tata Consultancy Services"}, {"INFY", "Infosys"},
                            {"HDFCBANK", "HDFC Bank"}};
const MarketLabels kRithmic{{"ES", "E-mini S&P 500"}, {"NQ", "E-mini NASDAQ 100"}, {"RTY", "E-mini Russell 2000"},
                            {"CL", "Crude Oil"}};
const MarketLabels kCqg{{"ES", "E-mini S&P 500"}, {"NQ", "E-mini NASDAQ 100"}, {"GC", "Gold Futures"}, {"CL", "Crude Oil"}};
const MarketLabels kFutu{{"700", "Tencent Holdings"}, {"9988", "Alibaba Group"}, {"AAPL", "Apple Inc."}, {"TSLA", "Tesla Inc."}};
const MarketLabels kTinkoff{{"SBER", "Sberbank (Сбербанк)"},        {"GAZP", "Gazprom (Газпром)"},
                            {"LKOH", "Lukoil (Лукойл)"},            {"YDEX", "Yandex (Яндекс)"},
                            {"MOEX", "Moscow Exchange (Мосбиржа)"}, {"VTBR", "VTB Bank (Банк ВТБ)"},
                            {"ROSN", "Rosneft (Роснефть)"},         {"NVTK", "Novatek (Новатэк)"}};

// In the table's order, which the merged lookup follows.
const std::vector<std::pair<SupportedBroker, const MarketLabels*>>& marketTable() {
  using B = SupportedBroker;
  // Stores addresses of the lists above rather than copies, which lets two brokers point at one
  // list. Row order matters when an epic appears in several lists, because the merged lookup keeps
  // the label of the last row.
  static const std::vector<std::pair<SupportedBroker, const MarketLabels*>> table{
      {B::igGroup, &kIg},         {B::binance, &kBinance},   {B::oanda, &kOanda},
      {B::kraken, &kKraken},      {B::alpaca, &kAlpaca},     {B::coinbasePro, &kCoinbase},
      {B::bybit, &kBybit},        {B::okx, &kOkx},           {B::deribit, &kDeribit},
      {B::kucoin, &kOkx},         {B::tradier, &kTradier},   {B::tradovate, &kTradovate},
      {B::interactiveBrokers, &kIb}, {B::saxoBank, &kSaxo}, {B::ctrader, &kSaxo},
      {B::fxcm, &kFxcm},          {B::zerodha, &kZerodha},   {B::rithmic, &kRithmic},
      {B::cqg, &kCqg},            {B::futuMoomoo, &kFutu},   {B::tinkoff, &kTinkoff}};
  return table;
}

// The message is split around the label, so marketAddedMessage can join the three pieces in every
// language.
constexpr Tr kMarketAddedStart{"Market \"", "Marché \"", "Рынок \""};
constexpr Tr kMarketAddedEnd{"\" added to recommended markets", "\" ajouté aux marchés recommandés",
                             "\" добавлен в рекомендуемые рынки"};

}  // namespace

// The reference stays valid for the life of the program, whether it comes from the table or from
// the samples map.
const MarketLabels& predefinedMarkets(SupportedBroker broker) {
  for (const auto& [b, labels] : marketTable()) {
    if (b == broker) return *labels;
  }
  // Every broker has a row today; a new one offers its sample market until it gets one.
  static std::map<SupportedBroker, MarketLabels> samples;
  // operator[] creates an empty list on the first request for this broker, and the next lines fill
  // it once. std::map never moves its elements, so references given out earlier survive later
  // insertions.
  auto& sample = samples[broker];
  if (sample.empty()) {
    const std::string epic(defaultSampleEpic(broker));
    sample.emplace_back(epic, epic);
  }
  return sample;
}

std::string formatPredefinedMarketLabel(std::string_view epic) {
  // Built on the first call and then reused. The transparent std::less<> lets find take the
  // string_view directly, without building a std::string for each lookup.
  static const std::map<std::string, std::string, std::less<>> merged = [] {
    std::map<std::string, std::string, std::less<>> out;
    for (const auto& [broker, labels] : marketTable()) {
      // Assignment overwrites, which is what makes the later list win; emplace would keep the
      // first label instead.
      for (const auto& [e, label] : *labels) out[e] = label;
    }
    return out;
  }();
  const auto it = merged.find(epic);
  return it == merged.end() ? std::string(epic) : it->second;
}

// Splits the stored list by position. For stored {A, B, C} the main is A, the secondaries are B
// and C, and neither those nor A are offered again. An empty list shows the default main, MINUTE,
// with no secondaries, so MINUTE is not offered either.
ResolutionsView resolutionsView(const std::vector<Resolution>& stored) {
  ResolutionsView view;
  if (!stored.empty()) view.main = stored.front();
  // The size test keeps begin() + 1 from being formed on an empty vector, which would be
  // undefined.
  if (stored.size() >= 2) view.secondaries.assign(stored.begin() + 1, stored.end());
  // The offered values keep the order in which resolutionsByDuration gives them.
  for (const Resolution r : resolutionsByDuration()) {
    if (r == view.main) continue;
    if (std::find(view.secondaries.begin(), view.secondaries.end(), r) != view.secondaries.end()) continue;
    view.offered.push_back(r);
  }
  return view;
}

// The old main is dropped, not moved to the secondaries: {A, B, C} with choice D gives {D, B, C}.
std::optional<std::vector<Resolution>> chooseMainResolution(const std::vector<Resolution>& stored, Resolution choice) {
  // Compares with the shown main, so choosing MINUTE on an empty list also writes nothing.
  if (choice == resolutionsView(stored).main) return std::nullopt;
  std::vector<Resolution> out{choice};
  for (std::size_t i = 1; i < stored.size(); ++i) {
    // A choice that was a secondary is taken out of the tail, so it isn't listed twice: {A, B, C}
    // with choice C gives {C, B}.
    if (stored[i] != choice) out.push_back(stored[i]);
  }
  return out;
}

std::optional<std::vector<Resolution>> chooseSecondaryResolution(const std::vector<Resolution>& stored,
                                                                 std::optional<Resolution> choice) {
  if (!choice) return std::nullopt;
  std::vector<Resolution> out = stored;
  // With nothing stored, the main the screen shows must be written first, or the choice would land
  // in the first place and become the main. Choosing X then gives {MINUTE, X}, and choosing MINUTE
  // finds it listed and gives none.
  if (out.empty()) out.push_back(resolutionsView(stored).main);
  if (std::find(out.begin(), out.end(), *choice) != out.end()) return std::nullopt;
  out.push_back(*choice);
  return out;
}

// Neither checks for duplicates nor adds a missing main, unlike chooseSecondaryResolution. The
// choice should be one of the offered values, and the stored list should already hold its main,
// since on an empty list the choice takes the first place.
std::vector<Resolution> addSecondaryResolution(const std::vector<Resolution>& stored, Resolution choice) {
  std::vector<Resolution> out = stored;
  out.push_back(choice);
  return out;
}

std::optional<std::vector<Resolution>> removeResolution(const std::vector<Resolution>& stored, Resolution chip) {
  auto out = stored;
  const auto it = std::find(out.begin(), out.end(), chip);
  if (it == out.end()) return std::nullopt;
  // Erasing the first entry makes the next one the main: {A, B} without A gives {B}. Erasing the
  // only entry leaves an empty list, which resolutionsView shows as MINUTE.
  out.erase(it);
  return out;
}

std::optional<std::vector<std::string>> addRecommendedMarket(const std::vector<std::string>& stored,
                                                             const std::string& epic) {
  if (std::find(stored.begin(), stored.end(), epic) != stored.end()) return std::nullopt;
  auto out = stored;
  out.push_back(epic);
  return out;
}

// Drops every equal copy and returns a list even when nothing matched, so the caller can't tell
// from the result alone that the epic was absent.
std::vector<std::string> removeRecommendedMarket(const std::vector<std::string>& stored, const std::string& epic) {
  std::vector<std::string> out;
  for (const auto& e : stored) {
    if (e != epic) out.push_back(e);
  }
  return out;
}

// Falls through the sources in order and stops at the first that gives a broker; the epic is
// examined only when the strategy has none of its own.
SupportedBroker startingMarketBroker(std::optional<SupportedBroker> stored, std::string_view epic,
                                     std::optional<SupportedBroker> workspace) {
  if (stored) return *stored;
  if (auto detected = tryDetectFromEpic(epic)) return *detected;
  if (workspace) return *workspace;
  return SupportedBroker::igGroup;
}

const std::vector<SupportedBroker>& marketBrokerChoices() {
  using B = SupportedBroker;
  // Kept apart from marketTable, whose order serves the label lookup. A new broker needs an entry
  // here to appear in the box, even though predefinedMarkets can already answer for it.
  static const std::vector<SupportedBroker> order{
      B::interactiveBrokers, B::binance, B::igGroup, B::coinbasePro, B::alpaca,  B::tradier, B::oanda,
      B::tradovate,          B::saxoBank, B::ctrader, B::kraken,     B::bybit,   B::okx,     B::deribit,
      B::kucoin,             B::fxcm,    B::zerodha, B::rithmic,     B::cqg,     B::futuMoomoo, B::tinkoff};
  return order;
}

std::string marketAddedMessage(std::string_view label, Language language) {
  return std::string(kMarketAddedStart.in(language)) + std::string(label) + std::string(kMarketAddedEnd.in(language));
}

// Matches by id and keeps the entry's place in the list. A missing id gives none rather than an
// append, so an edit can't bring back an indicator that is no longer in the list.
std::optional<std::vector<IndicatorSettings>> replaceIndicatorSettings(const std::vector<IndicatorSettings>& shown,
                                                                       const IndicatorSettings& edited) {
  auto out = shown;
  for (auto& s : out) {
    if (s.id == edited.id) {
      s = edited;
      return out;
    }
  }
  return std::nullopt;
}

const std::vector<AiChoice>& aiOptimizationGoals() {
  // The value is the same English text in every language; only the label is translated. Rewording
  // a value would stop it from equalling one saved earlier.
  static const std::vector<AiChoice> goals{
      {"Maximize Pips", {"Maximize Pips", "Maximiser les pips", "Максимизировать пипсы"}},
      {"Minimize Drawdown", {"Minimize Drawdown", "Minimiser le drawdown", "Минимизировать просадку"}},
      {"Balanced Growth", {"Balanced Growth", "Croissance équilibrée", "Сбалансированный рост"}}};
  return goals;
}

const std::vector<AiChoice>& aiOptimizationSchedules() {
  static const std::vector<AiChoice> schedules{
      {"0 0 * * *", {"Daily (End of Day)", "Quotidien (fin de journée)", "Ежедневно (в конце дня)"}},
      {"0 */4 * * *", {"Every 4 Hours", "Toutes les 4 heures", "Каждые 4 часа"}},
      {"0 * * * *", {"Every Hour", "Toutes les heures", "Каждый час"}}};
  return schedules;
}

std::vector<std::pair<std::string, std::string>> aiModelChoices() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& m : AiModelCatalog::models()) out.emplace_back(m.id(), m.displayName().empty() ? m.id() : m.displayName());
  return out;
}

std::string shownAiModel(std::string_view modelId) {
  // One copy of the choices serves all the checks below, so the id returned is one the box can
  // show. Only an empty catalogue gives an empty string. The passed id is not changed, so a model
  // that isn't listed may differ from the one shown.
  const auto choices = aiModelChoices();
  auto listed = [&](std::string_view id) {
    return std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.first == id; });
  };
  if (listed(modelId)) return std::string(modelId);
  if (listed("gpt-4o")) return "gpt-4o";
  return choices.empty() ? std::string() : choices.front().first;
}

AiProviderType aiKeyProviderOf(std::string_view modelId) {
  // The catalogue is asked first because its entry states the provider outright; deducing from the
  // id is left for models it doesn't know.
  if (auto model = AiModelCatalog::findModel(modelId)) return model->provider();
  return AiModelCatalog::deduceProvider(modelId);
}

std::string_view aiProviderDisplayName(AiProviderType provider) {
  // Without a default case, compilers can warn when a new provider has no name here. The return
  // after the switch covers values outside the enumerators.
  switch (provider) {
    case AiProviderType::openai: return "OpenAI";
    case AiProviderType::anthropic: return "Anthropic Claude";
    case AiProviderType::gemini: return "Google Gemini";
    case AiProviderType::groq: return "Groq (Ultra-fast)";
    case AiProviderType::deepseek: return "DeepSeek";
    case AiProviderType::openrouter: return "OpenRouter";
    case AiProviderType::custom: return "Custom (OpenAI Compatible)";
    case AiProviderType::rerove: return "Rerove (Semantic Quant)";
  }
  return "OpenAI";
}

}  // namespace zedevid
