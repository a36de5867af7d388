/*
 * Answers which enabled reasons of the buy, sell and close lists are met at a candle index,
 * packing one list's answers into a 64-bit mask. A question is bounds-checked first, then metMask
 * answers it from compiled plans or, where a reason has no plan, from the interpreter behind a
 * memo per index. Plans are compiled on first use and kept in list order, so a reason, its plan
 * and its mask bit share one position. The remaining methods look up feeds, indicators, reasons
 * and composites for conditions, which may ask about other reasons while they are being evaluated.
 */
#include "domain/engine/trade_controller.h"

// The controller's reasons: which are met where, and the engine interface the conditions ask.

#include <algorithm>
#include <bit>
#include <cctype>
#include <unordered_map>

#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/evaluating_ids.h"

namespace zedevid {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal would otherwise read past the end
  // of a shorter b. The casts matter too: std::tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whether any condition of the reason may answer differently for different trades.
bool readsTrade(const Reason& reason) {
  // Disabled reasons are looked at as well, so a later enable cannot make the answer too narrow.
  for (const auto& composite : reason.compositeConditions()) {
    for (const auto& [key, child] : composite->children()) {
      if (child->readsTrade()) return true;
    }
  }
  return false;
}

}  // namespace

// ---- Reasons ----

std::uint64_t TradeController::metMask(ReasonMemo& memo, const std::vector<const Reason*>& list, std::int64_t index,
                                       EvaluatingIds* ids) {
  // The block covers blockStart up to but not including blockEnd. With a block of 100 to 164,
  // index 130 reads entry 30.
  if (index >= memo.blockStart && index < memo.blockEnd) {
    return memo.blockMet[static_cast<std::size_t>(index - memo.blockStart)];
  }
  bool allPlanned = false;
  const std::vector<std::int32_t>& plans = plansOf(list, allPlanned);
  // Plans read columns and ask no other reason: answering again costs less than the memo.
  if (allPlanned) {
    // Blocks are filled only inside a replay, and dropReplayBlocks empties them when a replay
    // scope opens or closes. The filled block has to contain index, since the answer is read from
    // it at once.
    std::int64_t start = 0;
    std::int64_t count = 0;
    if (replayDepth_ > 0 && plans_.blockMasks(list, plans, index, *this, memo.blockMet, start, count)) {
      memo.blockStart = start;
      memo.blockEnd = start + count;
      return memo.blockMet[static_cast<std::size_t>(index - start)];
    }
    return plans_.metMask(list, plans, index, *this);
  }
  const auto at = static_cast<std::size_t>(index);
  // A slot counts only if both its epoch and the feed version agree, so a new version makes older
  // answers miss without the slots being wiped.
  const std::int64_t version = feed_->version();
  {
    const ReasonMemo::Slot& slot = memo.slot(at);
    if (slot.epoch == memo.epoch && slot.version == version) return slot.met;
  }
  // Evaluated aside: a nested question may fill this very slot (or add chunks) meanwhile.
  std::uint64_t met = 0;
  // A disabled reason leaves its bit at 0 but keeps its position. If reasons 0 and 2 of three are
  // met, the mask is binary 101, which is 5.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]->isEnable()) continue;
    const bool isMet = plans[i] != ReasonPlans::kNotPlanned ? plans_.isMetAt(plans[i], index, *this)
                                                            : list[i]->isMetAt(index, ids);
    // The 1 must be 64 bits wide before it is shifted, or positions past an int's width would be
    // undefined. Callers keep lists longer than kMaxReasons away from here.
    if (isMet) met |= std::uint64_t{1} << i;
  }
  ReasonMemo::Slot& slot = memo.slot(at);
  // If a nested question has filled the slot in the meantime, its answer stands and is returned,
  // so both callers see the same mask for this index.
  if (!(slot.epoch == memo.epoch && slot.version == version)) {
    slot.epoch = memo.epoch;
    slot.version = version;
    slot.met = met;
  }
  return slot.met;
}

void TradeController::dropReplayBlocks() {
  buyMemo_.dropBlock();
  sellMemo_.dropBlock();
  closeMemo_.dropBlock();
}

