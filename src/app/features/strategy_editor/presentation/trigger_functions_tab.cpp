/*
 * Draws a strategy's trigger functions as nested cards (function, then reason, then composite
 * condition) and turns user input into calls on the engine and the editor actions.
 * TriggerFunctionsTab::refresh() is the way down: engine changes, builder status changes, locking
 * and a new context lead to it, and it hands fresh data to the cards, which do the same for their
 * children. Widgets are matched to data by id and reused, so typed text, folding and focus survive
 * a redraw. Edits go up through the engine rather than into the widgets. Deferred callbacks carry
 * a weak alive token, because a card can go before its timer or dialog answers.
 */
#include "app/features/strategy_editor/presentation/trigger_functions_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/strategy_editor/application/trigger_function_actions.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/enum_traits.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// The texts of each entry stand in the order English, French, Russian. Entries that read alike in
// one language can differ in another, as kTtAdd and kTtDialogTitle do in Russian, so check all
// three before merging two of them.
constexpr Tr kTtEditMode{"Edit Mode", "Mode édition", "Режим редактирования"};
constexpr Tr kTtAdd{"Add Trigger Function", "Ajouter une fonction de déclenchement", "Добавить функцию-триггер"};
constexpr Tr kTtDialogTitle{"Add Trigger Function", "Ajouter une fonction de déclenchement", "Добавить функцию триггера"};
constexpr Tr kTtName{"Name", "Nom", "Название"};
constexpr Tr kTtActionType{"Action Type", "Type d'action", "Тип действия"};
constexpr Tr kTtCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kTtAddButton{"Add", "Ajouter", "Добавить"};
constexpr Tr kTtTriggerName{"Trigger Name", "Nom du déclencheur", "Название триггера"};
constexpr Tr kTtDelete{"Delete", "Supprimer", "Удалить"};
constexpr Tr kTtDeleteTitle{"Delete Trigger Function", "Supprimer la fonction de déclenchement", "Удалить функцию триггера"};
constexpr Tr kTtNoReasons{"No conditions defined for this trigger", "Aucune condition définie pour ce déclencheur",
                          "Для этого триггера не определено ни одного условия"};
constexpr Tr kTtNoFunctions{"No trigger functions", "Aucune fonction de déclenchement", "Нет функций триггеров"};
constexpr Tr kTtAction{"Action: ", "Action : ", "Действие: "};
constexpr Tr kTtTarget{"Target: ", "Cible : ", "Цель: "};
constexpr Tr kTtAddReason{"Add Reason", "Ajouter une raison", "Добавить причину"};
constexpr Tr kTtAddingReason{"Adding Reason...", "Ajout de la raison...", "Добавление причины..."};
constexpr Tr kTtAddCondition{"Add Condition", "Ajouter une condition", "Добавить условие"};
constexpr Tr kTtAddingCondition{"Adding Condition...", "Ajout de la condition...", "Добавление условия..."};
constexpr Tr kTtEnableReason{"Enable reason", "Activer la raison", "Включить причину"};
constexpr Tr kTtConfirm{"Confirm", "Confirmer", "Подтвердить"};
constexpr Tr kTtConfirmDelete{"Are you sure you want to delete this item?",
                              "Êtes-vous sûr de vouloir supprimer cet élément ?",
                              "Вы уверены, что хотите удалить этот элемент?"};
constexpr Tr kTtRemoveReason{"Remove reason", "Retirer la raison", "Убрать причину"};

QString ttT(const Tr& text, Language language) { return qs(text.str(language)); }

// Reads the builder's state at this moment without following it. The tab's status subscription
// calls refresh(), and that is what brings the buttons up to date when loading starts or ends.
bool ttBusy(ProviderContainer& container) { return container.read(strategyBuilderControllerProvider).isLoading(); }

// Met on the newest candle; a reason without composites counts as met, an empty feed meets nothing else.
bool ttReasonMet(TradeController& engine, const Reason& reason) {
  if (reason.compositeConditions().empty()) return true;
  if (engine.candlesFeed().length() == 0) return false;
  return reason.isMetAt(0);
}

// The feed length is tested first so that checkAt(0) is not asked about a candle that does not
// exist. Unlike a reason without composites, a composite on an empty feed is unmet.
bool ttCompositeMet(TradeController& engine, const CompositeCondition& composite) {
  if (engine.candlesFeed().length() == 0) return false;
  return composite.checkAt(0);
}

// Asks without blocking: the box is opened and the function returns at once, so the answer comes
// later through `then`, with true for Delete and false for Cancel or closing. `then` runs at most
// once, and not at all if the owner of `alive` has gone by that time. Callers must therefore
// capture copies of whatever the answer needs.
void ttConfirm(QWidget* owner, Language language, const QString& title, const QString& text,
               std::weak_ptr<int> alive, std::function<void(bool)> then) {
  auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, owner);
  box->setObjectName(QStringLiteral("editorConfirmation"));
  auto* cancel = box->addButton(ttT(kTtCancel, language), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("confirmNo"));
  auto* ok = box->addButton(ttT(kTtDelete, language), QMessageBox::AcceptRole);
  ok->setObjectName(QStringLiteral("confirmYes"));
  ok->setStyleSheet(QStringLiteral("color: #ef4444;"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Shared by the two handlers below, because a button press emits buttonClicked and then
  // finished. Without the flag, pressing Delete would report true and then false for the same
  // question.
  auto answered = std::make_shared<bool>(false);
  QObject::connect(box, &QMessageBox::buttonClicked, box, [ok, alive, then, answered](QAbstractButton* clicked) {
    *answered = true;
    // The expiry test comes before `then`, since the callback may hold pointers into a widget that
    // has been destroyed while the box was open.
    if (!alive.expired()) then(clicked == ok);
  });
  // Closing the box without a button counts as Cancel.
  QObject::connect(box, &QDialog::finished, box, [alive, then, answered](int) {
    if (!*answered && !alive.expired()) then(false);
    *answered = true;
  });
  box->open();
}

// The enum value is stored as item data next to the visible name. Readers convert itemData() back
// and showTriggerFunction() uses findData(), so the row order carries no meaning and may change
// with the enum's listing.
void ttFillTypes(QComboBox* box) {
  for (const TriggerActionType type : enumValues<TriggerActionType>()) {
    box->addItem(qs(std::string(enumName(type))), static_cast<int>(type));
  }
}

}  // namespace

