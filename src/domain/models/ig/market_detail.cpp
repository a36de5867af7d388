#include "domain/models/ig/market_detail.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

const Json& requireMap(const MapReader& r, std::string_view key) {
  const Json* v = r.optMap({key});
  if (v == nullptr) throw TypeError(r.recordName() + ": \"" + std::string(key) + "\" is required");
  return *v;
}

template <typename Record>
std::optional<Record> optRecord(const MapReader& r, std::string_view key) {
  const Json* v = r.optMap({key});
  if (v == nullptr) return std::nullopt;
  return Record::fromMap(*v);
}

// Every element must be a map.
template <typename Record>
std::vector<Record> requireRecordList(const MapReader& r, std::string_view key) {
  const Json* list = r.optList({key});
  if (list == nullptr) throw TypeError(r.recordName() + ": \"" + std::string(key) + "\" is required");
  std::vector<Record> out;
  out.reserve(list->size());
  for (const Json& e : *list) {
    if (!e.is_object()) r.fail(key, e, "a list of maps");
    out.push_back(Record::fromMap(e));
  }
  return out;
}

template <typename Record>
Json listToJson(const std::vector<Record>& records) {
  Json out = Json::array();
  for (const auto& record : records) out.push_back(record.toMap());
  return out;
}

template <typename Record>
Json optionalRecordJson(const std::optional<Record>& record) {
  return record ? record->toMap() : Json(nullptr);
}

// The market status names; anything else (a missing key, a value that is no text) is an
// `ArgumentError`.
MarketStatus readMarketStatus(const MapReader& r) {
  const auto status = matchEnumName<MarketStatus>(r, "marketStatus");
  if (!status) throw ArgumentError("Invalid market status");
  return *status;
}

// As the status, with the value's text form in the message.
template <typename E>
E readPreference(const MapReader& r, std::string_view key, std::string_view message) {
  const auto value = matchEnumName<E>(r, key);
  if (!value) {
    const Json* raw = r.find(key);
    throw ArgumentError(std::string(message) + (raw ? jsonTextForm(*raw) : std::string("null")));
  }
  return *value;
}

}  // namespace

// --- DealingRule ---

DealingRule DealingRule::fromMap(const Json& map) {
  const MapReader r(map, "DealingRule");
  const auto unitText = r.optString({"unit"});
  if (!unitText) failUnknownName(r, "unit", "UnitType", "null");
  const auto unit = enumFromName<UnitType>(*unitText);
  if (!unit) failUnknownName(r, "unit", "UnitType", *unitText);
  return DealingRule(*unit, r.requireDouble({"value"}));
}

Json DealingRule::toMap() const {
  Json m = Json::object();
  m["unit"] = enumName(unit_);
  m["value"] = value_;
  return m;
}

std::string DealingRule::toString() const { return RecordText("DealingRule").add("unit", unit_).add("value", value_).str(); }

// --- SlippageFactor ---

SlippageFactor SlippageFactor::fromMap(const Json& map) {
  const MapReader r(map, "SlippageFactor");
  return SlippageFactor(r.requireString({"unit"}), requireNumber(r, "value"));
}

Json SlippageFactor::toMap() const {
  Json m = Json::object();
  m["unit"] = unit_;
  m["value"] = value_.toJson();
  return m;
}

std::string SlippageFactor::toString() const {
  return RecordText("SlippageFactor").add("unit", unit_).add("value", value_).str();
}

// --- Currency ---

Currency Currency::fromMap(const Json& map) {
  const MapReader r(map, "Currency");
  Fields f;
  f.baseExchangeRate = requireNumber(r, "baseExchangeRate");
  f.code = r.requireString({"code"});
  f.exchangeRate = requireNumber(r, "exchangeRate");
  const auto isDefault = r.optBool({"isDefault"});
  if (!isDefault) throw TypeError("Currency: \"isDefault\" is required");
  f.isDefault = *isDefault;
  f.symbol = r.requireString({"symbol"});
  return Currency(std::move(f));
}

Json Currency::toMap() const {
  Json m = Json::object();
  m["baseExchangeRate"] = f_.baseExchangeRate.toJson();
  m["code"] = f_.code;
  m["exchangeRate"] = f_.exchangeRate.toJson();
  m["isDefault"] = f_.isDefault;
  m["symbol"] = f_.symbol;
  return m;
}

