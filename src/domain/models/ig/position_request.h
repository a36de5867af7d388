#pragma once

// The order with which the system opens a position at any broker (in the broker IG's field names),
// its last pre-trade check, the answer to an order or amendment, and the new stop and limit levels
// of an open position.

#include <optional>
#include <string>
#include <utility>

#include "domain/core/json_fwd.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/deal_enums.h"
#include "domain/models/number_value.h"

namespace zedevid {

class CreatePositionRequest {
 public:
  struct Fields {
    std::string currencyCode;
    std::optional<std::string> dealReference;
    DealDirection direction = DealDirection::BUY;
    std::string epic;
    std::string expiry;
    bool forceOpen = false;
    bool guaranteedStop = false;
    std::optional<NumberValue> level;
    std::optional<NumberValue> limitDistance;
    std::optional<NumberValue> limitLevel;
    OrderType orderType = OrderType::MARKET;
    std::optional<std::string> quoteId;
    NumberValue size;
    std::optional<NumberValue> stopDistance;
    std::optional<NumberValue> stopLevel;
    std::optional<TimeInForce> timeInForce;
    std::optional<bool> trailingStop;
    std::optional<double> trailingStopDistance;
    std::optional<double> trailingStopIncrement;
  };
  explicit CreatePositionRequest(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::string& currencyCode() const { return f_.currencyCode; }
  const std::optional<std::string>& dealReference() const { return f_.dealReference; }
  DealDirection direction() const { return f_.direction; }
  const std::string& epic() const { return f_.epic; }
  const std::string& expiry() const { return f_.expiry; }
  bool forceOpen() const { return f_.forceOpen; }
  bool guaranteedStop() const { return f_.guaranteedStop; }
  const std::optional<NumberValue>& level() const { return f_.level; }
  const std::optional<NumberValue>& limitDistance() const { return f_.limitDistance; }
  const std::optional<NumberValue>& limitLevel() const { return f_.limitLevel; }
  OrderType orderType() const { return f_.orderType; }
  const std::optional<std::string>& quoteId() const { return f_.quoteId; }
  NumberValue size() const { return f_.size; }
  const std::optional<NumberValue>& stopDistance() const { return f_.stopDistance; }
  const std::optional<NumberValue>& stopLevel() const { return f_.stopLevel; }
  const std::optional<TimeInForce>& timeInForce() const { return f_.timeInForce; }
  const std::optional<bool>& trailingStop() const { return f_.trailingStop; }
  const std::optional<double>& trailingStopDistance() const { return f_.trailingStopDistance; }
  const std::optional<double>& trailingStopIncrement() const { return f_.trailingStopIncrement; }

  // Field names as keys, in declaration order; amounts as decimal text ("1" for an integer, "1.0"
  // for a whole real); empty fields, `level` and `timeInForce` left out.
  Json toMap() const;

  // The request with a new reference; `level`, `quoteId` and `timeInForce` are not carried over.
  CreatePositionRequest copyWith(std::optional<std::string> dealReference) const;

  // (true, none) when the request may be sent, else (false, the first failing rule's message):
  // size positive, at least 0.01 and a multiple of 0.01; a guaranteed stop only at igGroup; stop and
  // limit distances and levels, when given, positive. Never throws.
  std::pair<bool, std::optional<std::string>> validatePreTrade(SupportedBroker broker) const;
  // The same with the market's own minimum size and step (each 0.01 when absent or not positive).
  std::pair<bool, std::optional<std::string>> validatePreTrade(SupportedBroker broker, std::optional<double> minSize,
                                                               std::optional<double> sizeStep) const;

  // Every field but `trailingStopDistance`.
  std::string toString() const;

 private:
  Fields f_;
};

class PositionResponse {
 public:
  explicit PositionResponse(std::string dealReference) : dealReference_(std::move(dealReference)) {}
  const std::string& dealReference() const { return dealReference_; }
  std::string toString() const;

 private:
  std::string dealReference_;
};

class UpdatePositionRequest {
 public:
  UpdatePositionRequest(std::optional<double> limitLevel, std::optional<double> stopLevel)
      : limitLevel_(limitLevel), stopLevel_(stopLevel) {}
  const std::optional<double>& limitLevel() const { return limitLevel_; }
  const std::optional<double>& stopLevel() const { return stopLevel_; }

 private:
  std::optional<double> limitLevel_;
  std::optional<double> stopLevel_;
};

}  // namespace zedevid