// ---- Switch row ----

ResponsiveSwitchRow::ResponsiveSwitchRow(QWidget* parent) : QWidget(parent) {
  row_ = new QHBoxLayout(this);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("switchTitle"));
  label_->setMinimumWidth(0);
  // With the Ignored policy the label's text puts no lower limit on the row's width. A long title
  // would otherwise keep the row from shrinking far enough to reach the narrower layouts.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  switch_ = new QCheckBox(this);
  switch_->setObjectName(QStringLiteral("switch"));
  row_->addWidget(label_, 1);
  row_->addWidget(switch_, 0);
  // Listens to clicked, which a user action emits and setChecked() does not. A refresh that sets
  // the switch from the engine's state therefore cannot come back as a new request to change that
  // state.
  connect(switch_, &QCheckBox::clicked, this, [this](bool checked) {
    if (toggled_) toggled_(checked);
  });
  // Gives the row valid margins and a known layout_ before the first resize, which compares the
  // new layout against it.
  applyLayout();
}

// The full title is kept in title_ because the label may hold a shortened form. Later layouts and
// the size hint start again from the full text.
void ResponsiveSwitchRow::setTitle(const QString& title) {
  title_ = title;
  applyLayout();
}

// For showing state, not for requesting it: the blocker silences the check box while it is set, so
// toggled_ is not called.
void ResponsiveSwitchRow::setChecked(bool checked) {
  const QSignalBlocker block(switch_);
  switch_->setChecked(checked);
}

bool ResponsiveSwitchRow::isChecked() const { return switch_->isChecked(); }

void ResponsiveSwitchRow::setSwitchEnabled(bool enabled) { switch_->setEnabled(enabled); }

// Measures title_ and not the label's current text, which may be elided; using the latter would
// make the hint shrink along with the row. A title 100 pixels wide with a 20 pixel switch asks for
// 100 + 20 + 40 = 160.
QSize ResponsiveSwitchRow::sizeHint() const {
  return {label_->fontMetrics().horizontalAdvance(title_) + switch_->sizeHint().width() + 40,
          std::max(switch_->sizeHint().height(), label_->sizeHint().height()) + 8};
}

// Just the switch, as the label is dropped in the bare layout. A larger minimum would stop a
// parent from making the row that narrow.
QSize ResponsiveSwitchRow::minimumSizeHint() const { return {switch_->sizeHint().width(), switch_->sizeHint().height()}; }

void ResponsiveSwitchRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Tile and bare depend on the width only through the choice of layout, so they are redone when
  // that choice changes. Compact is redone on each resize, because the elided title depends on the
  // exact width.
  if (switchRowLayoutFor(width()) != layout_) applyLayout();
  else if (layout_ == SwitchRowLayout::compact) applyLayout();
}

// Recomputes everything from width() and title_, so it can be called at any time and in any order
// with setTitle(). Each case has to undo what the others leave behind, such as a hidden label or a
// tooltip.
void ResponsiveSwitchRow::applyLayout() {
  layout_ = switchRowLayoutFor(width());
  switch (layout_) {
    case SwitchRowLayout::tile:
      row_->setContentsMargins(16, 4, 16, 4);
      row_->setSpacing(12);
      label_->show();
      label_->setText(title_);
      setToolTip(QString());
      break;
    case SwitchRowLayout::compact: {
      row_->setContentsMargins(12, 4, 12, 4);
      row_->setSpacing(8);
      label_->show();
      // The room left for text is the width less both side margins (12 + 12), the spacing (8) and
      // the switch. A compact row 200 wide with a 20 pixel switch leaves 200 - 24 - 8 - 20 = 148.
      // The lower bound of 0 covers a row narrower than its fixed parts.
      const int room = std::max(0, width() - 24 - 8 - switch_->sizeHint().width());
      label_->setText(label_->fontMetrics().elidedText(title_, Qt::ElideRight, room));
      setToolTip(QString());
      break;
    }
    case SwitchRowLayout::bare:
      row_->setContentsMargins(0, 4, 0, 4);
      label_->hide();
      // With the label hidden, the tooltip is the one place where the title can still be read.
      setToolTip(title_);
      break;
  }
  // Set after the switch statement because it depends on the layout just chosen: centred when the
  // check box stands alone, at the right edge when a title precedes it.
  row_->setAlignment(switch_, layout_ == SwitchRowLayout::bare ? Qt::AlignHCenter : Qt::AlignRight);
}

// ---- Tab ----