std::string Currency::toString() const {
  return RecordText("Currency")
      .add("baseExchangeRate", f_.baseExchangeRate)
      .add("code", f_.code)
      .add("exchangeRate", f_.exchangeRate)
      .add("isDefault", f_.isDefault)
      .add("symbol", f_.symbol)
      .str();
}

// --- DepositBand ---

DepositBand DepositBand::fromMap(const Json& map) {
  const MapReader r(map, "DepositBand");
  Fields f;
  f.currency = r.requireString({"currency"});
  f.margin = requireNumber(r, "margin");
  f.max = optNumber(r, {"max"});
  f.min = requireNumber(r, "min");
  return DepositBand(std::move(f));
}

Json DepositBand::toMap() const {
  Json m = Json::object();
  m["currency"] = f_.currency;
  m["margin"] = f_.margin.toJson();
  m["max"] = optionalJson(f_.max);
  m["min"] = f_.min.toJson();
  return m;
}

std::string DepositBand::toString() const {
  return RecordText("DepositBand")
      .add("currency", f_.currency)
      .add("margin", f_.margin)
      .add("max", f_.max)
      .add("min", f_.min)
      .str();
}

// --- ExpiryDetails ---

ExpiryDetails ExpiryDetails::fromMap(const Json& map) {
  const MapReader r(map, "ExpiryDetails");
  return ExpiryDetails(r.requireString({"lastDealingDate"}), r.requireString({"settlementInfo"}));
}

Json ExpiryDetails::toMap() const {
  Json m = Json::object();
  m["lastDealingDate"] = lastDealingDate_;
  m["settlementInfo"] = settlementInfo_;
  return m;
}

std::string ExpiryDetails::toString() const {
  return RecordText("ExpiryDetails")
      .add("lastDealingDate", lastDealingDate_)
      .add("settlementInfo", settlementInfo_)
      .str();
}

// --- RolloverDetails ---

RolloverDetails RolloverDetails::fromMap(const Json& map) {
  const MapReader r(map, "RolloverDetails");
  const std::string text = r.requireString({"lastRolloverTime"});
  auto time = DateTime::tryParse(text);
  if (!time) throw FormatException("RolloverDetails: \"lastRolloverTime\" is no ISO-8601 date-time: \"" + text + "\"");
  return RolloverDetails(*time, r.requireString({"rolloverInfo"}));
}

Json RolloverDetails::toMap() const {
  Json m = Json::object();
  m["lastRolloverTime"] = lastRolloverTime_.toIso8601String();
  m["rolloverInfo"] = rolloverInfo_;
  return m;
}

std::string RolloverDetails::toString() const {
  return RecordText("RolloverDetails")
      .add("lastRolloverTime", lastRolloverTime_)
      .add("rolloverInfo", rolloverInfo_)
      .str();
}

// --- TimeRange ---

TimeRange TimeRange::fromMap(const Json& map) {
  const MapReader r(map, "TimeRange");
  auto days = optStringList(r, "days");
  return TimeRange(std::move(days), r.requireString({"openTime"}), r.requireString({"closeTime"}));
}

Json TimeRange::toMap() const {
  Json m = Json::object();
  if (days_) m["days"] = *days_;
  m["openTime"] = openTime_;
  m["closeTime"] = closeTime_;
  return m;
}

std::string TimeRange::toString() const {
  return RecordText("TimeRange").add("days", days_).add("openTime", openTime_).add("closeTime", closeTime_).str();
}

// --- OpeningHours ---

OpeningHours OpeningHours::fromMap(const Json& map) {
  const MapReader r(map, "OpeningHours");
  return OpeningHours(requireRecordList<TimeRange>(r, "marketTimes"));
}

Json OpeningHours::toMap() const {
  Json m = Json::object();
  m["marketTimes"] = listToJson(marketTimes_);
  return m;
}

std::string OpeningHours::toString() const { return RecordText("OpeningHours").add("marketTimes", marketTimes_).str(); }

// --- MarketSnapshotData ---

