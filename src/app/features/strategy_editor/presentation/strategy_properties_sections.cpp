/*
 * Builds four strategy-property sections as Qt widgets: timeframes, recommended markets, technical
 * indicators and the AI manager. The base class keeps a copy of the strategy, the language and the
 * locked flag, and a change to one of them leads to a full render() from that state. User edits go
 * the other way: a handler works out a new value and hands it to a controller or store, and the
 * stored result comes back through showStrategy(). Dialogs such as market search or the indicator
 * catalogue are supplied by an optional host, so controls that need them are hidden, disabled or
 * inert without it. Callbacks that can outlive a section check a weak token or a QPointer before
 * touching it.
 */
#include "app/features/strategy_editor/presentation/strategy_properties_sections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/indicator_deletion_guard.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/domain/properties_sections.h"
#include "domain/services/outcome.h"

namespace zedevid {

// Yields a null pointer unless overridden. That is why callers of host() test the pointer first
// and then the particular function they want to call.
const Provider<std::shared_ptr<const PropertiesSectionHost>> propertiesSectionHostProvider(
    "propertiesSectionHostProvider", [](Ref&) { return std::shared_ptr<const PropertiesSectionHost>(); },
    Lifetime::keepAlive);

// Passes aiManagerStoreProvider through by default. AiStrategyQuantSection::merge() takes its
// store from here, while the on/off switch goes through autonomousAiControllerProvider.
const Provider<AiManagerStore> propertiesAiManagerStoreProvider(
    "propertiesAiManagerStoreProvider", [](Ref& ref) { return ref.watch(aiManagerStoreProvider); }, Lifetime::keepAlive);

namespace {

namespace t {
// Texts are listed in the order English, French, Russian, and in(language_) picks one. They are
// looked up again on each render(), which is how a language change reaches labels that already
// exist.
constexpr Tr kMainTimeframe{"Main Timeframe", "Unité de temps principale", "Основной таймфрейм"};
constexpr Tr kMainTimeframeHint{"The primary candle timeframe for strategy execution and indicator evaluation.",
                                "L'unité de temps des bougies pour l'exécution de la stratégie et le calcul des indicateurs.",
                                "Основной таймфрейм свечей для исполнения стратегии и расчёта индикаторов."};
constexpr Tr kSecondTimeframe{"Secondary Timeframe", "Unité de temps secondaire", "Дополнительный таймфрейм"};
constexpr Tr kSecondTimeframeHint{"An optional secondary candle timeframe for multi-timeframe strategy logic.",
                                  "Une unité de temps secondaire facultative pour une logique multi-unités de temps.",
                                  "Необязательный дополнительный таймфрейм для мультитаймфреймовой логики."};
constexpr Tr kNone{"None", "Aucune", "Нет"};
constexpr Tr kTimeframe{"Timeframe", "Unité de temps", "Таймфрейм"};
constexpr Tr kMarkets{"Recommended Markets", "Marchés recommandés", "Рекомендуемые рынки"};
constexpr Tr kMarketsHint{"The broker market EPIC codes representing the assets recommended for this strategy.",
                          "Les codes EPIC des marchés du courtier recommandés pour cette stratégie.",
                          "EPIC-коды рынков брокера, рекомендуемых для этой стратегии."};
constexpr Tr kSearchMarkets{"Search markets to add...", "Rechercher des marchés à ajouter...", "Поиск рынков для добавления..."};
constexpr Tr kAddPredefined{"Add Predefined Market", "Ajouter un marché prédéfini", "Добавить готовый рынок"};
constexpr Tr kIndicators{"Technical Indicators", "Indicateurs techniques", "Технические индикаторы"};
constexpr Tr kIndicatorsHint{"The technical indicators evaluated by the strategy.",
                             "Les indicateurs techniques évalués par la stratégie.",
                             "Технические индикаторы, которые рассчитывает стратегия."};
constexpr Tr kNoIndicators{"No active indicators. Add one to build technical triggers.",
                           "Aucun indicateur actif. Ajoutez-en un pour créer des déclencheurs techniques.",
                           "Нет активных индикаторов. Добавьте индикатор, чтобы строить технические триггеры."};
constexpr Tr kIndicatorsUpdated{"Indicators updated successfully", "Indicateurs mis à jour avec succès",
                                "Индикаторы успешно обновлены"};
constexpr Tr kAddIndicator{"Add indicator", "Ajouter un indicateur", "Добавить индикатор"};
constexpr Tr kAiTitle{"AI Strategy Quant", "IA Stratégie Quant", "Квантовая стратегия ИИ"};
constexpr Tr kEnableAi{"Enable Autonomous AI", "Activer l'IA autonome", "Включить автономный ИИ"};
constexpr Tr kEnableAiHint{"Allow the AI to dynamically rewrite strategy rules and parameters to optimize performance.",
                           "Autoriser l'IA à réécrire les règles et les paramètres de la stratégie pour optimiser ses résultats.",
                           "Разрешить ИИ переписывать правила и параметры стратегии для улучшения результатов."};
constexpr Tr kAiModel{"AI Model", "Modèle d'IA", "Модель ИИ"};
constexpr Tr kAiModelHint{"The language model that will manage this strategy.",
                          "Le modèle de langage qui gérera cette stratégie.", "Языковая модель, которая будет управлять стратегией."};
constexpr Tr kGoal{"Optimization Goal", "Objectif d'optimisation", "Цель оптимизации"};
constexpr Tr kGoalHint{"What the AI should prioritize when rewriting the strategy.",
                       "Ce que l'IA doit privilégier en réécrivant la stratégie.",
                       "Что ИИ должен ставить на первое место, переписывая стратегию."};
constexpr Tr kSchedule{"Optimization Schedule", "Fréquence d'optimisation", "Расписание оптимизации"};
constexpr Tr kScheduleHint{"How often the AI wakes up to evaluate and optimize the strategy.",
                           "À quelle fréquence l'IA évalue et optimise la stratégie.",
                           "Как часто ИИ оценивает и оптимизирует стратегию."};
constexpr Tr kApiKey{"API Key", "Clé API", "API-ключ"};
// Ends with a space in all three languages because render() appends the provider's display name
// directly.
constexpr Tr kApiKeyFor{"API key required for ", "Clé API requise pour ", "API-ключ обязателен для "};
constexpr Tr kKeyStored{"Key saved", "Clé enregistrée", "Ключ сохранён"};
constexpr Tr kAddKey{"Add key", "Ajouter une clé", "Добавить ключ"};
constexpr Tr kEnableTitle{"Enable Autonomous AI?", "Activer l'IA autonome ?", "Включить автономный ИИ?"};
constexpr Tr kEnableQuestion{"The AI manager may rewrite this strategy's rules and parameters on its schedule.",
                             "Le gestionnaire IA pourra réécrire les règles et les paramètres de cette stratégie selon sa fréquence.",
                             "ИИ-менеджер сможет переписывать правила и параметры этой стратегии по своему расписанию."};
constexpr Tr kEnable{"Enable", "Activer", "Включить"};
constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
// The trailing space matters here too: the error text is joined straight onto it.
constexpr Tr kAiWriteFailed{"Failed to update the AI manager: ", "Échec de la mise à jour du gestionnaire IA : ",
                            "Не удалось обновить ИИ-менеджер: "};
}  // namespace t

// Makes a label without text. The section's render() sets the wording, so a switch of language
// needs no new widgets. With hint true the text is grey, otherwise it is bold.
QLabel* fieldLabel(const char* name, QWidget* parent, bool hint) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  if (hint) {
    label->setStyleSheet(QStringLiteral("color: #94a3b8;"));
  } else {
    // The font is copied, changed and set back because QWidget::font() gives read-only access.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  return label;
}

// A row: the label and its description above the control.
QVBoxLayout* fieldRow(QVBoxLayout* into, QLabel* label, QLabel* hint) {
  auto* row = new QVBoxLayout;
  row->setSpacing(4);
  row->addWidget(label);
  row->addWidget(hint);
  into->addLayout(row);
  // The caller adds its control to the returned layout, which places it beneath the hint.
  return row;
}

// Builds one rounded pill whose parts depend on the callbacks. Without remove there is no ×
// button, and without open the text is inert and takes no focus. An icon adds a second button that
// runs the same open. Child names derive from the chip's name: "indicators.chip.7" gets
// "indicators.chip.7.open", ".edit" and ".remove".
QWidget* chip(const QString& text, const QString& name, QWidget* parent, std::function<void()> remove,
              std::function<void()> open = {}, const QString& icon = {}) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  frame->setProperty("role", QStringLiteral("chip"));
  // The selector matches a QFrame with this role, so the border is drawn round the pill and not
  // round the push buttons inside it. The role is set first because Qt does not restyle a widget
  // when a property changes later.
  frame->setStyleSheet(QStringLiteral("QFrame[role=\"chip\"] { border: 1px solid #475569; border-radius: 12px; }"));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(10, 2, 6, 2);
  row->setSpacing(4);
  auto* label = new QPushButton(text, frame);
  label->setObjectName(name + QStringLiteral(".open"));
  label->setFlat(true);
  // The button is capped at 220 pixels and may cut a long text, so the tooltip carries it in full.
  label->setToolTip(text);
  label->setMaximumWidth(220);
  label->setFocusPolicy(open ? Qt::StrongFocus : Qt::NoFocus);
  label->setStyleSheet(QStringLiteral("QPushButton { color: palette(window-text); border: none; padding: 0 2px; }"));
  if (open) QObject::connect(label, &QPushButton::clicked, frame, [open] { open(); });
  row->addWidget(label);
  if (!icon.isEmpty()) {
    auto* mark = new QPushButton(icon, frame);
    mark->setObjectName(name + QStringLiteral(".edit"));
    mark->setFlat(true);
    mark->setFixedWidth(22);
    if (open) QObject::connect(mark, &QPushButton::clicked, frame, [open] { open(); });
    row->addWidget(mark);
  }
  if (remove) {
    auto* x = new QPushButton(QStringLiteral("×"), frame);
    x->setObjectName(name + QStringLiteral(".remove"));
    x->setFlat(true);
    x->setFixedWidth(22);
    x->setStyleSheet(QStringLiteral("color: #ef4444;"));
    // The callback is held by a connection bound to the frame and goes away with it. It often
    // leads to a redraw that removes this same chip, which WrapRowLayout::clear() allows for by
    // deleting later.
    QObject::connect(x, &QPushButton::clicked, frame, [remove] { remove(); });
    row->addWidget(x);
  }
  return frame;
}

// The guard's dialogs over the tab's window and its messages in the tab's bar.
class SectionDeletionScreen final : public IndicatorDeletionScreen {
 public:
  // The deletion guard holds this object by shared pointer and may keep it longer than the section
  // lives. The section is therefore held through a QPointer, while the language and the message
  // callback are copies.
  SectionDeletionScreen(QWidget* section, Language language, PropertiesSection::Message message)
      : section_(section), language_(language), message_(std::move(message)) {}
  // A destroyed section counts as not shown, since the QPointer is null by then.
  bool isShown() const override { return section_ && section_->isVisible(); }
  Language language() const override { return language_; }
  void showIndicatorInUse(const std::string& title, const std::string& message, const std::string& ok,
                          std::function<void()> closed) override {
    // An empty cancel text leaves a single button. The boolean is ignored, so closed also runs
    // when ask() answers false because the section is gone.
    ask("indicatorInUseDialog", title, message, "", ok, [closed](bool) {
      if (closed) closed();
    });
  }
  void confirmRemoveReasons(const std::string& title, const std::string& message, const std::string& cancel,
                            const std::string& confirm, std::function<void(bool)> answer) override {
    ask("deleteIndicatorInUseDialog", title, message, cancel, confirm, std::move(answer));
  }
  void showSuccess(const std::string& text) override {
    if (message_) message_(text, false);
  }
  void showError(const std::string& text) override {
    if (message_) message_(text, true);
  }

