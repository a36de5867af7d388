#pragma once

// The leaderboard: ten strategies a page in the order the list gives, each row with its place,
// origin badges, figures and the inspect, fork, backtest, follow and run actions; a footer with
// the range text and the page buttons. A list of the same strategies keeps the page.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/community/presentation/community_actions.h"
#include "domain/models/community/strategy_model.h"

class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace zedevid {

class LeaderboardTable : public QWidget {
 public:
  LeaderboardTable(std::shared_ptr<CommunityActions> actions, std::function<void(const QString&)> failed,
                   QWidget* parent = nullptr);
  void setList(std::vector<StrategyModel> list);
  void setLanguage(Language language);
  void setPage(int page);
  int page() const { return page_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  QWidget* makeRow(const StrategyModel& strategy, int index);

  std::shared_ptr<CommunityActions> actions_;
  std::function<void(const QString&)> failed_;
  std::vector<StrategyModel> list_;
  bool hasList_ = false;
  int page_ = 1;
  Language language_ = Language::en;
  QWidget* header_;
  QVBoxLayout* rows_;
  QLabel* range_;
  QHBoxLayout* pages_;
  std::vector<Subscription> marks_;
  Subscription busy_;
  bool engagementBusy_ = false;
};

}  // namespace zedevid
