/*
 * Builds what a strategy save sends to storage as plain values: JSON rows, repaired ids, copies
 * and column names, with no request made here. Ids pass one check, isStoredUuid, and replacements
 * come from the caller's IdSource. reasonsPayload joins the parts: it settles each reason id
 * first, then the composite ids, then writes the rows that point at them, and returns the same ids
 * as models so caller and store agree. The functions keep no changing state between calls; only
 * withStoredIds updates an argument, the set of ids already used.
 */
#include "app/features/strategies/domain/strategy_rows.h"

#include <algorithm>
#include <cctype>

#include "domain/core/crypto.h"
#include "domain/core/errors.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"

namespace zedevid {

IdSource randomIds() {
  return [] { return uuidV4(); };
}

// Walks the text once with a single position: a dash before every group but the first, then that
// group's hex digits. The length is checked before each read, so empty or short input fails
// without reading past the end. Version and variant digits are not looked at, so any 8-4-4-4-12
// hex text passes, while braces or missing dashes fail.
bool isStoredUuid(std::string_view id) {
  static constexpr int groups[] = {8, 4, 4, 4, 12};
  std::size_t at = 0;
  for (int g = 0; g < 5; ++g) {
    if (g > 0) {
      if (at >= id.size() || id[at] != '-') return false;
      ++at;
    }
    for (int i = 0; i < groups[g]; ++i, ++at) {
      // The cast is needed because std::isxdigit is undefined for negative values, which a plain
      // char may hold for non-ASCII bytes.
      if (at >= id.size() || !std::isxdigit(static_cast<unsigned char>(id[at]))) return false;
    }
  }
  // All groups matched, so the position is 36; a longer text is refused here.
  return at == id.size();
}

const std::vector<std::string>& serverOwnedStrategyColumns() {
  static const std::vector<std::string> columns{
      "rating",       "rank",     "followers_count", "active_copiers_count", "is_verified", "total_pnl",
      "total_profit_pips", "profit_factor", "win_rate", "drawdown", "active_days", "trades_count",
      "using_count",  "created_at", "updated_at"};
  return columns;
}

// The erase happens on the finished map, so a server-written column added to the model later must
// also be added to serverOwnedStrategyColumns, or client saves will start sending it.
Json strategyWriteMap(const StrategyByMarket& strategy) {
  Json map = strategy.toMap();
  for (const auto& column : serverOwnedStrategyColumns()) map.erase(column);
  return map;
}

Json reasonRow(const ReasonString& reason, const std::string& strategyId) {
  Json row = reason.toMap();
  row["strategy_id"] = strategyId;
  // A key that is present but null counts as missing, so the row carries a real value in both
  // cases; a stored false is kept.
  if (!row.contains("is_enable") || row["is_enable"].is_null()) row["is_enable"] = true;
  if (!row.contains("inverted_type") || row["inverted_type"].is_null()) row["inverted_type"] = "isNotInverted";
  return row;
}

Json compositeRow(const CompositeConditionString& composite, const std::string& reasonId) {
  Json row = composite.toMap();
  row["reason_id"] = reasonId;
  for (const char* flag : {"always_occurred_on_x_periods", "is_opposite"}) {
    if (!row.contains(flag) || row[flag].is_null()) row[flag] = false;
  }
  return row;
}

// Checks only the form of the id. Repeats among several reasons are caught in reasonsPayload,
// which does not go through this function.
ReasonString withStoredId(const ReasonString& reason, const IdSource& ids) {
  if (isStoredUuid(reason.id())) return reason;
  ReasonStringChanges changes;
  changes.id = ids();
  return reason.copyWith(changes);
}

std::vector<CompositeConditionString> withStoredIds(const std::vector<CompositeConditionString>& composites,
                                                    std::set<std::string>& taken, const IdSource& ids) {
  std::vector<CompositeConditionString> out;
  out.reserve(composites.size());
  for (const auto& composite : composites) {
    if (isStoredUuid(composite.id()) && !taken.contains(composite.id())) {
      out.push_back(composite);
    } else {
      CompositeConditionStringChanges changes;
      changes.id = ids();
      out.push_back(composite.copyWith(changes));
    }
    // Records the id as stored, kept or fresh, so later composites are compared with both kinds.
    // With A, A, "x" and an empty set, the first keeps A and the other two get new ids.
    taken.insert(out.back().id());
  }
  return out;
}

ReasonsPayload reasonsPayload(const ReasonCompositeMap& reasons, const IdSource& ids) {
  ReasonsPayload payload;
  std::set<std::string> reasonIds;
  std::set<std::string> compositeIds;
  // The two id sets live across the whole loop: a composite id used under one reason is replaced
  // when it turns up again under another.
  for (const auto& [reason, composites] : reasons) {
    ReasonString stored = reason;
    // The first holder of an id keeps it and a later one gets a fresh id. Its conditions then
    // follow the new id, because the rows below are built from the stored reason.
    if (!isStoredUuid(reason.id()) || reasonIds.contains(reason.id())) {
      ReasonStringChanges changes;
      changes.id = ids();
      stored = reason.copyWith(changes);
    }
    reasonIds.insert(stored.id());
    auto storedComposites = withStoredIds(composites, compositeIds, ids);
    // The item is the plain reason map with its conditions nested inside; unlike reasonRow, it
    // adds neither strategy_id nor the defaults.
    Json item = stored.toMap();
    Json conditions = Json::array();
    for (const auto& composite : storedComposites) conditions.push_back(compositeRow(composite, stored.id()));
    item["conditions"] = std::move(conditions);
    payload.reasons.push_back(std::move(item));
    // Must stay last in the loop body: the moves empty both values, which the rows above still
    // read.
    payload.stored.set(std::move(stored), std::move(storedComposites));
  }
  return payload;
}

// Copying a copy does not stack the prefix: "Copy of EMA" stays as it is. The match is
// case-sensitive, so "copy of EMA" gets the prefix.
std::string duplicateName(const std::string& name) {
  static constexpr std::string_view prefix = "Copy of ";
  if (name.starts_with(prefix)) return name;
  return std::string(prefix) + name;
}

// Names are compared trimmed and without ASCII case, so " ema " blocks "EMA". A free name is
// returned untouched, even with its outer spaces.
std::string uniqueStrategyName(const std::string& name, const std::vector<std::string>& taken) {
  auto isTaken = [&taken](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(),
                       [&candidate](const std::string& t) { return equalsIgnoreCaseAscii(trim(t), trim(candidate)); });
  };
  if (!isTaken(name)) return name;
  std::string base = name;
  // Strips an existing number so suffixes do not pile up: with "EMA (2)" taken, the base is "EMA",
  // "EMA (2)" is tried and refused, and "EMA (3)" is returned. A number of more than six digits is
  // treated as part of the name.
  static const Regex numbered("^(.*\\S) \\((\\d{1,6})\\)$");
  if (const auto m = numbered.firstMatch(name)) base = std::string(m->group(1));
  // Ends because the taken list is finite and each round tries a new number.
  for (int n = 2;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")";
    if (!isTaken(candidate)) return candidate;
  }
}

