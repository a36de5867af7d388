/*
 * Turns stored rows of reasons, composites and conditions into live objects bound to one engine,
 * and answers by name whether one of them is met. The rows are the master copy: an edit changes
 * rows, saves the trigger functions where they changed, and ends in `initStrategies`, which builds
 * the live lists anew and then tells the engine. Edits that bring in composites run
 * `refuseUnbuildable` before touching a row, so a refused one leaves the rows as they were.
 * Questions read the live lists and two caches, which hold good only for the rules they were
 * filled under.
 */
#include "domain/conditions/strategy_condition_parser.h"

#include <algorithm>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/condition_engine.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/models/engine/trade.h"
#include "domain/utils/natural_sort.h"

namespace zedevid {

namespace {

constexpr std::string_view kStrategyConditionParserTag = "StrategyConditionParser";

// Folds a name for comparing, so that " Cross Up " and "cross up" are one key. Ids are compared as
// they stand, without this.
std::string nameKeyOf(std::string_view name) { return toLowerAscii(trim(name)); }

// Without `params` the field stays unset, so a caller that only renames a row says nothing about
// its parameters.
AtomicConditionsStringChanges renamed(std::string name, std::optional<ConditionParams> params = std::nullopt) {
  AtomicConditionsStringChanges changes;
  changes.name = std::move(name);
  changes.params = std::move(params);
  return changes;
}

// Copies instead of erasing in place; a caller can compare the sizes of the two maps to learn
// whether a reason was dropped.
template <typename Pred>
ReasonCompositeMap withoutReasons(const ReasonCompositeMap& map, Pred drop) {
  ReasonCompositeMap out;
  for (const auto& [reason, composites] : map) {
    if (!drop(reason)) out.set(reason, composites);
  }
  return out;
}

// Replaces the first composite with the same id; whether one was replaced.
bool replaceComposite(std::vector<CompositeConditionString>& list, const CompositeConditionString& composite) {
  for (auto& c : list) {
    if (c.id() == composite.id()) {
      c = composite;
      return true;
    }
  }
  return false;
}

// The way back from a live reason to its row. Composites are not part of the row, so
// `updateStrategyReason` has to take them from the stored map.
ReasonString rowOf(const Reason& r) {
  ReasonString::Fields f;
  f.id = r.id();
  f.reason = r.reason();
  f.category = r.category();
  f.isEnable = r.isEnable();
  f.invertedType = r.invertedType();
  f.dealTicketId = r.dealTicketId();
  f.closePercentage = r.closePercentage();
  f.moveToBreakevenOnPartialClose = r.moveToBreakevenOnPartialClose();
  return ReasonString(std::move(f));
}

}  // namespace

// Each field is mixed with shifted copies of the hash so far. A plain XOR of the three would let a
// name and a trade id of the same text cancel out.
std::size_t StrategyConditionParser::MetKeyHash::operator()(const MetKey& k) const noexcept {
  std::size_t h = std::hash<std::string>{}(k.name);
  h ^= std::hash<std::int64_t>{}(k.openMs) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= std::hash<std::string>{}(k.trade) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

StrategyConditionParser::StrategyConditionParser(ConditionEngine& engine) : engine_(engine) {}

StrategyConditionParser::~StrategyConditionParser() = default;

// ---- Building ----

std::unique_ptr<AtomicCondition> StrategyConditionParser::getAtomicConditions(const AtomicConditionsString& row) {
  // Two stored names are mapped first, so every test below, and the name the condition ends up
  // with, uses the mapped one. A "minified:" name without a "value" parameter stays as it is.
  std::string name = row.name();
  if (name == "CompositeConditions") name = "CompositeConditionIsMet";
  if (startsWith(name, "minified:") && row.params() && row.params()->contains("value")) name = "CandleXTimePassed";

  const bool known = AtomicConditionFactory::isKnownCondition(name);
  const bool logic = contains(name, "Logic Sub");
  // A name counts as a reason's when a stored row or a live reason bears it. The rows matter
  // during a rebuild, when a condition may refer to a reason that has not been built yet; the live
  // lists are then still those of the previous build.
  bool reasonName = false;
  if (reasonStrings_) {
    for (const auto& [r, composites] : *reasonStrings_) reasonName = reasonName || r.reason() == name;
  }
  for (const auto* list : {&buyReasons_, &sellReasons_, &closeReasons_}) {
    for (const auto& r : *list) reasonName = reasonName || r.reason() == name;
  }

  // A known condition wins over a reason of the same name. A name that is neither goes to the
  // factory as well, which is handed `warnings_`. A name holding "Logic Sub" skips this branch
  // even when no reason bears it.
  if (!logic && (known || !reasonName)) {
    auto condition = AtomicConditionFactory::getAtomicCondition(row.copyWith(renamed(name)), engine_, &warnings_);
    condition->setName(name);
    return condition;
  }
  // A reference to a reason by its name.
  ConditionParams params = row.params().value_or(ConditionParams());
  // Parameters stored in the row win; only absent ones are derived. "Buy the dip" gives category
  // "buy", and a name without "buy" in it gives "sell".
  if (!params.contains("reason")) params.set("reason", name);
  if (!params.contains("category")) params.set("category", containsIgnoreCaseAscii(name, "buy") ? "buy" : "sell");
  auto condition = AtomicConditionFactory::getAtomicCondition(
      row.copyWith(renamed("CompositeConditionIsMet", std::move(params))), engine_, &warnings_);
  condition->setName("CompositeConditionIsMet");
  return condition;
}

// Keys and order are carried over unchanged, because the composite's expression names its children
// by key.
CompositeCondition::Children StrategyConditionParser::stringToGroupedRawConditionsList(const ConditionChildren& children) {
  CompositeCondition::Children out;
  out.reserve(children.size());
  for (const auto& [key, row] : children) out.emplace_back(key, getAtomicConditions(row));
  return out;
}

// Changes nothing: it either returns or throws. That lets edits call it ahead of any change, while
// `toCompositeCondition` calls it again for rows that came in by another way.
void StrategyConditionParser::refuseUnbuildable(const CompositeConditionString& row) {
  // Logs and throws the same text and never returns, so the first problem found is the only one
  // reported.
  const auto refuse = [&row](std::string_view what) {
    std::string message = "Composite \"";
    message += row.name();
    message += "\" ";
    message += what;
    AppLog::w(message, kStrategyConditionParserTag);
    throw RuleRefused(message);
  };
  // A missing or empty expression passes; only a text that is there has to parse.
  if (row.expressionString() && !row.expressionString()->empty()) {
    if (auto error = checkExpression(*row.expressionString())) {
      refuse("has a malformed expression \"" + *row.expressionString() + "\": " + error->message);
    }
  }
  // "Every one of a negative number of candles" holds everywhere.
  if (row.alwaysOccurredOnXPeriods() && row.period() && *row.period() < 0) {
    refuse("must hold on every one of " + std::to_string(*row.period()) + " candles; a window cannot be negative.");
  }
  for (const auto& [key, child] : row.children()) {
    // The child's flag is optional and counts as off when absent. A period of -3 is refused only
    // with the flag set to true; a period of 0 passes.
    if (child.alwaysOccurredOnXPeriods().value_or(false) && child.period() && *child.period() < 0) {
      refuse("has the condition " + key + " (" + child.name() + ") hold on every one of " +
             std::to_string(*child.period()) + " candles; a window cannot be negative.");
    }
  }
}

// Goes through the whole map before the caller keeps any of it, so one bad composite refuses the
// entire trigger function.
void StrategyConditionParser::refuseUnbuildable(const ReasonCompositeMap& rows) {
  for (const auto& [reason, composites] : rows) {
    for (const auto& c : composites) refuseUnbuildable(c);
  }
}

// Problems come in two grades. What `refuseUnbuildable` finds throws and nothing is built; an
// unknown operand or a negative previous index only adds a warning, and the composite is built all
// the same.
std::unique_ptr<CompositeCondition> StrategyConditionParser::toCompositeCondition(const CompositeConditionString& row) {
  refuseUnbuildable(row);
  std::vector<std::string> keys;
  for (const auto& [key, child] : row.children()) keys.push_back(key);
  if (row.expressionString() && !row.expressionString()->empty()) {
    // With children keyed 0 and 1, an expression that names 2 parses well and so got past the
    // refusal above; it is caught here, where the keys are known.
    if (auto unknown = findUnknownOperand(*row.expressionString(), keys)) {
      std::string message = "Composite \"";
      message += row.name();
      message += "\": ";
      message += unknown->message;
      message += "; it reads as never met.";
      AppLog::w(message, kStrategyConditionParserTag);
      warnings_.push_back({row.name(), std::move(message)});
    }
  }
  auto children = stringToGroupedRawConditionsList(row.children());
  if (row.previousIndex() && *row.previousIndex() < 0) {
    std::string message = "Composite \"";
    message += row.name();
    message += "\" has previous index ";
    message += std::to_string(*row.previousIndex());
    message += ", which would read newer candles than the one evaluated; it is never met.";
    AppLog::w(message, kStrategyConditionParserTag);
    warnings_.push_back({row.name(), std::move(message)});
  }
  CompositeCondition::Settings settings;
  settings.previousIndex = row.previousIndex();
  settings.isOpposite = row.isOpposite();
  settings.period = row.period();
  settings.yTime = row.yTime();
  settings.alwaysOccurredOnXPeriods = row.alwaysOccurredOnXPeriods();
  return std::make_unique<CompositeCondition>(row.id(), row.name(), row.expressionString(), std::move(children), engine_,
                                              settings);
}

// A reason without composites is still built, so it stays in its list under its id. Its warning
// goes to `warnings_` only, while those of composites are logged too.
Reason StrategyConditionParser::toReason(const ReasonString& row, const std::vector<CompositeConditionString>& composites) {
  std::vector<std::shared_ptr<const CompositeCondition>> live;
  live.reserve(composites.size());
  for (const auto& c : composites) live.push_back(toCompositeCondition(c));
  if (composites.empty()) {
    std::string message = "Reason \"";
    message += row.reason();
    message += "\" has no composite conditions; it is never met.";
    warnings_.push_back({row.reason(), std::move(message)});
  }
  Reason::Fields f;
  f.id = row.id();
  f.reason = row.reason();
  f.category = row.category();
  f.isEnable = row.isEnable();
  f.invertedType = row.invertedType();
  f.dealTicketId = row.dealTicketId();
  f.closePercentage = row.closePercentage();
  f.moveToBreakevenOnPartialClose = row.moveToBreakevenOnPartialClose();
  return Reason(std::move(live), std::move(f));
}

// Everything is built into locals and moved into the members at the end. If a row is refused
// halfway, the exception leaves the previous live lists whole, though the old warnings are gone by
// then.
void StrategyConditionParser::rebuild() {
  warnings_.clear();
  clearCaches();
  std::vector<Reason> buy;
  std::vector<Reason> sell;
  std::vector<Reason> close;
  std::vector<TriggerFunction> triggers;
  if (reasonStrings_) {
    for (const auto& [row, composites] : *reasonStrings_) {
      Reason r = toReason(row, composites);
      switch (row.category()) {
        case ReasonCategory::buy:
          buy.push_back(std::move(r));
          break;
        case ReasonCategory::sell:
          sell.push_back(std::move(r));
          break;
        case ReasonCategory::close:
          close.push_back(std::move(r));
          break;
        // The reason was built above all the same, so its warnings and refusals count, but it
        // joins none of the three lists.
        case ReasonCategory::trigger_function:
          break;
      }
    }
  }
  if (triggerFunctionStrings_) {
    for (const auto& row : *triggerFunctionStrings_) {
      TriggerFunction t;
      t.id = row.id();
      t.name = row.name();
      t.actionType = row.actionType();
      t.reasonId = row.reasonId();
      // Kept whatever their category, and in the order of the rows: only the trigger functions
      // themselves are sorted below.
      for (const auto& [reason, composites] : row.strategyReasons()) t.reasons.push_back(toReason(reason, composites));
      triggers.push_back(std::move(t));
    }
  }
  // Natural order puts "Buy 2" before "Buy 10". The order is more than display: `evaluateByName`
  // takes the first match in these lists.
  auto byReason = [](const Reason& r) -> std::string_view { return r.reason(); };
  naturalSort(buy, byReason);
  naturalSort(sell, byReason);
  naturalSort(close, byReason);
  naturalSort(triggers, [](const TriggerFunction& t) -> std::string_view { return t.name; });
  // The old reasons are released here. `ReasonPlans` keeps pointers into the reasons it compiled,
  // so plans made from these lists must not be asked after this point.
  buyReasons_ = std::move(buy);
  sellReasons_ = std::move(sell);
  closeReasons_ = std::move(close);
  triggerFunctions_ = std::move(triggers);
}

// The engine hears of the rebuild only once the new lists are in place, and not at all when
// `rebuild` throws.
void StrategyConditionParser::initStrategies() {
  rebuild();
  engine_.onRuleSetRebuilt();
}

// ---- Queries ----

bool StrategyConditionParser::isConditionMetByName(std::string_view name, std::int64_t index, const Trade* trade) {
  if (name.empty()) return false;
  const std::string nameKey = nameKeyOf(name);
  const CandlesFeed& feed = engine_.candlesFeed();
  // The newest candle (index 0) can still change, so its answer is never kept. Negative indexes
  // and those past the feed are not kept either, and the test also guards the read of
  // `feed[index]` in the key.
  const bool cacheable = index >= 1 && index < static_cast<std::int64_t>(feed.length());
  // Keyed by open time and not by index: when a new candle arrives, the one at index 1 moves to
  // index 2, and its kept answer is still found. The trade's id is in the key because the answer
  // may depend on the trade.
  MetKey key{nameKey, cacheable ? feed[index].openTime().millisecondsSinceEpoch() : -1,
             trade != nullptr ? trade->id : std::string()};
  if (cacheable) {
    if (auto it = metByNameCache_.find(key); it != metByNameCache_.end()) return it->second;
  }
  // An operand that reaches its own name again (a value-when source on its own reason) is not met
  // there, instead of recursing without end.
  MetKey progress = key;
  // Questions that are not cacheable all carry -1 as their time, so the index takes its place
  // here. Otherwise a question at index 0 would be mistaken for one past the end of the feed.
  // Asking the same name at another candle stays allowed.
  progress.openMs = index;
  if (std::find(inProgress_.begin(), inProgress_.end(), progress) != inProgress_.end()) return false;
  inProgress_.push_back(progress);
  bool result = false;
  try {
    result = evaluateByName(nameKey, name, index, trade);
  } catch (...) {
    // Taken off on a throw too; left behind, the entry would make the same question answer false
    // from then on. Nested questions remove their own entries first, so the last one is this
    // call's.
    inProgress_.pop_back();
    throw;
  }
  inProgress_.pop_back();
  if (cacheable) metByNameCache_.emplace(std::move(key), result);
  return result;
}

bool StrategyConditionParser::evaluateByName(const std::string& nameKey, std::string_view name, std::int64_t index,
                                             const Trade* trade) {
  // The first match decides: buy, then sell, then close, and within a reason its own name or id
  // before those of its composites. `isEnable` is not looked at here, and reasons inside trigger
  // functions are not searched.
  for (const auto* list : {&buyReasons_, &sellReasons_, &closeReasons_}) {
    for (const auto& r : *list) {
      if (nameKeyOf(r.reason()) == nameKey || r.id() == name) return r.isMetAt(index, nullptr, trade);
      for (const auto& c : r.compositeConditions()) {
        if (nameKeyOf(c->name()) == nameKey || c->id() == name) return c->checkAt(index, nullptr, trade);
      }
    }
  }
  // Asked before building, so an unknown name neither creates a condition nor leaves a warning.
  if (!AtomicConditionFactory::isKnownCondition(name)) return false;
  try {
    // Built once per exact spelling, without parameters or inversion, and reused for later
    // candles. When building throws, nothing is stored and the next question tries again.
    auto it = atomicByName_.find(std::string(name));
    if (it == atomicByName_.end()) {
      AtomicConditionsString::Fields f;
      f.name = std::string(name);
      f.isOpposite = false;
      it = atomicByName_.emplace(std::string(name), getAtomicConditions(AtomicConditionsString(std::move(f)))).first;
    }
    // Failures of both building and asking end as a plain false with a debug line. To the caller
    // that is an answer like any other, so it is kept when the candle is cacheable. Exceptions
    // from the reasons and composites above are not caught.
    return it->second->checkAt(index, nullptr, trade);
  } catch (const std::exception& e) {
    std::string message = "Condition evaluation failed at index ";
    message += std::to_string(index);
    message += ": ";
    message += e.what();
    AppLog::d(message, kStrategyConditionParserTag);
    return false;
  }
}

// Looks at the newest candle only and without a trade, asking the composites directly and not
// through the by-name cache.
ConditionMetAtLastCandleReasonAndComposite StrategyConditionParser::getConditionsDetails() const {
  if (engine_.candlesFeed().isEmpty()) return ConditionMetAtLastCandleReasonAndComposite::empty();
  auto fill = [](const std::vector<Reason>& list) {
    ConditionMetEntry details;
    for (const auto& r : list) {
      // A reason that is switched off still gets its entry, with no composites in it, so the
      // details hold one entry per reason in list order.
      CompositeMetMap composites;
      if (r.isEnable()) {
        // Starts as false for a reason without composites; starting as true, the empty loop would
        // report it as met.
        bool all = !r.compositeConditions().empty();
        for (const auto& c : r.compositeConditions()) {
          // Asked before the `&&`, so a failed composite does not hide the later ones: answers
          // true, false, true give three entries and `all` false.
          const bool met = c->checkAt(0);
          composites.emplace_back(c->id(), met);
          all = all && met;
        }
        // Composites within a reason are joined by "and", the reasons of a list by "or".
        details.met = details.met || all;
      }
      details.details.emplace_back(r.id(), std::move(composites));
    }
    return details;
  };
  return ConditionMetAtLastCandleReasonAndComposite(fill(buyReasons_), fill(sellReasons_), fill(closeReasons_));
}

// Drops kept answers and the conditions built by name; the rows and the live lists stay.
void StrategyConditionParser::clearStoredCaches() {
  if (!atomicByName_.empty()) atomicByName_.clear();
  if (!metByNameCache_.empty()) metByNameCache_.clear();
}

// ---- Edits ----

void StrategyConditionParser::saveTriggerFunctions() {
  // Does nothing until a market id, trigger function rows and a callback are all there. An empty
  // list still counts as rows, so removing the last trigger function is saved. Edits save before
  // they rebuild, so the callback has run even if the rebuild throws.
  if (!byMarketId_.empty() && triggerFunctionStrings_ && onSaveTriggerFunctions_) {
    onSaveTriggerFunctions_(byMarketId_, *triggerFunctionStrings_);
  }
}

// The check comes before the map is created or changed, so a refused composite does not leave an
// empty map behind.
void StrategyConditionParser::addStrategyReasonString(std::vector<CompositeConditionString> composites,
                                                      const ReasonString& reason) {
  for (const auto& c : composites) refuseUnbuildable(c);
  if (!reasonStrings_) reasonStrings_.emplace();
  reasonStrings_->set(reason, std::move(composites));
  initStrategies();
}

namespace {

// The map with the composites of the first reason of id `reasonId` changed by `edit`; none when no
// reason has that id.
template <typename Edit>
std::optional<ReasonCompositeMap> editReason(const ReasonCompositeMap& map, std::string_view reasonId, Edit edit) {
  // Works on a copy, so the caller's rows stay as they are until it assigns the result.
  ReasonCompositeMap out;
  bool found = false;
  for (const auto& [reason, composites] : map) {
    if (!found && reason.id() == reasonId) {
      found = true;
      auto changed = composites;
      edit(changed);
      out.set(reason, std::move(changed));
    } else {
      out.set(reason, composites);
    }
  }
  // Tells only whether the reason exists, not whether `edit` changed anything: removing a
  // composite id the reason does not hold still returns a map, and the caller still rebuilds.
  if (!found) return std::nullopt;
  return out;
}

}  // namespace

// A malformed composite throws even when no reason has the id; a sound one for an unknown reason
// is dropped without a rebuild.
void StrategyConditionParser::addCompositeConditionString(const CompositeConditionString& composite,
                                                          std::string_view reasonId) {
  refuseUnbuildable(composite);
  if (!reasonStrings_) return;
  auto edited = editReason(*reasonStrings_, reasonId, [&](auto& list) { list.push_back(composite); });
  if (!edited) return;
  reasonStrings_ = std::move(*edited);
  initStrategies();
}

void StrategyConditionParser::removeCompositeConditionString(std::string_view compositeId, std::string_view reasonId) {
  if (!reasonStrings_) return;
  auto edited = editReason(*reasonStrings_, reasonId, [&](auto& list) {
    std::erase_if(list, [&](const CompositeConditionString& c) { return c.id() == compositeId; });
  });
  if (!edited) return;
  reasonStrings_ = std::move(*edited);
  initStrategies();
}

// Replaces the composite under every reason that holds its id, in the strategy and in the trigger
// functions alike, so that copies sharing an id stay equal.
void StrategyConditionParser::updateCompositeCondition(const CompositeConditionString& composite) {
  refuseUnbuildable(composite);
  if (reasonStrings_) {
    ReasonCompositeMap out;
    for (const auto& [reason, composites] : *reasonStrings_) {
      auto list = composites;
      replaceComposite(list, composite);
      out.set(reason, std::move(list));
    }
    reasonStrings_ = std::move(out);
  }
  bool triggerChanged = false;
  if (triggerFunctionStrings_) {
    for (auto& t : *triggerFunctionStrings_) {
      ReasonCompositeMap out;
      bool changed = false;
      for (const auto& [reason, composites] : t.strategyReasons()) {
        auto list = composites;
        // The call stands left of `||` so that it always runs. The other way round, the first
        // reason changed would keep the later ones from being updated.
        changed = replaceComposite(list, composite) || changed;
        out.set(reason, std::move(list));
      }
      if (changed) {
        t = t.copyWith(std::move(out));
        triggerChanged = true;
      }
    }
  }
  // The callback receives trigger functions only, so a change confined to the strategy's reasons
  // does not call it.
  if (triggerChanged) saveTriggerFunctions();
  initStrategies();
}

// Only the fields of `reason` are used. Its composites come from the stored row under `reasonId`,
// so changes made to the live composites are not taken over.
void StrategyConditionParser::updateStrategyReason(const Reason& reason, std::string_view reasonId) {
  const ReasonString newRow = rowOf(reason);
  // The row itself is the map's key, so a changed row needs a new entry: the old one is left out,
  // and its composites are filed under the new row after the others.
  auto moveToEnd = [&](const ReasonCompositeMap& map, bool& changed) {
    ReasonCompositeMap out;
    std::optional<std::vector<CompositeConditionString>> moved;
    for (const auto& [r, composites] : map) {
      if (!moved && r.id() == reasonId) {
        moved = composites;
      } else {
        out.set(r, composites);
      }
    }
    changed = moved.has_value();
    if (moved) out.set(newRow, std::move(*moved));
    return out;
  };
  bool found = false;
  if (reasonStrings_) {
    ReasonCompositeMap out = moveToEnd(*reasonStrings_, found);
    if (found) {
      reasonStrings_ = std::move(out);
    } else {
      // An id the strategy does not hold adds the reason, without composites and therefore never
      // met until it gets one. Trigger functions below are changed only where they already hold
      // the id.
      reasonStrings_->set(newRow, {});
    }
  } else {
    reasonStrings_.emplace();
    reasonStrings_->set(newRow, {});
  }
  bool triggerChanged = false;
  if (triggerFunctionStrings_) {
    for (auto& t : *triggerFunctionStrings_) {
      bool changed = false;
      ReasonCompositeMap out = moveToEnd(t.strategyReasons(), changed);
      if (changed) {
        t = t.copyWith(std::move(out));
        triggerChanged = true;
      }
    }
  }
  if (triggerChanged) saveTriggerFunctions();
  initStrategies();
}

void StrategyConditionParser::removeStrategyReasonString(std::string_view reasonId) {
  auto drop = [&](const ReasonString& r) { return r.id() == reasonId; };
  if (reasonStrings_) reasonStrings_ = withoutReasons(*reasonStrings_, drop);
  bool triggerChanged = false;
  if (triggerFunctionStrings_) {
    for (auto& t : *triggerFunctionStrings_) {
      ReasonCompositeMap out = withoutReasons(t.strategyReasons(), drop);
      // Dropping is the only change `withoutReasons` makes, so a differing size is enough to tell
      // which trigger functions need a new row and a save.
      if (out.size() != t.strategyReasons().size()) {
        t = t.copyWith(std::move(out));
        triggerChanged = true;
      }
    }
  }
  if (triggerChanged) saveTriggerFunctions();
  initStrategies();
}

void StrategyConditionParser::addTriggerFunctionString(const TriggerFunctionString& triggerFunction) {
  refuseUnbuildable(triggerFunction.strategyReasons());
  if (!triggerFunctionStrings_) triggerFunctionStrings_.emplace();
  triggerFunctionStrings_->push_back(triggerFunction);
  saveTriggerFunctions();
  initStrategies();
}

void StrategyConditionParser::updateTriggerFunctionString(const TriggerFunctionString& triggerFunction) {
  refuseUnbuildable(triggerFunction.strategyReasons());
  if (!triggerFunctionStrings_) return;
  // The whole row is exchanged, reasons included. With an unknown id the loop runs out, and
  // nothing is saved or rebuilt.
  for (auto& t : *triggerFunctionStrings_) {
    if (t.id() == triggerFunction.id()) {
      t = triggerFunction;
      saveTriggerFunctions();
      initStrategies();
      return;
    }
  }
}

void StrategyConditionParser::removeTriggerFunctionString(std::string_view triggerFunctionId) {
  if (triggerFunctionStrings_) {
    std::erase_if(*triggerFunctionStrings_, [&](const TriggerFunctionString& t) { return t.id() == triggerFunctionId; });
  }
  saveTriggerFunctions();
  initStrategies();
}

namespace {

// The pointer leads into the vector, so it holds only until the list grows, shrinks or is
// replaced. Callers assign through it before they save and rebuild.
TriggerFunctionString* findTrigger(std::optional<std::vector<TriggerFunctionString>>& list, std::string_view id) {
  if (!list) return nullptr;
  for (auto& t : *list) {
    if (t.id() == id) return &t;
  }
  return nullptr;
}

}  // namespace

// The reason starts without composites, so the rebuild warns about it until
// `addCompositeConditionToTriggerFunctionReasonString` gives it one.
void StrategyConditionParser::addReasonToTriggerFunctionString(const ReasonString& reason,
                                                               std::string_view triggerFunctionId) {
  TriggerFunctionString* t = findTrigger(triggerFunctionStrings_, triggerFunctionId);
  if (t == nullptr) return;
  ReasonCompositeMap map = t->strategyReasons();
  map.set(reason, {});
  *t = t->copyWith(std::move(map));
  saveTriggerFunctions();
  initStrategies();
}

// An unknown trigger function ends the call early, but an unknown reason does not: the unchanged
// row is still saved and the rules rebuilt.
void StrategyConditionParser::removeReasonFromTriggerFunctionString(std::string_view reasonId,
                                                                    std::string_view triggerFunctionId) {
  TriggerFunctionString* t = findTrigger(triggerFunctionStrings_, triggerFunctionId);
  if (t == nullptr) return;
  *t = t->copyWith(withoutReasons(t->strategyReasons(), [&](const ReasonString& r) { return r.id() == reasonId; }));
  saveTriggerFunctions();
  initStrategies();
}

// Of `oldReason` only the id is used; it finds the entry whose composites pass to `newReason`.
void StrategyConditionParser::updateReasonInTriggerFunctionString(const ReasonString& newReason,
                                                                  const ReasonString& oldReason,
                                                                  std::string_view triggerFunctionId) {
  TriggerFunctionString* t = findTrigger(triggerFunctionStrings_, triggerFunctionId);
  if (t == nullptr) return;
  const std::vector<CompositeConditionString>* composites = nullptr;
  for (const auto& [r, list] : t->strategyReasons()) {
    if (r.id() == oldReason.id()) {
      composites = &list;
      break;
    }
  }
  if (composites == nullptr) return;
  // Copied out because `composites` points into the row that is overwritten below.
  auto kept = *composites;
  ReasonCompositeMap map =
      withoutReasons(t->strategyReasons(), [&](const ReasonString& r) { return r.id() == oldReason.id(); });
  map.set(newReason, std::move(kept));
  *t = t->copyWith(std::move(map));
  saveTriggerFunctions();
  initStrategies();
}

// Both the trigger function and the reason must exist; if either is missing, nothing is saved or
// rebuilt.
void StrategyConditionParser::addCompositeConditionToTriggerFunctionReasonString(
    const CompositeConditionString& composite, std::string_view reasonId, std::string_view triggerFunctionId) {
  refuseUnbuildable(composite);
  TriggerFunctionString* t = findTrigger(triggerFunctionStrings_, triggerFunctionId);
  if (t == nullptr) return;
  auto edited = editReason(t->strategyReasons(), reasonId, [&](auto& list) { list.push_back(composite); });
  if (!edited) return;
  *t = t->copyWith(std::move(*edited));
  saveTriggerFunctions();
  initStrategies();
}

void StrategyConditionParser::updateCompositeConditionInTriggerFunctionReasonString(
    const CompositeConditionString& composite, std::string_view reasonId, std::string_view triggerFunctionId) {
  refuseUnbuildable(composite);
  TriggerFunctionString* t = findTrigger(triggerFunctionStrings_, triggerFunctionId);
  if (t == nullptr) return;
  // `editReason` reports only that the reason was found, so this flag is needed to tell whether
  // the composite was there too. Without it, an unknown composite id would cause a save and a
  // rebuild for nothing.
  bool replaced = false;
  auto edited = editReason(t->strategyReasons(), reasonId,
                           [&](auto& list) { replaced = replaceComposite(list, composite); });
  if (!edited || !replaced) return;
  *t = t->copyWith(std::move(*edited));
  saveTriggerFunctions();
  initStrategies();
}

void StrategyConditionParser::removeCompositeConditionFromTriggerFunctionReasonString(
    std::string_view compositeId, std::string_view reasonId, std::string_view triggerFunctionId) {
  TriggerFunctionString* t = findTrigger(triggerFunctionStrings_, triggerFunctionId);
  if (t == nullptr) return;
  auto edited = editReason(t->strategyReasons(), reasonId, [&](auto& list) {
    std::erase_if(list, [&](const CompositeConditionString& c) { return c.id() == compositeId; });
  });
  // Only a missing reason stops here. A composite id that matches nothing goes on to the save and
  // the rebuild, unlike in the update above.
  if (!edited) return;
  *t = t->copyWith(std::move(*edited));
  saveTriggerFunctions();
  initStrategies();
}

}  // namespace zedevid
