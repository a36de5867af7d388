/*
 * Builds the strategy's settings as one scrolling form out of a table of sections, and keeps it in
 * step with the strategy, the language and the lock. User edits go to the form model by field key,
 * while a listener on the properties controller turns its save state into the header's status line
 * and a failure message. When another strategy is shown, the typed inputs are refilled from the
 * model; a later read of the same strategy leaves them alone. The embedded sections receive each
 * read, and the deal tickets get new market numbers when the primary epic changes. The widgets
 * live in maps under the same keys the model uses, so one key ties together label, input, error
 * and stored value.
 */
#include "app/features/strategy_editor/presentation/strategy_properties_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/domain/properties_fields.h"
#include "app/features/strategy_editor/presentation/deal_tickets_section.h"
#include "app/features/strategy_editor/presentation/strategy_properties_sections.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/engine/deal_ticket_pricing.h"

namespace zedevid {

namespace {

// Texts are given in the order English, French, Russian.
constexpr Tr kPtTitle{"Strategy Configuration", "Configuration de la stratégie", "Конфигурация стратегии"};
constexpr Tr kPtSaving{"Saving changes...", "Enregistrement des modifications...", "Сохранение изменений..."};
constexpr Tr kPtSaveFailed{"Save failed", "Échec de l'enregistrement", "Ошибка сохранения"};
constexpr Tr kPtAllSaved{"All changes saved", "Toutes les modifications ont été enregistrées", "Все изменения сохранены"};
constexpr Tr kPtRetry{"Retry", "Réessayer", "Повторить"};
// The exception's own text is appended straight after this, so the colon and the trailing space in
// each language are part of the message.
constexpr Tr kPtFailedToSave{"Failed to save strategy properties: ",
                           "Échec de l'enregistrement des propriétés de la stratégie : ",
                           "Не удалось сохранить свойства стратегии: "};

// One block of the form. The id names the title widget, keys `sectionTitles_`, and for "core" and
// "margin" also decides where the embedded sections go.
struct PtSection {
  const char* id;
  Tr title;
  // These keys become line edits with an error label beneath. Within a section the choices are
  // laid out first, then the switches, then these.
  std::vector<std::string> fields;
  std::vector<std::string> switches;
  std::vector<std::string> choices;
};

// The table's order is the order on screen. It is built once and shared, because the constructor
// and each `render()` walk it. The keys must be ones the form model knows, since they are passed
// to it unchanged.
const std::vector<PtSection>& ptSections() {
  static const std::vector<PtSection> list{
      {"core", {"Core Parameters", "Paramètres principaux", "Основные параметры"},
       {"name", "max_consecutive_loss", "initial_capital", "default_order_size", "pyramiding"}, {},
       {"base_currency", "order_size_type"}},
      {"cost", {"Cost Simulation", "Simulation des coûts", "Моделирование издержек"},
       {"commission", "verify_price_for_limit_orders", "slippage"}, {}, {"commission_type"}},
      {"margin", {"Margin", "Marge", "Маржа"}, {"margin_long", "margin_short"}, {}, {}},
      {"risk", {"Risk Management", "Gestion des risques", "Управление рисками"},
       {"trailing_stop_distance", "trailing_stop_activation_pips", "partial_tp_percent", "partial_tp_pips"},
       {"hedging_enabled", "is_trailing_stop_enabled", "is_risk_engine_enabled"}, {}},
      {"walk", {"Walk Forward Optimization", "Optimisation walk-forward", "Walk-forward оптимизация"},
       {"walk_forward_window_size", "walk_forward_step_size"}, {"is_walk_forward_enabled"}, {}},
  };
  return list;
}

// A key with no entry gets empty texts rather than an error, so a field added to `ptSections()`
// without a line here appears with a blank label.
Tr ptLabelOf(const std::string& key) {
  static const std::map<std::string, Tr> labels{
      {"name", {"Strategy Name", "Nom de la stratégie", "Название стратегии"}},
      {"max_consecutive_loss", {"Max Consecutive Losses", "Pertes consécutives max.", "Макс. убытков подряд"}},
      {"initial_capital", {"Initial Capital", "Capital initial", "Начальный капитал"}},
      {"default_order_size", {"Default Order Size", "Taille d'ordre par défaut", "Размер ордера по умолчанию"}},
      {"pyramiding", {"Pyramiding", "Pyramidage", "Пирамидинг"}},
      {"commission", {"Commission", "Commission", "Комиссия"}},
      {"verify_price_for_limit_orders", {"Verify Price for Limit Orders", "Vérifier le prix des ordres limites",
                                         "Проверка цены лимитных ордеров"}},
      {"slippage", {"Slippage", "Glissement", "Проскальзывание"}},
      {"margin_long", {"Margin Long (%)", "Marge longue (%)", "Маржа лонг (%)"}},
      {"margin_short", {"Margin Short (%)", "Marge courte (%)", "Маржа шорт (%)"}},
      {"trailing_stop_distance", {"Trailing Stop Distance", "Distance du stop suiveur", "Дистанция трейлинг-стопа"}},
      {"trailing_stop_activation_pips", {"Trailing Stop Activation (pips)", "Activation du stop suiveur (pips)",
                                         "Активация трейлинг-стопа (пипсы)"}},
      {"partial_tp_percent", {"Partial Take Profit (%)", "Prise de profit partielle (%)", "Частичная фиксация (%)"}},
      {"partial_tp_pips", {"Partial Take Profit (pips)", "Prise de profit partielle (pips)", "Частичная фиксация (пипсы)"}},
      {"walk_forward_window_size", {"Window Size", "Taille de la fenêtre", "Размер окна"}},
      {"walk_forward_step_size", {"Step Size", "Taille du pas", "Размер шага"}},
      {"hedging_enabled", {"Hedging", "Couverture", "Хеджирование"}},
      {"is_trailing_stop_enabled", {"Trailing Stop", "Stop suiveur", "Трейлинг-стоп"}},
      {"is_risk_engine_enabled", {"Risk Engine", "Moteur de risque", "Риск-движок"}},
      {"is_walk_forward_enabled", {"Walk Forward", "Walk-forward", "Walk-forward"}},
      {"base_currency", {"Base Currency", "Devise de base", "Базовая валюта"}},
      {"order_size_type", {"Order Size Type", "Type de taille d'ordre", "Тип размера ордера"}},
      {"commission_type", {"Commission Type", "Type de commission", "Тип комиссии"}},
  };
  auto it = labels.find(key);
  return it == labels.end() ? Tr{"", "", ""} : it->second;
}

// Currency codes read the same in every language; the rest is translated.
std::vector<std::pair<Tr, QString>> ptChoiceItems(const std::string& key) {
  if (key == "base_currency") {
    std::vector<std::pair<Tr, QString>> items;
    // The code serves both as the text in each language and as the stored value.
    for (const char* code : {"USD", "EUR", "GBP", "JPY", "USDT"}) items.push_back({Tr{code, code, code}, QString::fromLatin1(code)});
    return items;
  }
  // The second part of each pair is what gets stored, so it must not change with the wording. The
  // order matters too: `render()` translates items by their index.
  if (key == "order_size_type") {
    return {{Tr{"% of equity", "% du capital", "% от капитала"}, QStringLiteral("percentOfEquity")},
            {Tr{"USD", "USD", "USD"}, QStringLiteral("usd")},
            {Tr{"Contracts", "Contrats", "Контракты"}, QStringLiteral("contracts")},
            {Tr{"Risk %", "Risque %", "Риск %"}, QStringLiteral("riskPercent")}};
  }
  // Every other key ends up here, so a new choice field needs its own branch above or it will
  // offer the commission types.
  return {{Tr{"%", "%", "%"}, QStringLiteral("percent")},
          {Tr{"Per order", "Par ordre", "За ордер"}, QStringLiteral("perOrder")},
          {Tr{"Per contract", "Par contrat", "За контракт"}, QStringLiteral("perContract")}};
}

}  // namespace

StrategyPropertiesTab::StrategyPropertiesTab(ProviderContainer& container,
                                             std::function<void(const std::string&, bool)> showMessage, QWidget* parent)
    : QWidget(parent), container_(container), showMessage_(std::move(showMessage)),
      model_(container, *container.read(eventLoopProvider)) {
  setObjectName(QStringLiteral("strategyPropertiesTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("propertiesTitle"));
  QFont f = title_->font();
  f.setBold(true);
  // Qt reports a point size of -1 for a font set in pixels, so that case scales the pixel size
  // instead. The integer arithmetic rounds down: 15 px gives 18, 14 px gives 16.
  if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * 1.2);
  else f.setPixelSize(f.pixelSize() * 6 / 5);
  title_->setFont(f);
  saveStatus_ = new QLabel(this);
  saveStatus_->setObjectName(QStringLiteral("saveStatus"));
  retry_ = new QPushButton(this);
  retry_->setObjectName(QStringLiteral("saveRetry"));
  retry_->setFlat(true);
  retry_->setStyleSheet(QStringLiteral("color: #6366f1; text-decoration: underline;"));
  // Long texts clip rather than widen the tab past a narrow window.
  title_->setMinimumWidth(40);
  saveStatus_->setMinimumWidth(40);
  header->addWidget(title_, 1);
  header->addWidget(saveStatus_);
  header->addWidget(retry_);
  outer->addLayout(header);
  outer->addSpacing(12);

  auto* scroll = new QScrollArea(this);
  // Lets the body follow the viewport's width, so the form's long rows wrap instead of scrolling
  // sideways at their preferred width.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(20, 16, 20, 16);
  for (const PtSection& s : ptSections()) {
    auto* title = new QLabel(body);
    title->setObjectName(QStringLiteral("section.") + QString::fromLatin1(s.id));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    sectionTitles_[s.id] = title;
    column->addWidget(title);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (const std::string& key : s.choices) {
      auto* box = new QComboBox(body);
      box->setObjectName(QStringLiteral("field.") + qs(key));
      // The English text is a placeholder until the `render()` at the end of the constructor. The
      // value travels as item data, which is what the handler below reads back.
      for (const auto& [label, value] : ptChoiceItems(key)) box->addItem(qs(label.str(Language::en)), value);
      auto* label = new QLabel(body);
      labels_[key] = label;
      choices_[key] = box;
      form->addRow(label, box);
      // `activated` fires for the user's choice and not for `setCurrentIndex()`, so filling the
      // form in `showStrategy()` does not come back as an edit. `clicked` and `textEdited` below
      // are used for the same reason: `setChecked()` and `setText()` do not emit them.
      connect(box, &QComboBox::activated, this, [this, key, box](int index) {
        if (index >= 0) model_.setChoice(key, toStd(box->itemData(index).toString()));
      });
    }
    for (const std::string& key : s.switches) {
      auto* check = new QCheckBox(body);
      check->setObjectName(QStringLiteral("field.") + qs(key));
      switches_[key] = check;
      form->addRow(check);
      connect(check, &QCheckBox::clicked, this, [this, key](bool on) { model_.setFlag(key, on); });
    }
    for (const std::string& key : s.fields) {
      auto* cell = new QWidget(body);
      auto* cellColumn = new QVBoxLayout(cell);
      cellColumn->setContentsMargins(0, 0, 0, 0);
      cellColumn->setSpacing(2);
      auto* edit = new QLineEdit(cell);
      edit->setObjectName(QStringLiteral("field.") + qs(key));
      if (key == "name") cell->setProperty("tourTarget", QStringLiteral("forge_strategy_name_field"));
      auto* error = new QLabel(cell);
      error->setObjectName(QStringLiteral("fieldError.") + qs(key));
      error->setStyleSheet(QStringLiteral("color: #ef4444;"));
      error->hide();
      cellColumn->addWidget(edit);
      cellColumn->addWidget(error);
      auto* label = new QLabel(body);
      labels_[key] = label;
      fields_[key] = edit;
      errors_[key] = error;
      form->addRow(label, cell);
      connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
        model_.editText(key, toStd(text));
        // The model may accept or reject the new text, so the error labels are read again after
        // each keystroke, once the model has it.
        renderErrors();
      });
    }
    column->addLayout(form);
    column->addSpacing(12);
    // The id is a `const char*`, so it is wrapped to compare characters rather than addresses.
    // `render()` and `showTicketMarket()` use `tickets_` without a null check, so the table must
    // keep a "margin" section.
    if (std::string_view(s.id) == "margin") {
      tickets_ = new DealTicketsSection(model_, showMessage_, body);
      column->addWidget(tickets_);
      column->addSpacing(12);
    }
    if (std::string_view(s.id) == "core") {
      // Timeframes, markets and indicators write at once, each by itself.
      sections_.push_back(new ResolutionsSection(container_, showMessage_, body));
      // Where the strategy tour lights its timeframe and indicator steps.
      sections_.back()->setProperty("tourTarget", QStringLiteral("forge_resolutions_section"));
      sections_.push_back(new RecommendedMarketsSection(container_, showMessage_, body));
      sections_.push_back(new TechnicalIndicatorsSection(container_, showMessage_, body));
      sections_.back()->setProperty("tourTarget", QStringLiteral("forge_indicators_section"));
      // At this point the list holds just the three sections added above. The AI section is
      // appended after the outer loop, so it is not placed here, and it stays last as `sections()`
      // promises.
      for (PropertiesSection* section : sections_) {
        column->addWidget(section);
        column->addSpacing(12);
      }
    }
  }
  sections_.push_back(new AiStrategyQuantSection(container_, showMessage_, body));
  column->addWidget(sections_.back());
  column->addStretch(1);
  // Hands the body to the scroll area, which owns it from here on. It is done after the layout is
  // filled, as Qt needs the layout in place for the body to show.
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  connect(retry_, &QPushButton::clicked, this, [this] { model_.save(); });
  status_ = container_.listen(strategyPropertiesControllerProvider,
                              [this](const PropertiesSaveState* previous, const PropertiesSaveState& next) {
                                // Reports the step into failure, not each notification while it
                                // lasts: failed to failed is silent, but failed, saving, failed
                                // gives a second message. A failed state must carry an error,
                                // because it is dereferenced here.
                                if (next.kind == PropertiesSaveState::Kind::failed &&
                                    (previous == nullptr || previous->kind != PropertiesSaveState::Kind::failed) && showMessage_) {
                                  showMessage_(kPtFailedToSave.str(language_) + getExceptionString(*next.error, language_), true);
                                }
                                renderStatus();
                              });
  // Runs last because it touches every widget made above. It also reads the current save state, so
  // the header is right before the listener first fires.
  render();
}

