/*
 * Builds the form for a condition's advanced fields and turns its widgets back into a record on
 * request. The widgets themselves hold the edits, except for the choice between the two window
 * modes, which lives in allCandles_; renderWindow carries that flag and the window checkbox over
 * to visibility and button state. The composite dialog opens this form on its own working copy,
 * writes each accepted record into that copy and redraws the badges from the same record. The
 * functions that run the dialogs read the result after exec returns Accepted and give an empty
 * optional otherwise.
 */
#include "app/features/strategy_editor/presentation/base_parameters_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"

namespace zedevid {

namespace {

// Picks one of three UTF-8 texts; a language other than French or Russian gets the English one.
QString bpText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// Makes a narrow centred field that takes digits alone. The validator also accepts empty text, so
// whoever reads the field must cope with a blank, which shows the hint.
QLineEdit* digitsField(const QString& text, const QString& hint, QWidget* parent, const char* name) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(QString::fromLatin1(name));
  field->setPlaceholderText(hint);
  field->setAlignment(Qt::AlignCenter);
  field->setFixedWidth(80);
  // Digits only: no sign, no point.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  return field;
}

// Turns a stored number into field text. An absent, zero or negative value gives a blank, so the
// field shows its hint instead: a shift of 0 appears as the grey "0", a shift of 3 as a typed "3".
QString positive(const std::optional<std::int64_t>& value) {
  return value && *value >= 1 ? QString::number(*value) : QString();
}

// The style is tied to the object name, so the border goes to the frame and not to the labels and
// fields inside it.
QFrame* card(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName("advancedCard");
  frame->setStyleSheet(QStringLiteral("#advancedCard { border: 1px solid rgba(128,128,128,90); border-radius: 12px; }"));
  return frame;
}

}  // namespace

