#pragma once

// The panels of three small conditions: the random chance (with a simulated roll), the position
// state a condition requires (beside the chart's own position) and the part of a candle that must
// have elapsed (with its offset on the current chart). Each shows the value it was last given and
// reports every change through its callback.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/strategy_editor/domain/condition_param_editors.h"
#include "domain/models/conditions/atomic_conditions_string.h"

class QLabel;
class QPushButton;
class QSlider;

namespace zedevid {

class TradeController;

// A uniform number in [0, 1).
using UniformDraw = std::function<double()>;
UniformDraw defaultUniformDraw();

class RandomParametersEditor : public QWidget {
 public:
  RandomParametersEditor(AtomicConditionsString condition, Language language,
                         std::function<void(const AtomicConditionsString&)> changed,
                         UniformDraw draw = defaultUniformDraw(), QWidget* parent = nullptr);
  void setCondition(AtomicConditionsString condition);
  const std::optional<SimulatedRoll>& lastRoll() const { return lastRoll_; }

 private:
  void render();
  void report(double ratio);
  AtomicConditionsString condition_;
  Language language_;
  std::function<void(const AtomicConditionsString&)> changed_;
  UniformDraw draw_;
  std::optional<SimulatedRoll> lastRoll_;
  QLabel* big_;
  QLabel* chance_;
  QLabel* frequency_;
  QSlider* slider_;
  std::vector<std::pair<double, QPushButton*>> presets_;
  QLabel* rollResult_;
};

class DealDirectionParametersEditor : public QWidget {
 public:
  DealDirectionParametersEditor(AtomicConditionsString condition, const TradeController* engine, Language language,
                                std::function<void(const AtomicConditionsString&)> changed, QWidget* parent = nullptr);
  void setCondition(AtomicConditionsString condition);
  // The chart's own position at the newest candle; flat without candles.
  static DealDirection livePosition(const TradeController* engine);

 private:
  void render();
  AtomicConditionsString condition_;
  const TradeController* engine_;
  Language language_;
  std::function<void(const AtomicConditionsString&)> changed_;
  std::vector<std::pair<DealDirection, QPushButton*>> segments_;
  QLabel* description_;
  QLabel* live_;
};

class CandleTimeRatioEditor : public QWidget {
 public:
  CandleTimeRatioEditor(double ratio, const TradeController* engine, Language language,
                        std::function<void(double)> changed, QWidget* parent = nullptr);
  void setRatio(double ratio);
  // Whole seconds of the newest candle, when it lasts at least one second.
  static std::optional<std::int64_t> candleSeconds(const TradeController* engine);

 private:
  void render();
  double ratio_;
  const TradeController* engine_;
  Language language_;
  std::function<void(double)> changed_;
  QLabel* percent_;
  QLabel* ratioText_;
  std::vector<std::pair<double, QPushButton*>> presets_;
  QSlider* slider_;
  QLabel* info_;
  QLabel* offset_;
};

}  // namespace zedevid
