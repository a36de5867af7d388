/*
 * Both operations first re-key a copy of the chart's list with `wihRekey` and only then compare
 * ids, because an indicator stored under another id would otherwise look missing or foreign. The
 * missing check also walks the strategy's rules and collects the ids and kinds they read with
 * their reasons. It then reports gaps in three steps: declared indicators, ids that only rules
 * mention, and kinds read without an id. The sync compares two strategies instead and returns a
 * list only when something differs.
 */
#include "app/features/chart/domain/workspace_indicator_helper.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "domain/core/number_text.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// `changed` is set only when an entry takes over another id; finding the id already present leaves
// it false.
struct WihRekeyed {
  std::vector<IndicatorSettings> list;
  bool changed = false;
};

// Greedy claims in the order of `wanted`: an entry with the id stays as it is (claimed or not), else
// the first unclaimed entry of the kind takes the id, and the timeframe when the strategy sets one.
WihRekeyed wihRekey(std::vector<IndicatorSettings> chart, const std::vector<const IndicatorSettings*>& wanted) {
  WihRekeyed out{std::move(chart), false};
  std::vector<bool> claimed(out.list.size(), false);
  for (const IndicatorSettings* s : wanted) {
    auto byId = std::find_if(out.list.begin(), out.list.end(), [&](const IndicatorSettings& c) { return c.id == s->id; });
    if (byId != out.list.end()) {
      // Marking the entry keeps a later indicator of the same kind from renaming it. With chart
      // ids 3 and 4 of one kind and wanted ids 4 then 9, id 4 is claimed as it stands and entry 3
      // becomes 9.
      claimed[static_cast<std::size_t>(byId - out.list.begin())] = true;
      continue;
    }
    for (std::size_t i = 0; i < out.list.size(); ++i) {
      if (claimed[i] || out.list[i].indicatorName != s->indicatorName) continue;
      // Everything but the id and possibly the timeframe stays as the chart had it.
      IndicatorSettings renamed = out.list[i];
      renamed.id = s->id;
      if (s->timeframe) renamed.timeframe = s->timeframe;
      out.list[i] = std::move(renamed);
      claimed[i] = true;
      out.changed = true;
      break;
    }
  }
  return out;
}

bool wihHasId(const std::vector<IndicatorSettings>& list, std::int64_t id) {
  return std::any_of(list.begin(), list.end(), [id](const IndicatorSettings& s) { return s.id == id; });
}

bool wihHasKind(const std::vector<IndicatorSettings>& list, IndicatorName kind) {
  return std::any_of(list.begin(), list.end(), [kind](const IndicatorSettings& s) { return s.indicatorName == kind; });
}

// Keyed lists that remember the order of their first key.
template <typename K>
struct WihOrdered {
  // The map sorts by key, so first-seen order is kept apart; a key enters `order` exactly when its
  // map entry is created.
  std::vector<K> order;
  std::map<K, std::vector<ReasonString>> reasons;
  void add(const K& key, const ReasonString& reason) {
    auto [it, fresh] = reasons.try_emplace(key);
    if (fresh) order.push_back(key);
    it->second.push_back(reason);
  }
};

}  // namespace

