#pragma once

// "Audit Trail & Safety Net": the incidents of one strategy, newest first, updated live. From
// 1024 px of window width a centred dialog; below, a panel at the foot of the window with a drag
// handle, opened at 60 % of the window's height and dragged between 40 % and 85 %.

#include <QWidget>
#include <string>
#include <vector>

#include "app/features/runner/domain/runner_incident.h"
#include "app/features/runner/presentation/runner_screen_services.h"
#include "domain/core/subscription.h"

class QLabel;
class QVBoxLayout;

namespace zedevid {

class ModalOverlay;

class RunnerIncidentsContent : public QWidget {
 public:
  RunnerIncidentsContent(const RunnerScreenServices& services, const std::string& strategyId, const std::string& subtitle,
                         bool inDialog, std::function<void()> close, QWidget* parent = nullptr);
  void setIncidents(const std::vector<RunnerIncident>& incidents);

 private:
  RunnerScreenServices services_;
  QVBoxLayout* list_ = nullptr;
  QLabel* status_ = nullptr;
  Subscription subscription_;
};

// The handle of the narrow sheet: dragging it up or down resizes the sheet within its bounds.
class SheetDragHandle : public QWidget {
 public:
  SheetDragHandle(QWidget* sheet, QWidget* host, QWidget* parent = nullptr);
  static constexpr double kStart = 0.60, kMin = 0.40, kMax = 0.85;
  double fraction() const { return fraction_; }
  void setFraction(double fraction);

 protected:
  void mousePressEvent(class QMouseEvent* event) override;
  void mouseMoveEvent(class QMouseEvent* event) override;

 private:
  QWidget* sheet_;
  QWidget* host_;
  double fraction_ = kStart;
  int pressY_ = 0;
  double pressFraction_ = kStart;
};

ModalOverlay* showRunnerIncidentsSheet(QWidget* host, const RunnerScreenServices& services, const std::string& strategyId,
                                       const std::string& subtitle);

}  // namespace zedevid
