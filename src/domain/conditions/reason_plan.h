#pragma once

// Reasons compiled for asking them candle after candle. A replay asks every reason on every candle,
// and most reasons only compare value sources (indicator curves, candle fields, constants) with each
// other; asking those through the condition tree costs a virtual call per condition and source, a
// memo lookup per level and a curve lookup per read. A plan holds the same tree flattened into
// arrays, with each indicator curve resolved to its plot-history column, and answers exactly what
// `Reason::isMetAt` answers without a trade.
//
// What a plan covers: reasons whose composites hold only compare-values conditions over static,
// candle and indicator sources (no trade values, no value-when sources) and conditions whose own
// test reads candles only (asked straight, past the memo), with any shift, window and inversion. A composite whose stored id another composite shares is left out, because the
// interpreter files both under one memo key. Anything else is not planned and the caller asks the
// reason itself. Sources a plan cannot read straight from a column (other timeframes or symbols,
// titles naming several curves, candles whose list lacks the curve) are read through the source or
// the indicator, as the interpreter would.
//
// While held, a plan whose frames have no windows and whose sources are all read from this feed
// answers a whole block of candles at once: each source is read over the block into an array, the
// comparisons and the expression run on words of 64 candles, and the candles of the block are
// then answered from the words. Each candle's answer still reads only what the same question asked
// of that candle alone reads.
//
// The columns are resolved again whenever the engine's indicator set, the feed object, the
// resolution, an indicator's history object or that history's change count differ from when they
// were resolved. The plans keep pointers into the reasons, which must outlive them (the owner
// drops the plans whenever it rebuilds its reason lists). One thread, like the engine.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "domain/candles/resolution.h"
#include "domain/indicators/plot_history.h"
#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

class AtomicCondition;
class CandlesFeed;
class CompiledExpression;
class CompositeCondition;
class ConditionEngine;
class Indicator;
class Reason;
class ValueSource;

class ReasonPlans {
 public:
  static constexpr std::int32_t kNotPlanned = -1;
  // Candles of one block, which starts at a multiple of the size.
  static constexpr std::int64_t kBlock = 256;

  // Forgets every plan.
  void clear();
  // Compiles `reason`; the plan's number, or kNotPlanned when the reason is not one a plan covers.
  // `sharedCompositeId(id)` tells whether more than one composite the engine knows carries `id`.
  std::int32_t add(const Reason& reason, const std::function<bool(std::string_view)>& sharedCompositeId);
  std::size_t size() const { return plans_.size(); }

  // While held (a replay in progress: nothing changes the indicators, the feed or their histories
  // meanwhile), the operands are checked at the first question only. Holds nest.
  // Each hold and each release forgets the blocks answered so far.
  void hold() {
    ++holds_;
    checkedInHold_ = false;
    dropBlocks();
  }
  void release() {
    if (holds_ > 0) --holds_;
    dropBlocks();
  }

  // Whether plan `plan` is met at candle `index` (0 = newest) of the engine's feed: the answer of
  // the reason's `isMetAt(index)` without a trade.
  bool isMetAt(std::int32_t plan, std::int64_t index, ConditionEngine& engine);
  // Bit i set where reason i of `reasons` is switched on and met at `index`, asked through plan
  // `plans[i]`; every reason must have a plan, and there are at most 64.
  std::uint64_t metMask(std::span<const Reason* const> reasons, std::span<const std::int32_t> plans,
                        std::int64_t index, ConditionEngine& engine);
  // While held, and when every plan of `plans` answers in blocks: the masks `metMask` answers for
  // each candle of the block holding `index` (a candle of the feed), `met[j]` for candle
  // `start + j`, j < `count`. False, with nothing written, otherwise.
  bool blockMasks(std::span<const Reason* const> reasons, std::span<const std::int32_t> plans, std::int64_t index,
                  ConditionEngine& engine, std::span<std::uint64_t, kBlock> met, std::int64_t& start,
                  std::int64_t& count);

