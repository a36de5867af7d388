#pragma once

// The workspace's questions about a market and its positions. Market details come from naming
// rules (no request); this system opens no positions (every order request is refused with
// `PreconditionException`); a change of an open position's
// stop and limit levels goes to the user's runners as a MODIFY_POSITION command row, which the
// runner executes on its own time. Loop thread only. Log tag "MarketsRepository".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/account_response.h"
#include "domain/models/ig/market_detail.h"
#include "domain/models/ig/position_request.h"
#include "domain/models/ig/trade_stream.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

// The broker of the active broker workspace, none when no workspace is active.
using ActiveBrokerSource = std::function<std::optional<SupportedBroker>()>;

class MarketsRepository {
 public:
  MarketsRepository(SupabaseService& gateway, ActiveBrokerSource activeBroker)
      : gateway_(gateway), activeBroker_(std::move(activeBroker)) {}

  // The active workspace's broker, else the one the symbol implies.
  MarketDetail getMarketDetails(const std::string& epic) const;
  // The account's open positions and working orders: none in this system (no broker is asked).
  void fetchOpenPositions(Completion<std::vector<BrokerPosition>> done) const;
  void fetchWorkingOrders(Completion<std::vector<WorkingOrderUpdate>> done) const;
  // Always fails with `PreconditionException`; nothing is sent.
  void createPosition(const CreatePositionRequest& request, Completion<PositionResponse> done) const;
  // Inserts {deal_id, stop_level, limit_level} for runner token "all"; an unchanged level is null.
  // Without a session: `UnauthenticatedException`; a request that changes neither level:
  // `InvalidArgumentException`; both before anything is written. Answers "RUNNER-MOD-<deal id>".
  void modifyPosition(const std::string& dealId, const UpdatePositionRequest& request,
                      Completion<PositionResponse> done);

 private:
  SupabaseService& gateway_;
  ActiveBrokerSource activeBroker_;
};

}  // namespace zedevid