 private:
  // Opens a question over the section's window and passes the choice to answer: true for the
  // confirm button, false for cancel. The call returns at once, and the answer arrives later from
  // a click. If the section no longer exists there is no window to use, so the answer is false
  // immediately and the waiting caller is not left hanging.
  void ask(const char* name, const std::string& title, const std::string& message, const std::string& cancel,
           const std::string& confirm, std::function<void(bool)> answer) {
    if (!section_) {
      if (answer) answer(false);
      return;
    }
    auto* overlay = new ModalOverlay(section_->window(), ModalOverlay::Placement::centredDialog, 460);
    overlay->setObjectName(QString::fromLatin1(name));
    // Only the button handlers call answer, so closing by a click on the barrier would end the
    // dialog without one.
    overlay->setDismissOnBarrier(false);
    auto* heading = new QLabel(qs(title), overlay->panel());
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* text = new QLabel(qs(message), overlay->panel());
    text->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Both buttons share this one function. A handler swaps it for null before calling it, so a
    // second click before the overlay has gone finds nothing to run and the answer is given at
    // most once.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
    if (!cancel.empty()) {
      auto* no = new QPushButton(qs(cancel), overlay->panel());
      no->setObjectName(QStringLiteral("confirmCancel"));
      buttons->addWidget(no);
      QObject::connect(no, &QPushButton::clicked, overlay, [overlay, once] {
        if (auto f = std::exchange(*once, nullptr)) f(false);
        overlay->dismiss();
      });
    }
    auto* yes = new QPushButton(qs(confirm), overlay->panel());
    yes->setObjectName(QStringLiteral("confirmOk"));
    buttons->addWidget(yes);
    QObject::connect(yes, &QPushButton::clicked, overlay, [overlay, once] {
      if (auto f = std::exchange(*once, nullptr)) f(true);
      overlay->dismiss();
    });
    overlay->content()->addWidget(heading);
    overlay->content()->addWidget(text);
    overlay->content()->addLayout(buttons);
    overlay->open();
  }

