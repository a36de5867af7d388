/*
 * Lets the user list, add, edit, delete and restore the deal tickets of a strategy and choose the
 * default one. The section works on the form model's list: an action copies it, alters the copy
 * and writes it back through changed(), which then rebuilds the cards with render(). Adding and
 * editing go through a dialog that fills its fields from one ticket, validates them on save and
 * offers the result to the handler of its accepted signal. The last deletion is kept with its
 * position, so that one step can be undone. Locking hides the buttons but leaves the cards
 * readable.
 */
#include "app/features/strategy_editor/presentation/deal_tickets_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/properties_form_model.h"
#include "app/features/strategy_editor/domain/deal_ticket_texts.h"
#include "domain/core/number_text.h"
#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {

namespace {

// The texts of each entry are in the order English, French, Russian.
constexpr Tr kDtSection{"Deal Tickets", "Tickets d'opération", "Торговые тикеты"};
constexpr Tr kDtEmpty{"No deal tickets configured.", "Aucun ticket d'ordre configuré.", "Нет настроенных торговых тикетов."};
constexpr Tr kDtAdd{"Add Deal Ticket", "Ajouter un ticket d'ordre", "Добавить торговый тикет"};
constexpr Tr kDtEdit{"Edit Deal Ticket", "Modifier le ticket d'ordre", "Редактировать торговый тикет"};
constexpr Tr kDtUndo{"Undo", "Annuler", "Отменить"};
constexpr Tr kDtNameMissing{"Please enter a ticket name", "Veuillez saisir un nom de ticket", "Пожалуйста, введите название тикета"};
constexpr Tr kDtDefaultBadge{"DEFAULT", "PAR DÉFAUT", "ПО УМОЛЧАНИЮ"};
constexpr Tr kDtTrailingBadge{"TRAILING", "SUIVEUR", "ТРЕЙЛИНГ"};
constexpr Tr kDtBasket{"Simultaneous Basket Execution", "Exécution simultanée du panier", "Одновременное исполнение корзины"};
constexpr Tr kDtTicketName{"Ticket Name", "Nom du ticket", "Название тикета"};
constexpr Tr kDtSlType{"Stop Loss Type", "Type de Stop Loss", "Тип стоп-лосса"};
constexpr Tr kDtTpType{"Take Profit Type", "Type de Take Profit", "Тип тейк-профита"};
constexpr Tr kDtRr{"Risk Reward Ratio", "Ratio risque/rendement", "Соотношение риск/прибыль"};
constexpr Tr kDtTrailing{"Enable Trailing Stop", "Activer le stop suiveur", "Включить трейлинг-стоп"};
// Kept apart from the undo text: French uses one word for both, Russian does not.
constexpr Tr kDtCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kDtSave{"Save", "Enregistrer", "Сохранить"};
// This label and the next end in an open bracket on purpose. The dialog appends the broker's
// distance unit and the closing bracket.
constexpr Tr kDtFixedSl{"Fixed Stop Loss (", "Stop Loss fixe (", "Фиксированный стоп-лосс ("};
constexpr Tr kDtFixedTp{"Fixed Take Profit (", "Take Profit fixe (", "Фиксированный тейк-профит ("};

QString dtT(const Tr& text, Language l) { return qs(text.str(l)); }

QString dtQuoted(const std::string& name) { return QStringLiteral("\"") + qs(name) + QStringLiteral("\""); }

// The messages are written out per language because the words around the name differ. Joining the
// parts, rather than filling placeholders, leaves a percent sign in a ticket name untouched.
QString dtAdded(const std::string& name, Language l) {
  return l == Language::fr   ? QStringLiteral("Ticket d'opération ") + dtQuoted(name) + QStringLiteral(" ajouté")
         : l == Language::ru ? QStringLiteral("Торговый тикет ") + dtQuoted(name) + QStringLiteral(" добавлен")
                             : QStringLiteral("Deal ticket ") + dtQuoted(name) + QStringLiteral(" added");
}
QString dtUpdated(const std::string& name, Language l) {
  return l == Language::fr   ? QStringLiteral("Ticket d'opération ") + dtQuoted(name) + QStringLiteral(" mis à jour")
         : l == Language::ru ? QStringLiteral("Торговый тикет ") + dtQuoted(name) + QStringLiteral(" обновлен")
                             : QStringLiteral("Deal ticket ") + dtQuoted(name) + QStringLiteral(" updated");
}
QString dtDeleted(const std::string& name, Language l) {
  return l == Language::fr   ? QStringLiteral("Ticket d'ordre ") + dtQuoted(name) + QStringLiteral(" supprimé")
         : l == Language::ru ? QStringLiteral("Торговый тикет ") + dtQuoted(name) + QStringLiteral(" удален")
                             : QStringLiteral("Deal ticket ") + dtQuoted(name) + QStringLiteral(" deleted");
}
// Here the name opens the sentence in all three languages, unlike in the messages above.
QString dtMadeDefault(const std::string& name, Language l) {
  return l == Language::fr   ? dtQuoted(name) + QStringLiteral(" défini comme ticket d'ordre par défaut")
         : l == Language::ru ? dtQuoted(name) + QStringLiteral(" установлен в качестве торгового тикета по умолчанию")
                             : dtQuoted(name) + QStringLiteral(" set as default deal ticket");
}

// A line edit that removes what filterTicketNumber does not accept while the user types. It
// filters and does not judge: whether the remaining text is a valid number is decided by the
// validators in judge().
QLineEdit* dtNumberField(const char* name, Language language, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // textEdited is emitted for typing but not for setText, so the correction below does not call
  // this handler again, and values filled in by the program are not filtered.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, language](const QString& text) {
    const QString kept = qs(filterTicketNumber(toStd(text), language));
    // Written back only when something was removed, because setText moves the cursor to the end
    // and would disturb typing in the middle of a number.
    if (kept != text) edit->setText(kept);
  });
  return edit;
}