TriggerFunctionsTab::TriggerFunctionsTab(ProviderContainer& container, TradeController& engine, std::string strategyId,
                                         TriggerFunctionsHost host, QWidget* parent)
    : QWidget(parent), container_(container), engine_(engine), strategyId_(std::move(strategyId)), host_(std::move(host)) {
  setObjectName(QStringLiteral("triggerFunctionsTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("triggerFunctionsList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  editMode_ = new ResponsiveSwitchRow(area);
  editMode_->setObjectName(QStringLiteral("triggerEditMode"));
  // The lock is tested again here although refresh() also disables the switch. The engine holds
  // the edit mode, so the handler changes it there first and then redraws from it; the switch is
  // not the source of the state.
  editMode_->onToggled([this](bool on) {
    if (locked_) return;
    engine_.setEditMode(on);
    engine_.notify();
    refresh();
  });
  column->addWidget(editMode_);
  // The cards get a layout of their own, so that their insert positions count from 0 whatever else
  // stands in the outer column.
  cards_ = new QVBoxLayout;
  cards_->setSpacing(0);
  column->addLayout(cards_);
  empty_ = new QLabel(area);
  empty_->setObjectName(QStringLiteral("noTriggerFunctions"));
  empty_->setContentsMargins(8, 8, 8, 8);
  column->addWidget(empty_);
  add_ = new QPushButton(area);
  add_->setObjectName(QStringLiteral("addTriggerFunction"));
  column->addWidget(add_, 0, Qt::AlignLeft);
  column->addStretch(1);
  scroll->setWidget(area);
  outer->addWidget(scroll);
  connect(add_, &QPushButton::clicked, this, [this] { openAddDialog(); });
  // The subscriptions come after the widgets are built, since refresh() touches editMode_, cards_,
  // empty_ and add_. The refresh() at the end draws the state that existed before either
  // subscription could report a change.
  subscription_ = engine_.onChange().listen([this](const ControllerChanged&) { refresh(); });
  statusSubscription_ = container_.listen(strategyBuilderControllerProvider,
                                          [this](const BuilderStatus*, const BuilderStatus&) { refresh(); });
  refresh();
}

// Both subscriptions are given up first, while the members and child widgets still exist, because
// their callbacks capture this and call refresh().
TriggerFunctionsTab::~TriggerFunctionsTab() {
  subscription_ = {};
  statusSubscription_ = {};
}

// Built anew for each action, so it carries the language in force at that moment. It passes on two
// separate tokens, alive_ for this tab and engineAlive_ for the engine, as the actions may finish
// after either has gone.
EditorActionContext TriggerFunctionsTab::actionContext() const {
  return EditorActionContext::of(context_.language, host_.showMessage, alive_, engineAlive_);
}

// The whole context is replaced and the tree redrawn, which is how a language change reaches the
// cards: they are given the language as an argument on each redraw.
void TriggerFunctionsTab::applyContext(const ScreenContext& context) {
  context_ = context;
  refresh();
}

void TriggerFunctionsTab::setLocked(bool locked) {
  // An unchanged value returns early and spares a redraw of the whole tree.
  if (locked_ == locked) return;
  locked_ = locked;
  refresh();
}

// Locking masks the engine's edit mode without clearing it. If edit mode was on when the tab was
// locked, unlocking shows the editing controls again.
bool TriggerFunctionsTab::effectiveEditMode() const { return !locked_ && engine_.isEditMode(); }

// Brings the cards in line with the engine's list by id. With cards a and b on screen and b and c
// in the engine, b is taken out of byId_ and moved to position 0, c is created at position 1, and
// a is what remains in byId_ and is removed. Reusing b keeps its typed text and its children.
void TriggerFunctionsTab::refresh() {
  const Language l = context_.language;
  const bool editMode = effectiveEditMode();
  editMode_->setTitle(ttT(kTtEditMode, l));
  editMode_->setChecked(editMode);
  editMode_->setSwitchEnabled(!locked_);
  add_->setText(QStringLiteral("+  ") + ttT(kTtAdd, l));
  add_->setVisible(editMode);
  const auto& live = engine_.conditionParser().triggerFunctions();
  std::map<std::string, TriggerFunctionCard*> next;
  int index = 0;
  for (const TriggerFunction& t : live) {
    TriggerFunctionCard* card = nullptr;
    if (auto it = byId_.find(t.id); it != byId_.end()) {
      card = it->second;
      byId_.erase(it);
    } else {
      card = new TriggerFunctionCard(*this, t, this);
    }
    // Taking the card out before inserting it gives the layout the order of the engine's list.
    // Without the removal a reused card would be in the layout twice. For a new card the removal
    // has no effect.
    cards_->removeWidget(card);
    cards_->insertWidget(index++, card);
    card->showTriggerFunction(t, editMode, l);
    next[t.id] = card;
  }
  // What is left in byId_ no longer exists in the engine. Deletion is deferred because this
  // refresh may be running inside a signal handler of that very card; hiding it first keeps it
  // from showing until the event loop deletes it.
  for (auto& [id, card] : byId_) {
    card->hide();
    card->deleteLater();
  }
  byId_ = std::move(next);
  empty_->setText(ttT(kTtNoFunctions, l));
  empty_->setVisible(live.empty());
}

void TriggerFunctionsTab::openAddDialog() {
  // The time comes from the application's event loop object and not from the system clock
  // directly, so the dialog follows whatever clock that loop uses.
  EventLoop* loop = container_.read(eventLoopProvider);
  auto* dialog = new AddTriggerFunctionDialog(
      context_.language, [loop] { return loop->now().millisecondsSinceEpoch(); }, this);
  // The dialog deletes itself after closing. That deletion is deferred, so the accepted handler
  // below can still read dialog->result().
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  std::weak_ptr<int> alive = alive_;
  connect(dialog, &QDialog::accepted, this, [this, dialog, alive] {
    // The result is an optional filled in by AddTriggerFunctionDialog::tryAccept(). Cancelling
    // does not emit accepted, so nothing is added in that case.
    if (alive.expired() || !dialog->result()) return;
    showAddTriggerFunctionAction(actionContext(), engine_, *dialog->result());
  });
  dialog->open();
}

// ---- Trigger function card ----

TriggerFunctionCard::TriggerFunctionCard(TriggerFunctionsTab& tab, const TriggerFunction& triggerFunction, QWidget* parent)
    : QFrame(parent), tab_(tab), id_(triggerFunction.id), loop_(tab.container().read(eventLoopProvider)) {
  // The constructor builds the widgets for both reading and editing and wires them;
  // showTriggerFunction() then fills them and picks which are visible. The event loop pointer is
  // fetched once into loop_, so the destructor can cancel a timer without going through the tab.
  setObjectName(QStringLiteral("triggerFunction.") + qs(id_));
  setProperty("editorRole", QStringLiteral("triggerCard"));
  // The selector names the editorRole property because QLabel is itself a QFrame and style sheets
  // pass down to children. A plain QFrame selector would draw the border around each label in the
  // card as well.
  setStyleSheet(QStringLiteral("QFrame[editorRole=\"triggerCard\"] { border: 1.5px solid rgba(148,163,184,0.5); "
                               "border-radius: 16px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  auto* header = new QHBoxLayout;
  auto* info = new QVBoxLayout;
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("triggerTitle"));
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  title_->setWordWrap(true);
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName(QStringLiteral("triggerName"));
  nameField_->setText(qs(triggerFunction.name));
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("triggerActionType"));
  type_->setMinimumWidth(40);
  ttFillTypes(type_);
  action_ = new QLabel(this);
  action_->setObjectName(QStringLiteral("triggerAction"));
  action_->setWordWrap(true);
  target_ = new QLabel(this);
  target_->setObjectName(QStringLiteral("triggerTarget"));
  target_->setWordWrap(true);
  info->addWidget(title_);
  info->addWidget(nameField_);
  info->addSpacing(8);
  info->addWidget(type_);
  info->addWidget(action_);
  info->addWidget(target_);
  header->addLayout(info, 1);
  delete_ = new QPushButton(this);
  delete_->setObjectName(QStringLiteral("deleteTriggerFunction"));
  delete_->setText(QStringLiteral("\u2715"));
  delete_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  addReason_ = new QPushButton(this);
  addReason_->setObjectName(QStringLiteral("addTriggerReason"));
  addReason_->setStyleSheet(QStringLiteral("QPushButton { background: #6366f1; color: white; border-radius: 6px; padding: 4px 10px; }"
                                           "QPushButton:disabled { background: rgba(99,102,241,0.5); }"));
  addReason_->setMinimumWidth(40);
  header->addWidget(delete_, 0, Qt::AlignTop);
  header->addWidget(addReason_, 0, Qt::AlignTop);
  column->addLayout(header);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: rgba(148,163,184,0.4);"));
  column->addWidget(divider);
  noReasons_ = new QLabel(this);
  noReasons_->setObjectName(QStringLiteral("noTriggerConditions"));
  noReasons_->setContentsMargins(8, 8, 8, 8);
  noReasons_->setWordWrap(true);
  column->addWidget(noReasons_);
  reasons_ = new QVBoxLayout;
  column->addLayout(reasons_);

  connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { onNameChanged(text); });
  // activated is emitted for a choice made by the user, not for setCurrentIndex(), so a redraw
  // does not write back to the engine. The empty name argument marks this as a change of type
  // alone.
  connect(type_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    updateTriggerFunction(tab_.engine(), id_, std::nullopt, static_cast<TriggerActionType>(type_->itemData(index).toInt()));
  });
  connect(delete_, &QPushButton::clicked, this, [this] { confirmDelete(); });
  connect(addReason_, &QPushButton::clicked, this, [this] {
    showAddReasonToTriggerFunctionAction(tab_.strategyId(), tab_.actionContext(), tab_.container(), tab_.engine(), id_);
  });
}

