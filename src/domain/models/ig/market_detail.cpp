#include "domain/models/ig/market_detail.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

const Json& requireMap(const MapReader& r, std::string_view key) {
  const Json* v = r.optMap({key});
  if (v == nullptr) throw TypeError(r.recordName() + ": \"" + std::string(key) + "\" is required");
  return *v;
}

// The market status names; anything else (a missing key, a value that is no text) is an
// `ArgumentError`.
MarketStatus readMarketStatus(const MapReader& r, std::string_view key) {
  const auto status = matchEnumName<MarketStatus>(r, key);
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

namespace {
using CF = Currency::Fields;
const auto kCurrency = record::recordFields<CF>("Currency", record::field("baseExchangeRate", &CF::baseExchangeRate),
                                                record::field("code", &CF::code),
                                                record::field("exchangeRate", &CF::exchangeRate),
                                                record::field("isDefault", &CF::isDefault),
                                                record::field("symbol", &CF::symbol));
}  // namespace

Currency Currency::fromMap(const Json& map) { return Currency(kCurrency.read(map)); }
Json Currency::toMap() const { return kCurrency.write(f_); }
std::string Currency::toString() const { return kCurrency.text(f_); }

// --- DepositBand ---

namespace {
using DBF = DepositBand::Fields;
const auto kDepositBand = record::recordFields<DBF>("DepositBand", record::field("currency", &DBF::currency),
                                                    record::field("margin", &DBF::margin),
                                                    record::field("max", &DBF::max), record::field("min", &DBF::min));
}  // namespace

DepositBand DepositBand::fromMap(const Json& map) { return DepositBand(kDepositBand.read(map)); }
Json DepositBand::toMap() const { return kDepositBand.write(f_); }
std::string DepositBand::toString() const { return kDepositBand.text(f_); }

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
  return OpeningHours(record::readRequired<std::vector<TimeRange>>(r, "marketTimes"));
}

Json OpeningHours::toMap() const {
  Json m = Json::object();
  m["marketTimes"] = record::writePlain(marketTimes_);
  return m;
}

std::string OpeningHours::toString() const { return RecordText("OpeningHours").add("marketTimes", marketTimes_).str(); }

// --- MarketSnapshotData ---

namespace {
using SF = MarketSnapshotData::Fields;
const auto kSnapshot = record::recordFields<SF>(
    "MarketSnapshotData", record::field("bid", &SF::bid).orDefault(NumberValue()),
    record::field("binaryOdds", &SF::binaryOdds),
    record::field("controlledRiskExtraSpread", &SF::controlledRiskExtraSpread).orDefault(NumberValue()),
    record::field("decimalPlacesFactor", &SF::decimalPlacesFactor), record::field("delayTime", &SF::delayTime),
    record::field("high", &SF::high).orDefault(NumberValue()), record::field("low", &SF::low).orDefault(NumberValue()),
    record::field("marketStatus", &SF::marketStatus).reads(readMarketStatus),
    record::field("netChange", &SF::netChange).orDefault(NumberValue()),
    record::field("offer", &SF::offer).orDefault(NumberValue()),
    record::field("percentageChange", &SF::percentageChange).orDefault(NumberValue()),
    record::field("scalingFactor", &SF::scalingFactor), record::field("updateTime", &SF::updateTime).orDefault(""));
}  // namespace

MarketSnapshotData MarketSnapshotData::fromMap(const Json& map) { return MarketSnapshotData(kSnapshot.read(map)); }
Json MarketSnapshotData::toMap() const { return kSnapshot.write(f_); }
std::string MarketSnapshotData::toString() const { return kSnapshot.text(f_); }

// --- Instrument ---

namespace {
using IF = Instrument::Fields;
// Any value's text form, "0" when missing.
std::string textFormOrZero(const MapReader& r, std::string_view key) { return optTextForm(r, {key}).value_or("0"); }
const auto kInstrument = record::recordFields<IF>(
    "Instrument", record::field("chartCode", &IF::chartCode), record::field("contractSize", &IF::contractSize),
    record::field("controlledRiskAllowed", &IF::controlledRiskAllowed), record::field("country", &IF::country),
    record::field("currencies", &IF::currencies), record::field("epic", &IF::epic),
    record::field("expiry", &IF::expiry), record::field("expiryDetails", &IF::expiryDetails),
    record::field("forceOpenAllowed", &IF::forceOpenAllowed),
    record::field("limitedRiskPremium", &IF::limitedRiskPremium), record::field("lotSize", &IF::lotSize),
    record::field("marginDepositBands", &IF::marginDepositBands), record::field("marginFactor", &IF::marginFactor),
    record::field("marginFactorUnit", &IF::marginFactorUnit), record::field("marketId", &IF::marketId),
    record::field("name", &IF::name), record::field("newsCode", &IF::newsCode),
    record::field("onePipMeans", &IF::onePipMeans).reads(textFormOrZero),
    record::field("openingHours", &IF::openingHours), record::field("rolloverDetails", &IF::rolloverDetails),
    record::field("slippageFactor", &IF::slippageFactor),
    record::field("specialInfo", &IF::specialInfo).orDefault({}),
    record::field("sprintMarketsMaximumExpiryTime", &IF::sprintMarketsMaximumExpiryTime),
    record::field("sprintMarketsMinimumExpiryTime", &IF::sprintMarketsMinimumExpiryTime),
    record::field("stopsLimitsAllowed", &IF::stopsLimitsAllowed),
    record::field("streamingPricesAvailable", &IF::streamingPricesAvailable), record::field("type", &IF::type),
    record::field("unit", &IF::unit), record::field("valueOfOnePip", &IF::valueOfOnePip).reads(textFormOrZero));
}  // namespace

Instrument Instrument::fromMap(const Json& map) { return Instrument(kInstrument.read(map)); }
Json Instrument::toMap() const { return kInstrument.write(f_); }
std::string Instrument::toString() const { return kInstrument.text(f_); }

// --- DealingRules ---

namespace {
using RF = DealingRules::Fields;
MarketOrderPreference readMarketOrderPreference(const MapReader& r, std::string_view key) {
  return readPreference<MarketOrderPreference>(r, key, "Invalid market order preference value: ");
}
TrailingStopsPreference readTrailingStopsPreference(const MapReader& r, std::string_view key) {
  return readPreference<TrailingStopsPreference>(r, key, "Invalid trailing stops preference value: ");
}
const auto kDealingRules = record::recordFields<RF>(
    "DealingRules", record::field("controlledRiskSpacing", &RF::controlledRiskSpacing),
    record::field("marketOrderPreference", &RF::marketOrderPreference).reads(readMarketOrderPreference),
    record::field("maxStopOrLimitDistance", &RF::maxStopOrLimitDistance),
    record::field("minControlledRiskStopDistance", &RF::minControlledRiskStopDistance),
    record::field("minDealSize", &RF::minDealSize),
    record::field("minNormalStopOrLimitDistance", &RF::minNormalStopOrLimitDistance),
    record::field("minStepDistance", &RF::minStepDistance),
    record::field("trailingStopsPreference", &RF::trailingStopsPreference).reads(readTrailingStopsPreference));
}  // namespace

DealingRules DealingRules::fromMap(const Json& map) { return DealingRules(kDealingRules.read(map)); }
Json DealingRules::toMap() const { return kDealingRules.write(f_); }
std::string DealingRules::toString() const { return kDealingRules.text(f_); }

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
