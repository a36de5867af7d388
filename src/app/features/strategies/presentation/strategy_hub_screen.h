#pragma once

// The strategy hub's list tab: a header with the create, import and backup actions arranged for its
// width, the user's strategies as a grid of cards (or an empty-state panel), the import step
// (integrity, conflict mode, result), the delete confirmation and one message bar. Renders the
// controller's state and sends its intents; the page scrolls as a whole.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategies/application/strategy_hub_controller.h"
#include "app/features/strategies/application/strategy_runner_actions.h"
#include "app/features/strategies/domain/strategy_list_layout.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zedevid {

class BusyRing;
class ImportStrategyDialog;

class StrategyHubScreen : public Screen {
 public:
  // `openStrategy` opens the editor on a strategy id (a created one, or a row's); `createWithAi`
  // switches the hub to the copilot (without it the two "Create with AI" buttons are not shown);
  // `runner` gives each card its "Deploy to VPS" action, or its runner menu while the strategy has a
  // runner session (neither without it).
  explicit StrategyHubScreen(std::shared_ptr<StrategyHubController> controller, QWidget* parent = nullptr,
                             std::function<void(const std::string&)> openStrategy = {},
                             std::function<void()> createWithAi = {}, std::shared_ptr<StrategyRunnerActions> runner = {});
  void applyContext(const ScreenContext& context) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void renderRows();
  // The strategy's card; the plain form until the community's cards come.
  QWidget* makeCard(const StrategyByMarket& strategy);
  void openVpsMenu(QPushButton* from, const StrategyByMarket& strategy, bool aiEnabled, bool locked);
  ScreenType screenType() const;
  void arrangeHeader();
  void placeCards();
  void renderImport();
  QString messageText(const HubMessage& message) const;

  std::shared_ptr<StrategyHubController> controller_;
  std::function<void(const std::string&)> openStrategy_;
  std::function<void()> createWithAi_;
  std::shared_ptr<StrategyRunnerActions> runner_;
  Language language_ = Language::en;
  Subscription subscription_;
  Subscription vpsMenus_;
  // What each card's runner menu showed when the cards were last built.
  std::map<std::string, std::optional<VpsMenuState>> shownMenus_;
  QWidget* header_;
  QLabel* title_;
  QLabel* subtitle_;
  std::optional<ListHeaderArrangement> arrangement_;
  QFrame* messageBar_;
  QLabel* message_;
  QPushButton* dismiss_;
  QPushButton* create_;
  QPushButton* headerAi_;
  BusyRing* createRing_;
  QPushButton* import_;
  QPushButton* backup_;
  QFrame* deleteBox_;
  QLabel* deleteQuestion_;
  QPushButton* confirmDelete_;
  QPushButton* cancelDelete_;
  ImportStrategyDialog* importDialog_ = nullptr;
  QLabel* status_;
  BusyRing* listLoading_;
  QFrame* emptyPanel_;
  QLabel* emptyTitle_;
  QLabel* emptyText_;
  QPushButton* getStarted_;
  QPushButton* emptyAi_;
  BusyRing* getStartedRing_;
  QWidget* rowsArea_;
  QGridLayout* grid_;
  std::vector<QWidget*> cards_;
  int columns_ = 0;
};

}  // namespace zedevid