  QPointer<QWidget> section_;
  // Fixed when the deletion starts. A later change of language in the section does not reach a
  // check already under way.
  Language language_;
  PropertiesSection::Message message_;
};

// Returns a reference in both cases. The fallback is static so that it stays valid after the
// return; the other reference points into s and must not be used after s is gone or replaced.
const AiManagerProfile& profileOrDefault(const StrategyByMarket& s) {
  static const AiManagerProfile fallback{AiManagerProfile::Fields{}};
  return s.aiManager() != nullptr ? *s.aiManager() : fallback;
}

}  // namespace

// ---- WrapRowLayout

WrapRowLayout::WrapRowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}
// A QLayout subclass has to free its own items, since the base class does not know how they are
// stored. clear() also schedules the widgets in them for deletion.
WrapRowLayout::~WrapRowLayout() { clear(); }
// The layout owns the item from here on, until takeAt() hands it out. QLayout::addWidget(), used
// for the chips, ends up here as well.
void WrapRowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }
// Qt walks a layout by raising the index until it gets null, so an index out of range must return
// null and not reach the vector.
QLayoutItem* WrapRowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}
// Ownership passes to the caller, and the items behind it move down by one. clear() relies on
// both: it keeps taking index 0 until null comes back.
QLayoutItem* WrapRowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}
// Empties the row before a section's render() fills it again. Unlike the usual Qt layout calls it
// disposes of the widgets too, so pointers to old chips must not be kept.
void WrapRowLayout::clear() {
  while (QLayoutItem* item = takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Later: the press that redraws may come from this very chip. Until then it is gone by name.
      w->hide();
      w->setObjectName(QString());
      // The buttons inside lose their names as well. Otherwise a lookup such as
      // "markets.chip.X.remove" could find the old button next to the new one until the event loop
      // deletes it.
      for (auto* child : w->findChildren<QWidget*>()) child->setObjectName(QString());
      w->deleteLater();
    }
    // Deleting the item does not delete the widget it wraps, which is why the widget has its own
    // deleteLater() above.
    delete item;
  }
}
// A dry run of arrange(): rows are counted for this width but no item is moved.
int WrapRowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }
// Wide and tall enough for the largest single item, because in the narrowest case each item stands
// on a row of its own. Margins are zero and need not be added.
QSize WrapRowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}
// Asks for no more than the minimum; the height of several rows is reported by heightForWidth().
QSize WrapRowLayout::sizeHint() const { return minimumSize(); }
// The base class records the rectangle, so geometry() stays correct, and arrange() then moves the
// items.
void WrapRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}
// Places items left to right, starts a new row when the next one does not fit, and returns the
// total height. With apply false it only measures, so both uses share the same wrapping rule.
// Example with width 100 and spacing 6: items of 60x20, 30x24 and 50x20 give x 0, then 66 (ending
// at 96), then 102, which would end at 152. The third moves to y = 24 + 6 = 30, and the height is
// 30 + 20 = 50.
int WrapRowLayout::arrange(const QRect& rect, bool apply) const {
  int x = rect.x();
  int y = rect.y();
  int line = 0;
  for (QLayoutItem* item : items_) {
    // An item wider than the row is cut to the row's width. A width of zero, as before the first
    // layout pass, sets no limit, since otherwise the items would shrink to nothing.
    const QSize hint = item->sizeHint().boundedTo(QSize(rect.width() > 0 ? rect.width() : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The first test keeps the first item of a row in place, so one that fills the row does not
    // leave a blank row above it. QRect::right() is x + width - 1, hence the + 1: an item that
    // ends exactly on the edge still fits.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += line + spacing_;
      line = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + spacing_;
    // The tallest item sets the height of the row, and thereby where the next row begins.
    line = std::max(line, hint.height());
  }
  // y is the top of the last row, so its height is added and the starting offset taken off. With
  // no items the result is 0.
  return y + line - rect.y();
}

// ---- PropertiesSection

PropertiesSection::PropertiesSection(ProviderContainer& container, Message message, QWidget* parent)
    : QWidget(parent), container_(container), message_(std::move(message)) {}

// Keeps a copy, so the caller's object may go away afterwards. Until the first call strategy_ is
// empty, and the sections must draw and ignore edits in that state.
void PropertiesSection::showStrategy(const StrategyByMarket& strategy) {
  strategy_ = strategy;
  render();
}
void PropertiesSection::setLanguage(Language language) {
  language_ = language;
  render();
}
// A full redraw is needed because locking changes which parts exist: chips lose their × and add
// controls disappear.
void PropertiesSection::setLocked(bool locked) {
  locked_ = locked;
  render();
}
// Read afresh at each use and not cached. May be null.
std::shared_ptr<const PropertiesSectionHost> PropertiesSection::host() const {
  return container_.read(propertiesSectionHostProvider);
}
// Sets the language and leaves the other fields at their defaults.
ScreenContext PropertiesSection::context() const {
  ScreenContext c;
  c.language = language_;
  return c;
}

// ---- ResolutionsSection

ResolutionsSection::ResolutionsSection(ProviderContainer& container, Message message, QWidget* parent)
    : PropertiesSection(container, std::move(message), parent) {
  setObjectName(QStringLiteral("forge_resolutions_section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  mainLabel_ = fieldLabel("resolutions.mainLabel", this, false);
  mainHint_ = fieldLabel("resolutions.mainHint", this, true);
  main_ = new QComboBox(this);
  main_->setObjectName(QStringLiteral("resolutions.main"));
  // The enum value travels as item data, and selection goes through findData(), so the order of
  // the entries carries no meaning.
  for (Resolution r : enumValues<Resolution>()) main_->addItem(qs(enumName(r)), static_cast<int>(r));
  fieldRow(column, mainLabel_, mainHint_)->addWidget(main_);
  secondLabel_ = fieldLabel("resolutions.secondLabel", this, false);
  secondHint_ = fieldLabel("resolutions.secondHint", this, true);
  second_ = new QComboBox(this);
  second_->setObjectName(QStringLiteral("resolutions.secondary"));
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("resolutions.chips"));
  chipsLayout_ = new WrapRowLayout(chips_);
  auto* secondRow = fieldRow(column, secondLabel_, secondHint_);
  secondRow->addWidget(second_);
  secondRow->addWidget(chips_);
  // activated is sent for a user's choice and not for setCurrentIndex(), so a redraw does not come
  // back as an edit. filling_ guards the same thing a second time.
  connect(main_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0 || locked_) return;
    const auto stored = strategy_ ? strategy_->resolutions() : std::vector<Resolution>{};
    // An empty result means there is nothing to write. The redraw below still runs, because the
    // box already shows the user's pick.
    if (auto next = chooseMainResolution(stored, static_cast<Resolution>(main_->itemData(index).toInt()))) write(*next);
    render();  // shows the stored list until it reads again
  });
  connect(second_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0 || locked_) return;
    // The "None" entry is added without data, so an invalid QVariant stands for "no secondary
    // timeframe" and is passed on as an empty optional.
    const QVariant data = second_->itemData(index);
    const std::optional<Resolution> choice =
        data.isValid() ? std::optional(static_cast<Resolution>(data.toInt())) : std::nullopt;
    const auto stored = strategy_ ? strategy_->resolutions() : std::vector<Resolution>{};
    if (auto next = chooseSecondaryResolution(stored, choice)) write(*next);
    render();
  });
  // Drawn here because a call from the base constructor could not reach this class's render().
  // strategy_ is still empty, so the view for an empty list is shown.
  render();
}

