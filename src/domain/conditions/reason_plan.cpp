#include "domain/conditions/reason_plan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/compare_values_condition.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/value_source.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator.h"

namespace zedevid {

namespace {

const CompareValuesCondition* reasonPlanCompare(const AtomicCondition& condition) {
  const auto* compare = dynamic_cast<const CompareValuesCondition*>(&condition);
  if (compare == nullptr || compare->readsTrade()) return nullptr;
  for (const ValueSource* s : {&compare->source1(), &compare->source2()}) {
    if (dynamic_cast<const StaticValueSource*>(s) == nullptr && dynamic_cast<const CandleValueSource*>(s) == nullptr &&
        dynamic_cast<const IndicatorValueSource*>(s) == nullptr) {
      return nullptr;
    }
  }
  return compare;
}

// A condition the plan asks straight: its test reads candles only, and it is not a comparison.
const AtomicCondition* reasonPlanTest(const AtomicCondition& condition) {
  return condition.testReadsCandlesOnly() ? &condition : nullptr;
}

// The window both frames share: every candle of it (`always`), else `needed` of them; false when
// the feed is shorter than the window.
template <typename Eval>
bool reasonPlanWindow(std::int64_t first, std::int64_t period, std::int64_t needed, bool always, std::int64_t length,
                      Eval&& eval) {
  if (length < first + period) return false;
  if (always) {
    for (std::int64_t i = first; i < first + period; ++i) {
      if (!eval(i)) return false;
    }
    return true;
  }
  std::int64_t met = 0;
  for (std::int64_t i = first; i < first + period; ++i) {
    if (eval(i) && ++met >= needed) return true;
  }
  return false;
}

// A frame's shift, window and inversion around `eval`, answered at the candle `index`.
template <typename FrameT, typename Eval>
bool reasonPlanFramed(const FrameT& f, std::int64_t index, std::int64_t length, Eval&& eval) {
  if (f.shift < 0) return false;
  const std::int64_t actual = index + f.shift;
  if (actual < 0 || actual >= length) return false;
  const bool result =
      f.period != 0 ? reasonPlanWindow(actual, f.period, f.needed, f.always, length, eval) : eval(actual);
  return f.opposite ? !result : result;
}

}  // namespace

void ReasonPlans::clear() {
  operands_.clear();
  atoms_.clear();
  childAtoms_.clear();
  composites_.clear();
  plans_.clear();
  planBlocks_.clear();
  atomBlocks_.clear();
  operandBlocks_.clear();
  watched_.clear();
  resolved_ = false;
  checkedInHold_ = false;
  token_.reset();
  feed_ = nullptr;
}

bool ReasonPlans::coverable(const Reason& reason) {
  for (const auto& composite : reason.compositeConditions()) {
    for (const auto& [key, child] : composite->children()) {
      if (!child || (reasonPlanCompare(*child) == nullptr && reasonPlanTest(*child) == nullptr)) return false;
    }
  }
  return true;
}

std::int32_t ReasonPlans::add(const Reason& reason, const std::function<bool(std::string_view)>& sharedCompositeId) {
  if (!coverable(reason)) return kNotPlanned;
  for (const auto& composite : reason.compositeConditions()) {
    if (sharedCompositeId && sharedCompositeId(composite->id())) return kNotPlanned;
  }
  return compile(reason);
}

std::uint32_t ReasonPlans::addOperand(const ValueSource& source) {
  for (std::size_t n = 0; n < operands_.size(); ++n) {
    if (*operands_[n].source == source) return static_cast<std::uint32_t>(n);
  }
  Operand o;
  o.source = &source;
  if (const auto* s = dynamic_cast<const StaticValueSource*>(&source)) {
    o.kind = OperandKind::constant;
    o.constant = s->value();
  } else if (const auto* c = dynamic_cast<const CandleValueSource*>(&source)) {
    o.isCandle = true;
    o.offset = c->offset();
    o.candleTimeframe = c->timeframe();
    // Another symbol's candles are aligned through the memo: the source reads them.
    o.ownFeedCandle = !(c->symbol() && !trim(*c->symbol()).empty());
    const std::string p = toLowerAscii(c->property());
    o.field = p == "open"     ? CandleField::open
              : p == "high"   ? CandleField::high
              : p == "low"    ? CandleField::low
              : p == "close"  ? CandleField::close
              : p == "volume" ? CandleField::volume
                              : CandleField::unknown;
  } else if (const auto* i = dynamic_cast<const IndicatorValueSource*>(&source)) {
    o.isIndicator = true;
    o.offset = i->offset();
  }
  operands_.push_back(std::move(o));
  resolved_ = false;
  return static_cast<std::uint32_t>(operands_.size() - 1);
}

std::int32_t ReasonPlans::compile(const Reason& reason) {
  const auto frameOf = [](std::optional<std::int64_t> shift, std::optional<std::int64_t> period,
                          std::optional<std::int64_t> yTime, bool always, bool opposite) {
    Frame f;
    f.shift = shift.value_or(0);
    f.period = period.value_or(0);
    f.needed = std::max<std::int64_t>(1, yTime.value_or(1));
    f.always = always;
    f.opposite = opposite;
    return f;
  };
  Plan plan;
  plan.firstComposite = static_cast<std::uint32_t>(composites_.size());
  for (const auto& composite : reason.compositeConditions()) {
    const CompositeCondition::Settings& s = composite->settings();
    Composite c;
    c.frame = frameOf(s.previousIndex, s.period, s.yTime, s.alwaysOccurredOnXPeriods, s.isOpposite);
    c.program = &composite->compiled();
    c.firstChild = static_cast<std::uint32_t>(childAtoms_.size());
    const auto& steps = c.program->steps();
    if (steps.size() == 1 && steps.front().op == CompiledExpression::Op::operand) {
      c.onlyChild = static_cast<std::int64_t>(steps.front().child);
    }
    for (const auto& [key, child] : composite->children()) {
      const CompareValuesCondition* compare = reasonPlanCompare(*child);
      Atom a;
      a.frame = frameOf(child->previousIndex(), child->period(), child->yTime(),
                        child->alwaysOccurredOnXPeriods().value_or(false), child->isOpposite().value_or(false));
      a.neverMet = child->neverMetReason().has_value();
      if (compare != nullptr) {
        a.hasOperator = compare->compareOperator().has_value();
        if (a.hasOperator) a.op = *compare->compareOperator();
        a.left = addOperand(compare->source1());
        a.right = addOperand(compare->source2());
      } else {
        a.test = reasonPlanTest(*child);
        a.memoized = a.frame.period != 0 || c.frame.period != 0;
      }
      const auto same = std::find_if(atoms_.begin(), atoms_.end(), [&](const Atom& b) { return b.sameAs(a); });
      childAtoms_.push_back(static_cast<std::uint32_t>(same - atoms_.begin()));
      if (same == atoms_.end()) atoms_.push_back(a);
    }
    composites_.push_back(c);
  }
  plan.compositeCount = static_cast<std::uint32_t>(composites_.size()) - plan.firstComposite;
  if (plan.compositeCount == 1) {
    const Composite& c = composites_[plan.firstComposite];
    const bool bare = c.frame.shift == 0 && c.frame.period == 0 && !c.frame.opposite && c.onlyChild >= 0;
    const Atom* a = bare ? &atoms_[childAtoms_[c.firstChild + static_cast<std::uint32_t>(c.onlyChild)]] : nullptr;
    if (a != nullptr && a->test != nullptr && !a->neverMet && !a->memoized && a->frame.period == 0) {
      plan.direct = a->test;
      plan.directShift = a->frame.shift;
      plan.directOpposite = a->frame.opposite;
    }
  }
  plans_.push_back(plan);
  planBlocks_.emplace_back();
  return static_cast<std::int32_t>(plans_.size() - 1);
}

// ---- Resolving ----

bool ReasonPlans::stale(ConditionEngine& engine) const {
  if (!resolved_) return true;
  const std::shared_ptr<const void>* token = engine.indicatorsToken();
  // Without a token the indicators may change at any call.
  if (token == nullptr || !*token || token->get() != token_.get()) return true;
  if (&engine.candlesFeed() != feed_ || engine.resolution() != resolution_) return true;
  if (static_cast<std::int64_t>(feed_->length()) != resolvedLength_) return true;
  for (const Watched& w : watched_) {
    if (w.indicator->curvesDataByIndex() != w.plots) return true;
    if (w.plots && w.plots->changeCount() != w.changes) return true;
  }
  return false;
}

void ReasonPlans::resolve(Operand& o, ConditionEngine& engine) const {
  o.indicator = nullptr;
  o.plots.reset();
  o.curve = PlotHistory::kNoCurve;
  o.view = PlotHistory::ColumnView();
  o.inEveryLayout = false;
  if (o.isCandle) {
    const bool ownTimeframe = !o.candleTimeframe || o.candleTimeframe == engine.resolution();
    if (!o.ownFeedCandle || !ownTimeframe) {
      o.kind = OperandKind::source;
    } else {
      o.kind = o.field == CandleField::unknown ? OperandKind::none : OperandKind::candle;
    }
    return;
  }
  if (!o.isIndicator) return;
  const auto& source = static_cast<const IndicatorValueSource&>(*o.source);
  o.indicator = engine.getIndicatorById(source.indicatorId());
  if (o.indicator == nullptr) {
    o.kind = OperandKind::none;
    return;
  }
  o.plots = o.indicator->curvesDataByIndex();
  if (o.indicator->timeframe() && o.indicator->timeframe() != engine.resolution()) {
    o.kind = OperandKind::source;
    return;
  }
  if (!o.plots) {
    o.kind = OperandKind::indicator;
    return;
  }
  const std::string_view title = o.indicator->resolvePlotName(source.curveName());
  if (o.plots->curveCountOf(title) != 1) {
    o.kind = OperandKind::indicator;
    return;
  }
  o.curve = o.plots->curveOf(title);
  o.view = o.plots->columnView(o.curve);
  o.kind = o.view.values != nullptr ? OperandKind::column : OperandKind::history;
  o.inEveryLayout = std::find(o.view.inLayout.begin(), o.view.inLayout.end(), 0) == o.view.inLayout.end();
}

void ReasonPlans::refresh(ConditionEngine& engine) {
  if (holds_ > 0) {
    if (checkedInHold_) return;
    checkedInHold_ = true;
  }
  if (!stale(engine)) return;
  const std::shared_ptr<const void>* token = engine.indicatorsToken();
  token_ = token != nullptr ? *token : nullptr;
  feed_ = &engine.candlesFeed();
  resolution_ = engine.resolution();
  resolvedLength_ = static_cast<std::int64_t>(feed_->length());
  watched_.clear();
  for (Operand& o : operands_) {
    if (!o.isCandle && !o.isIndicator) continue;
    resolve(o, engine);
    if (o.indicator == nullptr) continue;
    const bool known = std::any_of(watched_.begin(), watched_.end(), [&](const Watched& w) {
      return w.indicator == o.indicator && w.plots == o.plots;
    });
    if (!known) watched_.push_back(Watched{o.indicator, o.plots, o.plots ? o.plots->changeCount() : 0});
  }
  // Candles may change without a new feed version, and the sources read through the indicator or
  // the source itself may follow other feeds: only answers from columns and constants are kept.
  const auto steady = [](const Operand& o) {
    return o.kind == OperandKind::constant || o.kind == OperandKind::none || o.kind == OperandKind::column ||
           o.kind == OperandKind::history;
  };
  for (Atom& a : atoms_) {
    a.cacheable = a.test == nullptr && steady(operands_[a.left]) && steady(operands_[a.right]);
    a.forget();
  }
  operandBlocks_.resize(operands_.size());
  atomBlocks_.resize(atoms_.size());
  for (Plan& p : plans_) p.byBlock = blockable(p);
  dropBlocks();
  resolved_ = true;
}

// ---- Reading ----

bool ReasonPlans::read(const Operand& o, std::int64_t index, double& out) const {
  switch (o.kind) {
    case OperandKind::constant:
      out = o.constant;
      return true;
    case OperandKind::none:
      return false;
    case OperandKind::candle: {
      const std::int64_t i = index + o.offset;
      if (i < 0 || i >= length_) return false;
      const Candle& c = (*feed_)[i];
      switch (o.field) {
        case CandleField::open: out = c.open(); return true;
        case CandleField::high: out = c.high(); return true;
        case CandleField::low: out = c.low(); return true;
        case CandleField::close: out = c.close(); return true;
        case CandleField::volume: out = c.volume(); return true;
        case CandleField::unknown: return false;
      }
      return false;
    }
    case OperandKind::column: {
      const PlotHistory::ColumnView& v = o.view;
      const std::int64_t at = index + o.offset;
      if (at >= 0 && at < v.length) {
        const std::int64_t slot = v.slotOf(at);
        if (v.listedAt(slot)) {
          const std::uint64_t bits = v.values[slot];
          if (bits == PlotHistory::bitsOf(std::nullopt)) return false;
          out = std::bit_cast<double>(bits);
          return true;
        }
      }
      // Not on that candle's list: the indicator answers (its levels, or nothing).
      return readSlow(o, index, out);
    }
    case OperandKind::history:
    case OperandKind::indicator:
    case OperandKind::source:
      return readSlow(o, index, out);
  }
  return false;
}

bool ReasonPlans::readSlow(const Operand& o, std::int64_t index, double& out) const {
  std::optional<double> value;
  if (o.kind == OperandKind::source) {
    value = o.source->getValue(index, nullptr, *engine_);
  } else {
    const auto& source = static_cast<const IndicatorValueSource&>(*o.source);
    const std::int64_t read = index + o.offset;
    if (o.kind == OperandKind::history) {
      value = o.plots->valueAsOf(read, o.curve, index);
      if (!value && o.plots->has(read, o.curve)) return false;
    }
    if (!value) value = o.indicator->getValueAsOf(read, source.curveName(), index);
  }
  if (!value) return false;
  out = *value;
  return true;
}

// ---- Evaluating ----

bool ReasonPlans::compare(const Atom& a, std::int64_t index) const {
  if (!a.hasOperator) return false;
  double l = 0.0;
  const bool hasLeft = read(operands_[a.left], index, l);
  if (a.op == CompareOperator::isNull) return !hasLeft;
  if (a.op == CompareOperator::isNotNull) return hasLeft;
  double r = 0.0;
  const bool hasRight = read(operands_[a.right], index, r);
  if (!hasLeft || !hasRight) return false;
  switch (a.op) {
    case CompareOperator::greaterThan: return l > r;
    case CompareOperator::lessThan: return l < r;
    case CompareOperator::greaterThanOrEqual: return l >= r;
    case CompareOperator::lessThanOrEqual: return l <= r;
    case CompareOperator::equal: return l == r;
    case CompareOperator::crossover:
    case CompareOperator::crossunder: {
      double pl = 0.0;
      double pr = 0.0;
      const bool hasPl = read(operands_[a.left], index + 1, pl);
      const bool hasPr = read(operands_[a.right], index + 1, pr);
      if (!hasPl || !hasPr) return false;
      return a.op == CompareOperator::crossover ? (l > r && pl <= pr) : (l < r && pl >= pr);
    }
    case CompareOperator::isNull:
    case CompareOperator::isNotNull: break;
  }
  return false;
}

bool ReasonPlans::atomAt(std::uint32_t atom, std::int64_t index) {
  Atom& a = atoms_[atom];
  if (!a.cacheable || index < 0) return atomAnswer(a, index);
  const auto at = static_cast<std::size_t>(index) % Atom::kKept;
  if (a.keptIndex[at] == index) return a.keptAnswer[at];
  const bool answer = atomAnswer(a, index);
  a.keptIndex[at] = index;
  a.keptAnswer[at] = answer;
  return answer;
}

bool ReasonPlans::atomAnswer(const Atom& a, std::int64_t index) const {
  if (a.neverMet) return false;
  if (a.memoized) return a.test->checkCandlesOnly(index);
  if (a.test != nullptr) return reasonPlanFramed(a.frame, index, length_, [&](std::int64_t i) { return a.test->testAt(i); });
  return reasonPlanFramed(a.frame, index, length_, [&](std::int64_t i) { return compare(a, i); });
}

bool ReasonPlans::expressionAt(const Composite& c, std::int64_t index) {
  if (c.onlyChild >= 0) return atomAt(childAtoms_[c.firstChild + static_cast<std::uint32_t>(c.onlyChild)], index);
  return c.program->evaluate(
      [&](std::uint32_t child) { return atomAt(childAtoms_[c.firstChild + child], index); });
}

bool ReasonPlans::compositeAt(const Composite& c, std::int64_t index) {
  return reasonPlanFramed(c.frame, index, length_, [&](std::int64_t i) { return expressionAt(c, i); });
}

bool ReasonPlans::planAt(const Plan& p, std::int64_t index) {
  if (p.compositeCount == 0) return false;
  for (std::uint32_t k = 0; k < p.compositeCount; ++k) {
    if (!compositeAt(composites_[p.firstComposite + k], index)) return false;
  }
  return true;
}

const ReasonPlans::Words& ReasonPlans::planBlock(std::size_t plan, std::int64_t index) {
  PlanBlock& b = planBlocks_[plan];
  const std::int64_t start = index - index % kBlock;
  if (b.start != start) {
    planWords(plans_[plan], start, std::min(kBlock, length_ - start), b.met);
    b.start = start;
  }
  return b.met;
}

bool ReasonPlans::planAnswer(std::size_t plan, std::int64_t index) {
  const Plan& p = plans_[plan];
  if (p.direct != nullptr) {
    // As the composite's and the atom's frames answer: the candle and its shifted one in the feed.
    if (index < 0 || index >= length_ || p.directShift < 0 || index + p.directShift >= length_) return false;
    return p.direct->testAt(index + p.directShift) != p.directOpposite;
  }
  if (holds_ == 0 || !p.byBlock || index < 0 || index >= length_) return planAt(p, index);
  const Words& met = planBlock(plan, index);
  const auto j = static_cast<std::size_t>(index % kBlock);
  return ((met[j / 64] >> (j % 64)) & 1U) != 0;
}

bool ReasonPlans::isMetAt(std::int32_t plan, std::int64_t index, ConditionEngine& engine) {
  refresh(engine);
  engine_ = &engine;
  length_ = static_cast<std::int64_t>(feed_->length());
  return planAnswer(static_cast<std::size_t>(plan), index);
}

std::uint64_t ReasonPlans::metMask(std::span<const Reason* const> reasons, std::span<const std::int32_t> plans,
                                   std::int64_t index, ConditionEngine& engine) {
  refresh(engine);
  engine_ = &engine;
  length_ = static_cast<std::int64_t>(feed_->length());
  std::uint64_t met = 0;
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (reasons[i]->isEnable() && planAnswer(static_cast<std::size_t>(plans[i]), index)) {
      met |= std::uint64_t{1} << i;
    }
  }
  return met;
}

