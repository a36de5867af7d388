#pragma once

// The pattern every indicator kind follows. A kind is a set of settings (what its inputs change),
// the settings it draws with (taken from the settings when a copy is made) and a calculator shared
// by the copies `copyWith` makes. `IndicatorKind` supplies the copy, the deep clone and the inputs:
// the kind's default rows bound, by title, to its settings through a table of `InputBinding`s.
//
// What a kind writes itself (the contract, apart from the styling hooks of `Indicator`):
//   static std::vector<InputIndicator> defaultInputs();        the rows, in their order
//   static const Bindings& inputBindings();                    saved titles to settings members
//   std::vector<std::string> availableCurveNames() const;      the curves conditions may read
//   PlotList calculate(index, isNewCandle, feed, history);     one candle's plots
// or, for a kind whose candles are one of a few fixed lists, instead of `calculate`:
//   bool calculateRow(index, isNewCandle, feed, history, out); one candle's row and values
//   PlotList rowPlots(row) const;                              the list a row stands for
// and, where the defaults below do not fit, hides one of the hooks:
//   static Drawn drawnOf(const Settings&);     the drawn form of the settings (identity)
//   void prepareCopy() const;                  on the source, before a copy (nothing)
//   void adoptAsCopy(const Derived& source);   on a fresh copy, after the drawn settings (nothing)
//   void ownCalculator();                      on a deep clone: a calculator of its own (a copy)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/indicators/indicator.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

// One saved input title bound to a kind: the value the input starts with and what a new value
// changes. Tables live in function-local statics, built once.
template <typename K, typename Settings>
struct InputBinding {
  std::string title;
  std::function<InputValue(const K&)> current;
  std::function<void(K&, const InputValue&)> apply;
  // For the factories that take the member from the saved inputs before the kind exists: a strict
  // read that fails with a `TypeError` on a value of another kind. Empty for bindings the factories
  // leave to the input callbacks.
  std::function<void(Settings&, const InputIndicator&)> load = {};
};

template <typename K, typename Settings>
using InputBindings = std::vector<InputBinding<K, Settings>>;

// How a settings member of type T is offered and read back: lengths and offsets as whole numbers
// (kept inside the range of int), real numbers from either number kind, anything else as its own
// alternative (the input has checked the kind). `read` is the strict read of a saved input.
template <typename T>
struct SettingValue {
  static InputValue offer(const T& v) {
    if constexpr (std::is_same_v<T, int>) {
      return std::int64_t{v};
    } else {
      return v;
    }
  }
  static T read(const InputIndicator& in) {
    if constexpr (std::is_same_v<T, int>) {
      return saved_inputs::readInt(in);
    } else if constexpr (std::is_same_v<T, double>) {
      return saved_inputs::readNumber(in);
    } else if constexpr (std::is_same_v<T, bool>) {
      return saved_inputs::readBool(in);
    } else if constexpr (std::is_same_v<T, SharedColor>) {
      return saved_inputs::readColor(in);
    } else if constexpr (std::is_same_v<T, std::string>) {
      return saved_inputs::readText(in);
    } else {
      return saved_inputs::readEnum<T>(in);
    }
  }
  static T take(const InputValue& v) {
    if constexpr (std::is_same_v<T, int>) {
      return saved_inputs::lengthOf(v);
    } else if constexpr (std::is_same_v<T, double>) {
      return saved_inputs::numberOf(v);
    } else {
      return std::get<T>(v);
    }
  }
};

// A read that keeps `current` when `v` is of another kind (real numbers: either number kind).
template <typename T>
T valueOr(const InputValue& v, const T& current) {
  if constexpr (std::is_same_v<T, double>) {
    const std::optional<double> n = inputValueNumber(v);
    return n ? *n : current;
  } else {
    const T* p = std::get_if<T>(&v);
    return p != nullptr ? *p : current;
  }
}

// The rows of `rows` with the bound ones starting at the kind's current values and calling back into
// `kind`; rows without a binding pass unchanged.
template <typename K, typename Settings>
std::vector<InputIndicator> bindInputs(K& kind, const std::vector<InputIndicator>& rows,
                                       const InputBindings<K, Settings>& table) {
  std::vector<InputIndicator> out;
  out.reserve(rows.size());
  for (const InputIndicator& row : rows) {
    const InputBinding<K, Settings>* binding = nullptr;
    for (const InputBinding<K, Settings>& b : table) {
      if (b.title == row.title()) {
        binding = &b;
        break;
      }
    }
    if (binding == nullptr) {
      out.push_back(row);
      continue;
    }
    // A kind's rows follow its settings, so a new value drops them.
    out.push_back(row.copyWith(binding->current(kind), [&kind, apply = binding->apply](const InputValue& v) {
      apply(kind, v);
      kind.invalidateRows();
    }));
  }
  return out;
}

