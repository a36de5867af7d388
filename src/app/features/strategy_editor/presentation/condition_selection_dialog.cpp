/*
 * Runs a two-step picker that turns a target and a condition name into one finished condition.
 * Choosing a target loads its candidates and prepared rows and moves to the second page, where
 * typing filters both lists into a single widget. A click there is mapped from its row back to a
 * prepared row or a built condition, stored, and the dialog accepted. The row mapping relies on
 * the lists filled by the last refresh, so the widget and those lists must change together.
 */
#include "app/features/strategy_editor/presentation/condition_selection_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <map>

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

// Without an engine the result is empty, and the dialog then offers only the global row. Repeated
// labels are numbered by their original text: two curves labelled "A" become "A" and "A (2)". The
// curves are all collected before the second loop, because each one's prepared conditions are
// worked out against the complete list with its final labels.
std::vector<ConditionTargetChoice> ConditionSelectionDialog::targetsOf(const TradeController* engine, Language language) {
  std::vector<ConditionTargetChoice> out;
  if (engine == nullptr) return out;
  std::vector<ReadyCurve> curves;
  std::map<std::string, int> seen;
  for (const Indicator* indicator : engine->indicatorsHandler().view()) {
    ReadyCurve curve = readyCurveOf(*indicator);
    const int same = ++seen[curve.label];
    if (same > 1) curve.label += " (" + std::to_string(same) + ")";
    curves.push_back(std::move(curve));
  }
  for (const ReadyCurve& curve : curves) {
    out.push_back({ConditionTarget{curve.indicatorId, curve.name}, curve.label, readyConditionsFor(curve, curves, language)});
  }
  return out;
}

// Ignores case and accepts a hit in the stored name, the friendly name or the localized one, so a
// stored name can be found in any interface language. An empty query keeps everything, and the
// candidates' order is preserved.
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
    // Row 0 is the global entry and has no target. Indicators start one row lower, so row 3 means
    // indicators_[2]. Adding another fixed row at the top would require changing this offset.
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
  // Reacts to the user's edits only. Code that changes the text, as chooseTarget does, has to call
  // refreshList itself.
  connect(search_, &QLineEdit::textEdited, this, [this] { refreshList(); });
  conditions_ = new QListWidget(conditionStep);
  conditions_->setObjectName("conditionCandidates");
  conditions_->setMinimumHeight(300);
  connect(conditions_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = conditions_->row(item);
    if (row < 0) return;
    const auto at = static_cast<std::size_t>(row);
    // Prepared rows come first in the widget, followed by the plain conditions. With two prepared
    // rows shown, row 1 goes through readyShown_[1] to its entry in ready_, and row 3 becomes
    // shown_[1]. The subtraction cannot wrap, because it is reached only when the row is not below
    // the prepared count.
    if (at < readyShown_.size()) {
      picked_ = ready_[readyShown_[at]].row;
    } else if (at - readyShown_.size() < shown_.size()) {
      picked_ = buildAtomicConditionsStringForTarget(shown_[at - readyShown_.size()], target_);
    } else {
      return;
    }
    // setText does not raise textEdited, so the list is not rebuilt here while the clicked item is
    // still in use.
    search_->setText(item->text());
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
  // Cleared first, so the global target has no prepared rows left over from an earlier indicator.
  ready_.clear();
  if (target_) {
    for (const auto& choice : indicators_) {
      if (choice.target.indicatorId == target_->indicatorId) ready_ = choice.ready;
    }
  }
  title_->setText(pickText(language_, "2. Select Condition", "2. Sélectionner la condition", "2. Выберите условие"));
  // The old query has to go before the refresh, or it would filter the new target's conditions.
  search_->clear();
  steps_->setCurrentIndex(1);
  refreshList();
  search_->setFocus();
}

// Also called by the constructor to set up the first page. The candidate lists keep their old
// content until the next chooseTarget replaces them.
void ConditionSelectionDialog::back() {
  target_.reset();
  title_->setText(pickText(language_, "1. Select Target", "1. Sélectionner la cible", "1. Выберите цель"));
  steps_->setCurrentIndex(0);
}

// The order in which rows are added is what the click handler relies on: prepared rows first, then
// the entries of shown_. readyShown_ records the position in ready_ of each row that passed the
// filter, so if only entries 0 and 2 match, it holds 0 and 2. Prepared rows are matched by label
// alone.
void ConditionSelectionDialog::refreshList() {
  shown_ = matching(candidates_, search_->text(), language_);
  conditions_->clear();
  readyShown_.clear();
  const QString query = search_->text().toLower();
  for (std::size_t i = 0; i < ready_.size(); ++i) {
    if (!query.isEmpty() && !qs(ready_[i].label).toLower().contains(query)) continue;
    readyShown_.push_back(i);
    conditions_->addItem(QStringLiteral("\u2605  ") + qs(ready_[i].label));
  }
  for (const std::string& name : shown_) conditions_->addItem(qs(getLocalizedConditionName(name, nullptr, language_)));
}

std::optional<AtomicConditionsString> ConditionSelectionDialog::pick(QWidget* parent, const TradeController* engine,
                                                                     Language language) {
  // The choices are computed once, before the dialog opens. Closing it by Cancel or the window
  // itself gives no value.
  ConditionSelectionDialog dialog(targetsOf(engine, language), language, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.picked();
}

}  // namespace zedevid
