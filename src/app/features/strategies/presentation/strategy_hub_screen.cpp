#include "app/features/strategies/presentation/strategy_hub_screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/strategies/presentation/strategy_hub_texts.h"

namespace zedevid {

namespace texts = strategy_hub_texts;

namespace {

QPushButton* namedButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QFrame* panel(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

}  // namespace

StrategyHubScreen::StrategyHubScreen(std::shared_ptr<StrategyHubController> controller, QWidget* parent,
                                     std::function<void(const std::string&)> openStrategy)
    : Screen(parent), controller_(std::move(controller)), openStrategy_(std::move(openStrategy)) {
  setObjectName(QStringLiteral("strategyHub"));
  auto* layout = centredColumn(this, 960, true);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("hubTitle"), this);
  layout->addWidget(title_);

  messageBar_ = panel("hubMessageBar", this);
  auto* bar = new QHBoxLayout(messageBar_);
  message_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("hubMessage"), messageBar_);
  dismiss_ = linkButton("dismissMessage", messageBar_);
  bar->addWidget(message_, 1);
  bar->addWidget(dismiss_);
  layout->addWidget(messageBar_);

  auto* actions = new QHBoxLayout();
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("newStrategyName"));
  create_ = namedButton("createStrategy", this);
  import_ = namedButton("importJson", this);
  backup_ = namedButton("backupJson", this);
  actions->addWidget(name_, 1);
  actions->addWidget(create_);
  actions->addWidget(import_);
  actions->addWidget(backup_);
  layout->addLayout(actions);

  deleteBox_ = panel("deleteConfirmation", this);
  auto* del = new QHBoxLayout(deleteBox_);
  deleteQuestion_ = roleLabel(TextStyle::warningText, QStringLiteral("deleteQuestion"), deleteBox_);
  confirmDelete_ = namedButton("confirmDelete", deleteBox_);
  cancelDelete_ = namedButton("cancelDelete", deleteBox_);
  del->addWidget(deleteQuestion_, 1);
  del->addWidget(confirmDelete_);
  del->addWidget(cancelDelete_);
  layout->addWidget(deleteBox_);

  importBox_ = panel("importStep", this);
  auto* imp = new QVBoxLayout(importBox_);
  importTitle_ = roleLabel(TextStyle::titleMedium, QStringLiteral("importTitle"), importBox_);
  importFile_ = roleLabel(TextStyle::bodySmall, QStringLiteral("importFile"), importBox_);
  importIntegrity_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("importIntegrity"), importBox_);
  importFound_ = roleLabel(TextStyle::bodySmall, QStringLiteral("importFound"), importBox_);
  importErrors_ = roleLabel(TextStyle::errorText, QStringLiteral("importErrors"), importBox_);
  confirmTampered_ = new QCheckBox(importBox_);
  confirmTampered_->setObjectName(QStringLiteral("confirmTampered"));
  conflictLabel_ = roleLabel(TextStyle::bodySmall, QStringLiteral("conflictLabel"), importBox_);
  createAsNew_ = new QRadioButton(importBox_);
  createAsNew_->setObjectName(QStringLiteral("conflictCreateAsNew"));
  overwrite_ = new QRadioButton(importBox_);
  overwrite_->setObjectName(QStringLiteral("conflictOverwrite"));
  auto* importActions = new QHBoxLayout();
  runImport_ = namedButton("runImport", importBox_);
  closeImport_ = namedButton("closeImport", importBox_);
  importActions->addWidget(runImport_);
  importActions->addWidget(closeImport_);
  importActions->addStretch(1);
  importResult_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("importResult"), importBox_);
  for (QWidget* w : std::initializer_list<QWidget*>{importTitle_, importFile_, importIntegrity_, importFound_, importErrors_,
                                                    confirmTampered_, conflictLabel_, createAsNew_, overwrite_}) {
    imp->addWidget(w);
  }
  imp->addLayout(importActions);
  imp->addWidget(importResult_);
  layout->addWidget(importBox_);

  empty_ = roleLabel(TextStyle::labelMuted, QStringLiteral("hubEmpty"), this);
  layout->addWidget(empty_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  rowsArea_ = new QWidget(scroll);
  rowsArea_->setObjectName(QStringLiteral("strategyList"));
  rows_ = new QVBoxLayout(rowsArea_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->addStretch(1);
  scroll->setWidget(rowsArea_);
  layout->addWidget(scroll, 1);

  connect(dismiss_, &QPushButton::clicked, this, [this] { controller_->dismissMessage(); });
  connect(create_, &QPushButton::clicked, this, [this] {
    const std::string name = toStd(name_->text().trimmed());
    name_->clear();
    controller_->createStrategy(name, openStrategy_);
  });
  connect(import_, &QPushButton::clicked, this, [this] { controller_->importJson(); });
  connect(backup_, &QPushButton::clicked, this, [this] { controller_->backupAll(); });
  connect(confirmDelete_, &QPushButton::clicked, this, [this] { controller_->confirmDelete(); });
  connect(cancelDelete_, &QPushButton::clicked, this, [this] { controller_->cancelDelete(); });
  connect(confirmTampered_, &QCheckBox::toggled, this, [this](bool on) { controller_->confirmTampered(on); });
  connect(createAsNew_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) controller_->setConflictMode(StrategyImportConflictMode::createAsNew);
  });
  connect(overwrite_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) controller_->setConflictMode(StrategyImportConflictMode::overwrite);
  });
  connect(runImport_, &QPushButton::clicked, this, [this] { controller_->runImport(); });
  connect(closeImport_, &QPushButton::clicked, this, [this] { controller_->closeImport(); });
  subscription_ = controller_->onChanged().listen([this](const StrategyHubState&) { render(); });
  render();
}

void StrategyHubScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  render();
}

QString StrategyHubScreen::messageText(const HubMessage& m) const {
  const auto l = language_;
  const QString name = qs(m.name);
  switch (m.kind) {
    case HubNotice::created: return qs(texts::kCreated.in(l)) + name;
    case HubNotice::exported: return qs(texts::kExported.in(l)) + name;
    case HubNotice::notExported: return qs(texts::kNotExported.in(l));
    case HubNotice::backupSaved: return qs(texts::kBackupSaved.in(l));
    case HubNotice::imported: return qs(texts::kImported.in(l));
    case HubNotice::duplicated: return qs(texts::kDuplicated.in(l)) + name;
    case HubNotice::deleted: return qs(texts::kDeleted.in(l)) + name;
    case HubNotice::published: return qs(texts::kPublished.in(l)) + name;
    case HubNotice::unpublished: return qs(texts::kUnpublished.in(l)) + name;
    case HubNotice::failed: break;
  }
  const QString failure = qs(getExceptionString(m.failure, l));
  return m.name.empty() ? failure : name + QStringLiteral(": ") + failure;
}

void StrategyHubScreen::render() {
  const auto l = language_;
  const StrategyHubState& s = controller_->state();
  title_->setText(qs(texts::kTitle.in(l)));
  name_->setPlaceholderText(qs(texts::kNamePlaceholder.in(l)));
  create_->setText(qs(texts::kCreate.in(l)));
  import_->setText(qs(texts::kImport.in(l)));
  backup_->setText(qs(texts::kBackup.in(l)));
  dismiss_->setText(qs(texts::kDismiss.in(l)));
  for (QWidget* w : std::initializer_list<QWidget*>{name_, create_, import_, backup_}) w->setEnabled(s.signedIn);
  backup_->setEnabled(s.signedIn && !s.strategies.empty());

  messageBar_->setVisible(s.message.has_value());
  if (s.message) {
    message_->setText(messageText(*s.message));
    message_->setProperty("isError", s.message->isError());
    messageBar_->setProperty("isError", s.message->isError());
    message_->setStyleSheet(s.message->isError() ? QStringLiteral("color: #c62828;") : QStringLiteral("color: #2e7d32;"));
  }

  deleteBox_->setVisible(s.pendingDelete.has_value());
  if (s.pendingDelete) {
    QString name;
    for (const auto& strategy : s.strategies) {
      if (strategy.id() == *s.pendingDelete) name = qs(strategy.name());
    }
    deleteQuestion_->setText(qs(texts::kDeleteQuestion.in(l)) + QStringLiteral("\"") + name + QStringLiteral("\""));
    confirmDelete_->setText(qs(texts::kConfirmDelete.in(l)));
    cancelDelete_->setText(qs(texts::kCancel.in(l)));
  }

  renderImport();

  if (!s.signedIn) {
    empty_->setText(qs(texts::kSignIn.in(l)));
  } else if (s.listError) {
    empty_->setText(qs(getExceptionString(s.listError, l)));
  } else if (s.loading) {
    empty_->setText(qs(texts::kLoading.in(l)));
  } else {
    empty_->setText(qs(texts::kEmpty.in(l)));
  }
  empty_->setVisible(!s.signedIn || s.listError || s.loading || s.strategies.empty());
  renderRows();
}

