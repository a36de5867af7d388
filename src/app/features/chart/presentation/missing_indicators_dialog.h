#pragma once

// The prompt a strategy raises over its chart when the chart lacks what the strategy reads, the
// blocking spinner of its deletions, and the host's link between the market's active strategy and
// the chart's indicator list.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/chart/application/workspace_indicator_prompt.h"

class QLabel;
class QPushButton;

namespace zedevid {

class MissingIndicatorsDialog : public QDialog {
 public:
  MissingIndicatorsDialog(const MissingIndicatorsPrompt& prompt, Language language, const AppThemeStyle* style,
                          QWidget* parent = nullptr);
  // Cancel, Delete Reasons, Add Indicators, Create New Strategy: the ones the prompt has.
  QPushButton* button(MissingIndicatorsAnswer answer) const;

 private:
  QPushButton* buttons_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// A modal spinner that closes when its task ends, also when that happens before it first shows.
class LoadingSpinnerDialog : public QDialog {
 public:
  LoadingSpinnerDialog(EventLoop& loop, std::shared_ptr<LoadingDialogGate> gate, QWidget* parent);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  EventLoop& loop_;
  std::shared_ptr<LoadingDialogGate> gate_;
};

// The prompt's screen: dialogs over `anchor`, messages through `notify`.
class WidgetMissingIndicatorsScreen : public MissingIndicatorsScreen {
 public:
  WidgetMissingIndicatorsScreen(QWidget* anchor, EventLoop& loop, std::function<ScreenContext()> context,
                                std::function<void(const std::string&, bool success)> notify);
  bool isMounted() const override { return !anchor_.isNull(); }
  Language language() const override { return context_().language; }
  void showMissingIndicatorsDialog(const MissingIndicatorsPrompt& prompt,
                                   std::function<void(MissingIndicatorsAnswer)> answer) override;
  void showFloatingMessage(const std::string& text, bool success) override;
  void openLoadingDialog(std::shared_ptr<LoadingDialogGate> gate) override;

 private:
  QPointer<QWidget> anchor_;
  EventLoop& loop_;
  std::function<ScreenContext()> context_;
  std::function<void(const std::string&, bool)> notify_;
};

// Follows the market's active strategy: when another strategy is attached after the chart opened,
// the chart's list is carried over from the previous one and the new one is checked for what the
// chart lacks.
class ChartStrategyAlignment {
 public:
  struct Deps {
    ProviderContainer* container = nullptr;
    EventLoop* loop = nullptr;
    std::string epic;
    std::function<std::vector<IndicatorSettings>()> indicators;
    std::function<void(std::vector<IndicatorSettings>)> updateIndicators;
    std::function<void()> hideStrategyPanels;
    // Runs the workspace's creation of a new strategy; `done` when it is over.
    std::function<void(std::shared_ptr<MissingIndicatorsScreen> screen, std::function<void()> done)> createNewStrategy;
  };
  ChartStrategyAlignment(Deps deps, std::shared_ptr<MissingIndicatorsScreen> screen);

 private:
  void attached(const StrategyByMarket& strategy);

  Deps deps_;
  std::shared_ptr<MissingIndicatorsScreen> screen_;
  std::optional<StrategyByMarket> current_;
  bool heard_ = false;
  Subscription subscription_;
};

}  // namespace zedevid