MarketSnapshotData MarketSnapshotData::fromMap(const Json& map) {
  const MapReader r(map, "MarketSnapshotData");
  Fields f;
  f.bid = getNumber(r, "bid", NumberValue());
  f.binaryOdds = optNumber(r, {"binaryOdds"});
  f.controlledRiskExtraSpread = getNumber(r, "controlledRiskExtraSpread", NumberValue());
  f.decimalPlacesFactor = requireNumber(r, "decimalPlacesFactor");
  f.delayTime = requireNumber(r, "delayTime");
  f.high = getNumber(r, "high", NumberValue());
  f.low = getNumber(r, "low", NumberValue());
  f.marketStatus = readMarketStatus(r);
  f.netChange = getNumber(r, "netChange", NumberValue());
  f.offer = getNumber(r, "offer", NumberValue());
  f.percentageChange = getNumber(r, "percentageChange", NumberValue());
  f.scalingFactor = requireNumber(r, "scalingFactor");
  f.updateTime = r.getString({"updateTime"}, "");
  return MarketSnapshotData(std::move(f));
}

Json MarketSnapshotData::toMap() const {
  Json m = Json::object();
  m["bid"] = f_.bid.toJson();
  m["binaryOdds"] = optionalJson(f_.binaryOdds);
  m["controlledRiskExtraSpread"] = f_.controlledRiskExtraSpread.toJson();
  m["decimalPlacesFactor"] = f_.decimalPlacesFactor.toJson();
  m["delayTime"] = f_.delayTime.toJson();
  m["high"] = f_.high.toJson();
  m["low"] = f_.low.toJson();
  m["marketStatus"] = enumName(f_.marketStatus);
  m["netChange"] = f_.netChange.toJson();
  m["offer"] = f_.offer.toJson();
  m["percentageChange"] = f_.percentageChange.toJson();
  m["scalingFactor"] = f_.scalingFactor.toJson();
  m["updateTime"] = f_.updateTime;
  return m;
}

std::string MarketSnapshotData::toString() const {
  return RecordText("MarketSnapshotData")
      .add("bid", f_.bid)
      .add("binaryOdds", f_.binaryOdds)
      .add("controlledRiskExtraSpread", f_.controlledRiskExtraSpread)
      .add("decimalPlacesFactor", f_.decimalPlacesFactor)
      .add("delayTime", f_.delayTime)
      .add("high", f_.high)
      .add("low", f_.low)
      .add("marketStatus", f_.marketStatus)
      .add("netChange", f_.netChange)
      .add("offer", f_.offer)
      .add("percentageChange", f_.percentageChange)
      .add("scalingFactor", f_.scalingFactor)
      .add("updateTime", f_.updateTime)
      .str();
}

// --- Instrument ---

Instrument Instrument::fromMap(const Json& map) {
  const MapReader r(map, "Instrument");
  auto requireBool = [&](std::string_view key) {
    const auto v = r.optBool({key});
    if (!v) throw TypeError("Instrument: \"" + std::string(key) + "\" is required");
    return *v;
  };
  Fields f;
  f.chartCode = r.optString({"chartCode"});
  f.contractSize = r.requireString({"contractSize"});
  f.controlledRiskAllowed = requireBool("controlledRiskAllowed");
  f.country = r.optString({"country"});
  f.currencies = requireRecordList<Currency>(r, "currencies");
  f.epic = r.requireString({"epic"});
  f.expiry = r.requireString({"expiry"});
  f.expiryDetails = optRecord<ExpiryDetails>(r, "expiryDetails");
  f.forceOpenAllowed = requireBool("forceOpenAllowed");
  f.limitedRiskPremium = DealingRule::fromMap(requireMap(r, "limitedRiskPremium"));
  f.lotSize = r.requireDouble({"lotSize"});
  f.marginDepositBands = requireRecordList<DepositBand>(r, "marginDepositBands");
  f.marginFactor = optNumber(r, {"marginFactor"});
  f.marginFactorUnit = requireEnumName<UnitType>(r, "marginFactorUnit");
  f.marketId = r.requireString({"marketId"});
  f.name = r.requireString({"name"});
  f.newsCode = r.requireString({"newsCode"});
  f.onePipMeans = optTextForm(r, {"onePipMeans"}).value_or("0");
  f.openingHours = optRecord<OpeningHours>(r, "openingHours");
  f.rolloverDetails = optRecord<RolloverDetails>(r, "rolloverDetails");
  f.slippageFactor = SlippageFactor::fromMap(requireMap(r, "slippageFactor"));
  f.specialInfo = optStringList(r, "specialInfo").value_or(std::vector<std::string>{});
  f.sprintMarketsMaximumExpiryTime = optNumber(r, {"sprintMarketsMaximumExpiryTime"});
  f.sprintMarketsMinimumExpiryTime = optNumber(r, {"sprintMarketsMinimumExpiryTime"});
  f.stopsLimitsAllowed = requireBool("stopsLimitsAllowed");
  f.streamingPricesAvailable = requireBool("streamingPricesAvailable");
  f.type = requireEnumName<InstrumentType>(r, "type");
  f.unit = requireEnumName<TradeUnit>(r, "unit");
  f.valueOfOnePip = optTextForm(r, {"valueOfOnePip"}).value_or("0");
  return Instrument(std::move(f));
}