// ---- Blocks ----

bool ReasonPlans::blockMasks(std::span<const Reason* const> reasons, std::span<const std::int32_t> plans,
                             std::int64_t index, ConditionEngine& engine, std::span<std::uint64_t, kBlock> met,
                             std::int64_t& start, std::int64_t& count) {
  if (holds_ == 0) return false;
  refresh(engine);
  engine_ = &engine;
  length_ = static_cast<std::int64_t>(feed_->length());
  if (index < 0 || index >= length_) return false;
  for (const std::int32_t p : plans) {
    if (!plans_[static_cast<std::size_t>(p)].byBlock) return false;
  }
  start = index - index % kBlock;
  count = std::min(kBlock, length_ - start);
  std::fill(met.begin(), met.end(), 0);
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (!reasons[i]->isEnable()) continue;
    const Words& words = planBlock(static_cast<std::size_t>(plans[i]), start);
    // Signals are rare: only the candles that meet are visited.
    for (std::size_t w = 0; w < words.size(); ++w) {
      for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
        met[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] |= std::uint64_t{1} << i;
      }
    }
  }
  return true;
}

namespace {

// The first `count` bits of a word array.
template <typename Words>
Words reasonPlanMask(std::int64_t count) {
  Words m{};
  for (std::size_t w = 0; w < m.size(); ++w) {
    const std::int64_t bits = std::clamp<std::int64_t>(count - static_cast<std::int64_t>(w * 64), 0, 64);
    m[w] = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
  }
  return m;
}

template <typename Words>
void reasonPlanAnd(Words& a, const Words& b) {
  for (std::size_t w = 0; w < a.size(); ++w) a[w] &= b[w];
}

// A frame without a window around words: the candles of [start, start + count) whose shifted
// candle lies in the feed, and the candle they are read at.
template <typename FrameT, typename Words, typename Inner>
void reasonPlanFramedWords(const FrameT& f, std::int64_t start, std::int64_t count, std::int64_t length, Words& out,
                           Inner&& inner) {
  out.fill(0);
  if (f.shift < 0) return;
  const std::int64_t shifted = start + f.shift;
  const std::int64_t inside = std::clamp<std::int64_t>(length - shifted, 0, count);
  if (inside == 0) return;
  inner(shifted, inside, out);
  if (f.opposite) {
    for (std::uint64_t& w : out) w = ~w;
  }
  reasonPlanAnd(out, reasonPlanMask<Words>(inside));
}

}  // namespace

