#pragma once

// The readers of the window messages and of a sub-window's start arguments: what each call's
// argument must hold, the defaults of the optional keys, and the order a sub-window forwards. A
// reader that meets a required key without its value, or a present key of the wrong kind, fails
// the call before anything is done. Who sent a call is never read from its argument: the window
// host names the sender.

#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/json.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/position_request.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_status.h"

namespace zedevid {

namespace window_messages {

// The argument as a map; `TypeError` for any other value.
const Json& argumentMap(const Json& argument);
// The text form of a key's value; none when absent or null.
std::optional<std::string> textOf(const Json& map, const char* key);
// A required text; `TypeError` when absent or not a text.
std::string requiredText(const Json& map, const char* key);
// A list when present (`TypeError` otherwise); empty when absent.
Json listOf(const Json& map, const char* key, bool required);

// "scale" by exact enum name, MINUTE otherwise.
Resolution resolutionOf(const Json& map, const char* key = "scale");
// "candleType" by exact enum name, `fallback` otherwise.
CandleType candleTypeOf(const Json& map, CandleType fallback);
// Each element of the list through `IndicatorSettings::fromMap`.
std::vector<IndicatorSettings> indicatorsOf(const Json& list);
// "RESUME", "PAUSE" or "STOP" in any letter case; stop for anything else.
StrategyControlAction controlActionOf(const Json& map);
std::string_view controlActionName(StrategyControlAction action);

// The order of a "place_trade" call for `epic`: currency, expiry, direction, flags, type, size and
// the distances and levels read from the argument; every other field empty. A size outside
// (0, 10000] fails with `InvalidArgumentException`.
CreatePositionRequest tradeRequestOf(const Json& map, const std::string& epic);

}  // namespace window_messages

// A sub-window's start: ["multi_window", its id, a JSON object of arguments].
struct SubWindowStart {
  std::string windowId;
  std::optional<std::string> windowType;
  std::string mainWindowId = "0";
  bool isDemo = true;
  // The workspace's broker (interactiveBrokers when the arguments name none).
  SupportedBroker broker = SupportedBroker::interactiveBrokers;
  std::optional<std::string> profileId;
  // A chart window's market.
  std::optional<std::string> epic;
  Json arguments;

  bool isWorkspace() const { return windowType == "workspace"; }
};

// Fails with `FormatException` (no id, arguments that are not a JSON object) or `TypeError` (a key
// of the wrong kind, a chart window without its epic). A "broker" that names no broker exactly
// fails too: the window would otherwise open another broker's account.
SubWindowStart parseSubWindowStart(const std::string& windowId, const Json& arguments);

}  // namespace zedevid
