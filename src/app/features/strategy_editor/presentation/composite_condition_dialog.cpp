/*
 * Runs modal dialogs that hand back a value or nothing: two template pickers sharing one card
 * list, and the editor of a composite condition. The editor wraps a logic builder whose change
 * callback replaces the dialog's working copy and then rechecks whether Apply may be pressed. The
 * caller's composite is never written to; the edited copy leaves only through an accepted dialog.
 * Nested dialogs are reached through hooks, and those the caller leaves unset get defaults before
 * the builder takes them over.
 */
#include "app/features/strategy_editor/presentation/composite_condition_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/presentation/atomic_parameters_dialog.h"
#include "app/features/strategy_editor/presentation/base_parameters_dialog.h"
#include "app/features/strategy_editor/presentation/condition_selection_dialog.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

// Any language other than French or Russian falls back to English. The literals are read as UTF-8,
// which the accented and Cyrillic texts need.
QString dialogText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// One card per entry; a tap on the card or its button picks it.
template <typename Item>
std::optional<Item> pickTemplate(QWidget* parent, Language language, std::vector<Item> items, const std::string& title,
                                 const std::string& subtitle, int width, int height) {
  QDialog dialog(parent);
  dialog.setObjectName("templatesDialog");
  dialog.setWindowTitle(qs(title));
  auto* column = new QVBoxLayout(&dialog);
  // The label renders markup, so both texts are escaped; a title with "<" or "&" would otherwise
  // be parsed as HTML.
  auto* heading = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(qs(title).toHtmlEscaped(), qs(subtitle).toHtmlEscaped()), &dialog);
  heading->setWordWrap(true);
  column->addWidget(heading);
  auto* scroll = new QScrollArea(&dialog);
  scroll->setWidgetResizable(true);
  // The width is fixed but the height only capped, so a long list scrolls instead of stretching
  // the dialog.
  scroll->setFixedWidth(width);
  scroll->setMaximumHeight(height);
  auto* list = new QWidget;
  auto* cards = new QVBoxLayout(list);
  cards->setSpacing(8);
  // Stays empty unless a card is clicked, so Cancel, Escape and closing the window all return
  // nothing.
  std::optional<Item> picked;
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* card = new QPushButton(list);
    card->setObjectName(QStringLiteral("templateCard_%1").arg(i));
    // The three-argument arg() fills all places in one pass, so a "%2" inside a title is kept as
    // text.
    card->setText(QStringLiteral("%1\n%2   \u2192 %3")
                      .arg(qs(items[i].title), qs(items[i].description), qs(template_texts::applyTemplate(language))));
    card->setToolTip(qs(items[i].description));
    card->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
    // The index is captured by value because it changes with each pass. The rest may go by
    // reference, since exec() below blocks while those locals are still alive.
    QObject::connect(card, &QPushButton::clicked, &dialog, [&, i] {
      picked = items[i];
      dialog.accept();
    });
    cards->addWidget(card);
  }
  cards->addStretch();
  // The list was created without a parent; the scroll area takes ownership here.
  scroll->setWidget(list);
  column->addWidget(scroll);
  auto* cancel = new QPushButton(qs(template_texts::cancel(language)), &dialog);
  cancel->setObjectName("templatesCancel");
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  column->addWidget(cancel, 0, Qt::AlignRight);
  dialog.exec();
  return picked;
}

}  // namespace

// Also serves as the builder's default template hook, so its signature must keep fitting that
// hook.
std::optional<CompositeConditionTemplateItem> pickCompositeTemplate(QWidget* parent, Language language) {
  return pickTemplate(parent, language, StrategyTemplatesLibrary::getCompositeTemplates(language),
                      template_texts::compositeDialogTitle(language), template_texts::compositeDialogSubtitle(language),
                      500, 460);
}

std::optional<ReasonTemplateItem> pickReasonTemplate(QWidget* parent, Language language) {
  return pickTemplate(parent, language, StrategyTemplatesLibrary::getReasonTemplates(language),
                      template_texts::reasonDialogTitle(language), template_texts::reasonDialogSubtitle(language), 520, 480);
}