// The listener captures `this` and uses the widgets and the maps, so it is dropped before the
// members start to be destroyed.
StrategyPropertiesTab::~StrategyPropertiesTab() { status_ = {}; }

void StrategyPropertiesTab::showStrategy(const StrategyByMarket& strategy) {
  // Must be worked out before `model_.show()`, which hands the model the new strategy; compared
  // afterwards, the ids would match and the inputs would keep the previous strategy's values.
  const bool refill = strategy.id() != model_.strategyId();
  model_.show(strategy);
  // Done for a repeated read as well, since these sections show what is stored and a change of
  // theirs appears with the next read.
  for (PropertiesSection* section : sections_) section->showStrategy(strategy);
  // The same strategy read again, for instance after a save. Returning here keeps text the user is
  // still typing from being overwritten.
  if (!refill) {
    // A new primary market changes the tickets' units and size rule, not the typed fields.
    if (model_.epic() != ticketEpic_) showTicketMarket(strategy);
    return;
  }
  showTicketMarket(strategy);
  for (auto& [key, edit] : fields_) edit->setText(qs(model_.text(key)));
  for (auto& [key, check] : switches_) check->setChecked(model_.flag(key));
  for (auto& [key, box] : choices_) {
    const int at = box->findData(qs(model_.choice(key)));
    // A stored value outside the offered list is added under its raw name so that it can be shown.
    // With "CHF" as base currency the lookup gives -1, the item becomes the sixth, and the next
    // line selects it. An empty choice adds nothing and leaves the box without a selection.
    if (at < 0 && !model_.choice(key).empty()) box->addItem(qs(model_.choice(key)), qs(model_.choice(key)));
    box->setCurrentIndex(box->findData(qs(model_.choice(key))));
  }
  // The labels may still show the previous strategy's errors.
  renderErrors();
}