// Fills each widget from the given record and keeps no reference to it. The initial window state
// is settled first and its signal connected afterwards; the closing renderWindow then brings
// visibility in line.
BaseParametersDialog::BaseParametersDialog(const BaseConditionParameters& given, Language language, QWidget* parent)
    : QDialog(parent), language_(language), allCandles_(given.alwaysOccurredOnXPeriods) {
  setObjectName("baseParametersDialog");
  const Language l = language;
  setWindowTitle(bpText(l, "Advanced Properties", "Propriétés avancées", "Расширенные свойства"));
  auto* column = new QVBoxLayout(this);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("\u2699 <b>%1</b>").arg(windowTitle().toHtmlEscaped()), this);
  column->addWidget(title);

  auto* invertCard = card(this);
  auto* invertColumn = new QVBoxLayout(invertCard);
  invert_ = new QCheckBox(bpText(l, "Invert Condition (NOT)", "Inverser la condition (NON)", "Инвертировать условие (НЕ)"), invertCard);
  invert_->setObjectName("advancedInvert");
  invert_->setChecked(given.isOpposite);
  invertColumn->addWidget(invert_);
  invertColumn->addWidget(new QLabel(bpText(l, "Triggers when condition is FALSE instead of TRUE",
                                            "Se déclenche lorsque la condition est FAUSSE au lieu de VRAIE",
                                            "Срабатывает, когда условие ЛОЖНО вместо ИСТИННО"),
                                     invertCard));
  column->addWidget(invertCard);

  auto* shiftCard = card(this);
  auto* shiftRow = new QHBoxLayout(shiftCard);
  shiftRow->addWidget(new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(
                                     bpText(l, "Candle Offset (Shift Back)", "Décalage de bougie (recul)", "Смещение свечи (сдвиг назад)"),
                                     bpText(l, "0 = Current bar, 1 = Previous bar", "0 = Bougie actuelle, 1 = Bougie précédente",
                                            "0 = Текущий бар, 1 = Предыдущий бар")),
                                 shiftCard),
                      1);
  // A shift below 1 starts blank rather than as "0"; the hint says what a blank stands for.
  shift_ = digitsField(positive(given.previousIndex), QStringLiteral("0"), shiftCard, "advancedShift");
  shiftRow->addWidget(shift_);
  column->addWidget(shiftCard);

  auto* windowCard = card(this);
  auto* windowColumn = new QVBoxLayout(windowCard);
  window_ = new QCheckBox(bpText(l, "Evaluate over past candles", "Évaluer sur les bougies passées", "Оценивать по прошлым свечам"),
                          windowCard);
  window_->setObjectName("advancedWindow");
  windowColumn->addWidget(window_);
  auto* windowHint = new QLabel(bpText(l, "Check condition across a window of past candles instead of just the current one",
                                       "Vérifier la condition sur une fenêtre de bougies passées au lieu de la seule bougie actuelle",
                                       "Проверять условие в окне прошлых свечей вместо только текущей"),
                                windowCard);
  windowHint->setWordWrap(true);
  windowColumn->addWidget(windowHint);
  windowFields_ = new QWidget(windowCard);
  auto* fields = new QVBoxLayout(windowFields_);
  fields->setContentsMargins(0, 0, 0, 0);
  auto* periodRow = new QHBoxLayout;
  periodRow->addWidget(new QLabel(bpText(l, "Lookback Window (Candles)", "Fenêtre d'historique (bougies)", "Окно анализа (свечи)"),
                                  windowFields_),
                       1);
  // The window counts as in use when any one of its three fields is set, not just the length. A
  // record with no length but an occurrence count of 2 therefore opens with the window on.
  const bool windowStartsOn = given.period.value_or(0) >= 1 || given.alwaysOccurredOnXPeriods || given.yTime.value_or(0) >= 1;
  // A length of at least 1 is shown as stored. Without one, the field starts at 5 if another
  // window field turned the window on, and blank if the window is off. For instance no length with
  // "all candles" set shows 5, and an entirely unset record shows only the hint.
  period_ = digitsField(given.period.value_or(0) >= 1 ? QString::number(*given.period) : windowStartsOn ? QStringLiteral("5") : QString(),
                        QStringLiteral("5"), windowFields_, "advancedPeriod");
  periodRow->addWidget(period_);
  fields->addLayout(periodRow);
  auto* choice = new QHBoxLayout;
  atLeast_ = new QPushButton(bpText(l, "At least X times", "Au moins X fois", "Не менее X раз"), windowFields_);
  atLeast_->setObjectName("advancedAtLeast");
  all_ = new QPushButton(bpText(l, "All candles", "Toutes les bougies", "Все свечи подряд"), windowFields_);
  all_->setObjectName("advancedAllCandles");
  // The two buttons act as an exclusive pair without a button group. A checkable button flips its
  // own state when clicked, so a click on the chosen one would leave both unset; the handlers set
  // allCandles_ and let renderWindow put both states right.
  for (auto* b : {atLeast_, all_}) b->setCheckable(true);
  connect(atLeast_, &QPushButton::clicked, this, [this] {
    allCandles_ = false;
    renderWindow();
  });
  connect(all_, &QPushButton::clicked, this, [this] {
    allCandles_ = true;
    renderWindow();
  });
  choice->addWidget(atLeast_);
  choice->addWidget(all_);
  fields->addLayout(choice);
  allNote_ = new QLabel(bpText(l, "Must remain continuously true without interruption", "Doit rester continuellement vraie sans interruption",
                               "Должно оставаться истинным непрерывно без прерываний"),
                        windowFields_);
  allNote_->setObjectName("advancedAllNote");
  fields->addWidget(allNote_);
  // The label and field of the occurrence count share one container, so that renderWindow can hide
  // them together in "all candles" mode.
  minFields_ = new QWidget(windowFields_);
  auto* minRow = new QHBoxLayout(minFields_);
  minRow->setContentsMargins(0, 0, 0, 0);
  minRow->addWidget(new QLabel(QStringLiteral("%1<br><small>%2</small>")
                                   .arg(bpText(l, "Min Occurrences", "Occurrences minimales", "Мин. количество совпадений"),
                                        bpText(l, "e.g. 2 times in window", "ex. 2 fois dans la fenêtre", "напр. 2 раза в окне")),
                               minFields_),
                    1);
  yTime_ = digitsField(positive(given.yTime), QStringLiteral("1"), minFields_, "advancedYTime");
  minRow->addWidget(yTime_);
  fields->addWidget(minFields_);
  windowColumn->addWidget(windowFields_);
  column->addWidget(windowCard);
  // Set before the connection below is made. With the handler already attached, a given length of
  // 1 would pass through setWindow and be replaced by 5 while the dialog is still opening.
  window_->setChecked(windowStartsOn);
  connect(window_, &QCheckBox::toggled, this, [this](bool on) { setWindow(on); });

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* cancel = new QPushButton(bpText(l, "Cancel", "Annuler", "Отмена"), this);
  cancel->setObjectName("advancedCancel");
  auto* save = new QPushButton(bpText(l, "Save", "Enregistrer", "Сохранить"), this);
  save->setObjectName("advancedSave");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(cancel);
  actions->addWidget(save);
  column->addLayout(actions);
  setFixedWidth(440);
  // The checkbox was set without its handler, so visibility and the pair of buttons are brought in
  // line here for the first time.
  renderWindow();
}

// Answers the user's switching of the window. Turning it on makes sure there is a usable length;
// turning it off leaves the texts as they are, so they come back when it is turned on again.
void BaseParametersDialog::setWindow(bool on) {
  if (on) {
    bool ok = false;
    const qlonglong length = period_->text().toLongLong(&ok);
    // A blank, a number too large for 64 bits, 0 and 1 all become 5; 2 and above stay. Text that
    // overflows clears ok, so it takes the same path as a blank.
    if (!ok || length <= 1) period_->setText(QStringLiteral("5"));
  }
  renderWindow();
}

// Derives the whole look of the window card from the checkbox and allCandles_. It changes no text
// and no flag, so it can be called after any change, in any order and more than once.
void BaseParametersDialog::renderWindow() {
  const bool on = window_->isChecked();
  windowFields_->setVisible(on);
  atLeast_->setChecked(!allCandles_);
  all_->setChecked(allCandles_);
  allNote_->setVisible(allCandles_);
  minFields_->setVisible(!allCandles_);
}

