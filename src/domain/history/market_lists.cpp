// The symbol search's requests: the shared GET of a market list, and the history client's own lists
// (Binance's symbols and 24-hour tickers, the finance service's quote search) on its hosts.

#include <utility>

#include "domain/history/historical_data_downloader_service.h"
#include "domain/history/market_list_reply.h"
#include "domain/services/url.h"

namespace zedevid {

// Sends one GET and hands the reply to done on completion. The status is not judged here: a 404
// with a JSON body arrives as a success holding status 404, so callers must look at it. The one
// timeout bounds both the connect and the whole request.
void getMarketList(HttpRequester& transport, std::string url, const std::string& userAgent, Duration timeout,
                   std::weak_ptr<int> alive, MarketListCompletion done) {
  HttpRequest request;
  request.url = std::move(url);
  request.headers = {{"User-Agent", userAgent}, {"Accept", "application/json"}};
  request.timeout = timeout;
  request.connectTimeout = timeout;
  transport.send(std::move(request), [alive = std::move(alive), done = std::move(done)](Outcome<HttpResponse> outcome) {
    // Comes before any use of done, which may refer to an owner that is already gone; in that case
    // done is never called.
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
      // An undecodable body becomes null instead of a failure, so the status survives: a 502 with
      // an HTML page gives status 502 and a null body.
      reply.body = nullptr;
    }
    done(Outcome<MarketListReply>::success(std::move(reply)));
  });
}

void HistoricalDataDownloaderService::getMarketList(std::string url, Duration timeout, MarketListCompletion done) {
  ++requestsSent_;
  // The member hides the free function of the same name, so the namespace must be spelled out
  // here.
  zedevid::getMarketList(transport_, std::move(url), hosts_.userAgent, timeout, alive_, std::move(done));
}

void HistoricalDataDownloaderService::fetchBinanceExchangeInfo(Duration timeout, MarketListCompletion done) {
  // Asks the first mirror only; the list must not be empty, as front() has no check.
  getMarketList(hosts_.exchangeMirrors.front() + "/api/v3/exchangeInfo", timeout, std::move(done));
}

void HistoricalDataDownloaderService::fetchBinanceTicker24h(const std::string& symbol, Duration timeout,
                                                            MarketListCompletion done) {
  getMarketList(hosts_.exchangeMirrors.front() + "/api/v3/ticker/24hr?symbol=" + percentEncode(symbol), timeout,
                std::move(done));
}

void HistoricalDataDownloaderService::searchFinanceQuotes(const std::string& query, int quotesCount, Duration timeout,
                                                          MarketListCompletion done) {
  // Encoding keeps the query one parameter: in "S&P 500" a bare "&" would end it after "S".
  getMarketList(hosts_.financeHosts.front() + "/v1/finance/search?q=" + percentEncode(query) +
                    "&quotesCount=" + std::to_string(quotesCount),
                timeout, std::move(done));
}

}  // namespace zedevid
