#pragma once

// The Deal Tickets block of the Properties tab: the strategy's tickets as cards (edit, make default,
// delete with Undo) and the basket switch, and the dialog that adds or edits one ticket. The size
// field follows the instrument's minimum and step; fixed distances are typed in the broker's unit
// and stored in pips. Every change goes to the form, which saves it at once.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/features/strategy_editor/domain/deal_ticket_form.h"
#include "domain/models/broker/supported_broker.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class PropertiesFormModel;

// Where the dialog's numbers come from.
struct TicketMarket {
  SupportedBroker broker = SupportedBroker::igGroup;
  TicketSizeRule sizeRule;
  double pipSize = 0.0001;
};

class EditDealTicketDialog : public QDialog {
 public:
  EditDealTicketDialog(const DealTicketSettings& ticket, bool adding, const TicketMarket& market, Language language,
                       QWidget* parent);
  // The saved ticket once "Save" passed.
  const std::optional<DealTicketSettings>& saved() const { return saved_; }
  void save();

 private:
  void judge();
  void showTypeFields();

  DealTicketSettings ticket_;
  TicketMarket market_;
  Language language_;
  std::optional<DealTicketSettings> saved_;
  bool tried_ = false;
  QLineEdit* name_;
  QLineEdit* size_;
  QComboBox* slType_;
  QLineEdit* fixedSl_;
  QComboBox* tpType_;
  QLineEdit* fixedTp_;
  QLineEdit* rr_;
  QCheckBox* trailing_;
  QLabel* nameError_;
  QLabel* sizeError_;
  QLabel* slError_;
  QLabel* tpError_;
  QLabel* rrError_;
  QWidget* slRow_;
  QWidget* tpRow_;
  QWidget* rrRow_;
};

class DealTicketsSection : public QWidget {
 public:
  DealTicketsSection(PropertiesFormModel& model, std::function<void(const std::string&, bool)> showMessage,
                     QWidget* parent = nullptr);

  void setMarket(const TicketMarket& market) { market_ = market; }
  void setLanguage(Language language);
  void setLocked(bool locked);
  // The list as the form holds it now.
  void render();
  void add();
  void edit(std::size_t index);
  void makeDefault(std::size_t index);
  void remove(std::size_t index);
  // Puts the last removed ticket back at its place.
  void undo();

 private:
  void changed(std::vector<DealTicketSettings> tickets, std::string defaultId, bool basket);

  PropertiesFormModel& model_;
  std::function<void(const std::string&, bool)> showMessage_;
  TicketMarket market_;
  Language language_ = Language::en;
  bool locked_ = false;
  std::optional<std::pair<std::size_t, DealTicketSettings>> removed_;
  QLabel* title_;
  QLabel* empty_;
  QVBoxLayout* cards_;
  QPushButton* add_;
  QPushButton* undo_;
  QCheckBox* basket_;
};

}  // namespace zedevid