void ReasonPlans::dropBlocks() {
  for (PlanBlock& b : planBlocks_) b.start = -1;
  for (AtomBlock& b : atomBlocks_) b.start = -1;
  for (auto& b : operandBlocks_) {
    if (b) b->start = -1;
  }
}

bool ReasonPlans::blockable(const Plan& p) const {
  for (std::uint32_t k = 0; k < p.compositeCount; ++k) {
    const Composite& c = composites_[p.firstComposite + k];
    if (c.frame.period != 0) return false;
    for (const CompiledExpression::Step& s : c.program->steps()) {
      if (s.op != CompiledExpression::Op::operand) continue;
      const Atom& a = atoms_[childAtoms_[c.firstChild + s.child]];
      if (a.neverMet) continue;
      if (a.frame.period != 0) return false;
      if (a.test != nullptr) continue;
      // Other feeds are aligned through the engine's memo at each question.
      if (operands_[a.left].kind == OperandKind::source || operands_[a.right].kind == OperandKind::source) {
        return false;
      }
    }
  }
  return true;
}

void ReasonPlans::planWords(const Plan& p, std::int64_t start, std::int64_t count, Words& out) {
  out.fill(0);
  if (p.compositeCount == 0) return;
  out = reasonPlanMask<Words>(count);
  Words composite{};
  for (std::uint32_t k = 0; k < p.compositeCount; ++k) {
    compositeWords(composites_[p.firstComposite + k], start, count, composite);
    reasonPlanAnd(out, composite);
  }
}