// Sends the whole list, not a difference. strategy_ is left as it is, so the controls keep showing
// the stored list until showStrategy() delivers the new one.
void ResolutionsSection::write(const std::vector<Resolution>& list) {
  if (!strategy_) return;
  container_.notifier(strategyPropertiesControllerProvider)
      .updateResolutions(strategy_->epic(), list, strategy_->id());
}

// Shows secondary timeframes in one of two forms. With none stored, the combo box is visible and
// the chip row hidden; with one or more, each becomes a chip and a "+" button takes over from the
// combo box.
void ResolutionsSection::render() {
  // Stays true until the end, so that the combo box handlers ignore whatever happens while the
  // boxes are refilled.
  filling_ = true;
  mainLabel_->setText(qs(t::kMainTimeframe.in(language_)));
  mainHint_->setText(qs(t::kMainTimeframeHint.in(language_)));
  secondLabel_->setText(qs(t::kSecondTimeframe.in(language_)));
  secondHint_->setText(qs(t::kSecondTimeframeHint.in(language_)));
  const auto stored = strategy_ ? strategy_->resolutions() : std::vector<Resolution>{};
  const ResolutionsView view = resolutionsView(stored);
  main_->setCurrentIndex(main_->findData(static_cast<int>(view.main)));
  main_->setEnabled(!locked_);
  second_->clear();
  second_->addItem(qs(t::kNone.in(language_)));
  for (Resolution r : view.offered) second_->addItem(qs(enumName(r)), static_cast<int>(r));
  // Index 0 is "None". That agrees with the stored state whenever the box is visible, since it is
  // hidden as soon as a secondary timeframe exists.
  second_->setCurrentIndex(0);
  second_->setEnabled(!locked_);
  second_->setVisible(view.secondaries.empty());
  chipsLayout_->clear();
  for (Resolution r : view.secondaries) {
    // Left empty when locked, which makes chip() omit the × button.
    std::function<void()> remove;
    if (!locked_) {
      // Captures the timeframe but reads the list at the time of the click, so the removal applies
      // to the strategy held then.
      remove = [this, r] {
        const auto list = strategy_ ? strategy_->resolutions() : std::vector<Resolution>{};
        if (auto next = removeResolution(list, r)) write(*next);
      };
    }
    chipsLayout_->addWidget(chip(qs(enumName(r)), QStringLiteral("resolutions.chip.") + qs(enumName(r)), chips_, remove));
  }
  // The button needs at least one chip beside it, an unlocked strategy and a timeframe still on
  // offer; an empty menu is never shown.
  if (!view.secondaries.empty() && !locked_ && !view.offered.empty()) {
    auto* pill = new QToolButton(chips_);
    pill->setObjectName(QStringLiteral("resolutions.add"));
    pill->setText(QStringLiteral("+ ") + qs(t::kTimeframe.in(language_)));
    pill->setToolTip(qs(t::kSecondTimeframe.in(language_)));
    pill->setPopupMode(QToolButton::InstantPopup);
    pill->setStyleSheet(QStringLiteral("QToolButton { color: #6366f1; border: 1px solid #6366f1; border-radius: 12px; padding: 2px 10px; }"
                                       " QToolButton::menu-indicator { image: none; width: 0; }"));
    // Parented to the button, so clear() disposes of the menu together with it on the next redraw.
    auto* menu = new QMenu(pill);
    for (Resolution r : view.offered) {
      // locked_ needs no test here: setLocked() redraws, and the button is not built for a locked
      // strategy.
      menu->addAction(qs(enumName(r)), this, [this, r] {
        const auto list = strategy_ ? strategy_->resolutions() : std::vector<Resolution>{};
        write(addSecondaryResolution(list, r));
      });
    }
    pill->setMenu(menu);
    chipsLayout_->addWidget(pill);
  }
  chips_->setVisible(!view.secondaries.empty());
  filling_ = false;
}

// ---- RecommendedMarketsSection

