#pragma once

// The screen on which the user imports a CSV file of one-minute prices under a market name of their
// own ("CUSTOM.<NAME>"): the file card, the column mapping table, the bid-for-offer switch, the
// import button with its progress, and the outcome. An import that skipped rows stays open with its
// report (what was stored, what was skipped and why, the first skipped rows); a clean one closes.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/data_management/application/market_data_import_controller.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zedevid {

class ImportMarketDataScreen : public Screen {
 public:
  ImportMarketDataScreen(std::shared_ptr<MarketDataImportController> controller, std::function<void()> close,
                         QWidget* parent = nullptr);
  ~ImportMarketDataScreen() override;
  void applyContext(const ScreenContext& context) override;

 private:
  void render();
  void renderMapping();
  void onChange(const MarketDataImportState& previous, const MarketDataImportState& next);
  void showMessage(const QString& text, const char* colour);
  // Words the shown message from the state, so a change of language rewords it too.
  void showSuccess();
  void showError();
  void showShown();

  std::shared_ptr<MarketDataImportController> controller_;
  std::function<void()> close_;
  Language language_ = Language::en;
  bool rendering_ = false;
  enum class Shown { nothing, success, error, mapAll, needName };
  Shown shown_ = Shown::nothing;
  QLabel* title_;
  QLabel* heading_;
  QLabel* intro_;
  QLabel* nameLabel_;
  QLineEdit* name_;
  QLabel* prefix_;
  QPushButton* fileCard_;
  QLabel* fileLine_;
  QFrame* mapping_;
  QLabel* mappingTitle_;
  QGridLayout* mappingRows_;
  QCheckBox* bidForOffer_;
  QLabel* bidForOfferLine_;
  QProgressBar* progress_;
  QLabel* progressLine_;
  QPushButton* import_;
  QFrame* messageBar_;
  QLabel* message_;
  QFrame* report_;
  QLabel* reportText_;
};

}  // namespace zedevid
