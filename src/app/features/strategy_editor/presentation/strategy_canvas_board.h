#pragma once

// The Triggers tab's canvas: the buy, sell and close columns as proxy widgets on a dotted surface
// that the trader pans (dragging the background) and zooms (wheel or the control bar), with the
// control bar (view toggle, zoom out, percentage, zoom in, reset, fit) and, from 650 px, the hint
// chip. A pan stops where 100 px of the content would leave the view; nothing glides after it.
// Each board starts with a fit on its first positive width.

#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/strategy_editor/domain/canvas_board_geometry.h"
#include "domain/models/conditions/condition_enums.h"

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;

namespace zedevid {

class CanvasContentItem;
class ReasonColumn;
class StrategyBuilderPanel;

class StrategyCanvasBoard : public QWidget {
 public:
  // `onViewModeChanged(false)` asks the panel for the list view.
  StrategyCanvasBoard(StrategyBuilderPanel& panel, std::function<void(bool)> onViewModeChanged, QWidget* parent = nullptr);
  ~StrategyCanvasBoard() override;

  void refresh(bool editMode, Language language);
  const CanvasTransform& transform() const { return transform_; }
  double publishedScale() const { return published_; }
  void setTransform(const CanvasTransform& transform);
  void zoomIn();
  void zoomOut();
  void resetZoom();
  void fitAll();
  ReasonColumn* column(ReasonCategory category) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void renderHud();
  void layoutOverlays();
  double contentWidth() const;
  double contentHeight() const;

  StrategyBuilderPanel& panel_;
  std::function<void(bool)> onViewModeChanged_;
  Language language_ = Language::en;
  CanvasTransform transform_;
  double published_ = 1.0;
  double lastWidth_ = 0;
  bool didInitialFit_ = false;
  std::optional<QPointF> panFrom_;
  QGraphicsScene* scene_;
  QGraphicsView* view_;
  CanvasContentItem* content_;
  std::map<ReasonCategory, ReasonColumn*> columns_;
  QWidget* hud_;
  QPushButton* toggle_;
  QPushButton* zoomOut_;
  QLabel* zoomLabel_;
  QPushButton* zoomIn_;
  QPushButton* reset_;
  QPushButton* fit_;
  QLabel* hint_;
};

}  // namespace zedevid
