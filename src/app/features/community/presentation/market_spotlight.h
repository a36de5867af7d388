#pragma once

// The market spotlight at the top of the discovery view: one card for the strategy the emerging
// analysis puts forward (its badges, stored name, three headline figures, inspect and backtest),
// a skeleton while the list first loads, the error text of a failed list, and nothing at all for
// an empty list.

#include <QFrame>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/state/async_value.h"
#include "app/core/state/provider_container.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/community/domain/emerging_strategy_analyzer.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace zedevid {

class BusyRing;
class CommunityActions;
class ElidedLabel;

struct SpotlightMetric {
  QString label;
  QString value;
  QString subtitle;
  bool loss = false;  // drawn in the loss style
};

struct SpotlightTexts {
  QString emergingBadge;                   // upper-cased with its market label
  std::optional<QString> outperformBadge;  // only for an emerging pick with a benchmark
  QString name;
  std::array<SpotlightMetric, 3> metrics;  // direct return, collective proof, genealogy
  QString inspect;
  QString backtest;
};

SpotlightTexts spotlightTexts(const EmergingStrategyInsight& insight, Language language);

class MarketSpotlightCarousel : public QWidget {
 public:
  explicit MarketSpotlightCarousel(std::shared_ptr<CommunityActions> actions, QWidget* parent = nullptr);

  void applyContext(Language language, const AppThemeStyle& style);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void render();
  void restyle();
  void wrapRows();

  struct MetricLabels {
    QLabel* label = nullptr;
    ElidedLabel* value = nullptr;
    ElidedLabel* subtitle = nullptr;
  };

  std::shared_ptr<CommunityActions> actions_;
  Language language_ = Language::en;
  const AppThemeStyle* style_;
  QFrame* card_;
  QFrame* skeleton_;
  BusyRing* spinner_;
  QLabel* error_;
  QWidget* badges_;
  QBoxLayout* badgeRow_;
  QFrame* emerging_;
  QLabel* emergingIcon_;
  QLabel* emergingText_;
  QFrame* outperforming_;
  QLabel* outperformIcon_;
  QLabel* outperformText_;
  QLabel* name_;
  QFrame* metrics_;
  std::vector<QFrame*> dividers_;
  std::array<MetricLabels, 3> metricLabels_{};
  QWidget* actionsBox_;
  QBoxLayout* actionRow_;
  QPushButton* inspect_;
  QPushButton* backtest_;
  AsyncValue<std::vector<StrategyModel>> list_ = AsyncValue<std::vector<StrategyModel>>::loading();
  std::optional<EmergingStrategyInsight> insight_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace zedevid
