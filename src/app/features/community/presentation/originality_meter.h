#pragma once

// The originality card the editor shows above its panel for a fork: how far the edited strategy
// has moved from its parent, the verdict of the 25 % rule, the facet scores and the fingerprint.
// The parent is read while the card lives; a strategy without a parent shows nothing.

#include <memory>
#include <optional>
#include <string>

#include "app/core/widgets/screen.h"

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/community/domain/originality.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zedevid {

class StrategyOriginalityMeter : public Screen {
 public:
  StrategyOriginalityMeter(ProviderContainer& container, QWidget* parent = nullptr);
  // The strategy as the editor holds it now.
  void setCurrent(const StrategyByMarket& current);
  void applyContext(const ScreenContext& context) override;
  const OriginalityComparer& comparer() const { return comparer_; }

 private:
  void watchParent(const std::optional<std::string>& parentId);
  void render();

  ProviderContainer& container_;
  Language language_ = Language::en;
  std::optional<StrategyByMarket> current_;
  std::optional<std::string> parentId_;
  AsyncValue<std::optional<StrategyByMarket>> parent_ = AsyncValue<std::optional<StrategyByMarket>>::loading();
  Subscription parentSubscription_;
  OriginalityComparer comparer_;
  bool expanded_ = false;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* verdict_;
  QPushButton* toggle_;
  QLabel* divergence_;
  QLabel* similarity_;
  QProgressBar* bar_;
  QLabel* jitter_;
  QWidget* facets_;
  QLabel* facetLabels_[3];
  QLabel* fingerprint_;
  QLabel* analyzing_;
  QWidget* card_;
};

}  // namespace zedevid
