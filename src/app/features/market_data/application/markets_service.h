/*
 * Each method forwards its arguments unchanged to one repository call and adds no checks, state or
 * error handling. Market details come back as the return value, while the other calls move their
 * completion on, so the repository decides when it runs.
 */
#pragma once

// The pass-through to the market operations that the workspace and the window relay use.

#include <string>

#include "app/features/market_data/data/markets_repository.h"

namespace zedevid {

class MarketsService {
 public:
  explicit MarketsService(MarketsRepository& repository) : repository_(repository) {}

  MarketDetail getMarketDetails(const std::string& epic) const { return repository_.getMarketDetails(epic); }
  void fetchOpenPositions(Completion<std::vector<BrokerPosition>> done) const {
    repository_.fetchOpenPositions(std::move(done));
  }
  void fetchWorkingOrders(Completion<std::vector<WorkingOrderUpdate>> done) const {
    repository_.fetchWorkingOrders(std::move(done));
  }
  void createPosition(const CreatePositionRequest& request, Completion<PositionResponse> done) const {
    repository_.createPosition(request, std::move(done));
  }
  void modifyPosition(const std::string& dealId, const UpdatePositionRequest& request,
                      Completion<PositionResponse> done) {
    repository_.modifyPosition(dealId, request, std::move(done));
  }

 private:
  // Held by reference, so the repository must outlive this service.
  MarketsRepository& repository_;
};

}  // namespace zedevid
