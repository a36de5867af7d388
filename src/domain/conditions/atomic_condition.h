#pragma once

// The frame around every named test of the condition catalogue: a shift towards older candles, an
// occurrence window over several candles, inversion, the evaluator's memo and the guard against
// conditions that evaluate each other in a cycle. Index 0 is the newest candle of the engine's feed;
// a condition reads only the candle it is asked for and older ones.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "domain/conditions/compare_operator.h"
#include "domain/conditions/input_atomic_condition.h"
#include "domain/indicators/volatility/spread_enums.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/deal_enums.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

class CandlesFeed;
class ConditionEngine;
class EvaluatingIds;
class Indicator;
class Trade;

// The settings every condition is built with; absent values stay absent.
struct AtomicConditionSettings {
  std::optional<std::int64_t> previousIndex;
  std::optional<std::vector<InputAtomicCondition>> inputs;
  std::optional<bool> isOpposite;
  std::optional<std::int64_t> yTime;
  std::optional<bool> alwaysOccurredOnXPeriods;
  std::optional<std::int64_t> period;
};

class AtomicCondition {
 public:
  AtomicCondition(std::string name, ConditionEngine& engine, AtomicConditionSettings settings);
  virtual ~AtomicCondition() = default;
  AtomicCondition(const AtomicCondition&) = delete;
  AtomicCondition& operator=(const AtomicCondition&) = delete;

  // Whether the condition is met at candle `index` (0 = newest), for `tradeContext` when given.
  // `ids` is shared by one evaluation tree; nullptr starts a new one.
  bool checkAt(std::int64_t index, EvaluatingIds* ids = nullptr, const Trade* tradeContext = nullptr) const;

  // The kind's parameters with their defaults, for the editor.
  virtual std::vector<InputAtomicCondition> createDefaultInputs() const { return {}; }
  // The indicator kinds the condition reads.
  virtual std::vector<IndicatorName> relatedIndicators() const { return {}; }
  // Whether the answer may depend on the trade it is asked for. One that cannot keeps a single
  // answer per candle for all trades and for none. A test that reads candles only cannot.
  virtual bool readsTrade() const { return !testReadsCandlesOnly(); }
  // Whether the kind's own test reads nothing but the engine's candles, its indicators and its
  // fixed settings: no trade, no other condition, no clock. Such a test answers the same however
  // often it is asked, so a reason plan may ask it straight instead of through the memo.
  virtual bool testReadsCandlesOnly() const { return false; }
  // The kind's own test at an absolute (already shifted) candle index, without shift, window,
  // inversion or memo; for conditions whose test reads candles only.
  bool testAt(std::int64_t index) const;
  // `checkAt` without a trade for such a condition: the same frame and memo, no cycle guard (its
  // test asks no other condition).
  bool checkCandlesOnly(std::int64_t index) const;

  // The input titled `title` converted to T, or none. T: bool, std::int64_t, double, std::string,
  // or one of the enumerations below (matched by value name, the text after the last ".").
  template <typename T>
  std::optional<T> getInputValue(std::string_view title) const;
  // The raw stored value of an input, or nullptr.
  const ConditionInputValue* findInput(std::string_view title) const;
  // The indicator whose id the input `title` holds, as `cast` makes it of the kind `kind` names
  // (nullptr when it is of another kind or missing). Kept while the engine's set of indicators
  // stays the same: a condition asks on every candle.
  const void* indicatorOf(std::string_view title, const std::type_info& kind,
                          const void* (*cast)(const Indicator*)) const;

  AtomicConditionsString toAtomicConditionsString() const;
  // "CloseConditionsOnBuyDeal" -> "Close Conditions On Buy Deal".
  static std::string toUserFriendlyName(std::string_view name);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::optional<std::int64_t>& previousIndex() const { return s_.previousIndex; }
  const std::optional<std::vector<InputAtomicCondition>>& inputs() const { return s_.inputs; }
  const std::optional<bool>& isOpposite() const { return s_.isOpposite; }
  const std::optional<std::int64_t>& yTime() const { return s_.yTime; }
  const std::optional<bool>& alwaysOccurredOnXPeriods() const { return s_.alwaysOccurredOnXPeriods; }
  const std::optional<std::int64_t>& period() const { return s_.period; }
  // Stable for the object's life and distinct between the live conditions of one evaluator.
  std::uint64_t identity() const { return identity_; }
  ConditionEngine& engine() const { return *engine_; }

