#pragma once

// One GET of a market list or quote for the symbol search, shared by the clients of the services
// that serve them: the reply's status and its JSON body (null when the body is not JSON), or the
// transport's failure or time-out. What a reply means for a search is the caller's rule.

#include <functional>
#include <memory>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "domain/services/http_transport.h"
#include "domain/services/outcome.h"

namespace zedevid {

struct MarketListReply {
  int status = 0;
  Json body;
};
using MarketListCompletion = std::function<void(Outcome<MarketListReply>)>;

// Sends the GET with the client's user agent and "Accept: application/json"; `done` runs only
// while `alive` (the client) is.
void getMarketList(HttpRequester& transport, std::string url, const std::string& userAgent, Duration timeout,
                   std::weak_ptr<int> alive, MarketListCompletion done);

}  // namespace zedevid