RecommendedMarketsSection::RecommendedMarketsSection(ProviderContainer& container, Message message, QWidget* parent)
    : PropertiesSection(container, std::move(message), parent) {
  setObjectName(QStringLiteral("recommendedMarketsSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  label_ = fieldLabel("markets.label", this, false);
  hint_ = fieldLabel("markets.hint", this, true);
  auto* row = fieldRow(column, label_, hint_);
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("markets.chips"));
  chipsLayout_ = new WrapRowLayout(chips_);
  row->addWidget(chips_);
  addRow_ = new QWidget(this);
  auto* add = new QHBoxLayout(addRow_);
  add->setContentsMargins(0, 8, 0, 0);
  brokers_ = new QComboBox(addRow_);
  brokers_->setObjectName(QStringLiteral("markets.broker"));
  // Filled once. render() changes the selection but not the entries.
  for (SupportedBroker b : marketBrokerChoices()) brokers_->addItem(qs(displayName(b)), static_cast<int>(b));
  search_ = new QLineEdit(addRow_);
  search_->setObjectName(QStringLiteral("markets.search"));
  search_->setMinimumWidth(80);
  predefined_ = new QToolButton(addRow_);
  predefined_->setObjectName(QStringLiteral("markets.predefined"));
  predefined_->setText(QStringLiteral("▾"));
  predefined_->setMinimumWidth(36);
  predefined_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  predefined_->setPopupMode(QToolButton::InstantPopup);
  // This menu object stays for the life of the button; render() empties and refills it when the
  // broker or language may have changed.
  predefined_->setMenu(new QMenu(predefined_));
  add->addWidget(brokers_);
  add->addWidget(search_, 1);
  add->addWidget(predefined_);
  row->addWidget(addRow_);
  // No filling_ test is needed, because render() selects the broker with setCurrentIndex(), which
  // does not send activated.
  connect(brokers_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) selectBroker(static_cast<SupportedBroker>(brokers_->itemData(index).toInt()));
  });
  // Serves both typing and Return, and hands the text typed so far to the host's search. Does
  // nothing without a host that can search, or when locked.
  auto openSearch = [this] {
    const auto h = host();
    if (!h || !h->openMarketSearch || locked_) return;
    h->openMarketSearch(window(), selectedBroker(), toStd(search_->text()), context(),
                        [this, guard = QPointer<QLineEdit>(search_)](const std::string& epic, const std::string& name) {
                          // search_ lives inside this section, so once the guard is null the
                          // captured this must not be used either.
                          if (!guard) return;
                          addMarket(epic, name);
                          // setText() does not send textEdited, so showing the chosen code does
                          // not open the search again.
                          search_->setText(qs(epic));
                        });
  };
  connect(search_, &QLineEdit::textEdited, this, openSearch);
  connect(search_, &QLineEdit::returnPressed, this, openSearch);
  render();
}

// Once broker_ is set, render() no longer works out a starting broker, so the user's choice holds
// even when another strategy is shown.
void RecommendedMarketsSection::selectBroker(SupportedBroker broker) {
  broker_ = broker;
  render();
}

// Adds one market to the stored list. When addRecommendedMarket() returns no list, neither a write
// nor a message follows. epic goes into the list, while label is used for the message alone.
void RecommendedMarketsSection::addMarket(const std::string& epic, const std::string& label) {
  if (!strategy_ || locked_) return;
  const auto& stored = strategy_->recommendedMarkets();
  auto next = addRecommendedMarket(stored, epic);
  if (!next) return;
  // The controller receives the new list together with the list it was built from.
  container_.notifier(strategyPropertiesControllerProvider).updateRecommendedMarkets(*next, stored, strategy_->id());
  if (message_) message_(marketAddedMessage(label, language_), false);
}

void RecommendedMarketsSection::render() {
  label_->setText(qs(t::kMarkets.in(language_)));
  hint_->setText(qs(t::kMarketsHint.in(language_)));
  search_->setPlaceholderText(QStringLiteral("🔍 ") + qs(t::kSearchMarkets.in(language_)));
  predefined_->setToolTip(qs(t::kAddPredefined.in(language_)));
  if (strategy_ && shownFor_ != strategy_->id() && !broker_) {
    // The first strategy shown decides the broker; later reads keep the user's pick.
    std::optional<SupportedBroker> workspace;
    // The workspace broker is a hint that may be absent. If reading it throws, workspace stays
    // empty and the choice rests on the strategy's own broker and code.
    try {
      if (const auto source = container_.read(activeBrokerSourceProvider)) workspace = source();
    } catch (const std::exception&) {
    }
    broker_ = startingMarketBroker(strategy_->broker(), strategy_->epic(), workspace);
    shownFor_ = strategy_->id();
  }
  brokers_->setCurrentIndex(brokers_->findData(static_cast<int>(selectedBroker())));
  QMenu* menu = predefined_->menu();
  menu->clear();
  for (const auto& [epic, label] : predefinedMarkets(selectedBroker())) {
    // The code is copied into the lambda because the menu entry outlives the loop. The label for
    // the message comes from the same formatter that names the chips, not from the menu text.
    menu->addAction(qs(label), this, [this, e = epic] { addMarket(e, formatPredefinedMarketLabel(e)); });
  }
  chipsLayout_->clear();
  // A local copy, so the same loop serves when there is no strategy and the list is empty.
  const std::vector<std::string> markets = strategy_ ? strategy_->recommendedMarkets() : std::vector<std::string>{};
  for (const auto& epic : markets) {
    std::function<void()> remove;
    if (!locked_) {
      // Copies the code but takes the stored list at click time, so the removal starts from the
      // strategy as it is then.
      remove = [this, epic] {
        if (!strategy_) return;
        const auto& stored = strategy_->recommendedMarkets();
        container_.notifier(strategyPropertiesControllerProvider)
            .updateRecommendedMarkets(removeRecommendedMarket(stored, epic), stored, strategy_->id());
      };
    }
    chipsLayout_->addWidget(chip(qs(formatPredefinedMarketLabel(epic)), QStringLiteral("markets.chip.") + qs(epic), chips_, remove));
  }
  chips_->setVisible(!markets.empty());
  // Hides the broker box, the search field and the predefined menu in one step, because all three
  // sit in this row.
  addRow_->setVisible(!locked_);
  const auto h = host();
  // Without a host that can search, the field would do nothing. The broker box and the predefined
  // menu still work on their own.
  search_->setVisible(h && h->openMarketSearch);
}

// ---- TechnicalIndicatorsSection