  std::string toString() const;

  // Same concrete kind, name and shift, the very same engine, the very same input objects (inputs
  // compare by identity, so conditions with inputs equal only themselves), and equal inversion and
  // window settings. The hash combines the same eight values.
  bool operator==(const AtomicCondition& other) const;
  std::size_t hash() const;

  // A condition that cannot be evaluated soundly (unknown name or operator, a class this build
  // lacks, an offset that would read newer candles) is never met, whether or not it is stored
  // inverted; `why` is the load warning that names it.
  void markNeverMet(std::string why) { neverMet_ = std::move(why); }
  const std::optional<std::string>& neverMetReason() const { return neverMet_; }

 protected:
  // The kind's own test at the absolute (already shifted) candle index.
  virtual bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const = 0;
  const CandlesFeed& feed() const;
  // Files the answers under `content`, a full description of what the condition computes (kind,
  // operands and frame settings), so that conditions of the same content in other reasons (an
  // entry's cross and the close on the same cross) compute each candle once. Only for conditions
  // that read no trade and nothing but the candle asked and older ones.
  void shareAnswersByContent(std::string_view content);
  // The frame settings as text, for a content description.
  std::string frameText() const;

 private:
  // An input read as a number, worked out once: conditions read their inputs on every candle.
  struct InputNumbers {
    std::optional<double> real;
    std::optional<std::int64_t> whole;
  };
  // The numbers of the input titled `title` (a later one of the same title wins), or nullptr.
  const InputNumbers* findNumbers(std::string_view title) const;

  bool checkOccurredAtLeastYTimes(EvaluatingIds& ids, std::int64_t first, const Trade* trade) const;
  bool checkAlwaysDuringPeriod(EvaluatingIds& ids, std::int64_t first, const Trade* trade) const;

  std::string name_;
  ConditionEngine* engine_;
  AtomicConditionSettings s_;
  // Parallel to `s_.inputs`.
  std::vector<InputNumbers> numbers_;
  // The indicators found through `indicatorOf`, under the engine's token of the set they were
  // found in. The token is held, so that no later token can take its address.
  struct FoundIndicator {
    std::string title;
    const std::type_info* kind = nullptr;
    std::shared_ptr<const void> token;
    const void* indicator = nullptr;
    // The address of the title it was last asked with.
    const char* askedWith = nullptr;
  };
  mutable std::vector<FoundIndicator> found_;
  // `indicatorOf` past the entries asked with the same title last time.
  const void* findIndicator(std::string_view title, const std::type_info& kind, const void* (*cast)(const Indicator*),
                            const std::shared_ptr<const void>* token) const;
  std::uint64_t identity_;
  // The number the memo and the cycle guard know the answers by: the identity, or the number of
  // the content shared with equal conditions.
  std::uint64_t memoKey_;
  std::optional<std::string> neverMet_;
  // `readsTrade()`, asked once (a kind's parts are only complete after the base is built): -1 not
  // asked yet.
  mutable std::int8_t readsTrade_ = -1;
};

// Conversions behind `getInputValue`, also used by value readers elsewhere.
std::optional<double> inputAsDouble(const ConditionInputValue& v);
std::optional<std::int64_t> inputAsInt(const ConditionInputValue& v);
std::optional<bool> inputAsBool(const ConditionInputValue& v);
std::optional<std::string> inputAsText(const ConditionInputValue& v);
// Text enum names, after the last ".": -1 when no value name matches.
int inputEnumIndex(const ConditionInputValue& v, std::span<const std::string_view> names);

template <typename T>
std::optional<T> AtomicCondition::getInputValue(std::string_view title) const {
  if constexpr (std::is_same_v<T, double> || std::is_same_v<T, std::int64_t>) {
    const InputNumbers* n = findNumbers(title);
    if (n == nullptr) return std::nullopt;
    if constexpr (std::is_same_v<T, double>) {
      return n->real;
    } else {
      return n->whole;
    }
  } else {
    const ConditionInputValue* v = findInput(title);
    if (v == nullptr) return std::nullopt;
    if constexpr (std::is_same_v<T, bool>) {
      return inputAsBool(*v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return inputAsText(*v);
    } else {
      const int i = inputEnumIndex(*v, std::span<const std::string_view>(EnumTraits<T>::names));
      if (i < 0) return std::nullopt;
      return static_cast<T>(i);
    }
  }
}

}  // namespace zedevid