// Starts hidden, and that matters beyond looks: save() takes a label that is not hidden as a
// failed check.
QLabel* dtErrorLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(QStringLiteral("color: #ef4444;"));
  label->hide();
  return label;
}

// Distances show in the broker's unit, with no more digits than the pip size needs.
QString dtDistanceText(double pips, const TicketMarket& market) {
  // The ticket stores pips, while the field speaks the broker's unit, so the text must be
  // converted back with the same unit and pip size on save.
  const auto unit = BrokerVocabulary::forBroker(market.broker).distanceUnit;
  // Rounding to eight decimals removes binary noise before formatting: 0.30000000000000004 becomes
  // 30000000 after scaling and rounding, and then 0.3.
  return qs(formatDouble(std::round(pipsToDistance(pips, unit, market.pipSize) * 1e8) / 1e8));
}

}  // namespace

// Fills the form from the ticket and wires it only afterwards. The adding flag changes nothing but
// the title; a new ticket and an existing one are edited and saved in the same way.
EditDealTicketDialog::EditDealTicketDialog(const DealTicketSettings& ticket, bool adding, const TicketMarket& market,
                                           Language language, QWidget* parent)
    : QDialog(parent), ticket_(ticket), market_(market), language_(language) {
  setObjectName(QStringLiteral("dealTicketDialog"));
  setWindowTitle(dtT(adding ? kDtAdd : kDtEdit, language));
  const BrokerVocabulary& vocabulary = BrokerVocabulary::forBroker(market.broker);
  const QString unit = qs(getDistanceUnitLabel(language, vocabulary.distanceUnit));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(windowTitle(), this);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  column->addWidget(title);
  auto* form = new QFormLayout;
  // Each error label gets a form row of its own under its field, with an empty caption, so that
  // the message lines up with the input.
  name_ = new QLineEdit(qs(ticket.name()), this);
  name_->setObjectName(QStringLiteral("ticket.name"));
  nameError_ = dtErrorLabel("ticketError.name", this);
  form->addRow(dtT(kDtTicketName, language), name_);
  form->addRow(QString(), nameError_);
  size_ = dtNumberField("ticket.size", language, this);
  size_->setText(qs(formatDouble(ticket.contractSize())));
  size_->setPlaceholderText(qs(getSizeHintText(market.broker, language)));
  size_->setToolTip(qs(getSizeHelperText(market.broker, language)));
  sizeError_ = dtErrorLabel("ticketError.size", this);
  // The unit word follows the field.
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(size_, 1);
  sizeRow->addWidget(new QLabel(qs(textIn(quantityUnit(vocabulary, 1), language)), this));
  form->addRow(qs(getSizeFieldLabel(market.broker, language)), sizeRow);
  form->addRow(QString(), sizeError_);
  slType_ = new QComboBox(this);
  slType_->setObjectName(QStringLiteral("ticket.stopLossType"));
  // Each entry carries its enum value as data, so this list sets the order on screen without
  // depending on the numbers of the enum. A type left out here could not be selected, and findData
  // below would return -1 for a ticket that has it.
  for (StopLossType type : {StopLossType::atrBands, StopLossType::chandelierExit, StopLossType::superTrend,
                            StopLossType::parabolicSar, StopLossType::fixedPips, StopLossType::none}) {
    slType_->addItem(qs(getStopLossTypeLabel(language, type)), static_cast<int>(type));
  }
  slType_->setCurrentIndex(slType_->findData(static_cast<int>(ticket.stopLossType())));
  form->addRow(dtT(kDtSlType, language), slType_);
  // Caption, field and error share one container, so that showTypeFields can hide them together.
  // The take profit and the risk reward rows are built the same way.
  slRow_ = new QWidget(this);
  auto* slColumn = new QVBoxLayout(slRow_);
  slColumn->setContentsMargins(0, 0, 0, 0);
  fixedSl_ = dtNumberField("ticket.fixedStopLoss", language, slRow_);
  fixedSl_->setText(dtDistanceText(ticket.fixedStopLossPips(), market));
  slError_ = dtErrorLabel("ticketError.fixedStopLoss", slRow_);
  slColumn->addWidget(new QLabel(dtT(kDtFixedSl, language) + unit + QStringLiteral(")"), slRow_));
  slColumn->addWidget(fixedSl_);
  slColumn->addWidget(slError_);
  form->addRow(slRow_);
  tpType_ = new QComboBox(this);
  tpType_->setObjectName(QStringLiteral("ticket.takeProfitType"));
  // Not the same set as for the stop loss: riskReward is offered here and parabolicSar is not.
  for (TakeProfitType type : {TakeProfitType::atrBands, TakeProfitType::chandelierExit, TakeProfitType::superTrend,
                              TakeProfitType::riskReward, TakeProfitType::fixedPips, TakeProfitType::none}) {
    tpType_->addItem(qs(getTakeProfitTypeLabel(language, type)), static_cast<int>(type));
  }
  tpType_->setCurrentIndex(tpType_->findData(static_cast<int>(ticket.takeProfitType())));
  form->addRow(dtT(kDtTpType, language), tpType_);
  tpRow_ = new QWidget(this);
  auto* tpColumn = new QVBoxLayout(tpRow_);
  tpColumn->setContentsMargins(0, 0, 0, 0);
  fixedTp_ = dtNumberField("ticket.fixedTakeProfit", language, tpRow_);
  fixedTp_->setText(dtDistanceText(ticket.fixedTakeProfitPips(), market));
  tpError_ = dtErrorLabel("ticketError.fixedTakeProfit", tpRow_);
  tpColumn->addWidget(new QLabel(dtT(kDtFixedTp, language) + unit + QStringLiteral(")"), tpRow_));
  tpColumn->addWidget(fixedTp_);
  tpColumn->addWidget(tpError_);
  form->addRow(tpRow_);
  rrRow_ = new QWidget(this);
  auto* rrColumn = new QVBoxLayout(rrRow_);
  rrColumn->setContentsMargins(0, 0, 0, 0);
  rr_ = dtNumberField("ticket.riskReward", language, rrRow_);
  rr_->setText(qs(formatDouble(ticket.riskRewardRatio())));
  rrError_ = dtErrorLabel("ticketError.riskReward", rrRow_);
  rrColumn->addWidget(new QLabel(dtT(kDtRr, language) + QStringLiteral(" (R:R)"), rrRow_));
  rrColumn->addWidget(rr_);
  rrColumn->addWidget(rrError_);
  form->addRow(rrRow_);
  trailing_ = new QCheckBox(dtT(kDtTrailing, language), this);
  trailing_->setObjectName(QStringLiteral("ticket.trailing"));
  trailing_->setChecked(ticket.isTrailingStopEnabled());
  form->addRow(trailing_);
  column->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(dtT(kDtCancel, language), this);
  cancel->setObjectName(QStringLiteral("ticketCancel"));
  auto* saveButton = new QPushButton(dtT(kDtSave, language), this);
  saveButton->setObjectName(QStringLiteral("ticketSave"));
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(saveButton);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  // textChanged also reports the filter's own correction, so the verdict is on the text that
  // remains. Until the first attempt to save, tried_ keeps errors away from a form that is still
  // being filled in.
  for (QLineEdit* edit : {name_, size_, fixedSl_, fixedTp_, rr_}) {
    connect(edit, &QLineEdit::textChanged, this, [this] {
      if (tried_) judge();
    });
  }
  // Connected after both boxes are filled. Adding the first item already changes the current
  // index, and at that moment the rows that showTypeFields uses do not exist yet.
  connect(slType_, &QComboBox::currentIndexChanged, this, [this] { showTypeFields(); });
  connect(tpType_, &QComboBox::currentIndexChanged, this, [this] { showTypeFields(); });
  // The signals report later changes only, so the rows for the initial types are set here.
  showTypeFields();
}