// Reads the widgets as they stand at the call and leaves them unchanged. The texts go to buildFrom
// unparsed, those of hidden fields included, together with the two flags that say whether the
// window and the "all candles" mode are on.
BaseConditionParameters BaseParametersDialog::record() const {
  return BaseConditionParameters::buildFrom(window_->isChecked(), allCandles_, invert_->isChecked(), toStd(period_->text()),
                                            toStd(yTime_->text()), toStd(shift_->text()));
}

std::optional<BaseConditionParameters> showBaseParametersDialog(QWidget* parent, const BaseConditionParameters& given,
                                                                Language language) {
  BaseParametersDialog dialog(given, language, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Must be read while the dialog still exists: the record comes straight from its widgets, which
  // go when this function returns.
  return dialog.record();
}

// Creates only the empty row; showFor fills it. The layout must stay a QHBoxLayout, because
// showFor casts it to that type without a check.
ConditionAdvancedBadges::ConditionAdvancedBadges(QWidget* parent) : QWidget(parent) {
  setObjectName("advancedBadges");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 8, 0, 0);
  row->setSpacing(6);
}

// Rebuilds the whole row from the five fields, so it can be called again after each edit without
// old chips piling up.
void ConditionAdvancedBadges::showFor(const BaseConditionParameters& p, Language language) {
  auto* row = static_cast<QHBoxLayout*>(layout());
  // takeAt hands over the layout item but not the widget it points to, so both are deleted. The
  // stretch at the end has no widget, and deleting a null pointer does nothing.
  while (auto* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto badges = advancedBadges(p.isOpposite, p.previousIndex, p.period, p.yTime, p.alwaysOccurredOnXPeriods, language);
  for (const auto& badge : badges) {
    auto* chip = new QLabel(qs(badge.text), this);
    chip->setObjectName(QStringLiteral("badge_") + qs(badge.kind));
    // Red marks an inversion and indigo a shift; whatever other kind advancedBadges returns is
    // teal.
    const QString colour = badge.kind == "inverted" ? QStringLiteral("239,68,68")
                           : badge.kind == "shifted" ? QStringLiteral("99,102,241")
                                                     : QStringLiteral("20,184,166");
    // A single arg fills both places, since it replaces every occurrence of %1: the same colour
    // serves as a faint background and a stronger border.
    chip->setStyleSheet(QStringLiteral("padding: 2px 6px; border-radius: 6px; background: rgba(%1,30); border: 1px solid rgba(%1,90);")
                            .arg(colour));
    row->addWidget(chip);
    // A child made after its parent is on screen starts hidden, and a layout gives hidden widgets
    // no room.
    chip->show();
  }
  // Keeps the chips to the left. It is taken out with them by the loop above at the next call.
  row->addStretch();
  setVisible(!badges.empty());
}

// Works on current_, a copy of the given composite, so closing the dialog leaves the caller's
// object as it was.
CompositeParametersDialog::CompositeParametersDialog(const CompositeConditionString& composite, Language language,
                                                     QWidget* parent)
    : QDialog(parent), current_(composite) {
  setObjectName("compositeParametersDialog");
  const Language l = language;
  setWindowTitle(bpText(l, "CompositeCondition of '%1'", "Condition composite de '%1'", "Составное условие '%1'").arg(qs(composite.name())));
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel(bpText(l, "Type: %1", "Type : %1", "Тип: %1").arg(qs(composite.name())), this));
  auto* advanced = new QPushButton(QStringLiteral("\u2699 ") + bpText(l, "Advanced Properties", "Propriétés avancées", "Расширенные свойства"), this);
  advanced->setObjectName("compositeAdvanced");
  column->addWidget(advanced, 0, Qt::AlignLeft);
  badges_ = new ConditionAdvancedBadges(this);
  column->addWidget(badges_);
  badges_->showFor(BaseConditionParameters::of(current_), l);
  // The record is read from current_ at the click, so a second visit starts from what the first
  // one accepted. Cancelling the inner dialog yields nothing and skips both the update and the
  // badges.
  connect(advanced, &QPushButton::clicked, this, [this, l] {
    if (auto result = showBaseParametersDialog(this, BaseConditionParameters::of(current_), l)) {
      // applyTo returns a new composite rather than changing the old one in place, hence the
      // assignment.
      current_ = result->applyTo(current_);
      badges_->showFor(*result, l);
    }
  });
  column->addStretch();
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* close = new QPushButton(bpText(l, "Close", "Fermer", "Закрыть"), this);
  close->setObjectName("compositeParametersClose");
  auto* apply = new QPushButton(bpText(l, "Apply", "Appliquer", "Применить"), this);
  apply->setObjectName("compositeParametersApply");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(close);
  actions->addWidget(apply);
  column->addLayout(actions);
  resize(480, 260);
}

// Blocks until the dialog closes. current() returns a reference into the dialog, and the returned
// optional takes its own copy before the dialog is destroyed.
std::optional<CompositeConditionString> CompositeParametersDialog::edit(QWidget* parent, const CompositeConditionString& composite,
                                                                        Language language) {
  CompositeParametersDialog dialog(composite, language, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.current();
}

}  // namespace zedevid
