/*
 * Edits one atomic condition on a working copy, which reaches the caller only when the dialog is
 * accepted. The constructor asks the engine's parser what the stored row is and which inputs it
 * takes, then shows either a dedicated panel or one plain control per input. Panels report changes
 * through setWorking, which redraws them and the header from the new copy, while the plain
 * controls write their own parameter straight into that copy. Typed number fields also record per
 * key whether their text was refused, and a single refusal is enough to disable Apply.
 */
#include "app/features/strategy_editor/presentation/atomic_parameters_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/base_condition_parameters.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/presentation/base_parameters_dialog.h"
#include "app/features/strategy_editor/presentation/composite_reference_parameters_editor.h"
#include "app/features/strategy_editor/presentation/condition_selection_dialog.h"
#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// Any language other than French and Russian gets the English text. The literals are decoded as
// UTF-8, which the accented and Cyrillic strings need.
QString apTx(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

QString apDealDirectionLabel(DealDirection d, Language l) {
  switch (d) {
    case DealDirection::BUY: return apTx(l, "Holding Buy (Long)", "Détention Achat (Long)", "Удержание покупки (Long)");
    case DealDirection::SELL: return apTx(l, "Holding Sell (Short)", "Détention Vente (Short)", "Удержание продажи (Short)");
    case DealDirection::NO_DEAL:
      return apTx(l, "No Open Trade (Flat)", "Aucune position ouverte (Flat)", "Нет открытых сделок (Flat)");
  }
  // Reached only by a value outside the three enumerators; it gives an empty label.
  return {};
}

// The raw input key serves as the caption, so it is not translated.
QLabel* apFieldLabel(const std::string& name, QWidget* parent) { return new QLabel(qs(name), parent); }

}  // namespace

// Falls back to the stored name and an empty input list when there is no engine or the parser
// builds nothing. Callers therefore always get a kind to choose an editor by, and a generic editor
// then simply has no controls to draw.
std::pair<std::string, std::vector<InputAtomicCondition>> AtomicParametersDialog::liveConditionOf(
    const TradeController* engine, const AtomicConditionsString& row) {
  if (engine == nullptr) return {row.name(), {}};
  // Building a condition to read its kind and inputs leaves the engine's rules as they are; the
  // builder is only declared on the mutable parser. The condition is never evaluated.
  auto condition = const_cast<TradeController*>(engine)->conditionParser().getAtomicConditions(row);
  if (!condition) return {row.name(), {}};
  return {condition->name(), condition->createDefaultInputs()};
}

// The stored id is text, so it is trimmed and read as an integer before being matched: " 3 " finds
// the target whose indicatorId is 3. Text that is no number and an id that matches no target both
// end in the unknown label, which quotes the stored text as it was.
QString AtomicParametersDialog::indicatorText(const TradeController* engine, const std::string& stored, Language l) {
  if (const auto id = tryParseInt(trim(stored))) {
    for (const auto& choice : ConditionSelectionDialog::targetsOf(engine)) {
      if (choice.target.indicatorId == *id) return qs(choice.label);
    }
  }
  return apTx(l, "Unknown Indicator (%1)", "Indicateur inconnu (%1)", "Неизвестный индикатор (%1)").arg(qs(stored));
}