// Shows a number row only for the type that uses it: fixedPips for either distance, riskReward for
// the ratio. The text in a hidden field is kept and returns when the type is chosen again.
void EditDealTicketDialog::showTypeFields() {
  slRow_->setVisible(static_cast<StopLossType>(slType_->currentData().toInt()) == StopLossType::fixedPips);
  const auto tp = static_cast<TakeProfitType>(tpType_->currentData().toInt());
  tpRow_->setVisible(tp == TakeProfitType::fixedPips);
  rrRow_->setVisible(tp == TakeProfitType::riskReward);
}

// Runs all the checks and records each verdict in the visibility of its label. It returns nothing;
// save() reads the labels.
void EditDealTicketDialog::judge() {
  auto show = [](QLabel* label, const std::optional<std::string>& message) {
    label->setVisible(message.has_value());
    label->setText(message ? qs(*message) : QString());
  };
  // The name is trimmed for this test only, so a name of blanks is refused.
  show(nameError_, name_->text().trimmed().isEmpty() ? std::optional<std::string>(kDtNameMissing.str(language_)) : std::nullopt);
  show(sizeError_, DealTicketFormValidators::validateSize(toStd(size_->text()), language_));
  // Hidden fields take no part.
  show(slError_, slRow_->isHidden() ? std::nullopt : DealTicketFormValidators::validateStopLoss(toStd(fixedSl_->text()), language_));
  // isHidden tells whether the row itself was hidden, whatever the state of the dialog around it.
  // isVisible would also be false while the dialog is not on screen.
  show(tpError_, tpRow_->isHidden() ? std::nullopt : DealTicketFormValidators::validateTakeProfit(toStd(fixedTp_->text()), language_));
  show(rrError_, rrRow_->isHidden() ? std::nullopt : DealTicketFormValidators::validateRiskReward(toStd(rr_->text()), language_));
}