Json Instrument::toMap() const {
  Json m = Json::object();
  m["chartCode"] = optionalJson(f_.chartCode);
  m["contractSize"] = f_.contractSize;
  m["controlledRiskAllowed"] = f_.controlledRiskAllowed;
  m["country"] = optionalJson(f_.country);
  m["currencies"] = listToJson(f_.currencies);
  m["epic"] = f_.epic;
  m["expiry"] = f_.expiry;
  m["expiryDetails"] = optionalRecordJson(f_.expiryDetails);
  m["forceOpenAllowed"] = f_.forceOpenAllowed;
  m["limitedRiskPremium"] = f_.limitedRiskPremium.toMap();
  m["lotSize"] = f_.lotSize;
  m["marginDepositBands"] = listToJson(f_.marginDepositBands);
  m["marginFactor"] = optionalJson(f_.marginFactor);
  m["marginFactorUnit"] = enumName(f_.marginFactorUnit);
  m["marketId"] = f_.marketId;
  m["name"] = f_.name;
  m["newsCode"] = f_.newsCode;
  m["onePipMeans"] = f_.onePipMeans;
  m["openingHours"] = optionalRecordJson(f_.openingHours);
  m["rolloverDetails"] = optionalRecordJson(f_.rolloverDetails);
  m["slippageFactor"] = f_.slippageFactor.toMap();
  m["specialInfo"] = f_.specialInfo;
  m["sprintMarketsMaximumExpiryTime"] = optionalJson(f_.sprintMarketsMaximumExpiryTime);
  m["sprintMarketsMinimumExpiryTime"] = optionalJson(f_.sprintMarketsMinimumExpiryTime);
  m["stopsLimitsAllowed"] = f_.stopsLimitsAllowed;
  m["streamingPricesAvailable"] = f_.streamingPricesAvailable;
  m["type"] = enumName(f_.type);
  m["unit"] = enumName(f_.unit);
  m["valueOfOnePip"] = f_.valueOfOnePip;
  return m;
}

std::string Instrument::toString() const {
  return RecordText("Instrument")
      .add("chartCode", f_.chartCode)
      .add("contractSize", f_.contractSize)
      .add("controlledRiskAllowed", f_.controlledRiskAllowed)
      .add("country", f_.country)
      .add("currencies", f_.currencies)
      .add("epic", f_.epic)
      .add("expiry", f_.expiry)
      .add("expiryDetails", f_.expiryDetails)
      .add("forceOpenAllowed", f_.forceOpenAllowed)
      .add("limitedRiskPremium", f_.limitedRiskPremium)
      .add("lotSize", f_.lotSize)
      .add("marginDepositBands", f_.marginDepositBands)
      .add("marginFactor", f_.marginFactor)
      .add("marginFactorUnit", f_.marginFactorUnit)
      .add("marketId", f_.marketId)
      .add("name", f_.name)
      .add("newsCode", f_.newsCode)
      .add("onePipMeans", f_.onePipMeans)
      .add("openingHours", f_.openingHours)
      .add("rolloverDetails", f_.rolloverDetails)
      .add("slippageFactor", f_.slippageFactor)
      .add("specialInfo", f_.specialInfo)
      .add("sprintMarketsMaximumExpiryTime", f_.sprintMarketsMaximumExpiryTime)
      .add("sprintMarketsMinimumExpiryTime", f_.sprintMarketsMinimumExpiryTime)
      .add("stopsLimitsAllowed", f_.stopsLimitsAllowed)
      .add("streamingPricesAvailable", f_.streamingPricesAvailable)
      .add("type", f_.type)
      .add("unit", f_.unit)
      .add("valueOfOnePip", f_.valueOfOnePip)
      .str();
}

// --- DealingRules ---

