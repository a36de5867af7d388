#pragma once

// Market search and one-off quotes straight from public market data: the exchanges' symbol lists
// and 24-hour tickers, the finance service's quote search, and fixed lists for T-Bank. No broker
// credentials, no cache: the linked accounts and the demo flag are read afresh on every call.
//
// Failures never reach the screens as errors, except one: searching a broker that needs a linked
// account and has none fails with `BrokerNotLinkedException` (and a failed lookup of the linked
// accounts passes through). A failed request gives an empty list, a failed finance search the
// built-in popular symbols, a failed quote a zero-price record. The requests go through the clients
// of these services: the history client for Binance and the finance search, the Bybit client for
// Bybit. Loop thread only; calls are independent and never cancelled.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/broker_env_key.h"
#include "domain/history/bybit_market_client.h"
#include "domain/history/historical_data_downloader_service.h"
#include "domain/models/account/market_data_distributor.h"
#include "domain/models/ig/market_data.h"
#include "domain/services/outcome.h"

namespace zedevid {

using MarketList = std::vector<MarketData>;
using MarketListDone = std::function<void(Outcome<MarketList>)>;
using LinkedBrokersGetter = std::function<void(std::function<void(Outcome<std::vector<BrokerEnvKey>>)>)>;

class MarketRepository {
 public:
  static constexpr int kSearchLimit = 25;

  MarketRepository(HistoricalDataDownloaderService& client, BybitMarketClient& bybit, std::function<bool()> isDemoGetter,
                   LinkedBrokersGetter linkedBrokersGetter);

  void searchMarkets(SupportedBroker broker, const std::string& query, MarketListDone done);
  // Always a record, from the exchange's ticker or the local fallback.
  void getMarketByEpic(SupportedBroker broker, const std::string& epic, std::function<void(MarketData)> done);
  void searchMarketsForDistributor(const MarketDataDistributor& distributor, const std::string& query,
                                   MarketListDone done);
  // Never fails.
  void searchYahooFinanceMarkets(const std::string& query, std::function<void(MarketList)> done);

  // The 18 popular symbols of the finance service; the T-Bank list (8 rows).
  static MarketList popularSymbols(DateTime now);
  static MarketList tinkoffSearchList(DateTime now);
  // The T-Bank reference price of a symbol (100 for one outside the table).
  static double tinkoffReferencePrice(const std::string& epic);

  // The replies' readers. An exchange's symbol list (Binance's "symbols", Bybit's "result"."list"):
  // the first `kSearchLimit` whose symbol holds `query` (upper case; empty: any); a reply of another
  // shape throws. The finance search's "quotes" with a symbol (none for another shape). A ticker's
  // record for `epic` (Binance's 24-hour ticker, the first of Bybit's list); none for another shape.
  static MarketList exchangeSearchList(const Json& body, SupportedBroker broker, const std::string& query, DateTime now);
  static MarketList financeSearchList(const Json& body, DateTime now);
  static std::optional<MarketData> tickerRecord(const Json& body, SupportedBroker broker, const std::string& epic,
                                                DateTime now);

 private:
  void searchExchange(SupportedBroker broker, const std::string& q, MarketListDone done);
  DateTime now() const;

  HistoricalDataDownloaderService& client_;
  BybitMarketClient& bybit_;
  std::function<bool()> isDemoGetter_;
  LinkedBrokersGetter linkedBrokersGetter_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The repository's searches, plus the search across several brokers.
class MarketService {
 public:
  explicit MarketService(MarketRepository& repository) : repository_(repository) {}

  void searchMarkets(SupportedBroker broker, const std::string& query, MarketListDone done) {
    repository_.searchMarkets(broker, query, std::move(done));
  }
  // Repeated brokers once, all at the same time; a failing broker adds nothing (logged). Lists in
  // broker order, neither merged nor cut. Never fails.
  void searchMarketsAcrossBrokers(const std::vector<SupportedBroker>& brokers, const std::string& query,
                                  std::function<void(MarketList)> done);
  void getMarketByEpic(SupportedBroker broker, const std::string& epic, std::function<void(MarketData)> done) {
    repository_.getMarketByEpic(broker, epic, std::move(done));
  }
  void searchMarketsForDistributor(const MarketDataDistributor& distributor, const std::string& query,
                                   MarketListDone done) {
    repository_.searchMarketsForDistributor(distributor, query, std::move(done));
  }

 private:
  MarketRepository& repository_;
};

}  // namespace zedevid