void TradeController::dropPlans() {
  // The blocks were computed from the plans, so they go first. Plans are matched to reasons by
  // position alone and are stale once a list changes; clearing plansCompiled_ makes the next
  // plansOf rebuild them.
  dropReplayBlocks();
  plans_.clear();
  buyPlans_.clear();
  sellPlans_.clear();
  closePlans_.clear();
  buyPlanned_ = sellPlanned_ = closePlanned_ = false;
  plansCompiled_ = false;
}

void TradeController::compilePlans() {
  dropPlans();
  // Composites that share a stored id share the interpreter's memo key: such a composite answers
  // what the first of them asked answered, which only the interpreter reproduces.
  std::unordered_map<std::string_view, int> idCount;
  const auto count = [&](const Reason& r) {
    for (const auto& c : r.compositeConditions()) ++idCount[c->id()];
  };
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) count(*r);
  }
  // Reasons of trigger functions get no plan here, but their composites still count, because one
  // of them may share its id with a composite in the three lists.
  if (parser_) {
    for (const TriggerFunction& f : parser_->triggerFunctions()) {
      for (const Reason& r : f.reasons) count(r);
    }
  }
  // An id used once in a buy reason and once in a trigger function has a count of 2 and is
  // reported as shared.
  const auto shared = [&](std::string_view id) {
    const auto it = idCount.find(id);
    return it != idCount.end() && it->second > 1;
  };
  for (auto [list, plans] : {std::pair{&buyList_, &buyPlans_}, std::pair{&sellList_, &sellPlans_},
                             std::pair{&closeList_, &closePlans_}}) {
    // An entry is pushed even for a reason that cannot be planned, which keeps plans[i] belonging
    // to list[i].
    for (const Reason* r : *list) plans->push_back(plans_.add(*r, shared));
  }
  // An empty list counts as complete, since nothing in it lacks a plan. One kNotPlanned entry is
  // enough to send the whole list through the memo path in metMask.
  const auto complete = [](const std::vector<std::int32_t>& plans) {
    return std::find(plans.begin(), plans.end(), ReasonPlans::kNotPlanned) == plans.end();
  };
  buyPlanned_ = complete(buyPlans_);
  sellPlanned_ = complete(sellPlans_);
  closePlanned_ = complete(closePlans_);
  plansCompiled_ = true;
}

const std::vector<std::int32_t>& TradeController::plansOf(const std::vector<const Reason*>& list, bool& allPlanned) {
  if (!plansCompiled_) compilePlans();
  // The list is recognised by its address, not its contents. Pass the member list itself: a copy
  // would match neither test and get the close plans.
  if (&list == &buyList_) {
    allPlanned = buyPlanned_;
    return buyPlans_;
  }
  if (&list == &sellList_) {
    allPlanned = sellPlanned_;
    return sellPlans_;
  }
  allPlanned = closePlanned_;
  return closePlans_;
}

std::vector<const Reason*> TradeController::metReasons(ReasonMemo& memo, const std::vector<const Reason*>& list,
                                                       std::int64_t index, EvaluatingIds* ids) {
  std::vector<const Reason*> out;
  const auto length = static_cast<std::int64_t>(feed_->length());
  if (index < 0 || index >= length || list.empty()) return out;
  // A list this long does not fit the mask, so each reason is asked directly, without plans or
  // memo.
  if (list.size() > ReasonMemo::kMaxReasons) {
    for (const Reason* r : list) {
      if (r->isEnable() && r->isMetAt(index, ids)) out.push_back(r);
    }
    return out;
  }
  const std::uint64_t met = metMask(memo, list, index, ids);
  // Walking the bits upwards returns the reasons in list order.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if ((met >> i) & 1U) out.push_back(list[i]);
  }
  return out;
}

const Reason* TradeController::firstMetAsked(ReasonMemo& memo, const std::vector<const Reason*>& list,
                                             std::int64_t index, EvaluatingIds* ids) {
  const auto length = static_cast<std::int64_t>(feed_->length());
  if (index < 0 || index >= length || list.empty()) return nullptr;
  if (list.size() > ReasonMemo::kMaxReasons) {
    const std::vector<const Reason*> met = metReasons(memo, list, index, ids);
    return met.empty() ? nullptr : met.front();
  }
  const std::uint64_t met = metMask(memo, list, index, ids);
  // The lowest set bit is the earliest met reason: a mask of 6, binary 110, has one trailing zero
  // and gives list[1]. Zero is tested first because std::countr_zero would return 64 for it and
  // index past the list.
  return met == 0 ? nullptr : list[static_cast<std::size_t>(std::countr_zero(met))];
}