TriggerFunctionCard::~TriggerFunctionCard() {
  // A rename typed just before the card goes is dropped with it.
  if (nameTimer_) loop_->cancel(*nameTimer_);
}

// Waits for a pause in typing before it writes to the engine: each keystroke cancels the pending
// timer and starts a new 500 ms one. Letters typed at 0, 200 and 400 ms lead to one update, at 900
// ms, with the last text.
void TriggerFunctionCard::onNameChanged(const QString& text) {
  if (nameTimer_) loop_->cancel(*nameTimer_);
  std::weak_ptr<int> alive = alive_;
  const std::string name = toStd(text);
  nameTimer_ = loop_->schedule(std::chrono::milliseconds(500), [this, alive, name] {
    if (alive.expired()) return;
    // Cleared before the update, because showTriggerFunction() treats a set nameTimer_ as unsaved
    // typing and leaves the field alone. A redraw caused by the update should see the typing as
    // finished.
    nameTimer_.reset();
    updateTriggerFunction(tab_.engine(), id_, name, std::nullopt);
  });
}

// The name is copied for the question and the action, so the text the user agreed to is the one
// passed on even if the function is renamed while the box is open.
void TriggerFunctionCard::confirmDelete() {
  const Language l = tab_.language();
  const std::string name = name_;
  const QString question = l == Language::fr   ? qs("Êtes-vous sûr de vouloir supprimer la fonction de déclenchement \"" + name + "\" ?")
                           : l == Language::ru ? qs("Вы уверены, что хотите удалить функцию триггера \"" + name + "\"?")
                                               : qs("Are you sure you want to delete trigger function \"" + name + "\"?");
  TriggerFunctionsTab* tab = &tab_;
  const std::string id = id_;
  // The callback holds the tab and copied strings instead of this card. The card's token still
  // guards the question, so an answer given after the card has gone does nothing.
  ttConfirm(this, l, ttT(kTtDeleteTitle, l), question, alive_, [tab, id, name](bool yes) {
    if (yes) showDeleteTriggerFunctionAction(tab->actionContext(), tab->engine(), id, name);
  });
}