DealingRules DealingRules::fromMap(const Json& map) {
  const MapReader r(map, "DealingRules");
  Fields f;
  f.controlledRiskSpacing = optRecord<DealingRule>(r, "controlledRiskSpacing");
  f.marketOrderPreference =
      readPreference<MarketOrderPreference>(r, "marketOrderPreference", "Invalid market order preference value: ");
  f.maxStopOrLimitDistance = optRecord<DealingRule>(r, "maxStopOrLimitDistance");
  f.minControlledRiskStopDistance = optRecord<DealingRule>(r, "minControlledRiskStopDistance");
  f.minDealSize = optRecord<DealingRule>(r, "minDealSize");
  f.minNormalStopOrLimitDistance = optRecord<DealingRule>(r, "minNormalStopOrLimitDistance");
  f.minStepDistance = optRecord<DealingRule>(r, "minStepDistance");
  f.trailingStopsPreference = readPreference<TrailingStopsPreference>(r, "trailingStopsPreference",
                                                                      "Invalid trailing stops preference value: ");
  return DealingRules(std::move(f));
}

Json DealingRules::toMap() const {
  Json m = Json::object();
  m["controlledRiskSpacing"] = optionalRecordJson(f_.controlledRiskSpacing);
  m["marketOrderPreference"] = enumName(f_.marketOrderPreference);
  m["maxStopOrLimitDistance"] = optionalRecordJson(f_.maxStopOrLimitDistance);
  m["minControlledRiskStopDistance"] = optionalRecordJson(f_.minControlledRiskStopDistance);
  m["minDealSize"] = optionalRecordJson(f_.minDealSize);
  m["minNormalStopOrLimitDistance"] = optionalRecordJson(f_.minNormalStopOrLimitDistance);
  m["minStepDistance"] = optionalRecordJson(f_.minStepDistance);
  m["trailingStopsPreference"] = enumName(f_.trailingStopsPreference);
  return m;
}

std::string DealingRules::toString() const {
  return RecordText("DealingRules")
      .add("controlledRiskSpacing", f_.controlledRiskSpacing)
      .add("marketOrderPreference", f_.marketOrderPreference)
      .add("maxStopOrLimitDistance", f_.maxStopOrLimitDistance)
      .add("minControlledRiskStopDistance", f_.minControlledRiskStopDistance)
      .add("minDealSize", f_.minDealSize)
      .add("minNormalStopOrLimitDistance", f_.minNormalStopOrLimitDistance)
      .add("minStepDistance", f_.minStepDistance)
      .add("trailingStopsPreference", f_.trailingStopsPreference)
      .str();
}

// --- MarketDetail ---

MarketDetail::MarketDetail(std::shared_ptr<const DealingRules> dealingRules, std::shared_ptr<const Instrument> instrument,
                           std::shared_ptr<const MarketSnapshotData> snapshot)
    : dealingRules_(std::move(dealingRules)), instrument_(std::move(instrument)), snapshot_(std::move(snapshot)) {
  if (!dealingRules_ || !instrument_ || !snapshot_) throw ArgumentError("MarketDetail needs all three components");
}

MarketDetail MarketDetail::fromMap(const Json& map) {
  const MapReader r(map, "MarketDetail");
  return MarketDetail(std::make_shared<const DealingRules>(DealingRules::fromMap(requireMap(r, "dealingRules"))),
                      std::make_shared<const Instrument>(Instrument::fromMap(requireMap(r, "instrument"))),
                      std::make_shared<const MarketSnapshotData>(MarketSnapshotData::fromMap(requireMap(r, "snapshot"))));
}

Json MarketDetail::toMap() const {
  Json m = Json::object();
  m["dealingRules"] = dealingRules_->toMap();
  m["instrument"] = instrument_->toMap();
  m["snapshot"] = snapshot_->toMap();
  return m;
}

std::string MarketDetail::toString() const {
  return RecordText("MarketDetail")
      .add("dealingRules", *dealingRules_)
      .add("instrument", *instrument_)
      .add("snapshot", *snapshot_)
      .str();
}

std::size_t MarketDetail::hash() const {
  std::size_t seed = std::hash<const void*>{}(dealingRules_.get());
  hashCombine(seed, std::hash<const void*>{}(instrument_.get()));
  hashCombine(seed, std::hash<const void*>{}(snapshot_.get()));
  return seed;
}

}  // namespace zedevid
