#pragma once

// The portfolio scope of the live data source: a single market or a basket of several markets on
// one pooled account. In basket mode it shows the presets, a field to add a market by its symbol,
// one card per asset with its share of the total weight and a weight slider, and the count of
// assets. Holds no state: every change goes through the controller and comes back in `render`.
// Widgets are found by object name: "scopeSingle", "scopeBasket", "basketPanel",
// "preset_<id>", "basketAddField", "basketAdd", "basketEmpty", "basketAsset_<epic>" (each with
// "basketShare", "basketWeight", "basketWeightValue", "basketRemove"), "basketSummary".

#include <QWidget>
#include <memory>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/backtester/application/backtester_controller.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

// "<n> Instruments Configured" with the language's plural forms.
std::string basketInstrumentsConfigured(std::size_t count, Language language);
// An asset's share of the total weight in percent, one decimal; 0 without a positive total.
double basketShare(double weight, double totalWeight);

class BacktesterBasketPicker : public QWidget {
 public:
  explicit BacktesterBasketPicker(std::shared_ptr<BacktesterController> controller, QWidget* parent = nullptr);
  void render(const BacktesterState& state, Language language);

 private:
  void renderAssets(const BacktesterState& state, Language language);

  std::shared_ptr<BacktesterController> controller_;
  bool rendering_ = false;
  std::vector<PortfolioAssetConfig> shownAssets_;
  double shownTotal_ = -1;
  Language shownLanguage_ = Language::en;
  QLabel* scopeLabel_;
  QPushButton* single_;
  QPushButton* basket_;
  QWidget* panel_;
  QLabel* title_;
  QLabel* line_;
  QLabel* presetsLabel_;
  std::vector<QPushButton*> presets_;
  QLineEdit* addField_;
  QPushButton* add_;
  QLabel* empty_;
  QWidget* assets_;
  QVBoxLayout* assetRows_;
  QLabel* summary_;
  QLabel* normalised_;
};

}  // namespace zedevid