AtomicParametersDialog::AtomicParametersDialog(const AtomicConditionsString& condition, const TradeController* engine,
                                               std::string compositeName, Language language, AtomicDialogHooks hooks,
                                               QWidget* parent)
    : QDialog(parent), working_(condition), engine_(engine), compositeName_(std::move(compositeName)),
      language_(language), hooks_(std::move(hooks)) {
  setObjectName("atomicParametersDialog");
  const Language l = language;
  // This has to run before the editor is chosen and before the generic controls are built, since
  // both work from the live kind and its inputs.
  auto [liveKind, inputs] = liveConditionOf(engine, condition);
  liveKind_ = std::move(liveKind);
  inputs_ = std::move(inputs);
  kind_ = atomicEditorFor(liveKind_, condition.name());

  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  content->setObjectName("atomicParametersContent");
  content->setFixedWidth(500);
  auto* column = new QVBoxLayout(content);
  type_ = new QLabel(content);
  type_->setObjectName("atomicParametersType");
  type_->setAlignment(Qt::AlignCenter);
  type_->setWordWrap(true);
  column->addWidget(type_);

  column->addWidget(new QLabel(apTx(l, "Condition Name", "Nom de la condition", "Название условия"), content));
  auto* label = new QLineEdit(qs(condition.customLabel().value_or("")), content);
  label->setObjectName("atomicParametersLabel");
  label->setPlaceholderText(apTx(l, "Optional", "Facultatif", "Необязательно"));
  // textEdited fires for the user's typing only, so filling in the stored label does not count as
  // a change. The header is refreshed because the title and type line show the label of the
  // working copy.
  connect(label, &QLineEdit::textEdited, this, [this](const QString& text) {
    working_ = withCustomLabel(working_, toStd(text));
    refreshHeader();
  });
  column->addWidget(label);

  auto* advanced = new QPushButton(QStringLiteral("\u2699 ") + apTx(l, "Advanced Properties", "Propriétés avancées",
                                                                  "Расширенные свойства"),
                                   content);
  advanced->setObjectName("atomicParametersAdvanced");
  connect(advanced, &QPushButton::clicked, this, [this] {
    // A cancelled dialog returns nothing and leaves the copy and the badges alone. An accepted one
    // is applied to working_ as it is now, not to the condition the dialog was opened with, so
    // other edits made meanwhile survive.
    if (auto result = showBaseParametersDialog(this, BaseConditionParameters::of(working_), language_)) {
      working_ = result->applyTo(working_);
      badges_->showFor(BaseConditionParameters::of(working_), language_);
    }
  });
  column->addWidget(advanced, 0, Qt::AlignLeft);
  badges_ = new ConditionAdvancedBadges(content);
  badges_->showFor(BaseConditionParameters::of(working_), l);
  column->addWidget(badges_);

  // The indicator is shown only when the stored row carries an id, and it cannot be changed here.
  // buildGenericControls skips the same key, so it never appears a second time as an editable
  // field.
  if (const std::string* id = condition.params() ? condition.params()->find("indicatorId") : nullptr) {
    column->addWidget(new QLabel(apTx(l, "Indicator", "Indicateur", "Индикатор"), content));
    auto* indicator = new QLineEdit(indicatorText(engine, *id, l), content);
    indicator->setObjectName("atomicParametersIndicator");
    indicator->setReadOnly(true);
    indicator->setEnabled(false);
    column->addWidget(indicator);
  }

  switch (kind_) {
    case AtomicEditorKind::timeSlot:
      timeSlot_ = new TimeSlotParametersEditor(
          working_.params().value_or(ConditionParams()), l,
          [this](const ConditionParams& params) {
            AtomicConditionsString::Fields f = working_.fields();
            f.params = params;
            setWorking(AtomicConditionsString(std::move(f)));
          },
          hooks_.timePicker, content);
      column->addWidget(timeSlot_);
      break;
    case AtomicEditorKind::dealDirection:
      dealDirection_ = new DealDirectionParametersEditor(
          working_, engine, l, [this](const AtomicConditionsString& next) { setWorking(next); }, content);
      column->addWidget(dealDirection_);
      break;
    case AtomicEditorKind::random:
      // A caller may supply its own source of draws through the hooks; without one the default
      // uniform draw is used.
      random_ = new RandomParametersEditor(
          working_, l, [this](const AtomicConditionsString& next) { setWorking(next); },
          hooks_.draw ? hooks_.draw : defaultUniformDraw(), content);
      column->addWidget(random_);
      break;
    case AtomicEditorKind::compositeReference:
      // The reference editor needs an engine. Without one no panel is made, and the rest of the
      // dialog still works.
      if (engine) {
        reference_ = new CompositeReferenceParametersEditor(
            working_, engine, compositeName_, l, [this](const AtomicConditionsString& next) { setWorking(next); },
            &compositeReferenceDiscoveryService(), content);
        column->addWidget(reference_);
      }
      break;
    case AtomicEditorKind::generic:
      buildGenericControls(column, content);
      break;
  }
  column->addStretch();
  // The content is handed to the scroll area only once its layout is in place; Qt does not show a
  // scrolled widget whose layout is added afterwards.
  scroll->setWidget(content);
  outer->addWidget(scroll);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  auto* close = new QPushButton(apTx(l, "Close", "Fermer", "Закрыть"), this);
  close->setObjectName("atomicParametersClose");
  apply_ = new QPushButton(apTx(l, "Apply", "Appliquer", "Применить"), this);
  apply_->setObjectName("atomicParametersApply");
  // As the default button, Apply also answers Enter pressed in a line edit.
  apply_->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  actions->addWidget(close);
  actions->addWidget(apply_);
  outer->addLayout(actions);
  // type_ and the window title have no text until this first call.
  refreshHeader();
  resize(540, 640);
}

AtomicParametersDialog::~AtomicParametersDialog() = default;

void AtomicParametersDialog::refreshHeader() {
  const QString name = qs(atomicConditionLabel(working_, language_));
  setWindowTitle(apTx(language_, "Parameters of '%1'", "Paramètres de '%1'", "Параметры '%1'").arg(name));
  type_->setText(apTx(language_, "Type: %1", "Type : %1", "Тип: %1").arg(name));
}

