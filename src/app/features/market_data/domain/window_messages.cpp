/*
 * Turns loosely typed JSON from window calls and sub-window starts into typed values. The readers
 * of single keys mostly go through `textOf`, so numbers and strings reach the same parsers, and
 * `tradeRequestOf` assembles an order from them. `parseSubWindowStart` reads its keys with a
 * stricter helper of its own. Nothing is kept between calls, and failures leave as exceptions.
 */
#include "app/features/market_data/domain/window_messages.h"

#include "domain/core/errors.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace window_messages {

// The result refers to the caller's own object, so it is valid only as long as `argument` is.
const Json& argumentMap(const Json& argument) {
  if (!argument.is_object()) throw TypeError("The call's argument is " + jsonKindName(argument) + ", not a map");
  return argument;
}

std::optional<std::string> textOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  // A string comes back without quotes and other kinds as their JSON text, so the number 5 and the
  // string "5" both give "5".
  return it->is_string() ? it->get<std::string>() : encodeJson(*it);
}

std::string requiredText(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) throw TypeError(std::string("\"") + key + "\" must be a text");
  return it->get<std::string>();
}

Json listOf(const Json& map, const char* key, bool required) {
  const auto it = map.find(key);
  // Null counts as absent only for an optional list; for a required one it goes on to the array
  // check below and throws there.
  if (it == map.end() || (it->is_null() && !required)) {
    if (required) throw TypeError(std::string("\"") + key + "\" must be a list");
    return Json::array();
  }
  if (!it->is_array()) throw TypeError(std::string("\"") + key + "\" must be a list");
  return *it;
}

Resolution resolutionOf(const Json& map, const char* key) {
  const auto text = textOf(map, key);
  if (!text) return Resolution::MINUTE;
  return enumFromName<Resolution>(*text).value_or(Resolution::MINUTE);
}

CandleType candleTypeOf(const Json& map, CandleType fallback) {
  const auto text = textOf(map, "candleType");
  if (!text) return fallback;
  return enumFromName<CandleType>(*text).value_or(fallback);
}

std::vector<IndicatorSettings> indicatorsOf(const Json& list) {
  std::vector<IndicatorSettings> out;
  for (const Json& element : list) {
    // One element of the wrong kind fails the whole list; it is not skipped.
    if (!element.is_object()) throw TypeError("An indicator must be a map");
    out.push_back(IndicatorSettings::fromMap(element));
  }
  return out;
}

StrategyControlAction controlActionOf(const Json& map) {
  const std::string action = toUpperAscii(textOf(map, "action").value_or(""));
  if (action == "RESUME") return StrategyControlAction::resume;
  if (action == "PAUSE") return StrategyControlAction::pause;
  return StrategyControlAction::stop;
}

std::string_view controlActionName(StrategyControlAction action) {
  switch (action) {
    case StrategyControlAction::resume:
      return "RESUME";
    case StrategyControlAction::pause:
      return "PAUSE";
    case StrategyControlAction::stop:
      break;
  }
  return "STOP";
}

namespace {

// A JSON boolean is taken as it is. Otherwise the text must equal "true" in any letter case:
// "TRUE" sets the flag, while 1, "yes", null and an absent key leave it false.
bool tradeFlagOf(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it != map.end() && it->is_boolean()) return it->get<bool>();
  return toLowerAscii(textOf(map, key).value_or("")) == "true";
}

// Whole numbers are tried first, so "10" stays an integer and "10.5" becomes a real. Text that
// parses as neither gives no value, not an error.
std::optional<NumberValue> tradeNumberOf(const Json& map, const char* key) {
  const auto text = textOf(map, key);
  if (!text) return std::nullopt;
  if (const auto whole = tryParseInt(*text)) return NumberValue::integer(*whole);
  if (const auto real = tryParseDouble(*text)) return NumberValue::real(*real);
  return std::nullopt;
}

}  // namespace

CreatePositionRequest tradeRequestOf(const Json& map, const std::string& epic) {
  CreatePositionRequest::Fields f;
  f.epic = epic;
  // `value_or` evaluates its argument first, so the currency is inferred from the epic even when
  // the map names one.
  f.currencyCode = textOf(map, "currencyCode").value_or(CurrencyInference::inferQuoteCurrency(epic));
  f.expiry = textOf(map, "expiry").value_or("-");
  f.direction = enumFromName<DealDirection>(toUpperAscii(textOf(map, "direction").value_or("BUY"))).value_or(DealDirection::BUY);
  f.forceOpen = tradeFlagOf(map, "forceOpen");
  f.guaranteedStop = tradeFlagOf(map, "guaranteedStop");
  f.orderType = enumFromName<OrderType>(toUpperAscii(textOf(map, "orderType").value_or("MARKET"))).value_or(OrderType::MARKET);
  const std::string sizeText = textOf(map, "size").value_or("1");
  NumberValue size = NumberValue::integer(1);
  if (const auto whole = tryParseInt(sizeText)) {
    size = NumberValue::integer(*whole);
  } else if (const auto real = tryParseDouble(sizeText)) {
    size = NumberValue::real(*real);
  }
  // The limits apply to the parsed number, whole or real: 0.5 and 10000 pass, 0 and 10000.5 throw.
  if (size.toDouble() <= 0 || size.toDouble() > 10000) throw InvalidArgumentException();
  f.size = size;
  f.stopDistance = tradeNumberOf(map, "stopDistance");
  f.stopLevel = tradeNumberOf(map, "stopLevel");
  f.limitDistance = tradeNumberOf(map, "limitDistance");
  f.limitLevel = tradeNumberOf(map, "limitLevel");
  f.dealReference = textOf(map, "dealReference");
  return CreatePositionRequest(std::move(f));
}

}  // namespace window_messages

SubWindowStart parseSubWindowStart(const std::string& windowId, const Json& arguments) {
  using namespace window_messages;
  if (windowId.empty()) throw FormatException("A sub-window needs its window id");
  if (!arguments.is_object()) throw FormatException("A sub-window's arguments must be a JSON object");
  SubWindowStart start;
  start.windowId = windowId;
  // The whole object is kept beside the typed fields, so keys that are not read here stay
  // available.
  start.arguments = arguments;
  // Absent and null both read as none, but another kind throws: an `epic` of 5 is refused here,
  // although `textOf` would turn it into "5".
  auto optionalText = [&arguments](const char* key) -> std::optional<std::string> {
    const auto it = arguments.find(key);
    if (it == arguments.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw TypeError(std::string("\"") + key + "\" must be a text");
    return it->get<std::string>();
  };
  start.windowType = optionalText("windowType");
  start.mainWindowId = optionalText("mainWindowId").value_or("0");
  // An absent or null flag leaves the struct's default, demo, in place. A window that is not demo
  // needs a JSON false; the string "false" throws.
  if (const auto it = arguments.find("isDemo"); it != arguments.end() && !it->is_null()) {
    if (!it->is_boolean()) throw TypeError("\"isDemo\" must be a boolean");
    start.isDemo = it->get<bool>();
  }
  if (const auto broker = optionalText("broker")) {
    const auto named = enumFromName<SupportedBroker>(*broker);
    if (!named) throw FormatException("The start arguments name no broker: \"" + *broker + "\"");
    start.broker = *named;
  }
  start.profileId = optionalText("profileId");
  // This test reads `windowType`, so that field must be set before it. A start without a type is
  // not a workspace and therefore needs an epic too.
  if (!start.isWorkspace()) {
    const auto epic = optionalText("epic");
    if (!epic) throw TypeError("A chart window needs its \"epic\"");
    start.epic = epic;
  }
  return start;
}

}  // namespace zedevid
