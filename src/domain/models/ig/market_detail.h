#pragma once

// The full description of one tradable market in the broker's market-interface field names: its
// dealing rules, its instrument and a price snapshot. The system uses it for every broker.
//
// Every record reads with `fromMap` (whole or not at all) and writes with `toMap`, each field under
// its own name in declaration order; optional fields without a value are written as null. Numbers
// marked `NumberValue` keep the integer or real form they were read in.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_enums.h"
#include "domain/models/number_value.h"

namespace zedevid {

class DealingRule {
 public:
  DealingRule(UnitType unit, double value) : unit_(unit), value_(value) {}
  UnitType unit() const { return unit_; }
  double value() const { return value_; }

  // "unit" must name a `UnitType` (a missing name fails too, with a `StateError`); "value" a number.
  static DealingRule fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  UnitType unit_;
  double value_;
};

class SlippageFactor {
 public:
  SlippageFactor(std::string unit, NumberValue value) : unit_(std::move(unit)), value_(value) {}
  const std::string& unit() const { return unit_; }
  NumberValue value() const { return value_; }

  static SlippageFactor fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  std::string unit_;
  NumberValue value_;
};

class Currency {
 public:
  struct Fields {
    NumberValue baseExchangeRate;
    std::string code;
    NumberValue exchangeRate;
    bool isDefault = false;
    std::string symbol;
  };
  explicit Currency(Fields fields) : f_(std::move(fields)) {}
  NumberValue baseExchangeRate() const { return f_.baseExchangeRate; }
  const std::string& code() const { return f_.code; }
  NumberValue exchangeRate() const { return f_.exchangeRate; }
  bool isDefault() const { return f_.isDefault; }
  const std::string& symbol() const { return f_.symbol; }