CompositeConditionSettingsDialog::CompositeConditionSettingsDialog(const TradeController* engine,
                                                                   const CompositeConditionString& composite,
                                                                   const ScreenContext& context,
                                                                   LogicBuilderDialogs dialogs, QWidget* parent)
    : QDialog(parent), current_(composite), language_(context.language) {
  setObjectName("compositeConditionDialog");
  const Language l = context.language;
  setWindowTitle(dialogText(l, "Composite Condition: ", "Condition composite : ", "Составное условие: ") +
                 qs(getLocalizedConditionName(composite.name(), nullptr, l)));
  auto* column = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  // Only empty hooks are filled, so a caller can replace one nested dialog and keep the rest. The
  // lambdas outlive this constructor and therefore capture by value; the engine is captured as a
  // bare pointer and must outlive the dialog.
  if (!dialogs.pickTemplate) dialogs.pickTemplate = pickCompositeTemplate;
  if (!dialogs.editSettings) {
    dialogs.editSettings = [l](QWidget* owner, const CompositeConditionString& c) {
      return CompositeParametersDialog::edit(owner, c, l);
    };
  }
  if (!dialogs.selectCondition) {
    dialogs.selectCondition = [engine, l](QWidget* owner) { return ConditionSelectionDialog::pick(owner, engine, l); };
  }
  if (!dialogs.editAtomic) {
    dialogs.editAtomic = [engine, l](QWidget* owner, const AtomicConditionsString& c, const std::string& compositeName) {
      return AtomicParametersDialog::edit(owner, engine, c, compositeName, l);
    };
  }
  // Each reported change replaces the whole working copy. The callback reaches the Apply button,
  // which is created further down, so no change may be reported before that button exists.
  builder_ = new LogicBuilderWidget(engine, composite, [this](const CompositeConditionString& c) {
    current_ = c;
    refreshApply();
  }, std::move(dialogs));
  builder_->applyContext(context);
  scroll->setWidget(builder_);
  column->addWidget(scroll);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* close = new QPushButton(dialogText(l, "Close", "Fermer", "Закрыть"), this);
  close->setObjectName("compositeDialogClose");
  apply_ = new QPushButton(dialogText(l, "Apply", "Appliquer", "Применить"), this);
  apply_->setObjectName("compositeDialogApply");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  buttons->addWidget(apply_);
  column->addLayout(buttons);
  // Takes 85% of the parent window's width, else of the primary screen, else of 1280, held within
  // 360 to 720. A 600 wide window gives 510, a 400 wide one gives 340 and is raised to 360, and
  // 1280 gives 1088 and is cut to 720.
  const int screenWidth = parent ? parent->window()->width()
                                 : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1280);
  resize(std::clamp(static_cast<int>(screenWidth * 0.85), 360, 720), 760);
  // The composite may already be incomplete when opened, so Apply is set once before any edit.
  refreshApply();
}

// An empty result means Apply is allowed; otherwise it holds the text to show the user.
std::optional<std::string> CompositeConditionSettingsDialog::applyRefusal(const CompositeConditionString& composite,
                                                                         Language language) {
  // A missing expression and one of blanks alone count the same.
  const std::string expression(trim(composite.expressionString().value_or("")));
  // A composite with neither expression nor children may be applied. With children but no
  // expression, the empty text still goes to the validator.
  if (expression.empty() && composite.children().empty()) return std::nullopt;
  const auto result = CompositeExpressionValidator::validateExpressionString(expression);
  if (result.status == ExpressionValidationStatus::valid) return std::nullopt;
  // The validator's own message wins, and the general text below covers a refusal that came
  // without one.
  if (result.message) return result.message;
  return toStd(dialogText(language, "Incomplete Expression", "Expression incomplète", "Неполное выражение"));
}

void CompositeConditionSettingsDialog::refreshApply() {
  const auto refusal = applyRefusal(current_, language_);
  apply_->setEnabled(!refusal);
  // An empty tooltip clears the previous reason once the expression becomes valid.
  apply_->setToolTip(refusal ? qs(*refusal) : QString());
}

std::optional<CompositeConditionString> CompositeConditionSettingsDialog::edit(QWidget* parent,
                                                                               const TradeController* engine,
                                                                               const CompositeConditionString& composite,
                                                                               const ScreenContext& context,
                                                                               LogicBuilderDialogs dialogs) {
  CompositeConditionSettingsDialog dialog(engine, composite, context, std::move(dialogs), parent);
  // Applying without any change still returns a value, equal to the composite passed in; nothing
  // is returned only when the dialog was dismissed.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.current();
}

}  // namespace zedevid
