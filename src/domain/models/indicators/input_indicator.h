#pragma once

// One named, typed and optionally bounded input of an indicator or condition, with its stored JSON
// form. Records built by an indicator's defaults hold a value of the kind their type names and refuse
// any other; records read from a stored form accept whatever the form held.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/deal_enums.h"
#include "domain/models/indicators/plot_style.h"
#include "domain/models/indicators/shared_color.h"
#include "domain/models/indicators/smooth_type.h"

namespace zedevid {

// `double_` stands for the value name "double", which is a keyword here.
enum class InputType {
  boolean,
  integer,
  double_,
  string,
  candleSource,
  smoothType,
  color,
  curveType,
  reasonCategory,
  dealDirection,
  listInteger,
  compareOperator,
  lineStyle,
};

template <>
struct EnumTraits<InputType> {
  static constexpr std::string_view typeName = "InputType";
  static constexpr std::array<std::string_view, 13> names{
      "boolean",   "integer",        "double",        "string",      "candleSource",    "smoothType", "color",
      "curveType", "reasonCategory", "dealDirection", "listInteger", "compareOperator", "lineStyle"};
};

// The value of an input. `std::monostate` is "none"; `Json` holds a stored value of a form that no
// other alternative takes (kept unchanged, as the lenient reader does).
using InputValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, CandleSource, SmoothType,
                                SharedColor, PlotStyle, ReasonCategory, DealDirection, std::vector<std::int64_t>,
                                CompareOperator, HLineStyle, Json>;

// Whether the value is of the kind `type` names (numbers: the exact alternative).
bool inputValueHasKind(const InputValue& value, InputType type);
// Whole and real numbers as a double; absent for anything else.
std::optional<double> inputValueNumber(const InputValue& value);
// The stored form: colours as their ARGB integer, enumeration values by name, the rest unchanged.
Json inputValueToJson(const InputValue& value);
// A stored value kept as it is: null, booleans, numbers and texts in their own alternatives, anything
// else as JSON.
InputValue inputValueFromRawJson(const Json& value);
// Short text for messages and logs.
std::string inputValueText(const InputValue& value);

class InputIndicator {
 public:
  using OnChanged = std::function<void(const InputValue&)>;
  using Options = std::shared_ptr<const std::vector<InputValue>>;

  // A record of fixed value kind; a value of another kind is a programming error (`TypeError`).
  InputIndicator(std::string title, std::optional<std::string> group, InputType type, InputValue value);
  // Out of line: the value variant and the callback are otherwise compiled again in every source that copies one.
  InputIndicator(const InputIndicator&);
  InputIndicator(InputIndicator&&) noexcept;
  InputIndicator& operator=(const InputIndicator&);
  InputIndicator& operator=(InputIndicator&&) noexcept;
  ~InputIndicator();

  // Builders for the default tables.
  InputIndicator& withMin(double v) {
    minVal_ = v;
    return *this;
  }
  InputIndicator& withMax(double v) {
    maxVal_ = v;
    return *this;
  }
  InputIndicator& withStep(double v) {
    step_ = v;
    return *this;
  }
  InputIndicator& withOptions(std::vector<InputValue> options);
  // All values of an enumeration, in declaration order.
  template <typename E>
  InputIndicator& withEnumOptions() {
    std::vector<InputValue> out;
    for (E e : enumValues<E>()) out.emplace_back(e);
    return withOptions(std::move(out));
  }

  const std::string& title() const { return title_; }
  const std::optional<std::string>& group() const { return group_; }
  InputType type() const { return type_; }
  const InputValue& value() const { return value_; }
  const std::optional<double>& minVal() const { return minVal_; }
  const std::optional<double>& maxVal() const { return maxVal_; }
  const std::optional<double>& step() const { return step_; }
  const Options& options() const { return options_; }
  const OnChanged& onChanged() const { return onChanged_; }
  // False for records read from a stored form, which accept any value.
  bool hasFixedKind() const { return fixedKind_; }

  // Typed reads; a value of another kind fails with a `TypeError` naming the input.
  bool boolValue() const;
  std::int64_t intValue() const;
  // Whole or real number.
  double numberValue() const;
  const std::string& stringValue() const;
  SharedColor colorValue() const;
  template <typename T>
  const T& valueAs() const {
    if (const T* v = std::get_if<T>(&value_)) return *v;
    throwWrongKind();
  }

  // Same title, group, type, bounds, step and options list object; an absent or none value and an
  // empty callback keep the old ones.
  InputIndicator copyWith(std::optional<InputValue> value = std::nullopt, OnChanged onChanged = {}) const;

  // Clamps to the bounds and rounds to the step (numeric inputs), stores, then calls `onChanged`.
  // A numeric input given a non-number, or a fixed-kind record given another kind, fails with a
  // `TypeError`; the stored value is then unchanged and `onChanged` is not called.
  void updateValue(const InputValue& newValue);

  // All eight keys, absent fields as null.
  Json toMap() const;
  // The compact text of `toMap`, written without building the map.
  void writeJson(JsonTextWriter& out) const;
  // The lenient reader of stored forms; fails with a `TypeError` on non-numeric bounds or step, on
  // options that are not a list, and on an unknown name of a case-sensitive enumeration.
  static InputIndicator fromMap(const Json& map);

  // Typed text of a parameter field into a value of `type`, else `fallback`; never fails.
  static InputValue parseString(InputType type, std::string_view text, const InputValue& fallback = {});

 private:
  InputIndicator() = default;
  [[noreturn]] void throwWrongKind() const;

  std::string title_;
  std::optional<std::string> group_;
  InputType type_ = InputType::string;
  InputValue value_;
  OnChanged onChanged_;
  std::optional<double> minVal_;
  std::optional<double> maxVal_;
  std::optional<double> step_;
  Options options_;
  bool fixedKind_ = true;
};

}  // namespace zedevid