  static Currency fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class DepositBand {
 public:
  struct Fields {
    std::string currency;
    NumberValue margin;
    std::optional<NumberValue> max;
    NumberValue min;
  };
  explicit DepositBand(Fields fields) : f_(std::move(fields)) {}
  const std::string& currency() const { return f_.currency; }
  NumberValue margin() const { return f_.margin; }
  const std::optional<NumberValue>& max() const { return f_.max; }
  NumberValue min() const { return f_.min; }

  static DepositBand fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class ExpiryDetails {
 public:
  ExpiryDetails(std::string lastDealingDate, std::string settlementInfo)
      : lastDealingDate_(std::move(lastDealingDate)), settlementInfo_(std::move(settlementInfo)) {}
  const std::string& lastDealingDate() const { return lastDealingDate_; }
  const std::string& settlementInfo() const { return settlementInfo_; }

  static ExpiryDetails fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  std::string lastDealingDate_;
  std::string settlementInfo_;
};

class RolloverDetails {
 public:
  RolloverDetails(DateTime lastRolloverTime, std::string rolloverInfo)
      : lastRolloverTime_(lastRolloverTime), rolloverInfo_(std::move(rolloverInfo)) {}
  const DateTime& lastRolloverTime() const { return lastRolloverTime_; }
  const std::string& rolloverInfo() const { return rolloverInfo_; }

  // "lastRolloverTime" is ISO-8601 text; text that is no date fails with a `FormatException`.
  static RolloverDetails fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  DateTime lastRolloverTime_;
  std::string rolloverInfo_;
};

class TimeRange {
 public:
  TimeRange(std::optional<std::vector<std::string>> days, std::string openTime, std::string closeTime)
      : days_(std::move(days)), openTime_(std::move(openTime)), closeTime_(std::move(closeTime)) {}
  const std::optional<std::vector<std::string>>& days() const { return days_; }
  const std::string& openTime() const { return openTime_; }
  const std::string& closeTime() const { return closeTime_; }

  static TimeRange fromMap(const Json& map);
  // Leaves out "days" when the range has none.
  Json toMap() const;
  std::string toString() const;

 private:
  std::optional<std::vector<std::string>> days_;
  std::string openTime_;
  std::string closeTime_;
};

class OpeningHours {
 public:
  explicit OpeningHours(std::vector<TimeRange> marketTimes) : marketTimes_(std::move(marketTimes)) {}
  const std::vector<TimeRange>& marketTimes() const { return marketTimes_; }

  static OpeningHours fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  std::vector<TimeRange> marketTimes_;
};

class MarketSnapshotData {
 public:
  struct Fields {
    NumberValue bid;
    std::optional<NumberValue> binaryOdds;
    NumberValue controlledRiskExtraSpread;
    NumberValue decimalPlacesFactor;
    NumberValue delayTime;
    NumberValue high;
    NumberValue low;
    MarketStatus marketStatus = MarketStatus::CLOSED;
    NumberValue netChange;
    NumberValue offer;
    NumberValue percentageChange;
    NumberValue scalingFactor;
    std::string updateTime;
  };
  explicit MarketSnapshotData(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  NumberValue bid() const { return f_.bid; }
  const std::optional<NumberValue>& binaryOdds() const { return f_.binaryOdds; }
  NumberValue controlledRiskExtraSpread() const { return f_.controlledRiskExtraSpread; }
  NumberValue decimalPlacesFactor() const { return f_.decimalPlacesFactor; }
  NumberValue delayTime() const { return f_.delayTime; }
  NumberValue high() const { return f_.high; }
  NumberValue low() const { return f_.low; }
  MarketStatus marketStatus() const { return f_.marketStatus; }
  NumberValue netChange() const { return f_.netChange; }
  NumberValue offer() const { return f_.offer; }
  NumberValue percentageChange() const { return f_.percentageChange; }
  NumberValue scalingFactor() const { return f_.scalingFactor; }
  const std::string& updateTime() const { return f_.updateTime; }

  // Prices default to the integer 0; a market status no value has fails with an `ArgumentError`
  // ("Invalid market status").
  static MarketSnapshotData fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class Instrument {
 public:
  struct Fields {
    std::optional<std::string> chartCode;
    std::string contractSize;
    bool controlledRiskAllowed = false;
    std::optional<std::string> country;
    std::vector<Currency> currencies;
    std::string epic;
    std::string expiry;
    std::optional<ExpiryDetails> expiryDetails;
    bool forceOpenAllowed = false;
    DealingRule limitedRiskPremium{UnitType::POINTS, 0.0};
    double lotSize = 0.0;
    std::vector<DepositBand> marginDepositBands;
    std::optional<NumberValue> marginFactor;
    UnitType marginFactorUnit = UnitType::PERCENTAGE;
    std::string marketId;
    std::string name;
    std::string newsCode;
    std::string onePipMeans = "0";
    std::optional<OpeningHours> openingHours;
    std::optional<RolloverDetails> rolloverDetails;
    SlippageFactor slippageFactor{"", NumberValue()};
    std::vector<std::string> specialInfo;
    std::optional<NumberValue> sprintMarketsMaximumExpiryTime;
    std::optional<NumberValue> sprintMarketsMinimumExpiryTime;
    bool stopsLimitsAllowed = false;
    bool streamingPricesAvailable = false;
    InstrumentType type = InstrumentType::UNKNOWN;
    TradeUnit unit = TradeUnit::AMOUNT;
    std::string valueOfOnePip = "0";
  };
  explicit Instrument(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::optional<std::string>& chartCode() const { return f_.chartCode; }
  const std::string& contractSize() const { return f_.contractSize; }
  bool controlledRiskAllowed() const { return f_.controlledRiskAllowed; }
  const std::optional<std::string>& country() const { return f_.country; }
  const std::vector<Currency>& currencies() const { return f_.currencies; }
  const std::string& epic() const { return f_.epic; }
  const std::string& expiry() const { return f_.expiry; }
  const std::optional<ExpiryDetails>& expiryDetails() const { return f_.expiryDetails; }
  bool forceOpenAllowed() const { return f_.forceOpenAllowed; }
  const DealingRule& limitedRiskPremium() const { return f_.limitedRiskPremium; }
  double lotSize() const { return f_.lotSize; }
  const std::vector<DepositBand>& marginDepositBands() const { return f_.marginDepositBands; }
  const std::optional<NumberValue>& marginFactor() const { return f_.marginFactor; }
  UnitType marginFactorUnit() const { return f_.marginFactorUnit; }
  const std::string& marketId() const { return f_.marketId; }
  const std::string& name() const { return f_.name; }
  const std::string& newsCode() const { return f_.newsCode; }
  const std::string& onePipMeans() const { return f_.onePipMeans; }
  const std::optional<OpeningHours>& openingHours() const { return f_.openingHours; }
  const std::optional<RolloverDetails>& rolloverDetails() const { return f_.rolloverDetails; }
  const SlippageFactor& slippageFactor() const { return f_.slippageFactor; }
  const std::vector<std::string>& specialInfo() const { return f_.specialInfo; }
  const std::optional<NumberValue>& sprintMarketsMaximumExpiryTime() const { return f_.sprintMarketsMaximumExpiryTime; }
  const std::optional<NumberValue>& sprintMarketsMinimumExpiryTime() const { return f_.sprintMarketsMinimumExpiryTime; }
  bool stopsLimitsAllowed() const { return f_.stopsLimitsAllowed; }
  bool streamingPricesAvailable() const { return f_.streamingPricesAvailable; }
  InstrumentType type() const { return f_.type; }
  TradeUnit unit() const { return f_.unit; }
  const std::string& valueOfOnePip() const { return f_.valueOfOnePip; }

  // "contractSize" must be text (a number is refused); "onePipMeans" and "valueOfOnePip" take the
  // text form of any value. A name under "marginFactorUnit", "type" or "unit" that no value has
  // fails with a `StateError`.
  static Instrument fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

class DealingRules {
 public:
  struct Fields {
    std::optional<DealingRule> controlledRiskSpacing;
    MarketOrderPreference marketOrderPreference = MarketOrderPreference::NOT_AVAILABLE;
    std::optional<DealingRule> maxStopOrLimitDistance;
    std::optional<DealingRule> minControlledRiskStopDistance;
    std::optional<DealingRule> minDealSize;
    std::optional<DealingRule> minNormalStopOrLimitDistance;
    std::optional<DealingRule> minStepDistance;
    TrailingStopsPreference trailingStopsPreference = TrailingStopsPreference::NOT_AVAILABLE;
  };
  explicit DealingRules(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::optional<DealingRule>& controlledRiskSpacing() const { return f_.controlledRiskSpacing; }
  MarketOrderPreference marketOrderPreference() const { return f_.marketOrderPreference; }
  const std::optional<DealingRule>& maxStopOrLimitDistance() const { return f_.maxStopOrLimitDistance; }
  const std::optional<DealingRule>& minControlledRiskStopDistance() const { return f_.minControlledRiskStopDistance; }
  const std::optional<DealingRule>& minDealSize() const { return f_.minDealSize; }
  const std::optional<DealingRule>& minNormalStopOrLimitDistance() const { return f_.minNormalStopOrLimitDistance; }
  const std::optional<DealingRule>& minStepDistance() const { return f_.minStepDistance; }
  TrailingStopsPreference trailingStopsPreference() const { return f_.trailingStopsPreference; }

  // A preference name no value has fails with an `ArgumentError` that quotes the value.
  static DealingRules fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

 private:
  Fields f_;
};

// Equal only to a market detail that holds the very same three components: the components have no
// value equality, so they compare by identity.
class MarketDetail {
 public:
  MarketDetail(std::shared_ptr<const DealingRules> dealingRules, std::shared_ptr<const Instrument> instrument,
               std::shared_ptr<const MarketSnapshotData> snapshot);
  const DealingRules& dealingRules() const { return *dealingRules_; }
  const Instrument& instrument() const { return *instrument_; }
  const MarketSnapshotData& snapshot() const { return *snapshot_; }

  static MarketDetail fromMap(const Json& map);
  Json toMap() const;
  std::string toString() const;

  bool operator==(const MarketDetail& other) const {
    return dealingRules_ == other.dealingRules_ && instrument_ == other.instrument_ && snapshot_ == other.snapshot_;
  }
  std::size_t hash() const;

 private:
  std::shared_ptr<const DealingRules> dealingRules_;
  std::shared_ptr<const Instrument> instrument_;
  std::shared_ptr<const MarketSnapshotData> snapshot_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::MarketDetail> {
  std::size_t operator()(const zedevid::MarketDetail& d) const noexcept { return d.hash(); }
};
