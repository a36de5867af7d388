#pragma once

// The AI thoughts dialog of one strategy: every logged wake-up of its AI manager, newest first and
// live, with a search, the six filters with their counts over all logs, and the on/off switch
// (turning it off is confirmed). Made anew each time it opens.

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategies/application/ai_manager_controllers.h"
#include "app/features/ai/application/ai_thoughts.h"
#include "domain/core/subscription.h"
#include "domain/services/supabase_service.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class AiStrategyRepository;
class ModalOverlay;

class AiThoughtsPanel : public QWidget {
 public:
  AiThoughtsPanel(ProviderContainer& container, StrategyByMarket strategy, const ScreenContext& context,
                  std::function<void()> close, QWidget* parent);

  void setLogs(std::vector<AiStrategyLog> logs, bool loading);
  void setFilter(ThoughtFilter filter);
  void setQuery(const std::string& query);
  int shownRows() const { return shown_; }
  std::vector<QPushButton*> chips() const { return chips_; }

 private:
  void render();

  StrategyByMarket strategy_;
  ScreenContext context_;
  std::shared_ptr<AutonomousAiController> autonomous_;
  std::vector<AiStrategyLog> logs_;
  bool loading_ = true;
  ThoughtFilter filter_ = ThoughtFilter::all;
  std::string query_;
  bool searchOpen_ = false;
  int shown_ = 0;
  std::shared_ptr<AiStrategyRepository> repository_;  // kept while its stream runs
  StreamSubscription stream_;
  Subscription autonomousSubscription_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  QLabel* title_;
  QLabel* badge_;
  QLabel* subtitle_;
  QPushButton* search_;
  QLineEdit* searchField_;
  std::vector<QPushButton*> chips_;
  QWidget* list_;
  QVBoxLayout* rows_;
  QCheckBox* footerSwitch_;
  QLabel* footerLabel_;
  QPushButton* close_;
};

ModalOverlay* showAiThoughtsDialog(QWidget* host, ProviderContainer& container, const StrategyByMarket& strategy,
                                   const ScreenContext& context);

}  // namespace zedevid
