// The symbol search's requests of the history client: the exchanges' symbol lists and 24-hour
// tickers and the finance service's quote search. They share the client's hosts and transport, and
// answer the raw status and body: what a reply means for a search is the caller's rule.

#include <utility>

#include "domain/history/historical_data_downloader_service.h"
#include "domain/services/url.h"

namespace zedevid {

void HistoricalDataDownloaderService::getMarketList(std::string url, Duration timeout, MarketListCompletion done) {
  HttpRequest request;
  request.url = std::move(url);
  // An honest agent: the services' public interfaces need no browser's.
  request.headers = {{"User-Agent", "Zedevid"}, {"Accept", "application/json"}};
  request.timeout = timeout;
  request.connectTimeout = timeout;
  ++requestsSent_;
  std::weak_ptr<int> alive = alive_;
  transport_.send(std::move(request), [alive, done = std::move(done)](Outcome<HttpResponse> outcome) {
    if (alive.expired()) return;
    if (!outcome.ok()) {
      done(Outcome<MarketListReply>::failure(outcome.error()));
      return;
    }
    MarketListReply reply;
    reply.status = outcome.value().status;
    try {
      reply.body = decodeJson(outcome.value().body);
    } catch (const std::exception&) {
      reply.body = nullptr;
    }
    done(Outcome<MarketListReply>::success(std::move(reply)));
  });
}

void HistoricalDataDownloaderService::fetchBinanceExchangeInfo(Duration timeout, MarketListCompletion done) {
  getMarketList(hosts_.exchangeMirrors.front() + "/api/v3/exchangeInfo", timeout, std::move(done));
}

void HistoricalDataDownloaderService::fetchBinanceTicker24h(const std::string& symbol, Duration timeout,
                                                            MarketListCompletion done) {
  getMarketList(hosts_.exchangeMirrors.front() + "/api/v3/ticker/24hr?symbol=" + percentEncode(symbol), timeout,
                std::move(done));
}

void HistoricalDataDownloaderService::fetchBybitSpotInstruments(Duration timeout, MarketListCompletion done) {
  getMarketList(hosts_.bybitHost + "/v5/market/instruments-info?category=spot", timeout, std::move(done));
}

void HistoricalDataDownloaderService::fetchBybitSpotTicker(const std::string& symbol, Duration timeout,
                                                           MarketListCompletion done) {
  getMarketList(hosts_.bybitHost + "/v5/market/tickers?category=spot&symbol=" + percentEncode(symbol), timeout,
                std::move(done));
}

void HistoricalDataDownloaderService::searchFinanceQuotes(const std::string& query, int quotesCount, Duration timeout,
                                                          MarketListCompletion done) {
  getMarketList(hosts_.financeHosts.front() + "/v1/finance/search?q=" + percentEncode(query) +
                    "&quotesCount=" + std::to_string(quotesCount),
                timeout, std::move(done));
}

}  // namespace zedevid