// Leaves the dialog open on the first failed check; otherwise builds the ticket and closes.
void EditDealTicketDialog::save() {
  // From here on each text change is judged at once, so a message disappears as soon as its field
  // is corrected.
  tried_ = true;
  // Judged again even if errors are already showing, because a type may have changed since. A row
  // hidden by that change must lose its old error, or it would block the save unseen.
  judge();
  for (QLabel* error : {nameError_, sizeError_, slError_, tpError_, rrError_}) {
    if (!error->isHidden()) return;
  }
  // All the fields are passed on, hidden ones included, together with the types that tell which of
  // them apply. Surrounding blanks are cut from the numbers, while the name goes as typed.
  TicketFormValues values;
  values.name = toStd(name_->text());
  values.size = toStd(size_->text().trimmed());
  values.fixedStopLoss = toStd(fixedSl_->text().trimmed());
  values.fixedTakeProfit = toStd(fixedTp_->text().trimmed());
  values.riskReward = toStd(rr_->text().trimmed());
  values.stopLossType = static_cast<StopLossType>(slType_->currentData().toInt());
  values.takeProfitType = static_cast<TakeProfitType>(tpType_->currentData().toInt());
  values.trailing = trailing_->isChecked();
  // Built from the original ticket plus the form values. The unit and pip size go along because
  // the two distances are in the broker's unit. It has to be set before accept(), since the
  // handlers of the accepted signal read it.
  saved_ = buildSavedTicket(ticket_, values, market_.sizeRule, BrokerVocabulary::forBroker(market_.broker).distanceUnit,
                            market_.pipSize);
  accept();
}