TechnicalIndicatorsSection::TechnicalIndicatorsSection(ProviderContainer& container, Message message, QWidget* parent)
    : PropertiesSection(container, std::move(message), parent) {
  setObjectName(QStringLiteral("forge_indicators_section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  label_ = fieldLabel("indicators.label", this, false);
  hint_ = fieldLabel("indicators.hint", this, true);
  auto* row = fieldRow(column, label_, hint_);
  empty_ = fieldLabel("indicators.empty", this, true);
  row->addWidget(empty_);
  auto* line = new QHBoxLayout;
  chips_ = new QWidget(this);
  chips_->setObjectName(QStringLiteral("indicators.chips"));
  chipsLayout_ = new WrapRowLayout(chips_);
  add_ = new QPushButton(QStringLiteral("+"), this);
  add_->setObjectName(QStringLiteral("indicators.add"));
  add_->setMinimumWidth(44);
  add_->setStyleSheet(QStringLiteral("color: #6366f1; font-weight: bold;"));
  line->addWidget(chips_, 1);
  line->addWidget(add_, 0, Qt::AlignTop);
  row->addLayout(line);
  connect(add_, &QPushButton::clicked, this, [this] { openCatalogue(); });
  render();
}

// Ends the listening first, while the section is still whole, because the listener calls render()
// on it.
TechnicalIndicatorsSection::~TechnicalIndicatorsSection() { override_ = {}; }

// The list the user should see: an override copy of the strategy, if one exists for this id, goes
// before the stored strategy. The catalogue and the settings dialog start from this list too, so
// they agree with the chips.
std::vector<IndicatorSettings> TechnicalIndicatorsSection::shownList() const {
  if (!strategy_) return {};
  if (const auto copy = container_.read(strategyOverrideProvider(StrategyOverrideKey::ofId(strategy_->id())))) {
    return copy->indicatorSettings();
  }
  return strategy_->indicatorSettings();
}

void TechnicalIndicatorsSection::openCatalogue() {
  const auto h = host();
  if (!h || !h->openCatalogue || !strategy_ || locked_) return;
  // Expires with the section. The callback tests it before anything that needs this.
  std::weak_ptr<int> alive = alive_;
  QDialog* dialog = nullptr;
  // The callback needs the dialog, but the dialog is only known once openCatalogue() has returned.
  // The empty holder is captured first and filled afterwards. As a QPointer it turns null if the
  // dialog is destroyed, and the close is then skipped.
  auto closeDialog = std::make_shared<QPointer<QDialog>>();
  dialog = h->openCatalogue(window(), shownList(), language_,
                            [this, alive, closeDialog](const std::vector<IndicatorSettings>& list) {
                              if (alive.expired() || !strategy_) return;
                              // The catalogue returns the complete list, which replaces the
                              // previous one.
                              container_.notifier(strategyPropertiesControllerProvider)
                                  .updateIndicatorSettings(strategy_->epic(), list, strategy_->id());
                              if (*closeDialog) (*closeDialog)->close();
                              if (message_) message_(std::string(t::kIndicatorsUpdated.in(language_)), false);
                            });
  *closeDialog = dialog;
}

// Opens one indicator's settings. It also works when locked, as a view: the dialog opens, but its
// result is dropped. An id that is no longer in the list does nothing.
void TechnicalIndicatorsSection::openSettings(std::int64_t id) {
  const auto h = host();
  if (!h || !h->openSettings || !strategy_) return;
  const auto shown = shownList();
  const auto it = std::find_if(shown.begin(), shown.end(), [id](const IndicatorSettings& s) { return s.id == id; });
  if (it == shown.end()) return;
  // The dialog's own preview engine, released when it closes whatever it returns.
  auto preview = std::make_shared<IndicatorsHandler>();
  std::weak_ptr<int> alive = alive_;
  // The callback keeps its own copy of the list and shares ownership of the preview engine, which
  // the dialog uses by reference. The lock state at opening is captured as well, so a dialog
  // opened while locked cannot write even if the strategy is unlocked before it closes.
  h->openSettings(window(), *it, *preview, strategy_->resolutions(), language_,
                  [this, alive, preview, shown, locked = locked_](std::optional<IndicatorSettings> result) {
                    // Comes before the checks so that the engine is released on cancel, when
                    // locked and after the section is gone.
                    preview->dispose();
                    if (alive.expired() || !result || locked || locked_ || !strategy_) return;
                    // The edited indicator is put into the list captured at opening. If no list
                    // comes back, nothing is written.
                    if (auto next = replaceIndicatorSettings(shown, *result)) {
                      container_.notifier(strategyPropertiesControllerProvider)
                          .updateIndicatorSettings(strategy_->epic(), *next, strategy_->id());
                    }
                  });
}

void TechnicalIndicatorsSection::render() {
  // Listens again only when the strategy's id changes; assigning override_ replaces the earlier
  // subscription. The id is noted before listen(), so a render() arriving from within that call
  // would not subscribe a second time.
  if (strategy_ && overrideFor_ != strategy_->id()) {
    overrideFor_ = strategy_->id();
    override_ = container_.listen(strategyOverrideProvider(StrategyOverrideKey::ofId(overrideFor_)),
                                  [this](const std::optional<StrategyByMarket>*, const std::optional<StrategyByMarket>&) {
                                    render();
                                  });
  }
  label_->setText(qs(t::kIndicators.in(language_)));
  hint_->setText(qs(t::kIndicatorsHint.in(language_)));
  empty_->setText(qs(t::kNoIndicators.in(language_)));
  const auto list = shownList();
  empty_->setVisible(list.empty());
  chipsLayout_->clear();
  for (const auto& s : list) {
    const std::int64_t id = s.id;
    std::function<void()> remove;
    if (!locked_) {
      // The settings are copied, since the list is local to this render. The guard decides whether
      // deletion goes ahead and asks its questions through the screen object. Its result is
      // ignored here: the chips change when the override listener or showStrategy() causes a
      // redraw.
      remove = [this, s] {
        if (!strategy_) return;
        container_.read(indicatorDeletionGuardProvider)
            ->checkAndProcessDeletion(std::make_shared<SectionDeletionScreen>(this, language_, message_), s, *strategy_,
                                      [](bool) {});
      };
    }
    // The chip is named by the indicator's id, not its text. Both icons open the same dialog: an
    // eye when locked, a pencil when it can be edited.
    chipsLayout_->addWidget(chip(qs(getDisplayName(list, s)), QStringLiteral("indicators.chip.") + QString::number(id), chips_,
                                 remove, [this, id] { openSettings(id); },
                                 locked_ ? QStringLiteral("👁") : QStringLiteral("✎")));
  }
  chips_->setVisible(!list.empty());
  const auto h = host();
  // Needs both an unlocked strategy and a host with a catalogue.
  add_->setVisible(!locked_ && h && h->openCatalogue);
  add_->setToolTip(qs(t::kAddIndicator.in(language_)));
}

// ---- AiStrategyQuantSection

AiStrategyQuantSection::AiStrategyQuantSection(ProviderContainer& container, Message message, QWidget* parent)
    : PropertiesSection(container, std::move(message), parent) {
  setObjectName(QStringLiteral("aiStrategyQuantSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("section.ai"));
  QFont tf = title_->font();
  tf.setBold(true);
  title_->setFont(tf);
  column->addWidget(title_);
  enableLabel_ = fieldLabel("ai.enableLabel", this, false);
  enableHint_ = fieldLabel("ai.enableHint", this, true);
  enabled_ = new QCheckBox(this);
  enabled_->setObjectName(QStringLiteral("ai.enabled"));
  fieldRow(column, enableLabel_, enableHint_)->addWidget(enabled_);
  details_ = new QWidget(this);
  auto* inner = new QVBoxLayout(details_);
  inner->setContentsMargins(0, 8, 0, 0);
  inner->setSpacing(10);
  modelLabel_ = fieldLabel("ai.modelLabel", details_, false);
  modelHint_ = fieldLabel("ai.modelHint", details_, true);
  model_ = new QComboBox(details_);
  model_->setObjectName(QStringLiteral("ai.model"));
  // The label is what the user reads, the id is what gets stored. Filled once, whereas goals and
  // schedules are rebuilt with translated labels in render().
  for (const auto& [id, label] : aiModelChoices()) model_->addItem(qs(label), qs(id));
  fieldRow(inner, modelLabel_, modelHint_)->addWidget(model_);
  keyLabel_ = fieldLabel("ai.keyLabel", details_, false);
  keyHint_ = fieldLabel("ai.keyHint", details_, true);
  key_ = new QPushButton(details_);
  key_->setObjectName(QStringLiteral("ai.key"));
  fieldRow(inner, keyLabel_, keyHint_)->addWidget(key_, 0, Qt::AlignLeft);
  goalLabel_ = fieldLabel("ai.goalLabel", details_, false);
  goalHint_ = fieldLabel("ai.goalHint", details_, true);
  goal_ = new QComboBox(details_);
  goal_->setObjectName(QStringLiteral("ai.goal"));
  fieldRow(inner, goalLabel_, goalHint_)->addWidget(goal_);
  scheduleLabel_ = fieldLabel("ai.scheduleLabel", details_, false);
  scheduleHint_ = fieldLabel("ai.scheduleHint", details_, true);
  schedule_ = new QComboBox(details_);
  schedule_->setObjectName(QStringLiteral("ai.schedule"));
  fieldRow(inner, scheduleLabel_, scheduleHint_)->addWidget(schedule_);
  column->addWidget(details_);

  // clicked is used because setChecked() in render() does not send it; toggled would turn each
  // redraw into a request.
  connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { toggle(on); });
  connect(model_, &QComboBox::activated, this, [this](int index) {
    // The box already shows the new pick, so a refused choice has to be redrawn from the value
    // held.
    if (filling_ || index < 0 || locked_) return render();
    modelId_ = toStd(model_->itemData(index).toString());
    // The profile field called "provider" holds the model id; render() reads it back from
    // provider() into modelId_.
    merge("provider", modelId_);
    // The API key row depends on the chosen model, so it is redrawn at once. The goal and schedule
    // handlers affect no other row and skip this.
    render();
  });
  connect(goal_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0 || locked_) return render();
    goalValue_ = toStd(goal_->itemData(index).toString());
    merge("optimization_goal", goalValue_);
  });
  connect(schedule_, &QComboBox::activated, this, [this](int index) {
    if (filling_ || index < 0 || locked_) return render();
    scheduleValue_ = toStd(schedule_->itemData(index).toString());
    merge("schedule_cron", scheduleValue_);
  });
  // Keys can be added or removed elsewhere, so the host reports changes and the key button is
  // redrawn. keys_ holds the subscription.
  if (const auto h = host(); h && h->listenKeys) {
    std::weak_ptr<int> alive = alive_;
    keys_ = h->listenKeys([this, alive] {
      if (!alive.expired()) render();
    });
  }
  connect(key_, &QPushButton::clicked, this, [this] {
    // modelId_ is read at the click, so the dialog opens for the model selected at that moment.
    if (const auto h = host(); h && h->openKeyDialog) h->openKeyDialog(window(), context(), aiKeyProviderOf(modelId_));
  });
  render();
}

// Drops the handles while the members are still intact, because the key listener calls render() on
// this section.
AiStrategyQuantSection::~AiStrategyQuantSection() {
  keys_ = {};
  autonomous_ = {};
}

// Writes a single field of the AI profile, for example {"optimization_goal": "Maximize Pips"}. The
// caller has already put the new value in its member, so the control shows it before the answer
// arrives, and a refusal has to bring the old value back.
void AiStrategyQuantSection::merge(const char* key, const std::string& value) {
  if (!strategy_) return;
  std::weak_ptr<int> alive = alive_;
  AiManagerStore store = container_.read(propertiesAiManagerStoreProvider);
  // The answer may arrive after another strategy is shown or the section is gone, so the callback
  // works with its own copies of the strategy and the store.
  const StrategyByMarket strategy = *strategy_;
  store.merge(strategy.id(), Json{{key, value}}, [this, alive, store, strategy](Outcome<AiManagerProfile> result) {
    // Handled ahead of the alive test: a successful write is reported to the store even if the
    // section has closed, and this branch does not touch this.
    if (result) {
      if (store.stored) store.stored(strategy);
      return;
    }
    if (alive.expired()) return;
    // Refused: the stored profile shows again.
    filledFor_.clear();
    if (message_) message_(std::string(t::kAiWriteFailed.in(language_)) + errorText(result.error()), true);
    render();
  });
}

// Turning off is written at once, turning on after confirmation. In both cases the switch shows
// the new state before the controller answers and goes back if the write fails.
void AiStrategyQuantSection::toggle(bool on) {
  if (!strategy_ || locked_) return render();
  auto autonomous = container_.read(autonomousAiControllerProvider);
  std::weak_ptr<int> alive = alive_;
  const StrategyByMarket strategy = *strategy_;
  // Used by both paths. The dialog belongs to the window and can outlast the section, so the token
  // is tested here as well as in the controller's answer. The strategy is the one shown when the
  // switch was clicked.
  auto write = [this, alive, autonomous, strategy](bool value) {
    if (alive.expired()) return;
    on_ = value;
    render();
    autonomous->toggleAutonomousAi(value, strategy, [this, alive, value](const AiManagerWrite& w) {
      // The token is tested first, since the lines below use this. The switch goes back only when
      // there is an error and nothing was stored.
      if (alive.expired() || w.stored || !w.error) return;
      on_ = !value;
      if (message_) message_(std::string(t::kAiWriteFailed.in(language_)) + errorText(w.error), true);
      render();
    });
  };
  if (!on) return write(false);
  // The click has already ticked the box. Redrawing from on_, still unchanged, takes the tick away
  // while the question is open.
  render();  // off until confirmed
  // Handing the strategy to the manager lets it rewrite the rules: asked first.
  auto* overlay = new ModalOverlay(window(), ModalOverlay::Placement::centredDialog, 460);
  overlay->setObjectName(QStringLiteral("enableAutonomousAiDialog"));
  auto* heading = new QLabel(QStringLiteral("⚠ ") + qs(t::kEnableTitle.in(language_)), overlay->panel());
  heading->setStyleSheet(QStringLiteral("color: #f59e0b; font-weight: bold;"));
  auto* text = new QLabel(qs(t::kEnableQuestion.in(language_)), overlay->panel());
  text->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton(qs(t::kCancel.in(language_)), overlay->panel());
  cancel->setObjectName(QStringLiteral("confirmCancel"));
  auto* ok = new QPushButton(qs(t::kEnable.in(language_)), overlay->panel());
  ok->setObjectName(QStringLiteral("confirmOk"));
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  overlay->content()->addWidget(heading);
  overlay->content()->addWidget(text);
  overlay->content()->addLayout(buttons);
  // Nothing has to be undone: on_ was not changed and the box already shows its value.
  connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->dismiss(); });
  connect(ok, &QPushButton::clicked, overlay, [overlay, write] {
    write(true);
    overlay->dismiss();
  });
  overlay->open();
}