StrategyByMarket duplicateOf(const StrategyByMarket& source, const std::string& userId, const IdSource& ids) {
  ReasonCompositeMap reasons;
  for (const auto& [reason, composites] : source.strategyReasonStringAndCompositeList()) {
    ReasonStringChanges reasonChanges;
    // Every id is renewed, even a valid one: a kept id would make the copy address the rows of the
    // source.
    reasonChanges.id = ids();
    std::vector<CompositeConditionString> copies;
    copies.reserve(composites.size());
    for (const auto& composite : composites) {
      CompositeConditionStringChanges changes;
      changes.id = ids();
      copies.push_back(composite.copyWith(changes));
    }
    reasons.set(reason.copyWith(reasonChanges), std::move(copies));
  }
  StrategyByMarketChanges changes;
  changes.id = ids();
  changes.name = duplicateName(source.name());
  changes.userId = userId;
  changes.status = StrategyStatus::stopped;
  changes.rating = 0.0;
  changes.followersCount = 0;
  changes.totalPnl = 0.0;
  changes.strategyReasonStringAndLogicalList = std::move(reasons);
  changes.parentId = source.id();
  StrategyByMarket copy = source.copyWith(changes);
  // The changes above do not set these two values, so a copy that still carries either is rebuilt
  // through its full map with both cleared.
  if (copy.usingCount() == 0 && !copy.isVerified()) return copy;
  // The copiers and the badge are the source's standing, not the copy's.
  Json map = copy.toFullMap();
  map["active_copiers_count"] = 0;
  map["is_verified"] = false;
  return StrategyByMarket::fromMap(map);
}

std::optional<std::vector<TriggerFunctionString>> triggerFunctionsWithoutReason(
    const std::vector<TriggerFunctionString>& functions, const std::string& reasonId) {
  bool changed = false;
  std::vector<TriggerFunctionString> out;
  out.reserve(functions.size());
  for (const auto& function : functions) {
    // A function without the reason is passed on as it is; one that holds it gets a new map with
    // the other entries in their order. The list keeps its length, and a function left with no
    // reasons stays in it.
    const auto& held = function.strategyReasons();
    const bool holds = std::any_of(held.begin(), held.end(), [&](const auto& e) { return e.first.id() == reasonId; });
    if (!holds) {
      out.push_back(function);
      continue;
    }
    ReasonCompositeMap kept;
    for (const auto& [reason, composites] : held) {
      if (reason.id() != reasonId) kept.set(reason, composites);
    }
    out.push_back(function.copyWith(std::move(kept)));
    changed = true;
  }
  if (!changed) return std::nullopt;
  return out;
}

Json triggerFunctionsColumn(const std::vector<TriggerFunctionString>& functions) {
  Json list = Json::array();
  for (const auto& function : functions) list.push_back(function.toMap());
  return list;
}