void StrategyPropertiesTab::showTicketMarket(const StrategyByMarket& strategy) {
  // The ticket dialog's numbers follow the strategy's broker and its primary market.
  ticketEpic_ = model_.epic();
  TicketMarket market;
  const std::string& epic = model_.epic();
  // The strategy's own broker wins; without one it is derived from the epic. The epic comes from
  // the model, so `model_.show()` must have run for this strategy first.
  market.broker = strategy.broker().value_or(detectFromEpic(epic));
  market.pipSize = resolvePipSize(std::nullopt, epic, market.broker);
  try {
    // The lookup may throw. The market is still passed on below, with its broker and pip size
    // already set, so the tickets do not keep the previous market's numbers.
    market.sizeRule = ticketSizeRuleOf(container_.read(marketsServiceProvider)->getMarketDetails(epic));
  } catch (const std::exception&) {
    // No rules for this market: the default minimum and step.
  }
  tickets_->setMarket(market);
  tickets_->render();
}

void StrategyPropertiesTab::applyContext(const ScreenContext& context) {
  language_ = context.language;
  // Goes before `render()`, which shows the model's error texts exactly as the model returns them.
  model_.setLanguage(language_);
  render();
}

void StrategyPropertiesTab::setLocked(bool locked) {
  locked_ = locked;
  render();
}