void StrategyHubScreen::renderImport() {
  const auto l = language_;
  const StrategyHubState& s = controller_->state();
  importBox_->setVisible(s.importStep.has_value());
  if (!s.importStep) return;
  const ImportStep& step = *s.importStep;
  importTitle_->setText(qs(texts::kImportTitle.in(l)));
  importFile_->setText(qs(texts::kFile.in(l)) + qs(step.preview.fileName));
  const auto integrity = step.preview.integrityStatus;
  importIntegrity_->setText(qs(integrity == StrategyIntegrityStatus::verified   ? texts::kVerified.in(l)
                               : integrity == StrategyIntegrityStatus::tampered ? texts::kTampered.in(l)
                                                                                 : texts::kUnsigned.in(l)));
  importIntegrity_->setProperty("integrity", qs(toString(integrity)));
  importIntegrity_->setStyleSheet(integrity == StrategyIntegrityStatus::verified ? QStringLiteral("color: #2e7d32;")
                                  : integrity == StrategyIntegrityStatus::tampered ? QStringLiteral("color: #c62828; font-weight: bold;")
                                                                                   : QStringLiteral("color: #ef6c00;"));
  importFound_->setText(qs(texts::kStrategiesFound.in(l)) + QString::number(step.preview.strategies.size()));
  QStringList errors;
  for (const auto& e : step.preview.errors) errors << qs(e);
  if (s.importState.executionError) errors << qs(texts::kImportFailed.in(l)) + qs(*s.importState.executionError);
  importErrors_->setText(errors.join(QStringLiteral("\n")));
  importErrors_->setVisible(!errors.isEmpty());
  confirmTampered_->setText(qs(texts::kConfirmTampered.in(l)));
  confirmTampered_->setVisible(integrity == StrategyIntegrityStatus::tampered && !step.result);
  {
    const QSignalBlocker block(confirmTampered_);
    confirmTampered_->setChecked(step.tamperedConfirmed);
  }
  conflictLabel_->setText(qs(texts::kConflict.in(l)));
  createAsNew_->setText(qs(texts::kCreateAsNew.in(l)));
  overwrite_->setText(qs(texts::kOverwrite.in(l)));
  {
    const QSignalBlocker a(createAsNew_), b(overwrite_);
    createAsNew_->setChecked(s.importState.conflictMode == StrategyImportConflictMode::createAsNew);
    overwrite_->setChecked(s.importState.conflictMode == StrategyImportConflictMode::overwrite);
  }
  const bool idle = !s.importState.isImporting && !step.result;
  createAsNew_->setEnabled(idle);
  overwrite_->setEnabled(idle);
  runImport_->setText(qs(s.importState.isImporting ? texts::kImporting.in(l) : texts::kRunImport.in(l)));
  runImport_->setEnabled(step.canImport() && !s.importState.isImporting);
  runImport_->setVisible(!step.result);
  closeImport_->setText(qs(texts::kClose.in(l)));
  importResult_->setVisible(step.result.has_value());
  if (step.result) {
    QString text = qs(texts::kImportedCount.in(l)) + QString::number(step.result->importedCount) + QStringLiteral("   ") +
                   qs(texts::kFailedCount.in(l)) + QString::number(step.result->failedCount);
    for (const auto& m : step.result->messages) text += QStringLiteral("\n") + qs(m);
    importResult_->setText(text);
  }
}

void StrategyHubScreen::renderRows() {
  const auto l = language_;
  const StrategyHubState& s = controller_->state();
  while (rows_->count() > 1) {
    QLayoutItem* item = rows_->takeAt(0);
    if (QWidget* w = item->widget()) {
      // A row may be the sender of the click that led here; it goes once the event is handled.
      w->setProperty("deleted", true);
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  int index = 0;
  for (const auto& strategy : s.strategies) {
    auto* row = panel("strategyRow", rowsArea_);
    row->setProperty("strategyId", qs(strategy.id()));
    row->setProperty("strategyName", qs(strategy.name()));
    auto* line = new QHBoxLayout(row);
    auto* name = roleLabel(TextStyle::titleSmall, QStringLiteral("strategyName"), row);
    name->setText(qs(strategy.name()));
    auto* status = roleLabel(TextStyle::labelMuted, QStringLiteral("strategyStatus"), row);
    status->setText(qs(texts::kStatuses[static_cast<int>(strategy.status())].in(l)));
    auto* publish = new QCheckBox(qs(texts::kPublish.in(l)), row);
    publish->setObjectName(QStringLiteral("publishStrategy"));
    publish->setChecked(s.publishedIds.count(strategy.id()) > 0);
    auto* open = namedButton("openStrategy", row);
    open->setText(qs(texts::kOpen.in(l)));
    auto* exportButton = namedButton("exportStrategy", row);
    exportButton->setText(qs(texts::kExport.in(l)));
    auto* duplicate = namedButton("duplicateStrategy", row);
    duplicate->setText(qs(texts::kDuplicate.in(l)));
    auto* remove = namedButton("deleteStrategy", row);
    remove->setText(qs(texts::kDelete.in(l)));
    line->addWidget(name, 1);
    line->addWidget(status);
    line->addWidget(publish);
    line->addWidget(open);
    line->addWidget(exportButton);
    line->addWidget(duplicate);
    line->addWidget(remove);
    const std::string id = strategy.id();
    connect(publish, &QCheckBox::toggled, this, [this, id](bool on) { controller_->setPublished(id, on); });
    connect(open, &QPushButton::clicked, this, [this, id] {
      if (openStrategy_) openStrategy_(id);
    });
    connect(exportButton, &QPushButton::clicked, this, [this, id] { controller_->exportStrategy(id); });
    connect(duplicate, &QPushButton::clicked, this, [this, id] { controller_->duplicateStrategy(id); });
    connect(remove, &QPushButton::clicked, this, [this, id] { controller_->requestDelete(id); });
    rows_->insertWidget(index++, row);
  }
}

}  // namespace zedevid
