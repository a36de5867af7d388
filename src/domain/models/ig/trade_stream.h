#pragma once

// The last dealing events of a trade stream, in the broker's streaming field names: a deal
// confirmation ("CONFIRMS"), an open-position update ("OPU") and a working-order update ("WOU").
// The strategy record carries them unchanged through reads, copies and writes.
//
// `fromMap` reads a whole record or fails: a missing required key or a value of the wrong kind is a
// `TypeError`, an enumeration name that no value has a `StateError`. Deal directions and statuses
// are read without regard to letter case and written by their exact names. `toMap` writes the
// fields in declaration order and leaves out every empty one.

#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

class AffectedDeal {
 public:
  AffectedDeal(std::string dealId, DealStatus status) : dealId_(std::move(dealId)), status_(status) {}
  const std::string& dealId() const { return dealId_; }
  DealStatus status() const { return status_; }

  static AffectedDeal fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  std::string dealId_;
  DealStatus status_;
};

class WorkingOrderUpdate {
 public:
  struct Fields {
    DealDirection direction = DealDirection::BUY;
    std::optional<double> limitDistance;
    std::string dealId;
    std::optional<double> stopDistance;
    std::optional<std::string> expiry;
    std::optional<DateTime> timestamp;
    double size = 0.0;
    PositionStatus status = PositionStatus::OPEN;
    std::string epic;
    double level = 0.0;
    std::optional<bool> guaranteedStop;
    std::string dealReference;
    TradeDealStatus dealStatus = TradeDealStatus::UNKNOWN;
    std::optional<std::string> currency;
    OrderType orderType = OrderType::LIMIT;
    TimeInForce timeInForce = TimeInForce::GOOD_TILL_CANCELLED;
    std::optional<DateTime> goodTillDate;
    std::optional<std::string> channel;
  };
  explicit WorkingOrderUpdate(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  DealDirection direction() const { return f_.direction; }
  const std::optional<double>& limitDistance() const { return f_.limitDistance; }
  const std::string& dealId() const { return f_.dealId; }
  const std::optional<double>& stopDistance() const { return f_.stopDistance; }
  const std::optional<std::string>& expiry() const { return f_.expiry; }
  const std::optional<DateTime>& timestamp() const { return f_.timestamp; }
  double size() const { return f_.size; }
  PositionStatus status() const { return f_.status; }
  const std::string& epic() const { return f_.epic; }
  double level() const { return f_.level; }
  const std::optional<bool>& guaranteedStop() const { return f_.guaranteedStop; }
  const std::string& dealReference() const { return f_.dealReference; }
  TradeDealStatus dealStatus() const { return f_.dealStatus; }
  const std::optional<std::string>& currency() const { return f_.currency; }
  OrderType orderType() const { return f_.orderType; }
  TimeInForce timeInForce() const { return f_.timeInForce; }
  const std::optional<DateTime>& goodTillDate() const { return f_.goodTillDate; }
  const std::optional<std::string>& channel() const { return f_.channel; }

  // "timestamp" and "goodTillDate", when present, are integer epoch milliseconds (local times); a
  // present null fails.
  static WorkingOrderUpdate fromMap(const Json& map);
  // Times as integer epoch milliseconds, floored.
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class OpenPositionUpdate {
 public:
  struct Fields {
    DealDirection direction = DealDirection::BUY;
    std::optional<double> limitLevel;
    std::string dealId;
    std::optional<std::string> dealIdOrigin;
    std::optional<double> stopLevel;
    std::optional<std::string> expiry;
    std::optional<DateTime> timestamp;
    std::optional<double> size;
    PositionStatus status = PositionStatus::OPEN;
    std::string epic;
    double level = 0.0;
    std::optional<bool> guaranteedStop;
    std::string dealReference;
    TradeDealStatus dealStatus = TradeDealStatus::UNKNOWN;
    std::optional<std::string> currency;
    std::optional<double> trailingStopDistance;
    std::optional<double> trailingStep;
  };
  explicit OpenPositionUpdate(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  DealDirection direction() const { return f_.direction; }
  const std::optional<double>& limitLevel() const { return f_.limitLevel; }
  const std::string& dealId() const { return f_.dealId; }
  const std::optional<std::string>& dealIdOrigin() const { return f_.dealIdOrigin; }
  const std::optional<double>& stopLevel() const { return f_.stopLevel; }
  const std::optional<std::string>& expiry() const { return f_.expiry; }
  const std::optional<DateTime>& timestamp() const { return f_.timestamp; }
  const std::optional<double>& size() const { return f_.size; }
  PositionStatus status() const { return f_.status; }
  const std::string& epic() const { return f_.epic; }
  double level() const { return f_.level; }
  const std::optional<bool>& guaranteedStop() const { return f_.guaranteedStop; }
  const std::string& dealReference() const { return f_.dealReference; }
  TradeDealStatus dealStatus() const { return f_.dealStatus; }
  const std::optional<std::string>& currency() const { return f_.currency; }
  const std::optional<double>& trailingStopDistance() const { return f_.trailingStopDistance; }
  const std::optional<double>& trailingStep() const { return f_.trailingStep; }

  // "timestamp" text is read leniently (`parseIgDateTime`); unreadable text leaves it empty, a
  // number fails.
  static OpenPositionUpdate fromMap(const Json& map);
  // "timestamp" as ISO-8601 text.
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class TradeConfirmation {
 public:
  struct Fields {
    DealDirection direction = DealDirection::BUY;
    std::optional<double> limitLevel;
    std::string dealId;
    std::vector<AffectedDeal> affectedDeals;
    std::optional<double> stopLevel;
    std::optional<std::string> expiry;
    double size = 0.0;
    DealStatus status = DealStatus::UNKNOWN;
    std::string epic;
    double level = 0.0;
    std::optional<bool> guaranteedStop;
    std::string dealReference;
    TradeDealStatus dealStatus = TradeDealStatus::REJECTED;
  };
  explicit TradeConfirmation(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  DealDirection direction() const { return f_.direction; }
  const std::optional<double>& limitLevel() const { return f_.limitLevel; }
  const std::string& dealId() const { return f_.dealId; }
  const std::vector<AffectedDeal>& affectedDeals() const { return f_.affectedDeals; }
  const std::optional<double>& stopLevel() const { return f_.stopLevel; }
  const std::optional<std::string>& expiry() const { return f_.expiry; }
  double size() const { return f_.size; }
  DealStatus status() const { return f_.status; }
  const std::string& epic() const { return f_.epic; }
  double level() const { return f_.level; }
  const std::optional<bool>& guaranteedStop() const { return f_.guaranteedStop; }
  const std::string& dealReference() const { return f_.dealReference; }
  TradeDealStatus dealStatus() const { return f_.dealStatus; }

  // "affectedDeals" is a required list; "status" defaults to UNKNOWN and "dealStatus" to REJECTED
  // when absent or empty.
  static TradeConfirmation fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class TradeSubscription {
 public:
  TradeSubscription() = default;
  TradeSubscription(std::optional<TradeConfirmation> tradeConfirmation,
                    std::optional<OpenPositionUpdate> openPositionUpdate,
                    std::optional<WorkingOrderUpdate> workingOrderUpdate)
      : tradeConfirmation_(std::move(tradeConfirmation)),
        openPositionUpdate_(std::move(openPositionUpdate)),
        workingOrderUpdate_(std::move(workingOrderUpdate)) {}
  const std::optional<TradeConfirmation>& tradeConfirmation() const { return tradeConfirmation_; }
  const std::optional<OpenPositionUpdate>& openPositionUpdate() const { return openPositionUpdate_; }
  const std::optional<WorkingOrderUpdate>& workingOrderUpdate() const { return workingOrderUpdate_; }

  // An item key that is present must hold a map.
  static TradeSubscription fromMap(const Json& map);
  // "CONFIRMS", "OPU", "WOU"; absent items are left out.
  Json toMap() const;
  std::string toString() const;

 private:
  std::optional<TradeConfirmation> tradeConfirmation_;
  std::optional<OpenPositionUpdate> openPositionUpdate_;
  std::optional<WorkingOrderUpdate> workingOrderUpdate_;
};

}  // namespace zedevid