std::vector<const Reason*> TradeController::buyConditions(std::int64_t index, EvaluatingIds* ids) {
  return metReasons(buyMemo_, buyList_, index, ids);
}

std::vector<const Reason*> TradeController::sellConditions(std::int64_t index, EvaluatingIds* ids) {
  return metReasons(sellMemo_, sellList_, index, ids);
}

std::vector<const Reason*> TradeController::closeConditions(std::int64_t index, EvaluatingIds* ids) {
  return metReasons(closeMemo_, closeList_, index, ids);
}

const Reason* TradeController::metReasonsAt(std::int64_t index, std::span<const Reason* const> reasons,
                                            const Trade* tradeContext) {
  // Nothing is memoised here, because the answer may depend on the trade as well as on the index.
  for (const Reason* r : reasons) {
    if (r->isEnable() && r->isMetAt(index, nullptr, tradeContext)) return r;
  }
  return nullptr;
}

const Reason* TradeController::firstCloseConditionAsked(std::int64_t index, const Trade& trade) {
  // A negative value means not yet worked out; afterwards it holds 0 or 1. It describes the close
  // list as it was when scanned, so a changed list needs it negative again.
  if (closeReadsTrade_ < 0) {
    closeReadsTrade_ = std::any_of(closeList_.begin(), closeList_.end(), [](const Reason* r) { return readsTrade(*r); });
  }
  // The memo is keyed by index and knows no trade. Two trades asked about at one index could need
  // different answers, so a single condition that reads the trade rules the memo out for the whole
  // list.
  if (closeReadsTrade_ != 0) return metReasonsAt(index, closeList_, &trade);
  return firstCloseCondition(index);
}

const Reason* TradeController::getReasonByName(std::string_view name) const {
  // Names are compared exactly, and a name present in several lists resolves to buy before sell
  // before close.
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) {
      if (r->reason() == name) return r;
    }
  }
  return nullptr;
}

std::optional<std::int64_t> TradeController::lastSignalIndex(ReasonCategory category,
                                                              std::optional<std::int64_t> from) {
  const auto length = static_cast<std::int64_t>(feed_->length());
  // Smaller indexes are newer, so the search runs from the start towards older candles and stops
  // at the newest match. With a length of 8, a start of 5 asks 5, 6 and 7, and a negative start is
  // raised to 0.
  for (std::int64_t n = std::max<std::int64_t>(from.value_or(presentIndex()), 0); n < length; ++n) {
    const Reason* met = category == ReasonCategory::buy ? firstBuyCondition(n) : firstSellCondition(n);
    if (met != nullptr) return n;
  }
  return std::nullopt;
}

std::optional<std::int64_t> TradeController::getLastBuyConditionIndex(std::optional<std::int64_t> atOrOlderThan) {
  return lastSignalIndex(ReasonCategory::buy, atOrOlderThan);
}

std::optional<std::int64_t> TradeController::getLastSellConditionIndex(std::optional<std::int64_t> atOrOlderThan) {
  return lastSignalIndex(ReasonCategory::sell, atOrOlderThan);
}

// ---- Engine interface ----

const CandlesFeed* TradeController::resolutionFeed(Resolution resolution) const {
  const auto& feeds = handler_->resolutionFeeds();
  const auto it = feeds.find(resolution);
  return it == feeds.end() ? nullptr : it->second;
}

const CandlesFeed* TradeController::getAssetFeed(std::string_view symbol, std::optional<Resolution> timeframe) const {
  // The key is the symbol, an underscore and the timeframe's name, with the controller's own
  // resolution if none is given. A feed stored under the bare symbol is the fallback.
  std::string key(symbol);
  key += "_";
  key += enumName(timeframe.value_or(resolution_));
  if (const auto it = assetFeeds_.find(key); it != assetFeeds_.end()) return it->second;
  if (const auto it = assetFeeds_.find(std::string(symbol)); it != assetFeeds_.end()) return it->second;
  return nullptr;
}

