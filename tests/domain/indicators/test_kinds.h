/*
 * Supplies two small indicators and a candle generator for tests of the indicator framework. The
 * moving average keeps its running state in a CloseAverage, which copies share and a deep clone
 * duplicates, and a TestFault breaks one of these habits at a time. The scripted indicator hands
 * the framework's questions to a constant ScriptedKind, which its copies share, and records input
 * callbacks in a list of its own. Both are built through a static make, which passes the saved
 * inputs on to Indicator::create ahead of the constructor arguments.
 */
#pragma once

// Indicator kinds written for the framework's tests: a simple moving average of the close (with
// switchable faults, to show that the harness catches them) and a scripted kind whose curves,
// levels, fills, inputs and calculation a test sets.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/indicator.h"

namespace zedevid::testing {

// Mean of the last `length` closes, summed afresh from its window on every bar so that the live
// path and a history pass give identical bits.
class CloseAverage {
 public:
  // A length below 1 becomes 1, so the window is never empty and neither the modulo in add nor the
  // division in value meets a zero.
  explicit CloseAverage(std::size_t length) : window_(length < 1 ? 1 : length) { clear(); }

  // A new candle moves to the next slot, an update of the same candle overwrites the current one.
  // With length 3, adding 1, 2 and 3 gives 2; replacing the 3 by 6 gives 3; a new 4 then
  // overwrites the 1 and gives (4 + 2 + 6) / 3 = 4.
  void add(double value, bool isNewCandle) {
    // The first value after a clear counts as new whatever the flag says, because there is no
    // candle yet to replace.
    if (isNewCandle || count_ == 0) {
      head_ = (head_ + 1) % window_.size();
      if (count_ < window_.size()) ++count_;
    }
    window_[head_] = value;
  }
  std::optional<double> value() const {
    // No mean is given until the window is full, so unused slots never enter a sum.
    if (count_ < window_.size()) return std::nullopt;
    double sum = 0.0;
    for (double v : window_) sum += v;
    return sum / static_cast<double>(window_.size());
  }
  void clear() {
    count_ = 0;
    // The head waits on the last slot so that the next add wraps to slot 0. Old values stay in the
    // window, but they are overwritten before the count allows another mean.
    head_ = window_.size() - 1;
  }
  void reconfigure(std::size_t length) {
    if (length < 1) length = 1;
    // Setting the same length again keeps the collected values; a different length drops them and
    // the average has to fill up anew.
    if (length == window_.size()) return;
    // The resize must come before the clear, which places the head by the window's new size.
    window_.assign(length, 0.0);
    clear();
  }

 private:
  std::vector<double> window_;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

enum class TestFault {
  none,
  peeksAtNewerCandle,    // reads the close of the candle after the one it computes
  treatsReplaceAsNew,    // ignores isNewCandle = false
  keepsStateOnReset,     // resetState forgets the calculator
  sharesStateWithClone,  // deepClone shares the calculator
};

class TestSmaIndicator : public Indicator {
 public:
  TestSmaIndicator(std::int64_t id, std::int64_t length, TestFault fault = TestFault::none)
      : Indicator(IndicatorName::simpleMovingAverage, IndicatorPosition::overlayOnTheChart, id, true),
        length_(length),
        fault_(fault),
        average_(std::make_shared<CloseAverage>(static_cast<std::size_t>(length))) {}

  static std::unique_ptr<TestSmaIndicator> make(std::int64_t length, TestFault fault = TestFault::none,
                                                const std::vector<InputIndicator>& saved = {}) {
    return Indicator::create<TestSmaIndicator>(saved, std::int64_t{1}, length, fault);
  }

  std::vector<InputIndicator> createDefaultInputs() override {
    InputIndicator length("length", "MA Settings", InputType::integer, length_);
    length.withMin(1);
    // The callback changes the stored length and the calculator together, so the two cannot drift
    // apart when the input is set.
    return {length.copyWith(std::nullopt, [this](const InputValue& v) {
      length_ = std::get<std::int64_t>(v);
      average_->reconfigure(static_cast<std::size_t>(length_));
    })};
  }
  std::unique_ptr<Indicator> copyWith() const override {
    // The copy constructor is private, so std::make_unique could not reach it and the object is
    // created with new inside the class.
    return finishCopy(std::unique_ptr<TestSmaIndicator>(new TestSmaIndicator(*this)));
  }
  std::unique_ptr<Indicator> deepClone() const override {
    std::unique_ptr<TestSmaIndicator> c(new TestSmaIndicator(*this));
    // The copy first points at the original's calculator. Replacing it with a copy of the current
    // state lets the clone go on from the same bar without disturbing the original.
    if (fault_ != TestFault::sharesStateWithClone) c->average_ = std::make_shared<CloseAverage>(*average_);
    return finishDeepClone(std::move(c));
  }
  std::vector<std::string> availableCurveNames() const override { return {"SMA"}; }
  SharedColor getDefaultCurveColor(std::string_view curve) const override {
    return curve == "SMA" ? SharedColor(0xFF2196F3) : Indicator::getDefaultCurveColor(curve);
  }
  void resetState() override {
    Indicator::resetState();
    if (fault_ != TestFault::keepsStateOnReset) average_->clear();
  }