// Refills the held values from the strategy only when the stored profile differs from the one last
// used, then redraws all controls from those values.
void AiStrategyQuantSection::render() {
  // The key joins the strategy id and the profile hash. A goal just picked therefore survives a
  // redraw for language, lock or key changes, while another strategy or a changed stored profile
  // replaces it.
  if (strategy_ && filledFor_ != strategy_->id() + "|" + std::to_string(profileOrDefault(*strategy_).hash())) {
    // Each read of the strategy brings the stored profile back.
    const AiManagerProfile& p = profileOrDefault(*strategy_);
    on_ = p.isEnabled();
    // An empty field gets a default for display. It stays in the member and is not written to the
    // profile. The default schedule "0 0 * * *" is cron notation for midnight every day.
    modelId_ = p.provider().empty() ? "gpt-4o" : p.provider();
    goalValue_ = p.optimizationGoal().empty() ? "Maximize Pips" : p.optimizationGoal();
    scheduleValue_ = p.scheduleCron().empty() ? "0 0 * * *" : p.scheduleCron();
    filledFor_ = strategy_->id() + "|" + std::to_string(p.hash());
  }
  filling_ = true;
  title_->setText(qs(t::kAiTitle.in(language_)));
  enableLabel_->setText(qs(t::kEnableAi.in(language_)));
  enableHint_->setText(qs(t::kEnableAiHint.in(language_)));
  modelLabel_->setText(qs(t::kAiModel.in(language_)));
  modelHint_->setText(qs(t::kAiModelHint.in(language_)));
  goalLabel_->setText(qs(t::kGoal.in(language_)));
  goalHint_->setText(qs(t::kGoalHint.in(language_)));
  scheduleLabel_->setText(qs(t::kSchedule.in(language_)));
  scheduleHint_->setText(qs(t::kScheduleHint.in(language_)));
  enabled_->setChecked(on_);
  // Stays disabled until a strategy is present, as toggle() would have nothing to act on.
  enabled_->setEnabled(!locked_ && strategy_.has_value());
  details_->setVisible(on_);
  // shownAiModel() turns the held id into the one to select. modelId_ itself is not altered, so a
  // redraw never changes what is stored.
  model_->setCurrentIndex(model_->findData(qs(shownAiModel(modelId_))));
  // Rebuilt each time because the labels are translated. Clearing loses the selection, so it is
  // found again through the language-independent value. A value not in the list gives index -1,
  // which leaves the box without a selection.
  goal_->clear();
  for (const auto& g : aiOptimizationGoals()) goal_->addItem(qs(g.label.in(language_)), qs(g.value));
  goal_->setCurrentIndex(goal_->findData(qs(goalValue_)));
  schedule_->clear();
  for (const auto& s : aiOptimizationSchedules()) schedule_->addItem(qs(s.label.in(language_)), qs(s.value));
  schedule_->setCurrentIndex(schedule_->findData(qs(scheduleValue_)));
  for (QComboBox* box : {model_, goal_, schedule_}) box->setEnabled(!locked_);
  // Taken from the held model id, so the hint, the key check and the dialog all refer to the same
  // provider.
  const AiProviderType provider = aiKeyProviderOf(modelId_);
  keyLabel_->setText(qs(t::kApiKey.in(language_)));
  keyHint_->setText(qs(std::string(t::kApiKeyFor.in(language_)) + std::string(aiProviderDisplayName(provider))));
  const auto h = host();
  // A missing host, or one that cannot check keys, counts as having no key, and the button then
  // offers to add one.
  const bool hasKey = h && h->hasKey && h->hasKey(provider);
  key_->setProperty("hasKey", hasKey);
  key_->setText(hasKey ? QStringLiteral("✓ ") + qs(t::kKeyStored.in(language_)) : QStringLiteral("+ ") + qs(t::kAddKey.in(language_)));
  key_->setStyleSheet(hasKey ? QStringLiteral("color: #22c55e;") : QStringLiteral("color: #f59e0b;"));
  // Depends on the host alone, not on locked_: the key dialog can be opened for a locked strategy
  // too.
  key_->setEnabled(h && h->openKeyDialog);
  filling_ = false;
}

}  // namespace zedevid
