#pragma once

// The panel of a "composite is met" condition: the referenced target, the strategy's composites by
// category (the edited one and those that would close a loop shown but not choosable), a search
// from four targets on, the on/off switch and a manual entry of the names. Its state is the
// reference controller's entry for the condition it was last given; every change is reported as the
// whole updated condition.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "app/features/strategy_editor/application/composite_reference_parameters_controller.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class CompositeReferenceParametersEditor : public QWidget {
 public:
  CompositeReferenceParametersEditor(AtomicConditionsString condition, const TradeController* engine,
                                     std::string compositeName, Language language,
                                     std::function<void(const AtomicConditionsString&)> changed,
                                     const CompositeReferenceDiscoveryService* discovery =
                                         &compositeReferenceDiscoveryService(),
                                     QWidget* parent = nullptr);
  void setCondition(AtomicConditionsString condition);
  // The first-display step: fills the manual fields and reports the automatic choice once.
  void firstDisplay();
  CompositeReferenceParametersState state();

  static QString categoryLabel(ReasonCategory category, Language language);
  static QString ruleCountText(std::int64_t count, Language language);
  // The text of a target that cannot be chosen, as its tile shows it.
  static QString refusalText(TargetSelectionStatus status, Language language);

 private:
  CompositeReferenceParametersController& controller();
  void report(const AtomicConditionsString& next);
  void render();
  void manualChanged(std::optional<ReasonCategory> category);

  CompositeReferenceParametersArgs args_;
  Language language_;
  std::function<void(const AtomicConditionsString&)> changed_;
  ProviderContainer container_;
  std::optional<NotifierProvider<CompositeReferenceParametersController>> provider_;
  Subscription subscription_;
  bool firstDone_ = false;
  QWidget* preview_ = nullptr;
  QLineEdit* search_;
  QWidget* targets_ = nullptr;
  QVBoxLayout* targetsHost_;
  QCheckBox* active_;
  QComboBox* category_;
  QLineEdit* reasonManual_;
  QLineEdit* nameManual_;
  QLabel* refusal_;
  QVBoxLayout* previewHost_;
};

}  // namespace zedevid