void ReasonPlans::compositeWords(const Composite& c, std::int64_t start, std::int64_t count, Words& out) {
  reasonPlanFramedWords(c.frame, start, count, length_, out,
                        [&](std::int64_t at, std::int64_t n, Words& w) { expressionWords(c, at, n, w); });
}

void ReasonPlans::expressionWords(const Composite& c, std::int64_t start, std::int64_t count, Words& out) {
  if (c.onlyChild >= 0) {
    atomWords(childAtoms_[c.firstChild + static_cast<std::uint32_t>(c.onlyChild)], start, count, out);
    return;
  }
  // As `CompiledExpression::evaluate`, a word of candles at a time.
  out.fill(0);
  const auto& steps = c.program->steps();
  if (steps.empty()) return;
  if (wordStack_.size() < steps.size()) wordStack_.resize(steps.size());
  std::size_t top = 0;
  for (const CompiledExpression::Step& s : steps) {
    switch (s.op) {
      case CompiledExpression::Op::operand:
        atomWords(childAtoms_[c.firstChild + s.child], start, count, wordStack_[top++]);
        break;
      case CompiledExpression::Op::missingOperand:
        wordStack_[top++].fill(0);
        break;
      case CompiledExpression::Op::andOp:
      case CompiledExpression::Op::orOp: {
        if (top < 2) return;
        const Words& right = wordStack_[--top];
        Words& left = wordStack_[top - 1];
        for (std::size_t w = 0; w < left.size(); ++w) {
          left[w] = s.op == CompiledExpression::Op::andOp ? (left[w] & right[w]) : (left[w] | right[w]);
        }
        break;
      }
    }
  }
  if (top > 0) out = wordStack_[top - 1];
}