  std::int64_t length() const { return length_; }
  const CloseAverage* average() const { return average_.get(); }

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&) override {
    // Index 0 is the newest candle and has no newer one to read, so the fault shows only from
    // index 1 on.
    const bool peek = fault_ == TestFault::peeksAtNewerCandle && index > 0;
    const double close = feed[peek ? index - 1 : index].close();
    average_->add(close, fault_ == TestFault::treatsReplaceAsNew ? true : isNewCandle);
    PlotList plots;
    // The plot is emitted during the warm-up too, with an empty value, so the curve exists on
    // every bar.
    plots.emplace_back(PlotLine("SMA", average_->value(), SharedColor(0xFF2196F3)));
    return plots;
  }

 private:
  TestSmaIndicator(const TestSmaIndicator&) = default;

  std::int64_t length_;
  TestFault fault_;
  // Shared by `copyWith` copies, as most kinds do; a deep clone gets its own.
  std::shared_ptr<CloseAverage> average_;
};

// A kind whose behaviour a test scripts.
struct ScriptedKind {
  IndicatorName name = IndicatorName::macd;
  IndicatorPosition position = IndicatorPosition::notOnTheChart;
  std::vector<std::string> curves;
  std::vector<HLine> levels;
  std::vector<Fill> fillList;
  std::vector<InputIndicator> inputs;
  // Curves listed here answer false to isColorOverridden; any other name answers true.
  std::set<std::string> notColorOverridden;
  std::function<PlotList(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history)> calc;
  std::function<std::string(const std::string&)> translateTitle;
  std::function<std::optional<std::string>(const std::optional<std::string>&)> translateGroup;
  std::function<std::string_view(std::string_view)> resolve;
};

class ScriptedIndicator : public Indicator {
 public:
  // The base class is initialised first and still reads the kind; only after that is the pointer
  // moved into its member.
  ScriptedIndicator(std::shared_ptr<const ScriptedKind> kind, std::int64_t id)
      : Indicator(kind->name, kind->position, id, true), kind_(std::move(kind)) {}

  static std::unique_ptr<ScriptedIndicator> make(ScriptedKind kind, const std::vector<InputIndicator>& saved = {},
                                                 std::int64_t id = 1) {
    // The script is moved into a shared constant object, so a test that later edits its own
    // ScriptedKind does not affect an indicator already made.
    return Indicator::create<ScriptedIndicator>(saved, std::make_shared<const ScriptedKind>(std::move(kind)), id);
  }

  std::vector<InputIndicator> createDefaultInputs() override {
    std::vector<InputIndicator> out;
    for (const InputIndicator& in : kind_->inputs) {
      // Each input keeps its title in its callback, so one list can record which input changed, to
      // what value and in which order.
      out.push_back(in.copyWith(std::nullopt, [this, title = in.title()](const InputValue& v) {
        changes.emplace_back(title, v);
      }));
    }
    return out;
  }
  std::unique_ptr<Indicator> copyWith() const override {
    return finishCopy(std::unique_ptr<ScriptedIndicator>(new ScriptedIndicator(*this)));
  }
  std::unique_ptr<Indicator> deepClone() const override {
    return finishDeepClone(std::unique_ptr<ScriptedIndicator>(new ScriptedIndicator(*this)));
  }
  std::vector<std::string> availableCurveNames() const override { return kind_->curves; }
  std::vector<HLine> hlines() const override { return kind_->levels; }
  std::vector<Fill> fills() const override { return kind_->fillList; }
  bool isColorOverridden(std::string_view curve) const override {
    return !kind_->notColorOverridden.contains(std::string(curve));
  }
  std::string translateInputTitle(const std::string& title) const override {
    return kind_->translateTitle ? kind_->translateTitle(title) : title;
  }
  std::optional<std::string> translateInputGroup(const std::optional<std::string>& group) const override {
    return kind_->translateGroup ? kind_->translateGroup(group) : group;
  }
  // The result is a view, so a script's resolver must return text that outlives the call, such as
  // a literal or part of the name it was given.
  std::string_view resolvePlotName(std::string_view name) const override {
    return kind_->resolve ? kind_->resolve(name) : name;
  }
  std::span<const PlotSegment> customSegments() const override { return segments; }

  // Calls of the inputs' callbacks, in order.
  std::vector<std::pair<std::string, InputValue>> changes;
  std::vector<PlotSegment> segments;

  using Indicator::applyDynamicStyles;

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override {
    return kind_->calc ? kind_->calc(index, isNewCandle, feed, history) : PlotList{};
  }
  // Gives the framework the same vector that customSegments shows, so whatever is written through
  // it appears there.
  std::vector<PlotSegment>* customSegmentsStore() override { return &segments; }

 private:
  // Copies take the segments and share the script but start with an empty record of changes, so a
  // test sees only the callbacks recorded on that object.
  ScriptedIndicator(const ScriptedIndicator& o) : Indicator(o), segments(o.segments), kind_(o.kind_) {}

  std::shared_ptr<const ScriptedKind> kind_;
};

// Candles of one resolution, `step` apart from `start`, with closes 1, 2, 3 ...
inline std::vector<Candle> rampCandles(DateTime start, Duration step, std::size_t count, double first = 1.0) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < count; ++i) {
    // Each opening time is computed from the start, and a candle closes exactly where the next one
    // opens, so the series has no gaps. It runs from oldest to newest.
    const DateTime open = start.add(Duration(step.count() * static_cast<std::int64_t>(i)));
    const double c = first + static_cast<double>(i);
    out.emplace_back(open, open.add(step), c, c + 0.5, c - 0.5, c, 100.0);
  }
  return out;
}

}  // namespace zedevid::testing