// Applies the language and the lock to the whole tab, and can be repeated at will: it leaves typed
// text, ticks and selections as they are.
void StrategyPropertiesTab::render() {
  title_->setText(qs(kPtTitle.str(language_)));
  for (const PtSection& s : ptSections()) sectionTitles_[s.id]->setText(qs(s.title.str(language_)));
  for (auto& [key, label] : labels_) label->setText(qs(ptLabelOf(key).str(language_)));
  for (auto& [key, check] : switches_) check->setText(qs(ptLabelOf(key).str(language_)));
  for (auto& [key, edit] : fields_) edit->setEnabled(!locked_);
  for (auto& [key, check] : switches_) check->setEnabled(!locked_);
  for (auto& [key, box] : choices_) {
    box->setEnabled(!locked_);
    const auto items = ptChoiceItems(key);
    // Bounded by both counts because `showStrategy()` may have appended a stored value. With five
    // currencies and an added "CHF" the loop ends at index 4, and the sixth item keeps its raw
    // name. Changing an item's text leaves its data and the selection untouched.
    for (int i = 0; i < box->count() && i < static_cast<int>(items.size()); ++i) {
      box->setItemText(i, qs(items[static_cast<std::size_t>(i)].first.str(language_)));
    }
  }
  retry_->setEnabled(!locked_);
  tickets_->setLanguage(language_);
  tickets_->setLocked(locked_);
  // The embedded sections keep their own copies of the language and the lock, so both have to be
  // passed on at each change.
  for (PropertiesSection* section : sections_) {
    section->setLanguage(language_);
    section->setLocked(locked_);
  }
  renderErrors();
  renderStatus();
}