// Common route for changes coming from a dedicated panel. The constructor creates at most one of
// the four, hence the null tests. A panel's set method must not report back through its callback,
// or it would enter this method again without end.
void AtomicParametersDialog::setWorking(AtomicConditionsString next) {
  working_ = std::move(next);
  // Each panel is drawn again from the copy Apply would return.
  if (timeSlot_) timeSlot_->setParams(working_.params().value_or(ConditionParams()));
  if (random_) random_->setCondition(working_);
  if (dealDirection_) dealDirection_->setCondition(working_);
  if (reference_) reference_->setCondition(working_);
  refreshHeader();
}

// Apply is enabled while no entry is refused, which includes an empty table. An entry appears only
// once its number field has been edited, so a stored value that the user leaves alone does not
// block Apply.
void AtomicParametersDialog::refreshApply() {
  bool ok = true;
  for (const auto& [name, refused] : refused_) ok = ok && !refused;
  apply_->setEnabled(ok);
}

// Draws one control per input in the order the live condition lists them. Inside the switch,
// continue moves on to the next input, while break only leaves the switch and falls to the number
// and text handling below. A decimal input with both limits gets a slider or the candle time
// editor; whole numbers get a text field even when they have limits.
void AtomicParametersDialog::buildGenericControls(QVBoxLayout* column, QWidget* parent) {
  const Language l = language_;
  const bool candleTime = usesCandleTimeEditor(liveKind_, working_.name());
  for (const InputAtomicCondition& input : inputs_) {
    if (input.title == "indicatorId") continue;
    const std::string key = input.title;
    const std::string current = inputCurrentText(input, working_.params());
    const QString id = QStringLiteral("atomicInput_") + qs(key);
    switch (input.type) {
      case InputType::boolean: {
        auto* toggle = new QCheckBox(qs(key), parent);
        toggle->setObjectName(id);
        // Case is ignored, so "True" ticks the box, and any other text leaves it clear. The signal
        // is connected afterwards, so showing the stored value does not write it back.
        toggle->setChecked(toLowerAscii(current) == "true");
        connect(toggle, &QCheckBox::toggled, this,
                [this, key](bool on) { working_ = withParam(working_, key, on ? "true" : "false"); });
        column->addWidget(toggle);
        continue;
      }
      case InputType::reasonCategory:
      case InputType::dealDirection: {
        column->addWidget(apFieldLabel(key, parent));
        auto* choice = new QComboBox(parent);
        choice->setObjectName(id);
        // Runs parallel to the entries of the combo box: the chosen index picks the text to store,
        // while the box may show a translated label. Both must be kept in the same order.
        std::vector<std::string> values;
        if (input.type == InputType::reasonCategory) {
          values = {"buy", "sell", "close", "trigger_function"};
          for (const auto& v : values) choice->addItem(qs(v));
        } else {
          values = {"BUY", "SELL", "NO_DEAL"};
          choice->addItem(apDealDirectionLabel(DealDirection::BUY, l));
          choice->addItem(apDealDirectionLabel(DealDirection::SELL, l));
          choice->addItem(apDealDirectionLabel(DealDirection::NO_DEAL, l));
        }
        const std::string selected = enumValueName(current);
        const auto at = std::find(values.begin(), values.end(), selected);
        // A stored value that matches none gives index -1, a blank choice, and the stored text
        // stays until the user picks something.
        choice->setCurrentIndex(at == values.end() ? -1 : static_cast<int>(at - values.begin()));
        // activated fires on the user's choice only, not on setCurrentIndex.
        connect(choice, &QComboBox::activated, this, [this, key, values](int index) {
          if (index >= 0 && index < static_cast<int>(values.size())) working_ = withParam(working_, key, values[index]);
        });
        column->addWidget(choice);
        continue;
      }
      default:
        break;
    }
    const bool bounded = input.minValue && input.maxValue;
    if (input.type == InputType::double_ && bounded) {
      // Used when the stored text is not a finite number: candle time conditions first try the
      // input's own value, the others go straight to the lower limit.
      const double fallback = candleTime ? tryParseDouble(inputValueText(input.value)).value_or(*input.minValue)
                                         : *input.minValue;
      const double value = readFiniteNumber(current).value_or(fallback);
      if (candleTime && key == "value") {
        candleTime_ = new CandleTimeRatioEditor(
            value, engine_, l,
            [this, key](double ratio) {
              working_ = withParam(working_, key, storedNumberText(ratio));
              candleTime_->setRatio(ratio);
            },
            parent);
        column->addWidget(candleTime_);
        continue;
      }
      const double min = *input.minValue;
      const double max = *input.maxValue;
      auto* caption = new QLabel(parent);
      caption->setObjectName(id + QStringLiteral("_caption"));
      auto* slider = new QSlider(Qt::Horizontal, parent);
      slider->setObjectName(id);
      constexpr int kSteps = 10000;  // fine enough to feel continuous
      // QSlider holds integers, so the range is mapped onto 10000 steps. With limits 0 and 5, the
      // value 2 sits at position 4000, and position 4000 reads back as 0 + 5 * 4000 / 10000 = 2.
      slider->setRange(0, kSteps);
      const auto show = [caption, key](double v) { caption->setText(qs(key + ": " + toStringAsFixed(v, 2))); };
      show(value);
      // Equal limits would divide by zero, so the handle then stays at 0. The clamp moves only the
      // handle; the caption keeps the value as read. Connecting after this line keeps the rounding
      // to a step from overwriting the stored value on opening.
      if (max > min) slider->setValue(static_cast<int>(std::lround((std::clamp(value, min, max) - min) / (max - min) * kSteps)));
      connect(slider, &QSlider::valueChanged, this, [this, key, min, max, show](int position) {
        const double v = min + (max - min) * position / kSteps;
        show(v);
        working_ = withParam(working_, key, storedNumberText(v));
      });
      column->addWidget(caption);
      column->addWidget(slider);
      continue;
    }
    column->addWidget(apFieldLabel(key, parent));
    auto* field = new QLineEdit(qs(current), parent);
    field->setObjectName(id);
    column->addWidget(field);
    // Inputs that are not numbers are stored exactly as typed, with no check.
    if (input.type != InputType::integer && input.type != InputType::double_) {
      connect(field, &QLineEdit::textEdited, this,
              [this, key](const QString& text) { working_ = withParam(working_, key, toStd(text)); });
      continue;
    }
    // Hints only steer on-screen keyboards and input methods; they reject nothing, so the handler
    // below still parses every edit.
    field->setInputMethodHints(input.type == InputType::integer ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    auto* message = new QLabel(parent);
    message->setObjectName(id + QStringLiteral("_error"));
    message->setStyleSheet(QStringLiteral("color: #ef4444;"));
    message->hide();
    column->addWidget(message);
    // Numbers of both types pass through a double, and this flag decides how they are stored: a
    // typed 14 becomes 14.0 and is written as "14", without a fraction.
    const bool whole = input.type == InputType::integer;
    // Limits count only as a pair. Decimal inputs with both were already handled by the slider
    // branch, so here only whole numbers can carry a range.
    const std::optional<double> min = bounded ? input.minValue : std::nullopt;
    const std::optional<double> max = bounded ? input.maxValue : std::nullopt;
    connect(field, &QLineEdit::textEdited, this, [this, key, whole, min, max, message](const QString& text) {
      const std::string typed = toStd(text);
      std::optional<double> value;
      std::string refusal;
      if (whole) {
        if (const auto n = readTypedWholeNumber(typed)) {
          value = static_cast<double>(*n);
        } else {
          refusal = enterWholeNumberText(language_);
        }
      } else if (const auto v = readTypedNumber(typed, language_)) {
        value = *v;
      } else {
        refusal = enterNumberText(language_);
      }
      // With limits 1 and 100, a typed 250 parses but is dropped here: the message names the
      // range, Apply is disabled and the earlier stored value remains.
      if (value && min && max && (*value < *min || *value > *max)) {
        value.reset();
        refusal = enterValueFromToText(*min, *max, language_);
      }
      // Written on good and bad input alike, so correcting the text clears the earlier refusal.
      refused_[key] = !value.has_value();
      message->setText(qs(refusal));
      message->setVisible(!value.has_value());
      if (value) {
        // The last good value stays stored while the text does not read.
        working_ = withParam(working_, key,
                             whole ? std::to_string(static_cast<std::int64_t>(*value)) : storedNumberText(*value));
      }
      // Must follow the update of refused_, which it reads.
      refreshApply();
    });
  }
}

// Runs the dialog modally with empty hooks, so the random editor uses its default draw. Close and
// Escape both give nullopt, which tells the caller to keep its own condition; acceptance returns a
// copy that outlives the dialog.
std::optional<AtomicConditionsString> AtomicParametersDialog::edit(QWidget* parent, const TradeController* engine,
                                                                   const AtomicConditionsString& condition,
                                                                   const std::string& compositeName, Language language) {
  AtomicParametersDialog dialog(condition, engine, compositeName, language, {}, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.current();
}

}  // namespace zedevid
