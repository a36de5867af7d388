#pragma once

// The risk guard's limits: drawdown, concurrent positions and leverage, edited in a form and saved
// to the user's risk policy.

#include <QWidget>
#include <memory>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/settings/application/risk_settings_controller.h"
#include "domain/core/subscription.h"

class QLabel;
class QPushButton;
class QSlider;

namespace zedevid {

class RiskSettingsScreen : public Screen {
 public:
  RiskSettingsScreen(std::shared_ptr<RiskSettingsController> controller, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  void render();

  std::shared_ptr<RiskSettingsController> controller_;
  Language language_ = Language::en;
  Subscription subscription_;
  QLabel* title_;
  QLabel* message_;
  QWidget* formArea_;
  QSlider* drawdown_;
  QSlider* positions_;
  QSlider* leverage_;
  QLabel* drawdownValue_;
  QLabel* positionsValue_;
  QLabel* leverageValue_;
  QPushButton* save_;
  QLabel* outcome_;
};

}  // namespace zedevid
