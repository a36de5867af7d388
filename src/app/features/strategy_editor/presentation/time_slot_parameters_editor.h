#pragma once

// The panel of a time-slot condition: a custom window (the same hours on chosen weekdays, or hours
// per weekday) or the official hours of a market calendar. It keeps nothing of its own: it shows the
// params it was last given and reports every change as a whole new params map.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "app/core/l10n/language.h"
#include "domain/models/conditions/condition_params.h"

class QTimeEdit;

namespace zedevid {

// Opens a picker at hour:minute; the chosen time, or nothing when dismissed.
using TimePicker = std::function<std::optional<std::pair<int, int>>(QWidget* parent, int hour, int minute)>;

// A 24-hour picker in which nothing scrolls: the wheel never changes the time.
class NonScrollableTimePicker : public QDialog {
 public:
  NonScrollableTimePicker(int hour, int minute, QWidget* parent = nullptr);
  std::pair<int, int> chosen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimeEdit* time_;
};
std::optional<std::pair<int, int>> showNonScrollableTimePicker(QWidget* parent, int hour, int minute);

class TimeSlotParametersEditor : public QWidget {
 public:
  TimeSlotParametersEditor(ConditionParams params, Language language, std::function<void(const ConditionParams&)> changed,
                           TimePicker picker = showNonScrollableTimePicker, QWidget* parent = nullptr);
  // Draws the panel again for `params`.
  void setParams(ConditionParams params);
  const ConditionParams& params() const { return params_; }

 private:
  void render();
  void report(const ConditionParams& params);
  QWidget* buildMarket(QWidget* parent);
  QWidget* buildUniform(QWidget* parent);
  QWidget* buildDaily(QWidget* parent);

  ConditionParams params_;
  Language language_;
  std::function<void(const ConditionParams&)> changed_;
  TimePicker picker_;
  QWidget* content_ = nullptr;
};

}  // namespace zedevid