void StrategyPropertiesTab::renderErrors() {
  for (auto& [key, label] : errors_) {
    const auto error = model_.error(key);
    // A hidden label takes no room in its cell, so rows without an error stay compact.
    label->setVisible(error.has_value());
    label->setText(error ? qs(*error) : QString());
  }
}

void StrategyPropertiesTab::renderStatus() {
  // Read from the container rather than passed in, so that `render()` can call this for a change
  // of language when no save state has changed.
  const auto& state = container_.read(strategyPropertiesControllerProvider);
  using Kind = PropertiesSaveState::Kind;
  // Exposes the state on the widget in a form that does not vary with the language, unlike the
  // text set below.
  saveStatus_->setProperty("state", state.kind == Kind::saving ? QStringLiteral("saving")
                                    : state.kind == Kind::failed ? QStringLiteral("failed")
                                                                 : QStringLiteral("idle"));
  if (state.kind == Kind::saving) {
    saveStatus_->setText(QStringLiteral("\u25CC ") + qs(kPtSaving.str(language_)));
    saveStatus_->setStyleSheet(QStringLiteral("color: #94a3b8;"));
  } else if (state.kind == Kind::failed) {
    saveStatus_->setText(QStringLiteral("\u26A0 ") + qs(kPtSaveFailed.str(language_)));
    saveStatus_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  } else {
    // Covers whatever is neither saving nor failed, so this text also shows before the first save.
    saveStatus_->setText(QStringLiteral("\u2713 ") + qs(kPtAllSaved.str(language_)));
    saveStatus_->setStyleSheet(QStringLiteral("color: #22c55e;"));
  }
  retry_->setText(qs(kPtRetry.str(language_)));
  // Offered just while the last save stands as failed; it disappears as soon as the retry moves
  // the state to saving.
  retry_->setVisible(state.kind == Kind::failed);
}

}  // namespace zedevid