MissingIndicatorsCheckResult WorkspaceIndicatorHelper::checkMissingIndicators(
    const std::vector<IndicatorSettings>& chart, const StrategyByMarket& strategy, std::int64_t nowMicros) {
  const auto& declared = strategy.indicatorSettings();
  std::vector<const IndicatorSettings*> wanted;
  wanted.reserve(declared.size());
  for (const auto& s : declared) wanted.push_back(&s);
  WihRekeyed aligned = wihRekey(chart, wanted);

  // What the stored rules read: by id (with the last known kind of the id) or by kind alone.
  WihOrdered<std::int64_t> byId;
  std::map<std::int64_t, IndicatorName> kindOfId;
  WihOrdered<IndicatorName> byKind;
  TradeController parserHost;
  for (const auto& [reason, composites] : strategy.strategyReasonStringAndCompositeList()) {
    for (const auto& composite : composites) {
      for (const auto& [key, atomic] : composite.children()) {
        std::optional<std::int64_t> id;
        if (const auto& params = atomic.params()) {
          if (const std::string* text = params->find("indicatorId")) id = tryParseInt(*text);
        }
        std::optional<IndicatorName> kind;
        try {
          if (auto condition = parserHost.conditionParser().getAtomicConditions(atomic)) {
            const auto related = condition->relatedIndicators();
            if (!related.empty()) kind = related.front();
          }
        } catch (...) {
          // A rule that cannot be built reads no kind.
        }
        // An id takes precedence over the kind. A rule with an id that cannot be built is still
        // recorded, only without a kind.
        if (id) {
          byId.add(*id, reason);
          if (kind) kindOfId[*id] = *kind;
        } else if (kind) {
          byKind.add(*kind, reason);
        }
      }
    }
  }

  MissingIndicatorsCheckResult result;
  std::vector<ReasonString> affected;
  const auto affect = [&affected](const std::vector<ReasonString>& reasons) {
    affected.insert(affected.end(), reasons.begin(), reasons.end());
  };
  for (const auto& s : declared) {
    if (wihHasId(aligned.list, s.id)) continue;
    // A rule that names this id needs exactly it, so another indicator of the same kind does not
    // help.
    if (auto it = byId.reasons.find(s.id); it != byId.reasons.end()) {
      result.missingIndicators.push_back(s);
      affect(it->second);
      continue;
    }
    // When no rule names the id, any entry of the kind is enough. If the strategy declares two of
    // a kind and the chart has one, the first claims it and the second is not reported.
    if (wihHasKind(aligned.list, s.indicatorName)) continue;
    result.missingIndicators.push_back(s);
    if (auto it = byKind.reasons.find(s.indicatorName); it != byKind.reasons.end()) affect(it->second);
  }
  // These ids are read by rules but held by neither list. Where the kind is unknown no indicator
  // can be created, yet the reasons still count as affected.
  for (const std::int64_t id : byId.order) {
    if (wihHasId(declared, id) || wihHasId(aligned.list, id)) continue;
    if (auto kind = kindOfId.find(id); kind != kindOfId.end()) {
      result.missingIndicators.push_back(IndicatorSettings::createDefault(
          id, kind->second, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind->second)));
    }
    affect(byId.reasons[id]);
  }
  // Made-up ids stay clear of every id either side or an earlier made-up one holds.
  std::set<std::int64_t> taken;
  for (const auto& s : aligned.list) taken.insert(s.id);
  for (const auto& s : declared) taken.insert(s.id);
  for (const auto& s : result.missingIndicators) taken.insert(s.id);
  for (const std::int64_t id : byId.order) taken.insert(id);
  constexpr std::int64_t kIdSpan = 1'000'000;
  // The remainder of a negative number is negative in C++, so the span is added and reduced again:
  // -1 becomes 999,999, and the seed stays within 0 to 999,999.
  std::int64_t next = ((nowMicros % kIdSpan) + kIdSpan) % kIdSpan;
  for (const IndicatorName kind : byKind.order) {
    if (wihHasKind(declared, kind) || wihHasKind(aligned.list, kind)) continue;
    while (taken.count(next) != 0) next = (next + 1) % kIdSpan;
    // Recording the id makes the next kind move on: from a free seed of 42, two kinds get 42 and
    // 43 if both are free.
    taken.insert(next);
    result.missingIndicators.push_back(
        IndicatorSettings::createDefault(next, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
    affect(byKind.reasons[kind]);
  }
  // One reason can arrive through several rules or indicators, so repeats are dropped here and the
  // first position is kept.
  for (auto& reason : affected) {
    if (std::find(result.affectedReasons.begin(), result.affectedReasons.end(), reason) == result.affectedReasons.end()) {
      result.affectedReasons.push_back(std::move(reason));
    }
  }
  // The list is moved out last because the steps above still search it.
  result.alignedIndicators = std::move(aligned.list);
  result.wasRealigned = aligned.changed;
  return result;
}

std::optional<std::vector<IndicatorSettings>> WorkspaceIndicatorHelper::alignAndSyncIndicators(
    const std::vector<IndicatorSettings>& chart, const StrategyByMarket* next, const StrategyByMarket* previous) {
  if (!next || !previous) return std::nullopt;
  const auto& fresh = next->indicatorSettings();
  const auto& old = previous->indicatorSettings();
  std::vector<const IndicatorSettings*> wanted;
  for (const auto& s : fresh) wanted.push_back(&s);
  // The previous strategy's indicators claim after the new ones, so a shared kind goes to the new
  // strategy first. If only the previous one declares id 7 and the chart holds that kind as
  // unclaimed id 30, entry 30 becomes 7 here and is then removed below.
  for (const auto& s : old) {
    if (!wihHasId(fresh, s.id)) wanted.push_back(&s);
  }
  WihRekeyed aligned = wihRekey(chart, wanted);

  std::vector<const IndicatorSettings*> toAdd;
  for (const auto& s : fresh) {
    if (!wihHasId(aligned.list, s.id)) toAdd.push_back(&s);
  }
  std::set<std::int64_t> toRemove;
  for (const auto& entry : aligned.list) {
    // Entries that neither strategy declares are the chart's own and stay.
    if (wihHasId(old, entry.id) && !wihHasId(fresh, entry.id)) toRemove.insert(entry.id);
  }
  if (toAdd.empty() && toRemove.empty() && !aligned.changed) return std::nullopt;

  std::vector<IndicatorSettings> out;
  out.reserve(aligned.list.size() + toAdd.size());
  for (auto& entry : aligned.list) {
    // Moving entries out is fine at this point, since `toAdd` points into the new strategy's list
    // and not into this one.
    if (toRemove.count(entry.id) == 0) out.push_back(std::move(entry));
  }
  for (const IndicatorSettings* s : toAdd) {
    // If the new strategy lists an absent id twice, both copies are in `toAdd` and only the first
    // is appended.
    if (!wihHasId(out, s->id)) out.push_back(*s);
  }
  return out;
}

}  // namespace zedevid
