#pragma once

// What the trader sees of bar replay over a chart: the floating toolbar (select the start bar,
// play or pause, one step, the speed, the chart's period, back to real time, exit) and the layer
// over the chart with the "Replay" watermark and, while the start bar is chosen, the cut line,
// the shade over the bars that will be hidden, the scissors and the bar's time. Both only show the
// window's `ReplayController`; they keep no replay state of their own.

#include <QFrame>
#include <QString>
#include <memory>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/chart/application/chart_controller.h"
#include "domain/core/subscription.h"

class QLabel;
class QMenu;
class QToolButton;

namespace zedevid {

class ChartReplayToolbar : public QFrame {
 public:
  ChartReplayToolbar(std::shared_ptr<ReplayController> replay, QWidget* parent = nullptr);
  // The chart's period as traders write it ("4h").
  void setResolutionLabel(const QString& label);
  void setLanguage(Language language);

 private:
  void refresh();

  std::shared_ptr<ReplayController> replay_;
  Language language_ = Language::en;
  QToolButton* select_ = nullptr;
  QToolButton* play_ = nullptr;
  QToolButton* step_ = nullptr;
  QToolButton* speed_ = nullptr;
  QMenu* speedMenu_ = nullptr;
  QLabel* resolution_ = nullptr;
  QToolButton* toRealTime_ = nullptr;
  QToolButton* exit_ = nullptr;
  Subscription changed_;
};

class ChartReplayCutOverlay : public QWidget {
 public:
  ChartReplayCutOverlay(std::shared_ptr<ChartController> chart, std::shared_ptr<ReplayController> replay,
                        QWidget* parent);
  void setLanguage(Language language);
  // The badge for the pointer's last position; empty without one or without a bar under it.
  QString badgeText() const;
  std::optional<QPointF> hoverPosition() const { return hover_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void refresh();

  std::shared_ptr<ChartController> chart_;
  std::shared_ptr<ReplayController> replay_;
  Language language_ = Language::en;
  std::optional<QPointF> hover_;
  Subscription changed_;
};

}  // namespace zedevid
