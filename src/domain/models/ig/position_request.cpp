#include "domain/models/ig/position_request.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/core/number_text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"
#include "domain/utils/financial_precision.h"

namespace zedevid {
namespace {

constexpr double kDefaultMinSize = 0.01;
constexpr double kDefaultSizeStep = 0.01;

Json positionRequestNumberText(const std::optional<NumberValue>& v) { return v ? Json(v->toString()) : Json(nullptr); }
Json realText(const std::optional<double>& v) { return v ? Json(formatDouble(*v)) : Json(nullptr); }

bool isPositiveFinite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

Json CreatePositionRequest::toMap() const {
  Json m = Json::object();
  m["currencyCode"] = f_.currencyCode;
  m["dealReference"] = optionalJson(f_.dealReference);
  m["direction"] = enumName(f_.direction);
  m["epic"] = f_.epic;
  m["expiry"] = f_.expiry;
  m["forceOpen"] = f_.forceOpen;
  m["guaranteedStop"] = f_.guaranteedStop;
  m["limitDistance"] = positionRequestNumberText(f_.limitDistance);
  m["limitLevel"] = positionRequestNumberText(f_.limitLevel);
  m["orderType"] = enumName(f_.orderType);
  m["quoteId"] = optionalJson(f_.quoteId);
  m["size"] = f_.size.toString();
  m["stopDistance"] = positionRequestNumberText(f_.stopDistance);
  m["stopLevel"] = positionRequestNumberText(f_.stopLevel);
  m["trailingStop"] = optionalJson(f_.trailingStop);
  m["trailingStopDistance"] = realText(f_.trailingStopDistance);
  m["trailingStopIncrement"] = realText(f_.trailingStopIncrement);
  eraseNullEntries(m);
  return m;
}

CreatePositionRequest CreatePositionRequest::copyWith(std::optional<std::string> dealReference) const {
  Fields f = f_;
  if (dealReference) f.dealReference = std::move(dealReference);
  f.level.reset();
  f.quoteId.reset();
  f.timeInForce.reset();
  return CreatePositionRequest(std::move(f));
}

std::pair<bool, std::optional<std::string>> CreatePositionRequest::validatePreTrade(SupportedBroker broker) const {
  return validatePreTrade(broker, std::nullopt, std::nullopt);
}

std::pair<bool, std::optional<std::string>> CreatePositionRequest::validatePreTrade(SupportedBroker broker,
                                                                                    std::optional<double> minSizeGiven,
                                                                                    std::optional<double> stepGiven) const {
  const double minSize = minSizeGiven && isPositiveFinite(*minSizeGiven) ? *minSizeGiven : kDefaultMinSize;
  const double sizeStep = stepGiven && isPositiveFinite(*stepGiven) ? *stepGiven : kDefaultSizeStep;
  const double size = f_.size.toDouble();
  const std::string sizeText = f_.size.toString();
  if (!isPositiveFinite(size)) {
    return {false, "Order size must be a positive finite number (got " + sizeText + ")."};
  }
  if (size < minSize) {
    return {false, "Order size (" + sizeText + ") is below minimum allowable size of " + formatDouble(minSize) + "."};
  }
  const double expected = FinancialPrecision::clampOrderSize(size, minSize, sizeStep);
  if (std::abs(size - expected) > 1e-9) {
    return {false, "Order size (" + sizeText + ") does not align with broker step increment of " +
                       formatDouble(sizeStep) + " (expected " + formatDouble(expected) + ")."};
  }
  if (f_.guaranteedStop && broker != SupportedBroker::igGroup) {
    return {false, "Guaranteed stop is not supported by broker " + std::string(displayName(broker)) + "."};
  }
  if (f_.stopDistance && !isPositiveFinite(f_.stopDistance->toDouble())) {
    return {false, std::string("Stop distance must be a positive finite number.")};
  }
  if (f_.limitDistance && !isPositiveFinite(f_.limitDistance->toDouble())) {
    return {false, std::string("Limit distance must be a positive finite number.")};
  }
  // A level of 0 would be a stop no market reaches.
  if (f_.stopLevel && !isPositiveFinite(f_.stopLevel->toDouble())) {
    return {false, std::string("Stop level must be a positive finite number.")};
  }
  if (f_.limitLevel && !isPositiveFinite(f_.limitLevel->toDouble())) {
    return {false, std::string("Limit level must be a positive finite number.")};
  }
  return {true, std::nullopt};
}

std::string CreatePositionRequest::toString() const {
  return RecordText("CreatePositionRequest")
      .add("currencyCode", f_.currencyCode)
      .add("dealReference", f_.dealReference)
      .add("direction", f_.direction)
      .add("epic", f_.epic)
      .add("expiry", f_.expiry)
      .add("forceOpen", f_.forceOpen)
      .add("guaranteedStop", f_.guaranteedStop)
      .add("level", f_.level)
      .add("limitDistance", f_.limitDistance)
      .add("limitLevel", f_.limitLevel)
      .add("orderType", f_.orderType)
      .add("quoteId", f_.quoteId)
      .add("size", f_.size)
      .add("stopDistance", f_.stopDistance)
      .add("stopLevel", f_.stopLevel)
      .add("timeInForce", f_.timeInForce)
      .add("trailingStop", f_.trailingStop)
      .add("trailingStopIncrement", f_.trailingStopIncrement)
      .str();
}

std::string PositionResponse::toString() const {
  return RecordText("PositionResponse").add("dealReference", dealReference_).str();
}

}  // namespace zedevid