DealTicketsSection::DealTicketsSection(PropertiesFormModel& model, std::function<void(const std::string&, bool)> showMessage,
                                       QWidget* parent)
    : QWidget(parent), model_(model), showMessage_(std::move(showMessage)) {
  setObjectName(QStringLiteral("dealTicketsSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(this);
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  column->addWidget(title_);
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("dealTicketsEmpty"));
  column->addWidget(empty_);
  // The cards get a layout of their own, so that render() can empty it without touching the title
  // or the buttons.
  cards_ = new QVBoxLayout;
  column->addLayout(cards_);
  auto* row = new QHBoxLayout;
  add_ = new QPushButton(this);
  add_->setObjectName(QStringLiteral("addDealTicket"));
  undo_ = new QPushButton(this);
  undo_->setObjectName(QStringLiteral("undoDealTicket"));
  undo_->hide();
  row->addWidget(add_);
  row->addWidget(undo_);
  row->addStretch(1);
  column->addLayout(row);
  basket_ = new QCheckBox(this);
  basket_->setObjectName(QStringLiteral("field.is_basket_execution_enabled"));
  column->addWidget(basket_);
  connect(add_, &QPushButton::clicked, this, [this] { add(); });
  connect(undo_, &QPushButton::clicked, this, [this] { undo(); });
  // clicked comes from the user only. With toggled, the setChecked in render() would write to the
  // model again. The new state is passed on directly, beside the unchanged tickets and default.
  connect(basket_, &QCheckBox::clicked, this, [this](bool on) {
    changed(model_.dealTickets(), model_.defaultDealTicketId(), on);
  });
  render();
}

// Redraws the section in the new language. A dialog that is already open keeps the language it was
// created with.
void DealTicketsSection::setLanguage(Language language) {
  language_ = language;
  render();
}

void DealTicketsSection::setLocked(bool locked) {
  locked_ = locked;
  render();
}

// The common end of every edit: tickets, default and basket flag go to the model in one call, then
// the cards are rebuilt. The parameters are taken by value, so a caller can pass the model's own
// list and still hand over an independent copy.
void DealTicketsSection::changed(std::vector<DealTicketSettings> tickets, std::string defaultId, bool basket) {
  model_.setDealTickets(std::move(tickets), std::move(defaultId), basket);
  render();
}

// Nothing enters the model until the dialog is accepted, so cancelling leaves no trace.
void DealTicketsSection::add() {
  const auto& tickets = model_.dealTickets();
  auto* dialog = new EditDealTicketDialog(newDealTicket(tickets.size(), language_, QDateTime::currentMSecsSinceEpoch()), true,
                                          market_, language_, this);
  // The dialog deletes itself after closing. Qt defers that deletion to the event loop, so the
  // pointer captured below is still valid when the accepted handler runs.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    if (!dialog->saved()) return;
    // Read again here and not captured when the dialog opened, as the list may have changed in the
    // meantime.
    auto list = model_.dealTickets();
    list.push_back(*dialog->saved());
    changed(std::move(list), model_.defaultDealTicketId(), model_.flag("is_basket_execution_enabled"));
    if (showMessage_) showMessage_(toStd(dtAdded(dialog->saved()->name(), language_)), false);
  });
  // open() returns at once, so the result can only arrive through the signal connected above.
  dialog->open();
}

