#include "domain/history/data_hoster_provider.h"

namespace zedevid {

LocalText displayName(DataHosterProvider provider) {
  if (provider == DataHosterProvider::binance) return {"Binance (Crypto)", "Binance (Crypto)", "Binance (Крипто)"};
  return {"Yahoo Finance (Forex, Indices, Shares)", "Yahoo Finance (Forex, Indices, Actions)",
          "Yahoo Finance (Форекс, индексы, акции)"};
}

const std::vector<std::string_view>& suggestedSymbols(DataHosterProvider provider) {
  static const std::vector<std::string_view> exchange{"BTCUSDT", "ETHUSDT", "SOLUSDT", "BNBUSDT",
                                                      "XRPUSDT", "DOGEUSDT", "ADAUSDT", "AVAXUSDT"};
  static const std::vector<std::string_view> finance{"EURUSD=X", "GBPUSD=X", "USDJPY=X", "AUDUSD=X",
                                                     "^GSPC",    "^NDX",     "GC=F",     "CL=F",
                                                     "AAPL",     "NVDA",     "TSLA"};
  return provider == DataHosterProvider::binance ? exchange : finance;
}

std::string_view sourceLabel(DataHosterProvider provider) {
  return provider == DataHosterProvider::binance ? "Binance" : "Yahoo Finance";
}

std::optional<SupportedBroker> exchangeOf(DataHosterProvider provider) {
  if (provider == DataHosterProvider::binance) return SupportedBroker::binance;
  return std::nullopt;
}

int candleCount(HistoricalDepth depth) {
  switch (depth) {
    case HistoricalDepth::quick1k: return 1000;
    case HistoricalDepth::medium5k: return 5000;
    case HistoricalDepth::extended10k: return 10000;
    case HistoricalDepth::deep25k: return 25000;
  }
  return 1000;
}

LocalText description(HistoricalDepth depth) {
  switch (depth) {
    case HistoricalDepth::quick1k:
      return {"~10 days in M15 / ~40 days in H1", "~10j en M15 / ~40j en H1", "~10 дн. в M15 / ~40 дн. в H1"};
    case HistoricalDepth::medium5k:
      return {"~52 days in M15 / ~7 months in H1", "~52j en M15 / ~7 mois en H1", "~52 дн. в M15 / ~7 мес. в H1"};
    case HistoricalDepth::extended10k:
      return {"~3.5 months in M15 / ~1.5 years in H1", "~3,5 mois en M15 / ~1,5 an en H1",
              "~3,5 мес. в M15 / ~1,5 года в H1"};
    case HistoricalDepth::deep25k:
      return {"~8.5 months in M15 / ~3.5 years in H1", "~8,5 mois en M15 / ~3,5 ans en H1",
              "~8,5 мес. в M15 / ~3,5 года в H1"};
  }
  return {};
}

}  // namespace zedevid
