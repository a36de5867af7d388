/*
 * Converts the buy, sell and close results to a map and back. Each side is stored as a met flag
 * under "key" and, under "value", the results by reason id and then composite id. Writing walks
 * the nested lists; reading is strict, so a missing side, or a flag or result that is no boolean,
 * raises an error instead of taking a default.
 */
#include "domain/models/engine/condition_met_at_last_candle.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/map_reader.h"

namespace zedevid {
namespace {

constexpr std::string_view kRecord = "ConditionMetAtLastCandleReasonAndComposite";

// For reason r1 with composite c1 met, the form is {"key": true, "value": {"r1": {"c1": true}}}.
// Should an id occur twice in a list, the later result overwrites the earlier one.
Json entryToMap(const ConditionMetEntry& entry) {
  Json details = Json::object();
  for (const auto& [reasonId, composites] : entry.details) {
    Json inner = Json::object();
    for (const auto& [compositeId, met] : composites) inner[compositeId] = met;
    details[reasonId] = std::move(inner);
  }
  Json m = Json::object();
  m["key"] = entry.met;
  m["value"] = std::move(details);
  return m;
}

// Names the entry by its own id alone, so an error about a composite does not say which reason it
// belongs to.
[[noreturn]] void failEntry(const std::string& entry, const Json& value, std::string_view expected) {
  std::string message(kRecord);
  message += ": \"value\" entry \"";
  message += entry;
  message += "\" must be ";
  message += expected;
  message += ", got ";
  message += jsonKindName(value);
  throw TypeError(message);
}

ConditionMetEntry entryFromMap(const MapReader& outer, std::string_view key) {
  const Json* map = outer.optMap({key});
  if (map == nullptr) {
    std::string message(kRecord);
    message += ": \"";
    message += key;
    message += "\" is required";
    throw TypeError(message);
  }
  const MapReader r(*map, kRecord);
  ConditionMetEntry entry;
  const Json* met = r.find("key");
  // A missing flag is reported as null. The fail call must not return, because met is dereferenced
  // next.
  if (met == nullptr || !met->is_boolean()) r.fail("key", met ? *met : Json(nullptr), "a boolean");
  entry.met = met->get<bool>();
  // Without "value" the details stay empty and the entry is still valid.
  if (const Json* details = r.optMap({"value"})) {
    for (auto it = details->begin(); it != details->end(); ++it) {
      // Has to come before the inner loop, which asks for keys that only a JSON object has.
      if (!it.value().is_object()) failEntry(it.key(), it.value(), "a map of composite results");
      CompositeMetMap composites;
      for (auto c = it.value().begin(); c != it.value().end(); ++c) {
        if (!c.value().is_boolean()) failEntry(c.key(), c.value(), "a boolean");
        composites.emplace_back(c.key(), c.value().get<bool>());
      }
      entry.details.emplace_back(it.key(), std::move(composites));
    }
  }
  return entry;
}

}  // namespace

Json ConditionMetAtLastCandleReasonAndComposite::toMap() const {
  Json m = Json::object();
  m["isBuyConditionReasonIdCompositeId"] = entryToMap(buy_);
  m["isSellConditionReasonIdCompositeId"] = entryToMap(sell_);
  m["isCloseConditionReasonIdCompositeId"] = entryToMap(close_);
  return m;
}

// The three sides are read in turn, so with several faulty ones the error names the first. The
// keys must stay the same as those in toMap.
ConditionMetAtLastCandleReasonAndComposite ConditionMetAtLastCandleReasonAndComposite::fromMap(const Json& map) {
  const MapReader r(map, kRecord);
  auto buy = entryFromMap(r, "isBuyConditionReasonIdCompositeId");
  auto sell = entryFromMap(r, "isSellConditionReasonIdCompositeId");
  auto close = entryFromMap(r, "isCloseConditionReasonIdCompositeId");
  return {std::move(buy), std::move(sell), std::move(close)};
}

}  // namespace zedevid