// Opens the dialog on one ticket and, once accepted, puts the result in the same position. An
// index outside the list is ignored.
void DealTicketsSection::edit(std::size_t index) {
  if (index >= model_.dealTickets().size()) return;
  auto* dialog = new EditDealTicketDialog(model_.dealTickets()[index], false, market_, language_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this, dialog, index] {
    if (!dialog->saved()) return;
    auto list = model_.dealTickets();
    // The index dates from the opening of the dialog and the list is a fresh one, so the bound is
    // tested again before writing.
    if (index < list.size()) list[index] = *dialog->saved();
    changed(std::move(list), model_.defaultDealTicketId(), model_.flag("is_basket_execution_enabled"));
    if (showMessage_) showMessage_(toStd(dtUpdated(dialog->saved()->name(), language_)), false);
  });
  dialog->open();
}

void DealTicketsSection::makeDefault(std::size_t index) {
  if (index >= model_.dealTickets().size()) return;
  // A copy and not a reference, because changed() replaces the model's list and the name is still
  // needed for the message.
  const DealTicketSettings ticket = model_.dealTickets()[index];
  changed(model_.dealTickets(), ticket.id(), model_.flag("is_basket_execution_enabled"));
  if (showMessage_) showMessage_(toStd(dtMadeDefault(ticket.name(), language_)), false);
}

// Takes any valid index; that the default or the only ticket is not offered for deletion is a rule
// of the buttons in render(), not of this method.
void DealTicketsSection::remove(std::size_t index) {
  auto list = model_.dealTickets();
  if (index >= list.size()) return;
  // Stored before changed() is called, since the render inside it shows the undo button when
  // removed_ has a value. There is one slot, so a second deletion replaces the first, which can
  // then no longer be undone.
  removed_ = std::make_pair(index, list[index]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  changed(std::move(list), model_.defaultDealTicketId(), model_.flag("is_basket_execution_enabled"));
  if (showMessage_) showMessage_(toStd(dtDeleted(removed_->second.name(), language_)), false);
}

// Puts the ticket back where it was: one removed from index 1 of three returns between the other
// two. If the list has only 2 entries left, a ticket from index 3 is inserted at min(3, 2) = 2,
// the end.
void DealTicketsSection::undo() {
  if (!removed_) return;
  auto list = model_.dealTickets();
  // Past the end of a list that shrank meanwhile it goes last.
  const std::size_t at = std::min(removed_->first, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), removed_->second);
  // Cleared after the insertion has used it and before changed() renders, so that the undo button
  // disappears in the same redraw.
  removed_.reset();
  changed(std::move(list), model_.defaultDealTicketId(), model_.flag("is_basket_execution_enabled"));
}