void ReasonPlans::atomWords(std::uint32_t atom, std::int64_t start, std::int64_t count, Words& out) {
  const Atom& a = atoms_[atom];
  if (a.neverMet) {
    out.fill(0);
    return;
  }
  // Equal atoms of several plans (an entry's cross and the close on it) are one atom.
  AtomBlock& b = atomBlocks_[atom];
  if (b.start == start && b.count == count) {
    out = b.met;
    return;
  }
  reasonPlanFramedWords(a.frame, start, count, length_, out, [&](std::int64_t at, std::int64_t n, Words& w) {
    if (a.test != nullptr) {
      testWords(a, at, n, w);
    } else {
      compareWords(a, at, n, w);
    }
  });
  b.start = start;
  b.count = count;
  b.met = out;
}

void ReasonPlans::testWords(const Atom& a, std::int64_t start, std::int64_t count, Words& out) {
  out.fill(0);
  // Oldest candle first, the order a replay asks in: tests that keep an index between questions
  // move it forward only.
  for (std::int64_t j = count - 1; j >= 0; --j) {
    if (a.test->testAt(start + j)) out[static_cast<std::size_t>(j / 64)] |= std::uint64_t{1} << (j % 64);
  }
}

void ReasonPlans::compareWords(const Atom& a, std::int64_t start, std::int64_t count, Words& out) {
  out.fill(0);
  if (!a.hasOperator) return;
  const bool cross = a.op == CompareOperator::crossover || a.op == CompareOperator::crossunder;
  const std::int64_t reads = count + (cross ? 1 : 0);
  const OperandBlock& left = operandBlock(a.left, start, reads);
  // The answers as bytes first, in a loop without a carried dependency, then eight bytes to a byte
  // of bits at once: the multiplication gathers bit 0 of byte i into bit i of the top byte.
  const auto set = [&](auto&& met) {
    std::array<std::uint8_t, kBlock> bytes{};
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t j = 0; j < n; ++j) bytes[j] = static_cast<std::uint8_t>(met(j));
    for (std::size_t w = 0; w * 64 < n; ++w) {
      std::uint64_t bits = 0;
      for (std::size_t b = 0; b < 8; ++b) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, bytes.data() + w * 64 + b * 8, sizeof eight);
        bits |= ((eight * 0x0102040810204080ULL) >> 56) << (b * 8);
      }
      out[w] = bits;
    }
  };
  const std::uint8_t* hl = left.has.data();
  const double* l = left.values.data();
  if (a.op == CompareOperator::isNull) return set([&](std::size_t j) { return hl[j] == 0; });
  if (a.op == CompareOperator::isNotNull) return set([&](std::size_t j) { return hl[j] != 0; });
  const OperandBlock& right = operandBlock(a.right, start, reads);
  const std::uint8_t* hr = right.has.data();
  const double* r = right.values.data();
  const auto both = [&](std::size_t j) { return (hl[j] & hr[j]) != 0; };
  switch (a.op) {
    case CompareOperator::greaterThan: return set([&](std::size_t j) { return both(j) & (l[j] > r[j]); });
    case CompareOperator::lessThan: return set([&](std::size_t j) { return both(j) & (l[j] < r[j]); });
    case CompareOperator::greaterThanOrEqual: return set([&](std::size_t j) { return both(j) & (l[j] >= r[j]); });
    case CompareOperator::lessThanOrEqual: return set([&](std::size_t j) { return both(j) & (l[j] <= r[j]); });
    case CompareOperator::equal: return set([&](std::size_t j) { return both(j) & (l[j] == r[j]); });
    case CompareOperator::crossover:
      return set([&](std::size_t j) {
        const bool now = both(j), next = both(j + 1);
        return now & next & (l[j] > r[j]) & (l[j + 1] <= r[j + 1]);
      });
    case CompareOperator::crossunder:
      return set([&](std::size_t j) {
        const bool now = both(j), next = both(j + 1);
        return now & next & (l[j] < r[j]) & (l[j + 1] >= r[j + 1]);
      });
    case CompareOperator::isNull:
    case CompareOperator::isNotNull: break;
  }
}