// Turns an entry signal into its exit. For a composite "X" of a buy reason the result is "close on
// X": a time condition with value 1, a current deal of direction sell, and "X" met in category
// buy. Any category other than buy takes the sell side.
ReasonCompositeMap::Entry closeStrategyEntry(const CompositeConditionString& composite, ReasonCategory category,
                                             const IdSource& ids) {
  const bool buy = category == ReasonCategory::buy;
  ReasonString::Fields reason;
  // The reason takes the first id and the three composites the next ones in order; an IdSource
  // that hands out fixed ids depends on this sequence.
  reason.id = ids();
  reason.reason = "close on " + composite.name();
  reason.category = ReasonCategory::close;
  reason.isEnable = true;
  reason.invertedType = InvertedType::isNotInverted;
  reason.moveToBreakevenOnPartialClose = false;

  auto make = [&](std::string name, std::string atomic, std::optional<ConditionParams> params) {
    AtomicConditionsString::Fields a;
    a.name = std::move(atomic);
    a.params = std::move(params);
    CompositeConditionString::Fields c;
    c.id = ids();
    // The expression and the key of its single child are the same "0"; change them together.
    c.expressionString = "0";
    c.children = {{"0", AtomicConditionsString(std::move(a))}};
    c.name = std::move(name);
    c.isOpposite = false;
    c.alwaysOccurredOnXPeriods = false;
    return CompositeConditionString(std::move(c));
  };
  const std::string direction = buy ? "CurrentDealDirectionIsSell" : "CurrentDealDirectionIsBuy";
  std::vector<CompositeConditionString> composites;
  composites.push_back(make("CandleFullTimePassed", "CandleXTimePassed", ConditionParams{{"value", "1"}}));
  composites.push_back(make(direction, direction, std::nullopt));
  composites.push_back(make("LogicalStrategyIsMet", "LogicalStrategyIsMet",
                            ConditionParams{{"category", buy ? "buy" : "sell"},
                                            {"reason", composite.name()},
                                            {"logicalStrategyName", composite.name()},
                                            {"isEnabled", "true"}}));
  return {ReasonString(std::move(reason)), std::move(composites)};
}

// Order does not matter and only id and name are compared, so settings that differ in other values
// still count as in sync. Two empty lists are in sync.
bool indicatorSettingsInSync(const std::vector<IndicatorSettings>& stored,
                             const std::vector<IndicatorSettings>& synchronized) {
  if (stored.size() != synchronized.size()) return false;
  return std::all_of(synchronized.begin(), synchronized.end(), [&](const IndicatorSettings& s) {
    return std::any_of(stored.begin(), stored.end(), [&](const IndicatorSettings& t) {
      return t.id == s.id && t.indicatorName == s.indicatorName;
    });
  });
}

Json indicatorSettingsColumn(const std::vector<IndicatorSettings>& settings) {
  Json column = Json::object();
  // A repeated id overwrites the earlier entry; an empty list gives an empty object, not null.
  for (const auto& s : settings) column[std::to_string(s.id)] = s.toMap();
  return column;
}

std::map<std::string, std::int64_t> readIndicatorPopularity(const Json& rows) {
  // One malformed row throws and the whole result is lost; no partial map is returned.
  std::map<std::string, std::int64_t> out;
  if (!rows.is_array()) throw TypeError("Indicator popularity: expected a list of rows");
  for (const auto& row : rows) {
    if (!row.is_object()) throw TypeError("Indicator popularity: a row is no map");
    const auto name = row.find("indicator_name");
    if (name == row.end() || name->is_null()) continue;
    if (!name->is_string()) throw TypeError("Indicator popularity: indicator_name is no text");
    std::int64_t count = 0;
    const auto usage = row.find("usage_count");
    if (usage != row.end() && !usage->is_null()) {
      if (!usage->is_number()) throw TypeError("Indicator popularity: usage_count is no number");
      // Fractions are cut, not rounded: 12.7 reads as 12.
      count = usage->is_number_float() ? static_cast<std::int64_t>(usage->get<double>()) : usage->get<std::int64_t>();
    }
    out[name->get<std::string>()] = count;
  }
  return out;
}

// A closed list that lets a caller's text become a column name only when it is listed. Names are
// case-sensitive, and real column names map to themselves, so both spellings work. "id" and
// "strategy_id" are absent and give none.
std::optional<std::string> reasonUpdateColumn(std::string_view name) {
  // std::less<> allows the lookup by string_view without building a string.
  static const std::map<std::string, std::string, std::less<>> columns{
      {"invertedType", "inverted_type"},
      {"isEnable", "is_enable"},
      {"dealTicketId", "deal_ticket_id"},
      {"closePercentage", "close_percentage"},
      {"moveToBreakevenOnPartialClose", "move_to_breakeven_on_partial_close"},
      {"reason", "reason"},
      {"category", "category"},
      {"inverted_type", "inverted_type"},
      {"is_enable", "is_enable"},
      {"deal_ticket_id", "deal_ticket_id"},
      {"close_percentage", "close_percentage"},
      {"move_to_breakeven_on_partial_close", "move_to_breakeven_on_partial_close"}};
  const auto found = columns.find(name);
  if (found == columns.end()) return std::nullopt;
  return found->second;
}

}  // namespace zedevid