// Rebuilds all the cards from the model each time instead of updating them, and refreshes texts
// and visibility of the fixed widgets. Every change of tickets, language or lock ends here.
void DealTicketsSection::render() {
  const Language l = language_;
  title_->setText(dtT(kDtSection, l));
  const auto& tickets = model_.dealTickets();
  empty_->setText(dtT(kDtEmpty, l));
  empty_->setVisible(tickets.empty());
  // takeAt hands over the layout item, which is deleted here, but the card is not deleted with it.
  // The card's deletion is deferred because this often runs inside a click on one of its buttons.
  // Hiding it first keeps the old cards from showing beside the new ones until then.
  while (auto* item = cards_->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (std::size_t i = 0; i < tickets.size(); ++i) {
    const DealTicketSettings& ticket = tickets[i];
    // Compared by id and not by position, so the mark stays with its ticket when the order
    // changes.
    const bool isDefault = ticket.id() == model_.defaultDealTicketId();
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("dealTicketCard.") + qs(ticket.id()));
    card->setFrameShape(QFrame::StyledPanel);
    // The style sheets select on this property because QLabel derives from QFrame: a plain QFrame
    // selector would draw the border around the summary text as well.
    card->setProperty("editorRole", QStringLiteral("ticket"));
    card->setStyleSheet(isDefault ? QStringLiteral("QFrame[editorRole=\"ticket\"] { background: rgba(99,102,241,0.10); "
                                                   "border: 1px solid #6366f1; border-radius: 8px; }")
                                  : QStringLiteral("QFrame[editorRole=\"ticket\"] { border: 1px solid rgba(100,116,139,0.4); "
                                                   "border-radius: 8px; }"));
    auto* line = new QHBoxLayout(card);
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("dealTicketSummary"));
    // The name is user text inside rich text, so it is escaped, as is the summary below. The
    // badges are fixed texts and go in directly.
    QString head = QStringLiteral("<b>") + qs(ticket.name()).toHtmlEscaped() + QStringLiteral("</b>");
    if (isDefault) head += QStringLiteral("  [") + dtT(kDtDefaultBadge, l) + QStringLiteral("]");
    if (ticket.isTrailingStopEnabled()) head += QStringLiteral("  [") + dtT(kDtTrailingBadge, l) + QStringLiteral("]");
    text->setText(head + QStringLiteral("<br>") + qs(buildTicketSummary(l, ticket, market_.broker)).toHtmlEscaped());
    line->addWidget(text, 1);
    // A locked section shows the same cards without buttons.
    if (!locked_) {
      auto* editButton = new QPushButton(QStringLiteral("\u270E"), card);
      editButton->setObjectName(QStringLiteral("editDealTicket"));
      line->addWidget(editButton);
      // The handler captures the position by value. It stays right as long as changes go through
      // changed(), which replaces the cards and their handlers along with the list.
      connect(editButton, &QPushButton::clicked, this, [this, i] { edit(i); });
      // The default ticket gets neither a star nor a delete button; another must be made the
      // default before it can be removed.
      if (!isDefault) {
        auto* star = new QPushButton(QStringLiteral("\u2606"), card);
        star->setObjectName(QStringLiteral("defaultDealTicket"));
        line->addWidget(star);
        connect(star, &QPushButton::clicked, this, [this, i] { makeDefault(i); });
        // A single ticket cannot be deleted from here, even when it is not the default.
        if (tickets.size() > 1) {
          auto* drop = new QPushButton(QStringLiteral("\u2715"), card);
          drop->setObjectName(QStringLiteral("deleteDealTicket"));
          drop->setStyleSheet(QStringLiteral("color: #ef4444;"));
          line->addWidget(drop);
          connect(drop, &QPushButton::clicked, this, [this, i] { remove(i); });
        }
      }
    }
    cards_->addWidget(card);
  }
  add_->setText(QStringLiteral("+ ") + dtT(kDtAdd, l));
  add_->setVisible(!locked_);
  undo_->setText(dtT(kDtUndo, l));
  // Locking hides the undo button but keeps the removed ticket, so the button returns on
  // unlocking.
  undo_->setVisible(removed_.has_value() && !locked_);
  basket_->setText(dtT(kDtBasket, l));
  // Follows the model. setChecked does not emit clicked, so this does not write the flag back.
  basket_->setChecked(model_.flag("is_basket_execution_enabled"));
  // Hidden along with an empty list, but only disabled when locked, so that its state can still be
  // read.
  basket_->setVisible(!tickets.empty());
  basket_->setEnabled(!locked_);
}

}  // namespace zedevid
