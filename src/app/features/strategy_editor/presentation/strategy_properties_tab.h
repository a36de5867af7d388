#pragma once

// The Properties tab: the strategy's execution settings as one scrolling form that saves by itself
// (through `PropertiesFormModel`), with the save status in its header. A locked strategy shows every
// input disabled.

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/application/properties_form_model.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {
class DealTicketsSection;
class PropertiesSection;
}

namespace zedevid {

class StrategyPropertiesTab : public QWidget {
 public:
  StrategyPropertiesTab(ProviderContainer& container, std::function<void(const std::string&, bool)> showMessage,
                        QWidget* parent = nullptr);
  ~StrategyPropertiesTab() override;

  void showStrategy(const StrategyByMarket& strategy);
  void applyContext(const ScreenContext& context);
  void setLocked(bool locked);
  // Writes a pending save now (the tab is being left).
  void flush() { model_.flush(); }
  PropertiesFormModel& model() { return model_; }

 private:
  void render();
  void showTicketMarket(const StrategyByMarket& strategy);
  void renderStatus();
  void renderErrors();

  ProviderContainer& container_;
  std::function<void(const std::string&, bool)> showMessage_;
  PropertiesFormModel model_;
  Language language_ = Language::en;
  bool locked_ = false;
  Subscription status_;
  QLabel* title_;
  QLabel* saveStatus_;
  QPushButton* retry_;
  std::map<std::string, QLabel*> sectionTitles_;
  std::map<std::string, QLabel*> labels_;
  std::map<std::string, QLineEdit*> fields_;
  std::map<std::string, QLabel*> errors_;
  std::map<std::string, QCheckBox*> switches_;
  std::map<std::string, QComboBox*> choices_;
  DealTicketsSection* tickets_ = nullptr;
  std::vector<PropertiesSection*> sections_;
  // The primary market the ticket dialog was last given.
  std::string ticketEpic_;

 public:
  DealTicketsSection* dealTickets() const { return tickets_; }
  // Timeframes, markets, indicators and the AI manager, in that order.
  const std::vector<PropertiesSection*>& sections() const { return sections_; }
};

}  // namespace zedevid