// Called on each refresh, for new and reused cards alike, so it must set every visible part again.
// Editing and reading widgets exist side by side and editMode switches between them, which keeps
// the field's content when the mode changes.
void TriggerFunctionCard::showTriggerFunction(const TriggerFunction& t, bool editMode, Language l) {
  name_ = t.name;
  title_->setText(qs(t.name));
  title_->setVisible(!editMode);
  nameField_->setVisible(editMode);
  nameField_->setPlaceholderText(ttT(kTtTriggerName, l));
  nameField_->setToolTip(ttT(kTtTriggerName, l));
  // A field being typed in keeps the user's text.
  if (!nameField_->hasFocus() && !nameTimer_ && nameField_->text() != qs(t.name)) nameField_->setText(qs(t.name));
  {
    const QSignalBlocker block(type_);
    // The row is found by enum value; a value missing from the box gives -1 and leaves the box
    // blank.
    type_->setCurrentIndex(type_->findData(static_cast<int>(t.actionType)));
  }
  type_->setVisible(editMode);
  type_->setToolTip(ttT(kTtActionType, l));
  action_->setText(ttT(kTtAction, l) + qs(std::string(enumName(t.actionType))));
  action_->setVisible(!editMode);
  target_->setVisible(t.reasonId.has_value());
  if (t.reasonId) target_->setText(ttT(kTtTarget, l) + qs(*t.reasonId));
  delete_->setVisible(editMode);
  delete_->setToolTip(ttT(kTtDelete, l));
  // Busy belongs to the whole builder and not to this card, so while it loads the add buttons of
  // the other cards are disabled and relabelled too.
  const bool busy = ttBusy(tab_.container());
  addReason_->setVisible(editMode);
  addReason_->setEnabled(!busy);
  addReason_->setText(busy ? ttT(kTtAddingReason, l) : QStringLiteral("+  ") + ttT(kTtAddReason, l));
  noReasons_->setText(ttT(kTtNoReasons, l));
  noReasons_->setVisible(t.reasons.empty());

  std::map<std::string, TriggerReasonCard*> next;
  int index = 0;
  for (const Reason& reason : t.reasons) {
    // Reason ids serve as keys for the cards, so a repeated id is drawn once, at its first place:
    // r1, r2, r1 gives two cards. The check comes before the lookup, or the repeat would create a
    // second card that byId_ cannot track.
    if (next.count(reason.id())) continue;
    TriggerReasonCard* card = nullptr;
    if (auto it = byId_.find(reason.id()); it != byId_.end()) {
      card = it->second;
      byId_.erase(it);
    } else {
      card = new TriggerReasonCard(tab_, id_, reason, this);
    }
    reasons_->removeWidget(card);
    reasons_->insertWidget(index++, card);
    card->showReason(reason, editMode, l);
    next[reason.id()] = card;
  }
  // These reasons have left the trigger function. As in the tab, deletion waits for the event
  // loop, since the redraw may have started in one of their own handlers.
  for (auto& [id, card] : byId_) {
    card->hide();
    card->deleteLater();
  }
  byId_ = std::move(next);
}

// ---- Reason card ----

TriggerReasonCard::TriggerReasonCard(TriggerFunctionsTab& tab, std::string triggerFunctionId, const Reason& reason,
                                     QWidget* parent)
    : QFrame(parent), tab_(tab), triggerFunctionId_(std::move(triggerFunctionId)), reasonId_(reason.id()),
      loop_(tab.container().read(eventLoopProvider)) {
  // Only ids are fixed for the card's lifetime. The reason itself is replaced by showReason() on
  // each redraw, and the handlers below read that latest copy.
  setObjectName(QStringLiteral("triggerReason.") + qs(reasonId_));
  setProperty("editorRole", QStringLiteral("triggerReason"));
  setStyleSheet(QStringLiteral("QFrame[editorRole=\"triggerReason\"] { border: 1.2px solid rgba(148,163,184,0.4); "
                               "border-radius: 12px; }"));
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 8, 8);
  outer->setSpacing(0);
  metBar_ = new QFrame(this);
  metBar_->setObjectName(QStringLiteral("metBar"));
  metBar_->setFixedWidth(5);
  outer->addWidget(metBar_);
  outer->addSpacing(5);
  auto* column = new QVBoxLayout;
  outer->addLayout(column, 1);
  auto* titleRow = new QHBoxLayout;
  remove_ = new QPushButton(QStringLiteral("\u2715"), this);
  remove_->setObjectName(QStringLiteral("removeTriggerReason"));
  remove_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  nameLabel_ = new QLabel(this);
  nameLabel_->setObjectName(QStringLiteral("triggerReasonTitle"));
  nameLabel_->setWordWrap(true);
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName(QStringLiteral("triggerReasonName"));
  nameField_->setMinimumWidth(40);
  nameField_->setText(qs(reason.reason()));
  addComposite_ = new QPushButton(this);
  addComposite_->setObjectName(QStringLiteral("addTriggerComposite"));
  addComposite_->setMinimumWidth(40);
  addComposite_->setStyleSheet(QStringLiteral("QPushButton { background: #6366f1; color: white; border-radius: 6px; padding: 3px 8px; }"
                                              "QPushButton:disabled { background: rgba(99,102,241,0.5); }"));
  expand_ = new QToolButton(this);
  expand_->setObjectName(QStringLiteral("expandTriggerReason"));
  expand_->setCheckable(true);
  expand_->setChecked(true);
  expand_->setArrowType(Qt::DownArrow);
  expand_->setAutoRaise(true);
  titleRow->addWidget(remove_);
  titleRow->addWidget(nameLabel_, 1);
  titleRow->addWidget(nameField_, 1);
  titleRow->addWidget(addComposite_);
  titleRow->addWidget(expand_);
  column->addLayout(titleRow);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("triggerReasonCount"));
  count_->setStyleSheet(QStringLiteral("color: rgba(148,163,184,0.9);"));
  column->addWidget(count_);
  body_ = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  enable_ = new ResponsiveSwitchRow(body_);
  enable_->setObjectName(QStringLiteral("triggerReasonEnable"));
  inversion_ = new QComboBox(body_);
  inversion_->setObjectName(QStringLiteral("triggerReasonInversion"));
  inversion_->setMinimumWidth(40);
  // Listed by hand, so the uninverted choice comes first. The enum value is kept as item data, as
  // in ttFillTypes(), and a new enum value would have to be added here.
  for (const InvertedType type : {InvertedType::isNotInverted, InvertedType::isInverted}) {
    inversion_->addItem(qs(std::string(enumName(type))), static_cast<int>(type));
  }
  bodyColumn->addWidget(enable_);
  bodyColumn->addWidget(inversion_);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(0);
  bodyColumn->addLayout(rows_);
  column->addWidget(body_);

  // Folding hides body_ with the switch, the inversion box and the rows, while the title and the
  // count stay visible. The state lives in this button alone, and it survives a refresh because
  // the card is reused.
  connect(expand_, &QToolButton::toggled, this, [this](bool open) {
    expand_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    body_->setVisible(open);
  });
  // Takes effect at once, without the question asked before a trigger function or a composite is
  // deleted.
  connect(remove_, &QPushButton::clicked, this,
          [this] { removeReasonFromTriggerFunction(tab_.engine(), reasonId_, triggerFunctionId_); });
  // reason_ is empty until the first showReason(), hence the test. One of the two last arguments
  // is filled and the other left empty, so the switch and the inversion box each report their own
  // change.
  enable_->onToggled([this](bool on) {
    if (reason_) updateTriggerFunctionReason(tab_.engine(), triggerFunctionId_, *reason_, on, std::nullopt);
  });
  connect(inversion_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || !reason_) return;
    updateTriggerFunctionReason(tab_.engine(), triggerFunctionId_, *reason_, std::nullopt,
                                static_cast<InvertedType>(inversion_->itemData(index).toInt()));
  });
  connect(addComposite_, &QPushButton::clicked, this, [this] {
    showAddCompositeToTriggerFunctionAction(tab_.strategyId(), tab_.actionContext(), tab_.container(), tab_.engine(),
                                            reasonId_, triggerFunctionId_);
  });
  connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { onNameChanged(text); });
}

