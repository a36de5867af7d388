// Market search replies: the exchanges' symbol lists, the finance service's quote search and the
// exchanges' 24-hour tickers, each read from one body (text that is not JSON arrives as null, as
// the request layer hands it over). A symbol list of another shape may throw (the search answers
// an empty list then); the quote search and the tickers never throw.

#include <exception>

#include "app/features/market_data/data/market_repository.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  Json body;
  try {
    body = decodeJson(fuzz::text(data, size));
  } catch (const FormatException&) {
    body = nullptr;
  }
  const DateTime now = DateTime::utc(2024, 6, 1, 13, 5, 9);
  for (const SupportedBroker broker : {SupportedBroker::binance, SupportedBroker::bybit}) {
    for (const char* query : {"", "BTC"}) {
      try {
        const MarketList list = MarketRepository::exchangeSearchList(body, broker, query, now);
        if (list.size() > static_cast<std::size_t>(MarketRepository::kSearchLimit)) __builtin_trap();
        for (const MarketData& m : list) (void)m.toString();
      } catch (const std::exception&) {
      }
    }
    if (const auto record = MarketRepository::tickerRecord(body, broker, "BTCUSDT", now)) (void)record->toString();
  }
  for (const MarketData& m : MarketRepository::financeSearchList(body, now)) (void)m.toString();
  return 0;
}