  // Whether the conditions of `reason` are all of the kinds a plan covers (ids aside).
  static bool coverable(const Reason& reason);

 private:
  enum class OperandKind : std::uint8_t {
    constant,  // `constant`
    none,      // never a value (an unknown candle field, a missing indicator)
    candle,    // a field of the engine's own feed
    column,    // a curve's column, straight
    history,   // a curve read through the history (no full column, or versions)
    indicator, // the indicator's own lookup by title
    source,    // the source itself (other timeframes and symbols)
  };
  enum class CandleField : std::uint8_t { open, high, low, close, volume, unknown };

  struct Operand {
    // Compiled once.
    const ValueSource* source = nullptr;
    bool isCandle = false;
    bool isIndicator = false;
    bool ownFeedCandle = false;  // a candle source that reads the engine's own feed when resolved
    std::optional<Resolution> candleTimeframe;
    CandleField field = CandleField::unknown;
    std::int64_t offset = 0;
    double constant = 0.0;
    // Resolved.
    OperandKind kind = OperandKind::none;
    const Indicator* indicator = nullptr;
    std::shared_ptr<PlotHistory> plots;
    PlotHistory::CurveId curve = PlotHistory::kNoCurve;
    PlotHistory::ColumnView view;
    // Every layout of the view holds the curve: a column read needs no layout check.
    bool inEveryLayout = false;
  };
  struct Frame {
    std::int64_t shift = 0;
    std::int64_t period = 0;
    std::int64_t needed = 1;  // occurrences a window needs
    bool always = false;
    bool opposite = false;
  };
  struct Atom {
    Frame frame;
    bool neverMet = false;
    bool hasOperator = false;
    CompareOperator op = CompareOperator::equal;
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    // A condition whose own test the atom asks instead of comparing operands.
    const AtomicCondition* test = nullptr;
    // Asked over a window (its own or its composite's): through the condition and its memo, so that
    // the overlapping windows of neighbouring candles ask each candle once.
    bool memoized = false;
    // The last answers, by candle, for atoms whose operands change only with the watched histories
    // (equal atoms of several reasons are one atom: an entry's cross and the close on the same
    // cross); a few, since a window asks each candle at its neighbours' questions too.
    bool cacheable = false;
    static constexpr std::size_t kKept = 4;
    std::array<std::int64_t, kKept> keptIndex{-1, -1, -1, -1};
    std::array<bool, kKept> keptAnswer{};
    void forget() { keptIndex.fill(-1); }

    bool sameAs(const Atom& o) const {
      return frame.shift == o.frame.shift && frame.period == o.frame.period && frame.needed == o.frame.needed &&
             frame.always == o.frame.always && frame.opposite == o.frame.opposite && neverMet == o.neverMet &&
             hasOperator == o.hasOperator && op == o.op && left == o.left && right == o.right && test == o.test;
    }
  };
  struct Composite {
    Frame frame;
    const CompiledExpression* program = nullptr;
    std::uint32_t firstChild = 0;  // into `childAtoms_`
    // The expression is this one child alone (the usual "0"): no program to run.
    std::int64_t onlyChild = -1;
  };
  // A history some operand reads, with its change count when resolved; several operands on one
  // indicator share it.
  struct Watched {
    const Indicator* indicator = nullptr;
    std::shared_ptr<PlotHistory> plots;  // kept so that its address names it
    std::uint64_t changes = 0;
  };
  struct Plan {
    std::uint32_t firstComposite = 0;
    std::uint32_t compositeCount = 0;
    // Answered in blocks while held (set when the operands are resolved).
    bool byBlock = false;
    // A plan that is one condition's own test, with a shift and an inversion at most (a composite
    // "0" without a frame around one unwindowed test): asked straight, past the composite and the
    // atom, since such reasons are asked on every candle.
    const AtomicCondition* direct = nullptr;
    std::int64_t directShift = 0;
    bool directOpposite = false;
  };

