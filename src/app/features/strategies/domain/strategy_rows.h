#pragma once

// The rows the strategy store writes, built without any request: the strategy's write map (its row
// without the figures the server keeps), the reason and composite rows with their ids checked and
// repaired, the argument of the reasons procedure, the copy a duplicate stores, the stock close
// reason, the trigger functions left after a reason goes, and the readers of the popularity rows.
// Ids come from an `IdSource` so tests can name them; the program passes fresh random UUIDs.
//
// Ids are repaired rather than rejected: an id that is no UUID, or that repeats an earlier id of the
// same write, is replaced, and the caller gets the ids as stored, so the next save addresses the
// same rows instead of adding new ones.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/core/json.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/conditions/reason_composite_map.h"
#include "domain/models/conditions/trigger_function_string.h"
#include "domain/models/indicators/indicator_settings.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

using IdSource = std::function<std::string()>;
// Fresh random UUIDs (version 4).
IdSource randomIds();

// Any UUID in canonical form, either letter case.
bool isStoredUuid(std::string_view id);

// Columns of `strategies` that only the server writes: never in a client write map.
const std::vector<std::string>& serverOwnedStrategyColumns();
// `StrategyByMarket::toMap` without the server's columns; files keep them, writes do not.
Json strategyWriteMap(const StrategyByMarket& strategy);

// The `strategy_reasons` row of a reason: its map, `strategy_id`, and the two stored defaults.
Json reasonRow(const ReasonString& reason, const std::string& strategyId);
// The `composite_conditions` row of a composite: its map, `reason_id` and the two false defaults.
Json compositeRow(const CompositeConditionString& composite, const std::string& reasonId);

// The reason as it will be stored: its id kept when it is a UUID, else a fresh one.
ReasonString withStoredId(const ReasonString& reason, const IdSource& ids);

// Composites with their ids as stored: an id that is no UUID or repeats one in `taken` (ids used
// earlier in the same write, updated here) is replaced.
std::vector<CompositeConditionString> withStoredIds(const std::vector<CompositeConditionString>& composites,
                                                    std::set<std::string>& taken, const IdSource& ids);

// The argument `p_reasons` of `upsert_strategy_reasons_and_conditions` and the reason map exactly
// as it stores it: reason ids unique within the call, composite ids unique across it.
struct ReasonsPayload {
  Json reasons = Json::array();
  ReasonCompositeMap stored;
};
ReasonsPayload reasonsPayload(const ReasonCompositeMap& reasons, const IdSource& ids);

// "Copy of " before the name, unless it already starts so.
std::string duplicateName(const std::string& name);
// `name` when no name of `taken` is it (ASCII case ignored), else the name with the smallest free
// number from 2: "EMA cross (2)", "EMA cross (3)"; a name that already ends in " (n)" counts on
// from its base.
std::string uniqueStrategyName(const std::string& name, const std::vector<std::string>& taken);
// The copy a duplicate stores: fresh ids for the strategy, its reasons and composites, the name
// above, the copier as author, stopped, the source as parent, and none of the server's figures
// (rating, followers, copiers, P/L, verified badge).
StrategyByMarket duplicateOf(const StrategyByMarket& source, const std::string& userId, const IdSource& ids);

// The trigger functions with every entry of reason `reasonId` removed from their reason maps;
// none when no trigger function held it (nothing to write).
std::optional<std::vector<TriggerFunctionString>> triggerFunctionsWithoutReason(
    const std::vector<TriggerFunctionString>& functions, const std::string& reasonId);
Json triggerFunctionsColumn(const std::vector<TriggerFunctionString>& functions);

// The close reason tied to `composite` of a buy (else sell) reason, with its three composites.
ReasonCompositeMap::Entry closeStrategyEntry(const CompositeConditionString& composite, ReasonCategory category,
                                             const IdSource& ids);

// Whether the stored indicator settings already are the synchronised ones: the same count, and each
// synchronised entry found among the stored ones with the same id and indicator name.
bool indicatorSettingsInSync(const std::vector<IndicatorSettings>& stored,
                             const std::vector<IndicatorSettings>& synchronized);
// The `indicator_settings` column: decimal id → settings map, in list order.
Json indicatorSettingsColumn(const std::vector<IndicatorSettings>& settings);

// Rows of `get_indicator_popularity`: rows without a name are skipped, a missing count reads 0, a
// later name replaces an earlier one. A name that is no text or a count that is no number fails
// with `TypeError`.
std::map<std::string, std::int64_t> readIndicatorPopularity(const Json& rows);

// The column names a reason update may write, from the field or column name a caller passes
// ("isEnable" → "is_enable"); none for anything else (the owner column above all).
std::optional<std::string> reasonUpdateColumn(std::string_view name);

}  // namespace zedevid