TriggerReasonCard::~TriggerReasonCard() {
  // The timer's callback captures this, so a pending rename is cancelled with the card.
  if (nameTimer_) loop_->cancel(*nameTimer_);
}

// The same 500 ms pause as for the function's name. The reason to rename is read when the timer
// fires, not when the key is pressed, so changes shown in between, such as a new inversion, are
// part of what is stored.
void TriggerReasonCard::onNameChanged(const QString& text) {
  if (nameTimer_) loop_->cancel(*nameTimer_);
  std::weak_ptr<int> alive = alive_;
  const std::string name = toStd(text);
  nameTimer_ = loop_->schedule(std::chrono::milliseconds(500), [this, alive, name] {
    if (alive.expired()) return;
    nameTimer_.reset();
    // Typing that ends where it began, such as adding a letter and deleting it again, stops here
    // without touching the engine.
    if (!reason_ || reason_->reason() == name) return;
    // Renamed inside the trigger function, through the engine only.
    Reason::Changes changes;
    changes.reason = name;
    const Reason renamed = reason_->copyWith(changes);
    ReasonString::Fields oldFields, newFields;
    // One loop fills both records, the current reason and the renamed copy, from the same list of
    // fields. A field added here is thereby set in both, and the two cannot come to differ by a
    // forgotten line.
    for (auto [fields, from] : {std::pair{&oldFields, reason_.get()}, std::pair{&newFields, &renamed}}) {
      fields->id = from->id();
      fields->reason = from->reason();
      fields->category = from->category();
      fields->isEnable = from->isEnable();
      fields->invertedType = from->invertedType();
      fields->dealTicketId = from->dealTicketId();
      fields->closePercentage = from->closePercentage();
      fields->moveToBreakevenOnPartialClose = from->moveToBreakevenOnPartialClose();
    }
    // The new value goes first and the old one second. Both have the same type, so swapping them
    // would compile without a warning.
    tab_.engine().conditionParser().updateReasonInTriggerFunctionString(ReasonString(newFields), ReasonString(oldFields),
                                                                        triggerFunctionId_);
  });
}

void TriggerReasonCard::showReason(const Reason& reason, bool editMode, Language l) {
  // Keeps a copy of its own, because the handlers and the rename timer use the reason long after
  // the caller's reference may have ended.
  reason_ = std::make_shared<const Reason>(reason);
  const bool met = ttReasonMet(tab_.engine(), reason);
  // Restyling makes Qt work out the style anew, and this runs on each refresh, so the bar is
  // touched only when the outcome differs from the one last drawn.
  if (met_ != met) {
    met_ = met;
    metBar_->setProperty("met", met);
    metBar_->setStyleSheet(met ? QStringLiteral("background: #22c55e; border-radius: 2px;")
                               : QStringLiteral("background: #ef4444; border-radius: 2px;"));
  }
  nameLabel_->setText(qs(reason.reason()));
  nameLabel_->setVisible(!editMode);
  nameField_->setVisible(editMode);
  // A refresh can arrive while the user types. The field is overwritten only when it has no focus,
  // no rename is pending and the text really differs, which also keeps the cursor in place.
  if (!nameField_->hasFocus() && !nameTimer_ && nameField_->text() != qs(reason.reason())) {
    nameField_->setText(qs(reason.reason()));
  }
  remove_->setVisible(editMode);
  remove_->setToolTip(ttT(kTtRemoveReason, l));
  const bool busy = ttBusy(tab_.container());
  addComposite_->setVisible(editMode);
  addComposite_->setEnabled(!busy);
  addComposite_->setText(busy ? ttT(kTtAddingCondition, l) : QStringLiteral("+ ") + ttT(kTtAddCondition, l));
  const std::size_t n = reason.compositeConditions().size();
  // The Russian wording puts the number after the noun and so needs no plural form: 1 gives
  // "Условий: 1". In English 1 gives "1 condition" and 2 gives "2 conditions".
  const bool one = pluralCategory(l, static_cast<std::int64_t>(n)) == PluralCategory::one;
  count_->setText(l == Language::ru ? QStringLiteral("Условий: %1").arg(n)
                                    : (one ? QStringLiteral("%1 condition") : QStringLiteral("%1 conditions")).arg(n));
  enable_->setVisible(editMode);
  enable_->setTitle(ttT(kTtEnableReason, l));
  enable_->setChecked(reason.isEnable());
  inversion_->setVisible(editMode);
  {
    const QSignalBlocker block(inversion_);
    inversion_->setCurrentIndex(inversion_->findData(static_cast<int>(reason.invertedType())));
  }

  std::map<std::string, TriggerCompositeRow*> next;
  int index = 0;
  for (const auto& composite : reason.compositeConditions()) {
    // Null entries have no id to key a row by and are passed over, and a repeated id is drawn
    // once, at its first place.
    if (!composite || next.count(composite->id())) continue;
    TriggerCompositeRow* row = nullptr;
    if (auto it = byId_.find(composite->id()); it != byId_.end()) {
      row = it->second;
      byId_.erase(it);
    } else {
      // The row's parent is body_ and not the card, so folding the card hides it along with the
      // other details.
      row = new TriggerCompositeRow(tab_, triggerFunctionId_, reasonId_, *composite, body_);
    }
    rows_->removeWidget(row);
    rows_->insertWidget(index++, row);
    // Whether the composite is met is worked out here and passed in. The row itself does not ask
    // the engine about candles, so its mark changes only through a refresh.
    row->showComposite(*composite, ttCompositeMet(tab_.engine(), *composite), editMode);
    next[composite->id()] = row;
  }
  for (auto& [id, row] : byId_) {
    row->hide();
    row->deleteLater();
  }
  byId_ = std::move(next);
}