const Indicator* TradeController::getIndicatorById(std::int64_t id) const { return handler_->getIndicatorById(id); }

const std::shared_ptr<const void>* TradeController::indicatorsToken() const {
  if (handler_ == nullptr) return nullptr;
  // The handler is compared as well as its version, since another handler could carry the same
  // version number. The int inside the token means nothing; only the token's identity tells
  // holders that the indicators changed. A holder that keeps a copy of the shared pointer also
  // prevents its address from being reused.
  if (!indicatorsToken_ || tokenHandler_ != handler_ || tokenVersion_ != handler_->version()) {
    indicatorsToken_ = std::make_shared<const int>(0);
    tokenHandler_ = handler_;
    tokenVersion_ = handler_->version();
  }
  return &indicatorsToken_;
}

const Indicator* TradeController::getIndicatorByName(IndicatorName name) const {
  return handler_->getIndicatorByName(name);
}

const Reason* TradeController::firstMetReason(ReasonCategory category, std::int64_t index, EvaluatingIds* ids) {
  switch (category) {
    case ReasonCategory::buy: return firstBuyCondition(index, ids);
    case ReasonCategory::sell: return firstSellCondition(index, ids);
    case ReasonCategory::close: return firstCloseCondition(index, ids);
    // Trigger functions have no list of their own here, so no reason can be returned for them.
    case ReasonCategory::trigger_function: return nullptr;
  }
  return nullptr;
}

const CompositeCondition* TradeController::getCompositeCondition(ReasonCategory category,
                                                                 std::string_view compositeName,
                                                                 std::string_view reasonName,
                                                                 std::optional<std::string_view> reasonId) {
  // Id and name are alternatives tested on each reason in turn, so an earlier match by name wins
  // over a later match by id.
  const auto matches = [&](const Reason& r) { return (reasonId && r.id() == *reasonId) || r.reason() == reasonName; };
  std::vector<const CompositeCondition*> candidates;
  const auto collect = [&](const Reason& r) {
    for (const auto& c : r.compositeConditions()) candidates.push_back(c.get());
  };
  // Only the first matching reason contributes its composites. Buy and sell pass over reasons that
  // are not marked isNotInverted, while close accepts every type.
  const auto fromList = [&](const std::vector<const Reason*>& list, bool notInvertedOnly) {
    for (const Reason* r : list) {
      if (matches(*r) && (!notInvertedOnly || r->invertedType() == InvertedType::isNotInverted)) {
        collect(*r);
        return;
      }
    }
  };
  switch (category) {
    case ReasonCategory::buy: fromList(buyList_, true); break;
    case ReasonCategory::sell: fromList(sellList_, true); break;
    case ReasonCategory::close: fromList(closeList_, false); break;
    case ReasonCategory::trigger_function:
      for (const TriggerFunction& f : parser_->triggerFunctions()) {
        // A trigger function is matched by id only, so reasonName is compared with its id too.
        if ((reasonId && f.id == *reasonId) || f.id == reasonName) {
          for (const Reason& r : f.reasons) collect(r);
          break;
        }
      }
      break;
  }
  // All candidates are tried for an exact match before case is ignored. With "rsi" ahead of "RSI",
  // asking for "RSI" returns the second.
  for (const CompositeCondition* c : candidates) {
    if (c->name() == compositeName) return c;
  }
  for (const CompositeCondition* c : candidates) {
    if (equalsIgnoringCase(c->name(), compositeName)) return c;
  }
  return nullptr;
}

bool TradeController::isConditionMetByName(std::string_view name, std::int64_t index, const Trade* tradeContext) {
  return parser_->isConditionMetByName(name, index, tradeContext);
}

// With no reasons at all, both this and allReasonsIsNotInverted answer true; with one inverted and
// one not inverted reason, both answer false.
bool TradeController::allReasonsIsInverted() const {
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) {
      if (r->invertedType() != InvertedType::isInverted) return false;
    }
  }
  return true;
}

bool TradeController::allReasonsIsNotInverted() const {
  for (const auto* list : {&buyList_, &sellList_, &closeList_}) {
    for (const Reason* r : *list) {
      if (r->invertedType() != InvertedType::isNotInverted) return false;
    }
  }
  return true;
}

}  // namespace zedevid
