#include "app/features/strategy_editor/presentation/condition_selection_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "domain/conditions/atomic_condition.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/indicator.h"

namespace zedevid {

namespace {
QString pickText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}
}  // namespace

std::vector<ConditionTargetChoice> ConditionSelectionDialog::targetsOf(const TradeController* engine) {
  std::vector<ConditionTargetChoice> out;
  if (engine == nullptr) return out;
  const std::vector<Indicator*> view = engine->indicatorsHandler().view();
  const std::vector<const Indicator*> list(view.begin(), view.end());
  for (const Indicator* indicator : list) {
    out.push_back({ConditionTarget{indicator->id(), indicator->name()}, getDisplayName(list, *indicator)});
  }
  return out;
}

std::vector<std::string> ConditionSelectionDialog::matching(const std::vector<std::string>& candidates,
                                                            const QString& query, Language language) {
  const QString q = query.toLower();
  std::vector<std::string> out;
  for (const std::string& name : candidates) {
    if (q.isEmpty() || qs(name).toLower().contains(q) ||
        qs(AtomicCondition::toUserFriendlyName(name)).toLower().contains(q) ||
        qs(getLocalizedConditionName(name, nullptr, language)).toLower().contains(q)) {
      out.push_back(name);
    }
  }
  return out;
}

ConditionSelectionDialog::ConditionSelectionDialog(std::vector<ConditionTargetChoice> indicators, Language language,
                                                   QWidget* parent)
    : QDialog(parent), indicators_(std::move(indicators)), language_(language) {
  setObjectName("conditionSelectionDialog");
  const Language l = language;
  auto* column = new QVBoxLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName("conditionSelectionTitle");
  column->addWidget(title_);
  steps_ = new QStackedWidget(this);
  column->addWidget(steps_);

  auto* targetStep = new QWidget(steps_);
  auto* targetColumn = new QVBoxLayout(targetStep);
  auto* targets = new QListWidget(targetStep);
  targets->setObjectName("conditionTargets");
  targets->setFixedHeight(300);
  targets->addItem(QStringLiteral("\U0001F310  ") +
                   pickText(l, "Global / Strategy Conditions", "Conditions globales / de la stratégie",
                            "Глобальные условия / условия стратегии"));
  for (const auto& choice : indicators_) targets->addItem(QStringLiteral("\U0001F4C8  ") + qs(choice.label));
  connect(targets, &QListWidget::itemClicked, this, [this, targets](QListWidgetItem* item) {
    const int row = targets->row(item);
    if (row <= 0) return chooseTarget(std::nullopt);
    chooseTarget(indicators_[static_cast<std::size_t>(row - 1)].target);
  });
  targetColumn->addWidget(targets);
  auto* cancel = new QPushButton(pickText(l, "Cancel", "Annuler", "Отмена"), targetStep);
  cancel->setObjectName("conditionSelectionCancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  targetColumn->addWidget(cancel, 0, Qt::AlignRight);
  steps_->addWidget(targetStep);

  auto* conditionStep = new QWidget(steps_);
  auto* conditionColumn = new QVBoxLayout(conditionStep);
  search_ = new QLineEdit(conditionStep);
  search_->setObjectName("conditionSearch");
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textEdited, this, [this] { refreshList(); });
  conditions_ = new QListWidget(conditionStep);
  conditions_->setObjectName("conditionCandidates");
  conditions_->setMinimumHeight(300);
  connect(conditions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = conditions_->row(item);
    if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) return;
    search_->setText(item->text());
    picked_ = buildAtomicConditionsStringForTarget(shown_[static_cast<std::size_t>(row)], target_);
    accept();
  });
  conditionColumn->addWidget(search_);
  conditionColumn->addWidget(conditions_);
  auto* backButton = new QPushButton(pickText(l, "Back", "Retour", "Назад"), conditionStep);
  backButton->setObjectName("conditionSelectionBack");
  connect(backButton, &QPushButton::clicked, this, [this] { back(); });
  conditionColumn->addWidget(backButton, 0, Qt::AlignRight);
  steps_->addWidget(conditionStep);
  resize(480, 460);
  back();
}

void ConditionSelectionDialog::chooseTarget(std::optional<ConditionTarget> target) {
  target_ = target;
  candidates_ = getAvailableConditionsForTarget(target_);
  title_->setText(pickText(language_, "2. Select Condition", "2. Sélectionner la condition", "2. Выберите условие"));
  search_->clear();
  steps_->setCurrentIndex(1);
  refreshList();
  search_->setFocus();
}

void ConditionSelectionDialog::back() {
  target_.reset();
  title_->setText(pickText(language_, "1. Select Target", "1. Sélectionner la cible", "1. Выберите цель"));
  steps_->setCurrentIndex(0);
}

void ConditionSelectionDialog::refreshList() {
  shown_ = matching(candidates_, search_->text(), language_);
  conditions_->clear();
  for (const std::string& name : shown_) conditions_->addItem(qs(getLocalizedConditionName(name, nullptr, language_)));
}

std::optional<AtomicConditionsString> ConditionSelectionDialog::pick(QWidget* parent, const TradeController* engine,
                                                                     Language language) {
  ConditionSelectionDialog dialog(targetsOf(engine), language, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.picked();
}

}  // namespace zedevid
