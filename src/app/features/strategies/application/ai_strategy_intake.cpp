/*
 * Turns a strategy map of unknown content into a strategy that may be saved, or into the reasons
 * why not. prepare strips the keys the map has no say in, writes id, status and author itself, has
 * the validator correct the map, builds the strategy from the corrected map and replaces foreign
 * rule ids last. A step that fails returns at once with errors filled and no strategy. The
 * overload for a built strategy turns it back into a map and takes the same path.
 */
#include "app/features/strategies/application/ai_strategy_intake.h"

#include <exception>
#include <set>

#include "domain/core/crypto.h"
#include "domain/core/text.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {

namespace {

// What only the server writes, and what a new row must not inherit (lineage, manager), in both
// spellings a reply may use.
const char* const kServerOwned[] = {"rating",          "followers_count", "followersCount",     "active_copiers_count",
                                    "total_pnl",       "totalPnl",        "total_profit_pips",  "totalProfitPips",
                                    "is_verified",     "isVerified",      "win_rate",           "drawdown",
                                    "rank",            "active_days",     "trades_count",       "using_count",
                                    "usingCount",      "is_published",    "structural_hash",    "structuralHash",
                                    "created_at",      "updated_at"};
// Erased for updates too, then written back from the edited strategy in one spelling; a key left
// in the other spelling would sit beside it with the reply's value.
const char* const kInherited[] = {"parent_id", "parentId", "ai_manager", "aiManager", "user_id", "userId", "author_id"};

std::string statusName(StrategyStatus s) {
  switch (s) {
    case StrategyStatus::running: return "running";
    case StrategyStatus::paused: return "paused";
    case StrategyStatus::stopped: return "stopped";
  }
  return "stopped";
}

// A reply names its reasons and composites as it likes ("r1"), and those ids are rows of their own
// in the store: a second strategy from the same reply would collide with the first one's rows. An
// update keeps only the ids the edited strategy already owns.
StrategyByMarket withFreshRuleIds(const StrategyByMarket& strategy, const StrategyByMarket* edited) {
  // Both sets stay empty for a new strategy, so every id is replaced. Example: the edited strategy
  // owns reason a with composite c; a reply with a/c and r1/c1 keeps a and c, while r1 and c1 get
  // new UUIDs. Composite ids are pooled, so c is also kept under another reason.
  std::set<std::string> ownReasons, ownComposites;
  if (edited) {
    for (const auto& [reason, composites] : edited->strategyReasonStringAndCompositeList()) {
      ownReasons.insert(reason.id());
      for (const auto& composite : composites) ownComposites.insert(composite.id());
    }
  }
  ReasonCompositeMap reasons;
  for (const auto& [reason, composites] : strategy.strategyReasonStringAndCompositeList()) {
    ReasonStringChanges reasonChanges;
    if (!ownReasons.contains(reason.id())) reasonChanges.id = uuidV4();
    ReasonCompositeMap::Composites copies;
    copies.reserve(composites.size());
    for (const auto& composite : composites) {
      CompositeConditionStringChanges changes;
      if (!ownComposites.contains(composite.id())) changes.id = uuidV4();
      copies.push_back(composite.copyWith(changes));
    }
    reasons.set(reason.copyWith(reasonChanges), std::move(copies));
  }
  StrategyByMarketChanges changes;
  changes.strategyReasonStringAndLogicalList = std::move(reasons);
  return strategy.copyWith(changes);
}

}  // namespace

std::string AiIntakeOutcome::refusal() const {
  return "The strategy was not saved: " + join(errors, "; ");
}

AiIntakeOutcome AiStrategyIntake::prepare(Json map, const StrategyByMarket* edited, const std::string& userId) {
  AiIntakeOutcome out;
  // The erasures and key writes below need an object; an array, a string or null is refused here.
  if (!map.is_object()) {
    out.errors.push_back("the reply holds no strategy object");
    return out;
  }
  for (const char* key : kServerOwned) map.erase(key);
  for (const char* key : kInherited) map.erase(key);
  if (edited) {
    map["id"] = edited->id();
    map["status"] = statusName(edited->status());
    // An edited strategy without a recorded user takes the signed-in one.
    map["author_id"] = edited->userId().empty() ? userId : edited->userId();
    // Lineage and manager are written only if the edited strategy has them; otherwise the keys
    // stay absent.
    if (edited->parentId()) map["parent_id"] = *edited->parentId();
    if (edited->aiManager()) map["ai_manager"] = edited->aiManager()->toMap();
  } else {
    map["id"] = uuidV4();
    map["status"] = "stopped";
    map["author_id"] = userId;
  }
  StrategyValidationResult checked;
  try {
    checked = StrategyValidator::validate(std::move(map));
  } catch (const std::exception& e) {
    out.errors.push_back(e.what());
    return out;
  }
  // Copied before the verdict, so a refused outcome also tells what was corrected.
  out.corrections = checked.corrections;
  // Either sign refuses. An invalid result without errors gets a general text, so that refusal()
  // still names a reason.
  if (!checked.isValid || !checked.errors.empty()) {
    out.errors = checked.errors.empty() ? std::vector<std::string>{"the strategy is not valid"} : checked.errors;
    return out;
  }
  try {
    out.strategy = StrategyByMarket::fromMap(checked.correctedStrategy);
  } catch (const std::exception& e) {
    out.errors.push_back(e.what());
    return out;
  }
  // The validator may add what it finds missing, never these.
  if (!edited && (out.strategy->status() != StrategyStatus::stopped || out.strategy->aiManager())) {
    // The strategy was already set above; it must go, since its absence is what marks a refusal.
    out.strategy.reset();
    out.errors.push_back("a new strategy must be stopped and without an AI manager");
    return out;
  }
  // Done on the corrected strategy, so that rules the validator touched are covered too.
  out.strategy = withFreshRuleIds(*out.strategy, edited);
  return out;
}

AiIntakeOutcome AiStrategyIntake::prepare(const StrategyByMarket& built, const StrategyByMarket* edited,
                                          const std::string& userId) {
  return prepare(built.toFullMap(), edited, userId);
}

}  // namespace zedevid