// ---- Composite row ----

TriggerCompositeRow::TriggerCompositeRow(TriggerFunctionsTab& tab, std::string triggerFunctionId, std::string reasonId,
                                         const CompositeCondition& composite, QWidget* parent)
    : QFrame(parent), tab_(tab), triggerFunctionId_(std::move(triggerFunctionId)), reasonId_(std::move(reasonId)),
      compositeId_(composite.id()) {
  setObjectName(QStringLiteral("triggerComposite.") + qs(compositeId_));
  setProperty("editorRole", QStringLiteral("triggerComposite"));
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("compositeTitle"));
  title_->setWordWrap(true);
  title_->setMinimumWidth(0);
  // Lets the title give way and wrap instead of forcing the row's width, which matters because the
  // status mark is shown or hidden according to that width.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("compositeStatus"));
  row->addWidget(title_, 1);
  row->addWidget(status_, 0);
  setMinimumWidth(0);
}

TriggerCompositeRow::~TriggerCompositeRow() = default;

// Uses isHidden() and not isVisible(), which is also false while a parent is hidden. The answer is
// thus the row's own decision, even inside a folded card.
bool TriggerCompositeRow::showsStatusIcon() const { return !status_->isHidden(); }

void TriggerCompositeRow::showComposite(const CompositeCondition& composite, bool met, bool editMode) {
  editMode_ = editMode;
  title_->setText(qs(composite.name()));
  if (met_ != met) {
    met_ = met;
    setProperty("met", met);
    status_->setText(met ? QStringLiteral("\u2714") : QStringLiteral("\u25CB"));
    status_->setStyleSheet(met ? QStringLiteral("color: #22c55e;") : QStringLiteral("color: rgba(148,163,184,0.9);"));
    setStyleSheet(met ? QStringLiteral("QFrame[editorRole=\"triggerComposite\"] { background: rgba(34,197,94,0.08); "
                                       "border: 1.2px solid rgba(34,197,94,0.25); border-radius: 10px; }")
                      : QStringLiteral("QFrame[editorRole=\"triggerComposite\"] { background: rgba(148,163,184,0.08); "
                                       "border: 1.2px solid rgba(148,163,184,0.4); border-radius: 10px; }"));
  }
  // Set here and in resizeEvent(), because either a redraw or a new width may come last.
  status_->setVisible(compositeRowShowsStatusIcon(width()));
}

void TriggerCompositeRow::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  status_->setVisible(compositeRowShowsStatusIcon(width()));
}

// A negative offset moves the content left. At -30 the margins become 12 - 30 = -18 and 12 + 30 =
// 42; their sum stays 24, so the text keeps its width and does not wrap anew during the drag.
void TriggerCompositeRow::setOffset(int offset) {
  offset_ = offset;
  // The row's content slides with the drag; red shows behind it.
  layout()->setContentsMargins(12 + offset, 12, 12 - offset, 12);
  setProperty("swiping", offset != 0);
}

void TriggerCompositeRow::mousePressEvent(QMouseEvent* event) {
  // pressAt_ marks a gesture in progress. Other buttons leave it unset, and moves and releases
  // without it go to the base class.
  if (event->button() == Qt::LeftButton) pressAt_ = event->position().toPoint();
  QFrame::mousePressEvent(event);
}

void TriggerCompositeRow::mouseMoveEvent(QMouseEvent* event) {
  // Sliding needs a press that began on this row, edit mode and the left button still held.
  // Outside edit mode the row stays still but can be clicked.
  if (!pressAt_ || !editMode_ || !(event->buttons() & Qt::LeftButton)) return QFrame::mouseMoveEvent(event);
  // Towards the start only.
  setOffset(std::min(0, event->position().toPoint().x() - pressAt_->x()));
}