template <typename Derived, typename Calculator, typename Settings, typename Drawn = Settings>
class IndicatorKind : public Indicator {
 public:
  using Binding = InputBinding<Derived, Settings>;
  using Bindings = InputBindings<Derived, Settings>;
  // Runs after a bound member took its new value (calculators follow the settings here).
  using After = void (*)(Derived&);

  std::vector<InputIndicator> createDefaultInputs() override {
    return bindInputs(self(), Derived::defaultInputs(), Derived::inputBindings());
  }

  // Same id, visibility, settings, calculator and plot history object; the copy draws with the
  // current settings and takes the current inputs as saved inputs.
  std::unique_ptr<Indicator> copyWith() const final {
    self().prepareCopy();
    std::unique_ptr<Derived> copy(new Derived(self()));
    copy->drawn_ = Derived::drawnOf(copy->settings_);
    copy->adoptAsCopy(self());
    return finishCopy(std::move(copy));
  }

  std::unique_ptr<Indicator> deepClone() const final {
    std::unique_ptr<Derived> clone(new Derived(self()));
    clone->ownCalculator();
    return finishDeepClone(std::move(clone));
  }

  const Settings& settings() const { return settings_; }
  const Calculator& calculator() const { return *calculator_; }

  // `defaults` with the members of the loading bindings read from `inputs` by exact title, in the
  // inputs' order (a later input of a title wins); a value of another kind fails with a `TypeError`.
  static Settings settingsFrom(const std::vector<InputIndicator>& inputs, Settings defaults = Settings{}) {
    const Bindings& table = Derived::inputBindings();
    for (const InputIndicator& in : inputs) {
      for (const Binding& b : table) {
        if (b.load && b.title == in.title()) b.load(defaults, in);
      }
    }
    return defaults;
  }

 protected:
  IndicatorKind(IndicatorName name, IndicatorPosition position, std::int64_t id, Settings settings,
                std::shared_ptr<Calculator> calculator, bool isVisible = true)
      : Indicator(name, position, id, isVisible),
        settings_(std::move(settings)),
        drawn_(Derived::drawnOf(settings_)),
        calculator_(std::move(calculator)) {}
  IndicatorKind(const IndicatorKind&) = default;

  // ---- Bindings for the kind's table ----

  // A settings member, then `after` (if any).
  template <typename T>
  static Binding bind(std::string title, T Settings::*field, After after = nullptr) {
    return Binding{std::move(title),
                   [field](const Derived& k) { return SettingValue<T>::offer(k.settings_.*field); },
                   [field, after](Derived& k, const InputValue& v) {
                     k.settings_.*field = SettingValue<T>::take(v);
                     if (after != nullptr) after(k);
                   },
                   [field](Settings& s, const InputIndicator& in) { s.*field = SettingValue<T>::read(in); }};
  }
  // A settings member read by `take` (given the current value), then `after` (if any).
  template <typename T, typename Take>
  static Binding bindWith(std::string title, T Settings::*field, Take take, After after = nullptr) {
    return Binding{std::move(title), [field](const Derived& k) { return InputValue(k.settings_.*field); },
                   [field, take, after](Derived& k, const InputValue& v) {
                     k.settings_.*field = take(v, k.settings_.*field);
                     if (after != nullptr) after(k);
                   }};
  }
  // The instance's visibility ("isVisible").
  static Binding bindVisibility(std::string title = "isVisible") {
    return Binding{std::move(title), [](const Derived& k) { return InputValue(k.isVisible()); },
                   [](Derived& k, const InputValue& v) { k.setVisible(std::get<bool>(v)); }};
  }

  // ---- Hooks (defaults) ----
  static Drawn drawnOf(const Settings& s)
    requires std::is_same_v<Drawn, Settings>
  {
    return s;
  }
  void prepareCopy() const {}
  void adoptAsCopy(const Derived&) {}
  void ownCalculator() { calculator_ = std::make_shared<Calculator>(*calculator_); }

  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }

  // What the input callbacks change.
  Settings settings_;
  // What the calculation draws with: the settings as this instance was built.
  Drawn drawn_;
  // Shared with the copies `copyWith` makes; a deep clone has its own.
  std::shared_ptr<Calculator> calculator_;
};

}  // namespace zedevid
