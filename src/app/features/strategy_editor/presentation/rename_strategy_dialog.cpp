/*
 * Asks for a strategy's new name and decides whether the answer amounts to a rename. The dialog
 * starts with the current name, and `tryAccept` either shows an error and stays open or stores the
 * trimmed text and closes. The caller can then pass `result()` with the current name to
 * `renamedStrategyName`, which filters out answers that need no write.
 */
#include "app/features/strategy_editor/presentation/rename_strategy_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {
constexpr Tr kRnTitle{"Rename Strategy", "Renommer la stratégie", "Переименовать стратегию"};
constexpr Tr kRnField{"Strategy Name", "Nom de la stratégie", "Название стратегии"};
constexpr Tr kRnMissing{"Please enter a name", "Veuillez saisir un nom", "Пожалуйста, введите название"};
constexpr Tr kRnCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kRnCreate{"Create", "Créer", "Создать"};

QString rnT(const Tr& text, Language l) { return qs(text.str(l)); }
}  // namespace

// With the current name "Alpha", a result of " Beta " gives "Beta", while "Alpha " is equal once
// trimmed and gives none.
std::optional<std::string> renamedStrategyName(const std::optional<std::string>& result, const std::string& current) {
  if (!result) return std::nullopt;
  const std::string name(trim(*result));
  if (name.empty() || name == current) return std::nullopt;
  return name;
}

RenameStrategyDialog::RenameStrategyDialog(const std::string& current, Language language, QWidget* parent)
    : QDialog(parent), language_(language) {
  setObjectName(QStringLiteral("renameStrategyDialog"));
  setWindowTitle(rnT(kRnTitle, language));
  setMaximumWidth(400);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  auto* title = new QLabel(rnT(kRnTitle, language), this);
  QFont f = title->font();
  f.setBold(true);
  title->setFont(f);
  column->addWidget(title);
  column->addSpacing(16);
  column->addWidget(new QLabel(rnT(kRnField, language), this));
  field_ = new QLineEdit(qs(current), this);
  field_->setObjectName(QStringLiteral("strategyNameField"));
  field_->setPlaceholderText(rnT(kRnField, language));
  column->addWidget(field_);
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("strategyNameError"));
  error_->setStyleSheet(QStringLiteral("color: #ef4444;"));
  error_->hide();
  column->addWidget(error_);
  column->addSpacing(20);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(rnT(kRnCancel, language), this);
  cancel->setObjectName(QStringLiteral("renameCancel"));
  auto* create = new QPushButton(rnT(kRnCreate, language), this);
  create->setObjectName(QStringLiteral("renameCreate"));
  // As the default button it also answers the Enter key in the field, so that path goes through
  // `tryAccept` as well.
  create->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addSpacing(8);
  buttons->addWidget(create);
  column->addLayout(buttons);
  // Cancelling leaves `result_` unset, which `renamedStrategyName` reads as no rename.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(create, &QPushButton::clicked, this, [this] { tryAccept(); });
  field_->setFocus();
}

void RenameStrategyDialog::tryAccept() {
  const std::string name(trim(toStd(field_->text())));
  if (name.empty()) {
    error_->setText(rnT(kRnMissing, language_));
    error_->show();
    return;
  }
  // Stored before `accept`, which emits the dialog's signals, so a listener already finds the name
  // in `result()`.
  result_ = name;
  accept();
}

}  // namespace zedevid
