/*
 * Builds a panel that lets the user point one condition at a composite, and redraws it from
 * controller state. The constructor creates the lasting widgets, then setCondition binds a
 * provider entry to the condition and draws it. User input goes to the controller, which returns
 * an updated condition, and report either hands that to the owner's callback or feeds it back into
 * setCondition. State changes arrive through the subscription and end in render, which rebuilds
 * the preview and the target list but keeps the input fields. The provider must be set before
 * controller or state is called, and the constructor sees to that.
 */
#include "app/features/strategy_editor/presentation/composite_reference_parameters_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"

namespace zedevid {

namespace {

// Any language other than French and Russian falls back to the English text. The literals are
// decoded as UTF-8, which the accented and Cyrillic strings need.
QString crTx(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// The switch has no default, so a compiler can warn when a category is added without a colour.
// Gray is reached only by a value outside the listed ones.
QString crCategoryColour(ReasonCategory category) {
  switch (category) {
    case ReasonCategory::buy: return QStringLiteral("#22c55e");
    case ReasonCategory::sell: return QStringLiteral("#ef4444");
    case ReasonCategory::close: return QStringLiteral("#64748b");
    case ReasonCategory::trigger_function: return QStringLiteral("rgb(249,115,22)");
  }
  return QStringLiteral("gray");
}

// This order fixes the rows of the category combo box. The activated handler turns a row back into
// a category through this array, while render picks the row from the enum's numeric value, so
// array order and enum values have to agree. The handler's bound of 4 must follow the length of
// the array.
constexpr ReasonCategory crKCategories[] = {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close,
                                          ReasonCategory::trigger_function};

// Empties a layout that holds widgets directly. takeAt hands over ownership of the layout item but
// not of the widget in it, so the two are disposed of separately. It returns null once the layout
// is empty, which ends the loop.
void crClear(QVBoxLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* widget = item->widget()) {
      // The tapped tile may be the one asking: out of the panel now, deleted later.
      widget->hide();
      // Detaching at once means the old widget is no longer a child of the panel when its
      // replacement with the same object name is created.
      widget->setParent(nullptr);
      // Deletion waits for the event loop because a redraw can start inside the click handler of
      // the very button being removed. Deleting it here would destroy the sender while its signal
      // is still being delivered.
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace

QString CompositeReferenceParametersEditor::categoryLabel(ReasonCategory category, Language l) {
  switch (category) {
    case ReasonCategory::buy: return crTx(l, "Buy Conditions", "Conditions d'achat", "Условия покупки");
    case ReasonCategory::sell: return crTx(l, "Sell Conditions", "Conditions de vente", "Условия продажи");
    case ReasonCategory::close: return crTx(l, "Close Conditions", "Conditions de clôture", "Условия закрытия");
    case ReasonCategory::trigger_function:
      return crTx(l, "Trigger Functions", "Fonctions de déclenchement", "Функции-триггеры");
  }
  return {};
}

// Russian needs three word forms, chosen by the last digit with an exception for the teens. For
// 21, mod10 is 1 and mod100 is 21, giving "правило"; 22 gives "правила"; 11 and 112 fall through
// to "правил", because mod100 is 11 and 12. Zero and 5 to 9 also take the last form. The
// remainders assume a count that is not negative.
QString CompositeReferenceParametersEditor::ruleCountText(std::int64_t n, Language l) {
  if (l == Language::ru) {
    const std::int64_t mod10 = n % 10;
    const std::int64_t mod100 = n % 100;
    const char* word = mod10 == 1 && mod100 != 11                                   ? " правило"
                       : mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14) ? " правила"
                                                                                    : " правил";
    return QString::number(n) + QString::fromUtf8(word);
  }
  if (l == Language::fr) return n == 1 ? QStringLiteral("1 règle") : QString::number(n) + QStringLiteral(" règles");
  return n == 1 ? QStringLiteral("1 rule") : QString::number(n) + QStringLiteral(" rules");
}

CompositeReferenceParametersEditor::CompositeReferenceParametersEditor(
    AtomicConditionsString condition, const TradeController* engine, std::string compositeName, Language language,
    std::function<void(const AtomicConditionsString&)> changed, const CompositeReferenceDiscoveryService* discovery,
    QWidget* parent)
    : QWidget(parent), language_(language), changed_(std::move(changed)) {
  setObjectName("compositeReferenceEditor");
  // The condition is held as a shared pointer to const, so copies of the arguments refer to one
  // object. A change therefore replaces the pointer in setCondition and does not edit the
  // condition in place.
  args_.condition = std::make_shared<const AtomicConditionsString>(std::move(condition));
  args_.tradeController = engine;
  args_.compositeName = std::move(compositeName);
  args_.discoveryService = discovery;
  const Language l = language;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* head = new QLabel(QStringLiteral("\u2197 <b>%1</b><br><span style='color: gray;'>%2</span>")
                              .arg(crTx(l, "Composite Condition Reference", "Référence de condition composite",
                                      "Ссылка на составное условие"),
                                   crTx(l, "Select an existing composite condition from your strategy to reuse its logic here.",
                                      "Sélectionnez une condition composite existante de votre stratégie pour réutiliser "
                                      "sa logique ici.",
                                      "Выберите существующее составное условие вашей стратегии, чтобы повторно "
                                      "использовать его логику здесь.")),
                          this);
  head->setWordWrap(true);
  column->addWidget(head);
  previewHost_ = new QVBoxLayout;
  column->addLayout(previewHost_);
  search_ = new QLineEdit(this);
  search_->setObjectName("compositeReferenceSearch");
  search_->setPlaceholderText(crTx(l, "Search existing conditions...",
                                                                  "Rechercher des conditions existantes...",
                                                                  "Поиск существующих условий..."));
  search_->setClearButtonEnabled(true);
  // textChanged also fires for changes made by code, so the clear() call of the "Clear search"
  // button reaches the controller by this path too.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { controller().setSearchQuery(toStd(text)); });
  column->addWidget(search_);
  targetsHost_ = new QVBoxLayout;
  column->addLayout(targetsHost_);
  active_ = new QCheckBox(crTx(l, "Condition Active", "Condition active", "Условие активно"), this);
  active_->setObjectName("compositeReferenceActive");
  active_->setToolTip(crTx(l, "When active, evaluates whether the referenced composite condition is met.",
                         "Lorsqu'elle est active, vérifie si la condition composite référencée est remplie.",
                         "Когда активно, проверяет, выполнено ли указанное составное условие."));
  // toggled fires on programmatic changes as well as clicks. That is why render blocks this box's
  // signals while it copies the state into it.
  connect(active_, &QCheckBox::toggled, this, [this](bool on) { report(controller().toggleEnabled(on)); });
  column->addWidget(active_);
  auto* manualToggle = new QToolButton(this);
  manualToggle->setObjectName("compositeReferenceManualToggle");
  manualToggle->setText(crTx(l, "Advanced: Manual Name Input", "Avancé : Saisie manuelle du nom",
                           "Дополнительно: Ручной ввод названия"));
  manualToggle->setCheckable(true);
  manualToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  manualToggle->setArrowType(Qt::RightArrow);
  column->addWidget(manualToggle);
  auto* manual = new QWidget(this);
  manual->setObjectName("compositeReferenceManual");
  auto* manualColumn = new QVBoxLayout(manual);
  manualColumn->addWidget(new QLabel(crTx(l, "Category", "Catégorie", "Категория"), manual));
  category_ = new QComboBox(manual);
  category_->setObjectName("compositeReferenceCategory");
  for (const ReasonCategory c : crKCategories) category_->addItem(categoryLabel(c, l));
  // activated is emitted only when the user picks a row, so selecting a row from render does not
  // come back here as a manual change. Picking the row that is already current does still report.
  connect(category_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0 && index < 4) manualChanged(crKCategories[index]);
  });
  manualColumn->addWidget(category_);
  manualColumn->addWidget(new QLabel(crTx(l, "Reason", "Raison", "Причина"), manual));
  reasonManual_ = new QLineEdit(manual);
  reasonManual_->setObjectName("compositeReferenceReason");
  // textEdited, unlike textChanged, ignores setText. The first display and the tile clicks can
  // therefore fill the manual fields without triggering a second report.
  connect(reasonManual_, &QLineEdit::textEdited, this, [this] { manualChanged(std::nullopt); });
  manualColumn->addWidget(reasonManual_);
  manualColumn->addWidget(new QLabel(crTx(l, "Composite Condition Name", "Nom de la condition composite",
                                        "Название составного условия"),
                                     manual));
  nameManual_ = new QLineEdit(manual);
  nameManual_->setObjectName("compositeReferenceName");
  connect(nameManual_, &QLineEdit::textEdited, this, [this] { manualChanged(std::nullopt); });
  manualColumn->addWidget(nameManual_);
  refusal_ = new QLabel(manual);
  refusal_->setObjectName("compositeReferenceManualRefusal");
  refusal_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  refusal_->setWordWrap(true);
  refusal_->hide();
  manualColumn->addWidget(refusal_);
  manual->hide();
  // Opening or closing this section only changes visibility. The fields keep their text, and the
  // controller is not told.
  connect(manualToggle, &QToolButton::toggled, this, [manual, manualToggle](bool open) {
    manual->setVisible(open);
    manualToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  });
  column->addWidget(manual);
  // This draws the panel, so it has to come after the preview host, search field, target host,
  // active box and category box exist, since render touches all of them. The automatic first
  // choice is left to a zero timer, so the owner's callback is not called from inside this
  // constructor.
  setCondition(*args_.condition);
  // After the first draw, as the panel's first display.
  QTimer::singleShot(0, this, [this] { firstDisplay(); });
}

// Dereferences the optional provider without a check, so setCondition must have run first. Fetch
// the controller again for each use and do not store the reference, because setCondition replaces
// the provider.
CompositeReferenceParametersController& CompositeReferenceParametersEditor::controller() {
  return container_.notifier(*provider_);
}

// Returns a copy. Callers can go on reading it after a report has led to another condition and
// provider.
CompositeReferenceParametersState CompositeReferenceParametersEditor::state() { return container_.read(*provider_); }

// Rebinds the panel to another condition: new arguments, a provider made from them, and a
// subscription on that provider in place of the old one. The provider must be replaced before
// listening, or the panel would follow the previous condition's entry. The explicit render shows
// the new state without waiting for a change. Text in the manual fields is left alone, so an owner
// that answers each keystroke with setCondition does not disturb the typing.
void CompositeReferenceParametersEditor::setCondition(AtomicConditionsString condition) {
  args_.condition = std::make_shared<const AtomicConditionsString>(std::move(condition));
  provider_.emplace(compositeReferenceParametersControllerProvider(args_));
  subscription_ = container_.listen(*provider_, [this](const auto*, const auto&) { render(); });
  render();
}

// Runs once, whether the timer or an outside caller gets here first. The flag is set before the
// report, so a call that comes back during the owner's callback returns at the guard. The
// automatic choice is reported only when the state asks for it and a target is selected.
void CompositeReferenceParametersEditor::firstDisplay() {
  if (firstDone_) return;
  firstDone_ = true;
  const CompositeReferenceParametersState s = state();
  reasonManual_->setText(qs(s.reasonManualText));
  nameManual_->setText(qs(s.logicalStrategyManualText));
  if (s.shouldAutoNotifyInitial && s.selectedTarget) report(controller().applyTarget(*s.selectedTarget));
}

// With a callback, the owner receives the new condition and is expected to pass it back through
// setCondition if the panel should show it. Without one, the panel adopts the condition itself.
// setCondition takes its argument by value, so the reference is copied before the stored condition
// is replaced.
void CompositeReferenceParametersEditor::report(const AtomicConditionsString& next) {
  if (changed_) {
    changed_(next);
  } else {
    setCondition(next);
  }
}

// Any status other than the two refusals gives an empty string. The manual entry and the disabled
// tiles share these texts, so both explain a refusal in the same words.
QString CompositeReferenceParametersEditor::refusalText(TargetSelectionStatus status, Language l) {
  if (status == TargetSelectionStatus::directSelfReference) {
    return crTx(l, "Current condition (cannot reference itself)", "Condition actuelle (ne peut pas se référencer elle-même)",
              "Текущее условие (не может ссылаться на само себя)");
  }
  if (status == TargetSelectionStatus::circularDependency) {
    return crTx(l, "Circular dependency loop detected", "Boucle de dépendance circulaire détectée",
              "Обнаружена циклическая зависимость");
  }
  return {};
}

// The category is given only when the combo box caused the change; typing passes no category. Name
// and reason are read from the fields each time, so one edit carries the current value of both.
// The refusal label is only a message: the report follows in either case, with whatever condition
// the controller returns.
void CompositeReferenceParametersEditor::manualChanged(std::optional<ReasonCategory> category) {
  const auto refused = controller().manualRefusal(toStd(nameManual_->text()));
  refusal_->setText(refused ? refusalText(*refused, language_) : QString());
  refusal_->setVisible(refused.has_value());
  report(controller().onManualChanged(category, toStd(nameManual_->text()), toStd(reasonManual_->text())));
}

// Redraws from one copy of the state, so the preview, the list and the switches agree with each
// other. The preview and the targets are rebuilt from scratch, while the search and manual fields
// survive, so focus and cursor are not lost while typing.
void CompositeReferenceParametersEditor::render() {
  const Language l = language_;
  const CompositeReferenceParametersState s = state();

  crClear(previewHost_);
  auto* preview = new QFrame(this);
  preview->setObjectName("compositeReferencePreview");
  const QString frame = s.selectedTarget ? crCategoryColour(s.selectedTarget->category) : QStringLiteral("#ef4444");
  preview->setStyleSheet(QStringLiteral("#compositeReferencePreview { border: 1px solid %1; border-radius: 8px; }").arg(frame));
  auto* previewColumn = new QVBoxLayout(preview);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(crTx(l, "Referenced Target", "Cible référencée", "Целевая ссылка"), preview));
  line->addStretch();
  // Stays null when the condition has no parameters or lacks this key. It is consulted only if no
  // target is selected: a real name then means a broken reference, while an empty value, or one
  // equal to the key itself, counts as no choice made. The pointer refers into the stored
  // condition and must not outlive it.
  const std::string* storedName = args_.condition->params() ? args_.condition->params()->find("logicalStrategyName") : nullptr;
  auto* tag = new QLabel(preview);
  tag->setObjectName("compositeReferenceTag");
  auto* body = new QLabel(preview);
  body->setObjectName("compositeReferenceBody");
  body->setWordWrap(true);
  if (s.selectedTarget) {
    tag->setText(categoryLabel(s.selectedTarget->category, l).toUpper());
    tag->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(crCategoryColour(s.selectedTarget->category)));
    body->setText(qs(s.selectedTarget->reasonDisplayName) + QStringLiteral(" \u2192 ") +
                  qs(getLocalizedConditionName(s.selectedTarget->logicalStrategyName, nullptr, l)));
  } else if (storedName && !storedName->empty() && *storedName != "logicalStrategyName") {
    tag->setText(crTx(l, "BROKEN REFERENCE", "RÉFÉRENCE CASSÉE", "НЕРАБОЧАЯ ССЫЛКА"));
    tag->setStyleSheet(QStringLiteral("color: #ef4444; font-weight: 600;"));
    body->setText(QStringLiteral("\u26A0 ") + crTx(l, "Unresolved Reference", "Référence non résolue", "Неразрешенная ссылка") +
                  QStringLiteral(": ") + qs(*storedName) + QStringLiteral("\n") +
                  crTx(l, "Condition was not found in strategy. It may have been deleted or renamed.",
                     "La condition est introuvable dans la stratégie. Elle a peut-être été supprimée ou renommée.",
                     "Условие не найдено в стратегии. Возможно, оно было удалено или переименовано."));
  } else {
    tag->hide();
    body->setText(QStringLiteral("\u2139 ") + crTx(l, "No target selected. Pick a condition from the list below.",
                                                 "Aucune cible sélectionnée. Choisissez une condition dans la liste ci-dessous.",
                                                 "Цель не выбрана. Выберите условие из списка ниже."));
    body->setStyleSheet(QStringLiteral("color: #ef4444;"));
  }
  line->addWidget(tag);
  previewColumn->addLayout(line);
  previewColumn->addWidget(body);
  previewHost_->addWidget(preview);

  // Counts the unfiltered targets. If the filtered list were used, a query that leaves one match
  // would hide the field the user is typing in.
  search_->setVisible(s.targets && s.targets->size() > 3);

  crClear(targetsHost_);
  // An empty strategy and an unsuccessful search get different messages, so this test on the full
  // list has to come before the one on the filtered list.
  if (!s.targets || s.targets->empty()) {
    auto* none = new QLabel(QStringLiteral("\u2205 ") +
                                crTx(l, "No other composite conditions found in this strategy yet. Create other conditions "
                                      "first to reference them.",
                                   "Aucune autre condition composite dans cette stratégie pour l'instant. Créez d'abord "
                                   "d'autres conditions pour les référencer.",
                                   "В этой стратегии пока нет других составных условий. Сначала создайте другие "
                                   "условия, чтобы ссылаться на них."),
                            this);
    none->setObjectName("compositeReferenceEmpty");
    none->setWordWrap(true);
    targetsHost_->addWidget(none);
  } else if (s.filteredTargets.empty()) {
    auto* box = new QWidget(this);
    auto* boxColumn = new QVBoxLayout(box);
    auto* none = new QLabel(QStringLiteral("\u2205 ") + crTx(l, "No conditions match your search filter",
                                                               "Aucune condition ne correspond à votre filtre de recherche",
                                                               "Нет условий, соответствующих вашему поисковому фильтру"),
                            box);
    none->setObjectName("compositeReferenceNoMatch");
    boxColumn->addWidget(none);
    auto* clearButton = new QPushButton(crTx(l, "Clear search", "Effacer la recherche", "Очистить поиск"), box);
    clearButton->setObjectName("compositeReferenceClearSearch");
    connect(clearButton, &QPushButton::clicked, this, [this] {
      // clear() emits textChanged only if there was text, and that can already redraw the list and
      // remove this button. The explicit empty query after it also resets the controller when the
      // field was blank but a query was still set.
      search_->clear();
      controller().setSearchQuery("");
    });
    boxColumn->addWidget(clearButton, 0, Qt::AlignLeft);
    targetsHost_->addWidget(box);
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("compositeReferenceTargets");
    scroll->setWidgetResizable(true);
    scroll->setMaximumHeight(250);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    // Runs on across the categories and counts disabled tiles too, so object names stay unique.
    // With two buy targets, the first sell tile is compositeReferenceTile2.
    int index = 0;
    for (const auto& [category, targets] : s.groupedTargets) {
      auto* heading = new QLabel(QStringLiteral("<span style='color:%1;'>\u25CF</span> %2")
                                     .arg(crCategoryColour(category), categoryLabel(category, l).toHtmlEscaped()),
                                 list);
      listColumn->addWidget(heading);
      for (const CompositeTargetItem& target : targets) {
        const QString name = qs(getLocalizedConditionName(target.logicalStrategyName, nullptr, l));
        // All three parts must match, because the same composite name can occur under another
        // reason or category and only one tile should be marked.
        const bool selected = s.selectedTarget && s.selectedTarget->category == target.category &&
                              s.selectedTarget->reasonKey == target.reasonKey &&
                              s.selectedTarget->logicalStrategyName == target.logicalStrategyName;
        auto* tile = new QPushButton(list);
        tile->setObjectName(QStringLiteral("compositeReferenceTile%1").arg(index++));
        tile->setProperty("status", static_cast<int>(target.status));
        tile->setProperty("selected", selected);
        auto* tileRow = new QHBoxLayout(tile);
        // A push button draws its own text as plain text, so the formatted content sits in a label
        // laid out inside it.
        auto* texts = new QLabel(tile);
        texts->setWordWrap(true);
        tileRow->addWidget(texts, 1);
        if (target.status == TargetSelectionStatus::selectable) {
          // Names go into rich text and must be escaped, or a "<" in one would be read as markup.
          // Passing all values in a single arg call also keeps a name containing "%3" literal,
          // which chained calls would replace.
          texts->setText(QStringLiteral("%1 <b>%2</b><br><span style='color: gray;'>%3 \u2022 %4</span>")
                             .arg(selected ? QStringLiteral("\u25C9") : QStringLiteral("\u25CB"), name.toHtmlEscaped(),
                                  qs(target.reasonDisplayName).toHtmlEscaped(),
                                  qs(target.logicalStrategyName).toHtmlEscaped()));
          QString references = crTx(l, "References: ", "Références : ", "Ссылки: ");
          // A target that depends on nothing lists its own name in the tooltip, so the text after
          // "References" is not blank.
          if (target.dependencies.empty()) {
            references += qs(target.logicalStrategyName);
          } else {
            QStringList deps;
            for (const auto& d : target.dependencies) deps << qs(d);
            references += deps.join(QStringLiteral(", "));
          }
          texts->setToolTip(references);
          // Depth 0 gets no badge. Depth 2 shows as "L2", or "N2" in French.
          if (target.depth > 0) {
            auto* depth = new QLabel(QStringLiteral("%1%2").arg(l == Language::fr ? QStringLiteral("N") : QStringLiteral("L"))
                                         .arg(target.depth),
                                     tile);
            depth->setObjectName("compositeReferenceDepth");
            depth->setToolTip(crTx(l, "Topological dependency depth: Level ", "Profondeur de dépendance topologique : Niveau ",
                                 "Глубина топологической зависимости: уровень ") +
                              QString::number(target.depth));
            tileRow->addWidget(depth);
          }
          if (target.childCount > 0) {
            auto* rules = new QLabel(ruleCountText(target.childCount, l), tile);
            rules->setObjectName("compositeReferenceRules");
            tileRow->addWidget(rules);
          }
          tile->setStyleSheet(selected ? QStringLiteral("QPushButton { text-align: left; border: 1px solid palette(highlight);"
                                                        " border-radius: 8px; background: rgba(99,102,241,30); }")
                                       : QStringLiteral("QPushButton { text-align: left; border: 1px solid transparent; }"));
          // The loop variable refers into the local state copy, which is gone when render returns.
          // The click comes later, so the handler needs its own copy of the target.
          const CompositeTargetItem chosen = target;
          connect(tile, &QPushButton::clicked, this, [this, chosen] {
            // The fields are filled before the report, because the report may redraw the list and
            // retire this tile. The setText calls raise no textEdited, so a click produces one
            // report.
            reasonManual_->setText(qs(chosen.reasonKey));
            nameManual_->setText(qs(chosen.logicalStrategyName));
            report(controller().applyTarget(chosen));
          });
        } else if (target.status == TargetSelectionStatus::directSelfReference) {
          texts->setText(QStringLiteral("\u2298 %1<br><span style='color: gray;'>%2</span>")
                             .arg(name.toHtmlEscaped(),
                                  refusalText(target.status, l)));
          tile->setEnabled(false);
        } else {
          // The loop's text above its path.
          QString loop = refusalText(target.status, l).toHtmlEscaped();
          // The path is optional; without it, the tile shows only the general loop message. It
          // contains names, so it is escaped as well, and only the line break is real markup.
          if (target.cyclePath) loop += QStringLiteral("<br>") + qs(target.cyclePath->text()).toHtmlEscaped();
          texts->setText(QStringLiteral("\u26A0 %1<br><span style='color: #ef4444;'>%2</span>").arg(name.toHtmlEscaped(), loop));
          tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border-radius: 8px; background: rgba(239,68,68,30); }"));
          tile->setEnabled(false);
        }
        // The button's size hint comes from its own empty text and ignores the inner layout, so
        // the height is set by hand. It is measured for an assumed width of 400 plus 16 pixels for
        // margins: a label 34 high gives a tile at least 50 high.
        tile->setMinimumHeight(texts->heightForWidth(400) + 16);
        listColumn->addWidget(tile);
      }
      auto* divider = new QFrame(list);
      divider->setFrameShape(QFrame::HLine);
      listColumn->addWidget(divider);
    }
    listColumn->addStretch();
    scroll->setWidget(list);
    targetsHost_->addWidget(scroll);
  }

  {
    // Without the blocker, setChecked would emit toggled and report a change nobody made, from
    // inside the redraw. The braces end the block as soon as the box is set.
    const QSignalBlocker quiet(active_);
    active_->setChecked(s.isEnabled);
  }
  {
    const QSignalBlocker quiet(category_);
    // Uses the enum value as the row number, which is right only while the combo box rows follow
    // the enum's order.
    category_->setCurrentIndex(static_cast<int>(s.manualCategory));
  }
}

}  // namespace zedevid