  // The words holding a block's answers.
  static constexpr std::size_t kBlockWords = static_cast<std::size_t>(kBlock / 64);
  using Words = std::array<std::uint64_t, kBlockWords>;
  // A plan's answers over the block starting at candle `start` (-1: none).
  struct PlanBlock {
    std::int64_t start = -1;
    Words met{};
  };
  // An atom's answers over [start, start + count).
  struct AtomBlock {
    std::int64_t start = -1;
    std::int64_t count = 0;
    Words met{};
  };
  // An operand read over the candles [start, start + count).
  struct OperandBlock {
    std::int64_t start = -1;
    std::int64_t count = 0;
    std::array<double, kBlock + 1> values{};
    std::array<std::uint8_t, kBlock + 1> has{};
  };

  std::int32_t compile(const Reason& reason);
  std::uint32_t addOperand(const ValueSource& source);

  // Resolves the operands again when what they were resolved against changed.
  void refresh(ConditionEngine& engine);
  bool stale(ConditionEngine& engine) const;
  void resolve(Operand& o, ConditionEngine& engine) const;

  bool read(const Operand& o, std::int64_t index, double& out) const;
  bool readSlow(const Operand& o, std::int64_t index, double& out) const;
  bool compare(const Atom& a, std::int64_t index) const;
  bool atomAt(std::uint32_t atom, std::int64_t index);
  bool atomAnswer(const Atom& a, std::int64_t index) const;
  bool expressionAt(const Composite& c, std::int64_t index);
  bool compositeAt(const Composite& c, std::int64_t index);
  bool planAt(const Plan& p, std::int64_t index);
  // The plan's answer, from its block when it is answered in blocks.
  bool planAnswer(std::size_t plan, std::int64_t index);
  // The words of the block of candles holding `index` (inside the feed) for a plan answered in blocks.
  const Words& planBlock(std::size_t plan, std::int64_t index);

  // ---- Blocks: bit j of a word array stands for candle `start + j` ----
  void dropBlocks();
  bool blockable(const Plan& p) const;
  void planWords(const Plan& p, std::int64_t start, std::int64_t count, Words& out);
  void compositeWords(const Composite& c, std::int64_t start, std::int64_t count, Words& out);
  void expressionWords(const Composite& c, std::int64_t start, std::int64_t count, Words& out);
  void atomWords(std::uint32_t atom, std::int64_t start, std::int64_t count, Words& out);
  void compareWords(const Atom& a, std::int64_t start, std::int64_t count, Words& out);
  static void testWords(const Atom& a, std::int64_t start, std::int64_t count, Words& out);
  // The operand's reads over [start, start + count), count at most kBlock + 1.
  const OperandBlock& operandBlock(std::uint32_t operand, std::int64_t start, std::int64_t count);

  std::vector<Operand> operands_;
  std::vector<Atom> atoms_;
  std::vector<std::uint32_t> childAtoms_;  // by composite child: the atom
  std::vector<Composite> composites_;
  std::vector<Plan> plans_;
  std::vector<PlanBlock> planBlocks_;  // by plan
  std::vector<AtomBlock> atomBlocks_;  // by atom
  std::vector<std::unique_ptr<OperandBlock>> operandBlocks_;  // by operand, made on first use
  std::vector<Words> wordStack_;  // for expressions over words

  // What the operands were resolved against.
  bool resolved_ = false;
  std::shared_ptr<const void> token_;
  const CandlesFeed* feed_ = nullptr;
  std::optional<Resolution> resolution_;
  std::int64_t resolvedLength_ = 0;
  std::vector<Watched> watched_;
  int holds_ = 0;
  bool checkedInHold_ = false;
  // Set for the length of one `isMetAt`.
  ConditionEngine* engine_ = nullptr;
  std::int64_t length_ = 0;
};

}  // namespace zedevid
