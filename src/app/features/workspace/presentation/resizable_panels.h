#pragma once

// The containers that place the workspace's secondary panes around the chart, each owning the size
// of what it holds: a bottom panel under the main content, a pane left of it and a pane right of it,
// each resized by dragging its grab strip. The sizes come from panel_sizes.h; the widgets only hold
// the current state and place their children.

#include <QWidget>
#include <functional>

#include "app/features/workspace/domain/panel_sizes.h"

namespace zedevid {

class PanelGrabStrip;

// The commands the bottom panel's content binds to its own header buttons.
struct BottomPanelCommands {
  std::function<void()> onMinimize;
  std::function<void()> onMaximize;
  std::function<void()> onRestore;
};

// While the content is hidden the main content takes the whole height, and the panel's size state
// is dropped: a panel shown again starts from its ratio.
class ResizableBottomPanel : public QWidget {
 public:
  using PanelBuilder = std::function<QWidget*(const BottomPanelCommands& commands, QWidget* parent)>;
  ResizableBottomPanel(QWidget* mainContent, const PanelBuilder& panelBuilder, double initialHeightRatio,
                       std::function<void(double)> onHeightRatioChanged, QWidget* parent = nullptr);
  // Read at every layout: a changed stored ratio moves a panel that was never dragged.
  void setInitialHeightRatio(double ratio);
  // The content's header follows the flags through this.
  void setOnStateChanged(std::function<void(const BottomPanelState&)> changed);
  const BottomPanelState& panelState() const { return state_; }
  const BottomPanelCommands& commands() const { return commands_; }
  // Where the content lives; a content moved elsewhere and back is laid out again by `relayout`.
  QWidget* contentHost() const { return panel_; }
  void relayout() { place(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void replace(const BottomPanelState& next);
  void place();

  QWidget* main_ = nullptr;
  QWidget* panel_ = nullptr;
  QWidget* content_ = nullptr;
  PanelGrabStrip* strip_ = nullptr;
  double ratio_ = kBottomPanelDefaultRatio;
  BottomPanelState state_;
  BottomPanelCommands commands_;
  std::function<void(double)> onHeightRatioChanged_;
  std::function<void(const BottomPanelState&)> onStateChanged_;
};

// While the left content is hidden the main content takes the whole width.
class ResizableLeftPanel : public QWidget {
 public:
  ResizableLeftPanel(QWidget* leftContent, QWidget* mainContent, QWidget* parent = nullptr);
  double ratio() const { return ratio_; }
  void relayout() { place(); }
  // The ticket's and the main content's minimums side by side.
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QWidget* left_ = nullptr;
  QWidget* main_ = nullptr;
  PanelGrabStrip* strip_ = nullptr;
  double ratio_ = kLeftPanelInitialRatio;
};

// While the side content is hidden the main content takes the whole width; shown again, the pane
// starts from the starting share.
class ResizableSidePanel : public QWidget {
 public:
  ResizableSidePanel(QWidget* mainContent, QWidget* sideContent, double initialWidthRatio,
                     std::function<void(double)> onWidthRatioChanged, QWidget* parent = nullptr);
  double ratio() const { return ratio_; }
  // Taken the next time the pane appears; a pane already shown keeps its share.
  void setInitialWidthRatio(double ratio) { initialRatio_ = ratio; }
  void relayout() { place(); }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QWidget* main_ = nullptr;
  QWidget* side_ = nullptr;
  PanelGrabStrip* strip_ = nullptr;
  double ratio_ = kSidePanelDefaultRatio;
  double laidOutRatio_ = kSidePanelDefaultRatio;
  double initialRatio_ = kSidePanelDefaultRatio;
  std::function<void(double)> onWidthRatioChanged_;
};

}  // namespace zedevid