const ReasonPlans::OperandBlock& ReasonPlans::operandBlock(std::uint32_t operand, std::int64_t start,
                                                           std::int64_t count) {
  std::unique_ptr<OperandBlock>& slot = operandBlocks_[operand];
  if (!slot) slot = std::make_unique<OperandBlock>();
  OperandBlock& b = *slot;
  if (b.start == start && b.count >= count) return b;
  b.start = start;
  b.count = count;
  const Operand& o = operands_[operand];
  double* values = b.values.data();
  std::uint8_t* has = b.has.data();
  if (o.kind == OperandKind::column) {
    // The straight path of `read`, with the view's fields held aside from the stores.
    const PlotHistory::ColumnView& v = o.view;
    const std::uint64_t* bitsAt = v.values;
    const std::uint32_t* layoutOf = v.layoutOf;
    const std::uint8_t* inLayout = v.inLayout.data();
    const std::int64_t length = v.length;
    const std::int64_t head = v.head;
    const std::int64_t capacity = v.capacity;
    constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
    // Candles [first, last) lie in the history; their slots run down from the head and wrap once.
    const std::int64_t first = std::clamp<std::int64_t>(-(start + o.offset), 0, count);
    const std::int64_t last = std::clamp<std::int64_t>(length - (start + o.offset), first, count);
    const auto slow = [&](std::int64_t k) {
      double value = 0.0;
      has[k] = readSlow(o, start + k, value) ? 1 : 0;
      values[k] = value;
    };
    const auto straight = [&](std::int64_t from, std::int64_t to, std::int64_t slotOfFrom) {
      const std::int64_t slotPlusFrom = slotOfFrom + from;
      // Candles that all share one layout listing the curve read it straight.
      if (o.inEveryLayout || (layoutOf == nullptr && inLayout[v.sharedLayout] != 0)) {
        for (std::int64_t k = from; k < to; ++k) {
          const std::uint64_t word = bitsAt[slotPlusFrom - k];
          has[k] = word != kAbsent ? 1 : 0;
          values[k] = word != kAbsent ? std::bit_cast<double>(word) : 0.0;
        }
        return;
      }
      for (std::int64_t k = from; k < to; ++k) {
        const std::int64_t slot = slotPlusFrom - k;
        if (inLayout[layoutOf != nullptr ? layoutOf[slot] : v.sharedLayout] == 0) {
          // Not on that candle's list: the indicator answers (its levels, or nothing).
          slow(k);
          continue;
        }
        const std::uint64_t word = bitsAt[slot];
        has[k] = word != kAbsent ? 1 : 0;
        values[k] = word != kAbsent ? std::bit_cast<double>(word) : 0.0;
      }
    };
    // Candle `start + k + offset` sits in slot head - that, wrapped: the first candle past the head
    // goes to the last slot.
    const std::int64_t wrapAt = std::clamp<std::int64_t>(head + 1 - (start + o.offset), first, last);
    if (first < wrapAt) straight(first, wrapAt, head - (start + first + o.offset));
    if (wrapAt < last) straight(wrapAt, last, head - (start + wrapAt + o.offset) + capacity);
    for (std::int64_t k = 0; k < first; ++k) slow(k);
    for (std::int64_t k = last; k < count; ++k) slow(k);
    return b;
  }
  for (std::int64_t k = 0; k < count; ++k) {
    double value = 0.0;
    has[k] = read(o, start + k, value) ? 1 : 0;
    values[k] = has[k] != 0 ? value : 0.0;
  }
  return b;
}

}  // namespace zedevid