// Decides between delete, slide back and click. In a row 300 wide the limit is 300 * 0.4 = 120, so
// a drag of 121 to the left asks for deletion and one of 120 slides back. A total movement below 6
// counts as a click: 3 across and 2 down (5) opens the editor, 3 and 3 (6) does not.
void TriggerCompositeRow::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressAt_ || event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
  const int dx = event->position().toPoint().x() - pressAt_->x();
  const int moved = (event->position().toPoint() - *pressAt_).manhattanLength();
  // The gesture ends before a dialog can open, so later mouse moves do not go on dragging the row.
  pressAt_.reset();
  if (editMode_ && -dx > width() * 0.4) {
    // Returns without resetting the offset, so the row stays aside while the question is open; the
    // answer brings it back.
    confirmDelete();
    return;
  }
  setOffset(0);
  if (moved < 6) edit();
}

// Unlike the card's question, this callback uses the row itself, to slide it back and to read its
// ids, so the row must still exist when the answer comes.
void TriggerCompositeRow::confirmDelete() {
  const Language l = tab_.language();
  TriggerFunctionsTab* tab = &tab_;
  std::weak_ptr<int> alive = alive_;
  ttConfirm(this, l, ttT(kTtConfirm, l), ttT(kTtConfirmDelete, l), alive_,
            [this, tab, alive](bool yes) {
              if (alive.expired()) return;
              setOffset(0);  // the row comes back; a confirmed delete removes it once stored
              if (!yes) return;
              showDeleteCompositeInTriggerFunctionAction(tab->strategyId(), tab->actionContext(), tab->container(),
                                                         tab->engine(), compositeId_, reasonId_, triggerFunctionId_);
            });
}

// Edits the engine's current copy, looked up by the three ids, and not the data last drawn.
// Nothing happens if the composite is no longer there, the host offers no editor, or the editor
// returns nothing.
void TriggerCompositeRow::edit() {
  const auto stored = triggerFunctionComposite(tab_.engine(), triggerFunctionId_, reasonId_, compositeId_);
  if (!stored || !tab_.host().editComposite) return;
  std::weak_ptr<int> alive = alive_;
  const EditorActionContext context = tab_.actionContext();
  TriggerFunctionsTab* tab = &tab_;
  // The ids, the tab pointer and the context are copied before the editor opens. A refresh while
  // it is open can delete this row, so no member may be read after editComposite() returns.
  const std::string reasonId = reasonId_;
  const std::string triggerFunctionId = triggerFunctionId_;
  const auto edited = tab_.host().editComposite(this, *stored);
  if (!edited) return;
  EditorActionContext rowContext = context;
  // When the row has gone meanwhile, the edit is still handed on, but with the context's `shown`
  // emptied, as there is no longer a row on screen behind it.
  if (alive.expired()) rowContext.shown = {};
  showEditCompositeInTriggerFunctionAction(tab->strategyId(), rowContext, tab->container(), tab->engine(), *edited,
                                           reasonId, triggerFunctionId);
}

// ---- Add dialog ----

AddTriggerFunctionDialog::AddTriggerFunctionDialog(Language language, std::function<std::int64_t()> nowMs, QWidget* parent)
    : QDialog(parent), language_(language), nowMs_(std::move(nowMs)) {
  setObjectName(QStringLiteral("addTriggerFunctionDialog"));
  setWindowTitle(ttT(kTtDialogTitle, language));
  auto* column = new QVBoxLayout(this);
  auto* title = new QLabel(ttT(kTtDialogTitle, language), this);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  column->addWidget(title);
  column->addWidget(new QLabel(ttT(kTtName, language), this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("triggerFunctionName"));
  column->addWidget(name_);
  nameError_ = new QLabel(this);
  nameError_->setObjectName(QStringLiteral("nameError"));
  nameError_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  // Both error labels start hidden and take up no space until tryAccept() has something to say.
  nameError_->hide();
  column->addWidget(nameError_);
  column->addSpacing(16);
  column->addWidget(new QLabel(ttT(kTtActionType, language), this));
  type_ = new QComboBox(this);
  type_->setObjectName(QStringLiteral("triggerFunctionType"));
  ttFillTypes(type_);
  type_->setCurrentIndex(-1);  // no preselected type
  column->addWidget(type_);
  typeError_ = new QLabel(this);
  typeError_->setObjectName(QStringLiteral("typeError"));
  typeError_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  typeError_->hide();
  column->addWidget(typeError_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(ttT(kTtCancel, language), this);
  cancel->setObjectName(QStringLiteral("cancelTriggerFunction"));
  auto* add = new QPushButton(ttT(kTtAddButton, language), this);
  add->setObjectName(QStringLiteral("confirmTriggerFunction"));
  add->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Goes through tryAccept() and not straight to accept(), so invalid input keeps the dialog open
  // with what was typed. Being the default button, it is also reached with Enter.
  connect(add, &QPushButton::clicked, this, [this] { tryAccept(); });
  setMinimumWidth(360);
}

void AddTriggerFunctionDialog::tryAccept() {
  const std::string name = toStd(name_->text());
  std::optional<TriggerActionType> type;
  // No selection is index -1 and leaves `type` empty. Reading currentData() without this test
  // would turn the missing value into 0 and pass it off as a chosen type.
  if (type_->currentIndex() >= 0) type = static_cast<TriggerActionType>(type_->currentData().toInt());
  const auto nameError = validateTriggerFunctionName(name, language_);
  const auto typeError = validateTriggerActionType(type, language_);
  // Both checks have run by now, so a missing name and a missing type are reported together.
  // Visibility is set either way, which clears a message from an earlier attempt once its field is
  // in order.
  nameError_->setVisible(nameError.has_value());
  if (nameError) nameError_->setText(qs(*nameError));
  typeError_->setVisible(typeError.has_value());
  if (typeError) typeError_->setText(qs(*typeError));
  if (nameError || typeError) return;
  // Must come before accept(), whose accepted signal makes the tab read the result. The time is
  // taken now, not when the dialog opened. Dereferencing `type` relies on the validator returning
  // an error for an empty choice.
  result_ = newTriggerFunction(name, *type, nowMs_());
  accept();
}

}  // namespace zedevid
