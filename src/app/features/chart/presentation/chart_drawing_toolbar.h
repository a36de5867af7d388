#pragma once

// The workspace chart's drawing toolbar: six drawing tools, the volume profile and depth-of-market
// switches, undo and redo, and deleting the selected drawing or all of them. A vertical strip beside
// the chart on wide windows, a floating row with a close button below 768 px. It keeps nothing:
// it shows what it is given and reports presses.

#include <QFrame>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/chart/presentation/chart_canvas.h"

class QToolButton;

namespace zedevid {

struct DrawingToolbarModel {
  ChartCanvas::Tool activeTool = ChartCanvas::Tool::none;
  std::function<void(ChartCanvas::Tool)> onTool;
  bool volumeProfileVisible = false;
  std::function<void()> onVolumeProfile;
  bool domVisible = false;
  std::function<void()> onDom;
  bool canUndo = false;
  bool canRedo = false;
  bool hasAnnotations = false;
  bool hasSelection = false;
  std::function<void()> onUndo;
  std::function<void()> onRedo;
  std::function<void()> onDeleteSelected;
  std::function<void()> onDeleteAll;
  // The floating row's close button; none on the strip.
  std::function<void()> onClose;
};

class BrokerWorkspaceDrawingToolbar : public QFrame {
 public:
  BrokerWorkspaceDrawingToolbar(Qt::Orientation axis, QWidget* parent);
  void showModel(const DrawingToolbarModel& model, Language language);
  Qt::Orientation axis() const { return axis_; }

 private:
  QToolButton* button(const char* name);

  Qt::Orientation axis_;
  DrawingToolbarModel model_;
  std::vector<QToolButton*> tools_;
  QToolButton* close_ = nullptr;
  QToolButton* volumeProfile_ = nullptr;
  QToolButton* dom_ = nullptr;
  QToolButton* undo_ = nullptr;
  QToolButton* redo_ = nullptr;
  QToolButton* deleteSelected_ = nullptr;
  QToolButton* deleteAll_ = nullptr;
};

}  // namespace zedevid
