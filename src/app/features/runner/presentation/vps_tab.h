#pragma once

// The "/vps" page: the user's runner servers as tabs, the picked server's status header (identity,
// badge, actions, live link, four vitals) and the strategies on it as a searchable, filterable grid
// of cards with their run/stop and load/unload buttons. The page keeps no state of its own: the
// picked server and the grid's search, filter and sort live in `VpsViewState`, the rest comes from
// the sessions and strategies streams. Searching reaches the grid 200 ms after the last keystroke,
// on the window's loop clock.

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/presentation/runner_screen_deps.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/event_loop.h"
#include "domain/core/subscription.h"

class QBoxLayout;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class VpsTab : public Screen {
 public:
  static constexpr Duration kSearchDebounce = milliseconds(200);
  static constexpr int kHeaderStackedBelow = 900;

  VpsTab(RunnerScreenDeps deps, QWidget* parent = nullptr);
  ~VpsTab() override;
  void applyContext(const ScreenContext& context) override;

  // The grid's columns for the width it has: 1 below 650, 2 below 1100, else 3.
  static int gridColumnsFor(int width);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The header and the grid follow their own widths.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderTitle(const VpsTabData& data);
  void renderTabs(const std::vector<VpsNode>& nodes, const VpsNode* active);
  void renderHeader(const VpsNode* active, const std::optional<RunnerSession>& current);
  void renderGrid(const VpsNode* active, const VpsTabData& data);
  QWidget* makeCard(const StrategyByMarket& strategy, const std::optional<RunnerSession>& session);
  void placeCards();
  void arrangeHeader();
  void onSearchEdited();
  void deploy(const std::vector<StrategyByMarket>& strategies);
  void startNode();
  void stopNode();
  void scheduleTick();
  DateTime now() const;

  RunnerScreenDeps deps_;
  std::shared_ptr<RunnerOperationsController> operations_;
  std::shared_ptr<VpsViewState> view_;
  EventLoop* loop_ = nullptr;
  std::optional<TimerId> debounce_;
  std::optional<TimerId> tick_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<Subscription> subscriptions_;
  AsyncValue<std::vector<RunnerSession>> sessions_ = AsyncValue<std::vector<RunnerSession>>::loading();
  AsyncValue<StrategyList> strategies_ = AsyncValue<StrategyList>::loading();
  // What the last render showed, for the actions.
  std::vector<VpsNode> nodes_;
  std::optional<VpsNode> active_;
  std::optional<RunnerSession> current_;
  std::vector<StrategyByMarket> myStrategies_;
  std::vector<StrategyByMarket> nodeStrategies_;
  bool rendering_ = false;

  QLabel* status_;
  QWidget* content_;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* activePill_;
  QWidget* tabs_;
  QBoxLayout* tabsLayout_;
  QFrame* header_;
  QBoxLayout* headerLayout_;
  QLabel* nodeName_;
  QLabel* badge_;
  QLabel* identity_;
  QPushButton* start_;
  QPushButton* lowerDeploy_;
  QPushButton* live_;
  QPushButton* audit_;
  QPushButton* emergency_;
  QPushButton* stopVps_;
  QPushButton* deployNew_;
  QLabel* vitalLabels_[4];
  QLabel* vitalValues_[4];
  QLabel* executionTitle_;
  QLabel* executionText_;
  QLineEdit* search_;
  QPushButton* clear_;
  QPushButton* sort_;
  QPushButton* load_;
  QPushButton* segments_[3];
  QLabel* noMatch_;
  QWidget* grid_;
  QGridLayout* gridLayout_;
  QFrame* empty_;
  QLabel* emptyTitle_;
  QLabel* emptyText_;
  QPushButton* emptyAction_;
  std::vector<QWidget*> cards_;
  int shownColumns_ = 0;
};

}  // namespace zedevid
