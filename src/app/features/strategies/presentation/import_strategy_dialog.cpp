/*
 * Shows one import step, from the checked file to its result, and sends the user's choices to
 * StrategyHubController. The constructor builds the widgets without texts and wires their signals;
 * render then fills everything from the controller's state, so it has to run before the dialog is
 * shown and again after each state or language change. The decisions live in the controller: a
 * click only calls it, and the screen follows with the next render. Because render also sets the
 * check and radio buttons, it blocks their signals while doing so, or drawing would be taken for
 * user input.
 */
#include "app/features/strategies/presentation/import_strategy_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/strategies/presentation/strategy_hub_texts.h"
#include "domain/models/chart/resolution_row_code.h"

namespace zedevid {

namespace sht = strategy_hub_texts;

namespace {

// A missing checksum gives an empty text. substr stops at the end of a shorter value, so that one
// is shown whole, still with the ellipsis.
QString shortChecksum(const std::optional<std::string>& hex) {
  // Twelve digits tell two checksums apart; the whole value is in the tooltip.
  return hex ? qs(hex->substr(0, 12)) + QStringLiteral("…") : QString();
}

QString indicatorCount(std::size_t count, Language language) {
  const auto n = static_cast<std::int64_t>(count);
  return qs(sht::kIndicatorCount.format(language, n, std::to_string(n)));
}

QPushButton* named(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// Names only the first recommended market and the first resolution, to keep the row to one line; a
// strategy without markets shows the "any market" text.
QString importRowDetail(const StrategyByMarket& strategy, Language language) {
  const auto& markets = strategy.recommendedMarkets();
  const QString market = markets.empty() ? qs(sht::kAnyMarket.in(language)) : qs(markets.front());
  return market + QStringLiteral(" • ") + qs(resolutionRowCode(strategy.resolutions().front())) + QStringLiteral(" • ") +
         indicatorCount(strategy.indicatorSettings().size(), language);
}

// Validity comes first: an invalid file shows the format message even if some strategies were read
// from it.
QString importChipText(const StrategyImportPreview& preview, Language language) {
  if (!preview.isValid) return qs(sht::kInvalidFormat.in(language));
  const auto n = static_cast<std::int64_t>(preview.strategies.size());
  return qs(sht::kStrategyCount.format(language, n, std::to_string(n)));
}

// The dialog shares ownership of the controller, so the signal handlers below can use it for as
// long as the dialog exists.
ImportStrategyDialog::ImportStrategyDialog(std::shared_ptr<StrategyHubController> controller, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)) {
  setObjectName(QStringLiteral("importStrategyDialog"));
  setModal(true);
  setMaximumSize(620, 720);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);

  auto* head = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(makeIcon(importIcon(), QColor(0x63, 0x66, 0xf1), 20).pixmap(20, 20));
  icon->setFixedSize(36, 36);
  icon->setAlignment(Qt::AlignCenter);
  icon->setStyleSheet(QStringLiteral("background: rgba(99, 102, 241, 0.15); border-radius: 8px;"));
  auto* titles = new QVBoxLayout();
  title_ = roleLabel(TextStyle::titleMedium, "importTitle", this);
  // One line, cut to the dialog's width.
  subtitle_ = new ElidedLabel(this);
  subtitle_->setObjectName(QStringLiteral("importSubtitle"));
  applyTextStyle(subtitle_, TextStyle::bodySmall);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  head->addWidget(icon);
  head->addLayout(titles, 1);
  layout->addLayout(head);

  auto* fileRow = new QHBoxLayout();
  fileName_ = roleLabel(TextStyle::bodyMedium, "importFile", this);
  chip_ = roleLabel(TextStyle::badgeInfo, "importChip", this);
  fileRow->addWidget(fileName_, 1);
  fileRow->addWidget(chip_);
  layout->addLayout(fileRow);

  auto* integrityRow = new QHBoxLayout();
  integrity_ = roleLabel(TextStyle::bodyMedium, "importIntegrity", this);
  version_ = roleLabel(TextStyle::labelMuted, "importVersion", this);
  integrityRow->addWidget(integrity_, 1);
  integrityRow->addWidget(version_);
  layout->addLayout(integrityRow);

  confirmTampered_ = new QCheckBox(this);
  confirmTampered_->setObjectName(QStringLiteral("confirmTampered"));
  layout->addWidget(confirmTampered_);

  errors_ = roleLabel(TextStyle::errorText, "importErrors", this);
  errors_->setWordWrap(true);
  errors_->setStyleSheet(QStringLiteral("background: rgba(239, 68, 68, 0.08); border-radius: 8px; padding: 8px;"));
  layout->addWidget(errors_);

  listLabel_ = roleLabel(TextStyle::titleSmall, "importListLabel", this);
  layout->addWidget(listLabel_);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("importList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::StyledPanel);
  // Kept as a member so render can hide the whole list, frame included, when there is nothing to
  // import.
  listArea_ = scroll;
  auto* inner = new QWidget(scroll);
  rows_ = new QVBoxLayout(inner);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // The stretch stays the last item of the layout and pushes the rows to the top. The clearing
  // loop and the insert position in render both count on it being there.
  rows_->addStretch(1);
  scroll->setWidget(inner);
  layout->addWidget(scroll, 1);

  conflictLabel_ = roleLabel(TextStyle::titleSmall, "conflictLabel", this);
  // Both radio buttons have the dialog as parent, which is what makes Qt treat them as exclusive;
  // moving one to another parent would let both be checked.
  createAsNew_ = new QRadioButton(this);
  createAsNew_->setObjectName(QStringLiteral("conflictCreateAsNew"));
  overwrite_ = new QRadioButton(this);
  overwrite_->setObjectName(QStringLiteral("conflictOverwrite"));
  executionError_ = roleLabel(TextStyle::errorText, "importExecutionError", this);
  executionError_->setWordWrap(true);
  result_ = roleLabel(TextStyle::bodyMedium, "importResult", this);
  result_->setWordWrap(true);
  // The element type is spelled out because the pointers are of different widget classes and no
  // common type would be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{conflictLabel_, createAsNew_, overwrite_, executionError_, result_}) {
    layout->addWidget(w);
  }

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  close_ = named("closeImport", this);
  run_ = named("runImport", this);
  run_->setProperty("kind", QStringLiteral("filled"));
  run_->setIcon(makeIcon(importIcon(), QColor(Qt::white), 16));
  buttons->addWidget(close_);
  buttons->addWidget(run_);
  layout->addLayout(buttons);

  // toggled also fires when code changes the box, not only on a click; that is why render blocks
  // it.
  connect(confirmTampered_, &QCheckBox::toggled, this, [this](bool on) { controller_->confirmTampered(on); });
  // Switching modes makes both buttons emit toggled, one off and one on. Only the one turned on
  // reports, so the controller gets one call per change.
  connect(createAsNew_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) controller_->setConflictMode(StrategyImportConflictMode::createAsNew);
  });
  connect(overwrite_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) controller_->setConflictMode(StrategyImportConflictMode::overwrite);
  });
  connect(run_, &QPushButton::clicked, this, [this] { controller_->runImport(); });
  // Ends in the same rejected signal as Escape, so closeImport is called from one place only.
  // Calling it here as well would run it twice.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // Escape or the close button: the step ends with the dialog.
  connect(this, &QDialog::rejected, this, [this] { controller_->closeImport(); });
}

// Reads the state by reference throughout, so nothing in here may call back into the controller
// and change that state midway.
void ImportStrategyDialog::render(Language l) {
  const StrategyHubState& s = controller_->state();
  // Without a step there is nothing to draw; the widgets keep what they last showed.
  if (!s.importStep) return;
  const ImportStep& step = *s.importStep;
  const StrategyImportPreview& preview = step.preview;
  const bool importing = s.importState.isImporting;

  title_->setText(qs(sht::kImportTitle.in(l)));
  subtitle_->setFullText(qs(sht::kImportSubtitle.in(l)));
  // Cut in the middle so that both the start of the name and its extension stay readable; the
  // tooltip has the full name.
  fileName_->setText(fileName_->fontMetrics().elidedText(qs(preview.fileName), Qt::ElideMiddle, 420));
  fileName_->setToolTip(qs(preview.fileName));
  chip_->setText(importChipText(preview, l));
  chip_->setProperty("valid", preview.isValid);
  chip_->setStyleSheet(preview.isValid ? QStringLiteral("color: #16a34a; background: rgba(22, 163, 74, 0.12); border-radius: 6px; padding: 2px 8px;")
                                       : QStringLiteral("color: #dc2626; background: rgba(220, 38, 38, 0.12); border-radius: 6px; padding: 2px 8px;"));

  // Any status that is neither verified nor tampered is shown as unsigned, in grey: a missing
  // signature is information, not an error.
  const auto integrity = preview.integrityStatus;
  integrity_->setText(qs(integrity == StrategyIntegrityStatus::verified   ? sht::kVerified.in(l)
                         : integrity == StrategyIntegrityStatus::tampered ? sht::kTampered.in(l)
                                                                           : sht::kUnsigned.in(l)));
  integrity_->setProperty("integrity", qs(toString(integrity)));
  integrity_->setStyleSheet(
      integrity == StrategyIntegrityStatus::verified
          ? QStringLiteral("color: #16a34a; background: rgba(22, 163, 74, 0.08); border: 1px solid rgba(22, 163, 74, 0.25); border-radius: 8px; padding: 6px;")
      : integrity == StrategyIntegrityStatus::tampered
          ? QStringLiteral("color: #dc2626; background: rgba(220, 38, 38, 0.08); border: 1px solid rgba(220, 38, 38, 0.30); border-radius: 8px; padding: 6px;")
          : QStringLiteral("color: #94a3b8; background: rgba(148, 163, 184, 0.08); border: 1px solid rgba(148, 163, 184, 0.25); border-radius: 8px; padding: 6px; font-size: 11px;"));
  version_->setVisible(preview.clientVersion.has_value());
  if (preview.clientVersion) version_->setText(QStringLiteral("v") + qs(*preview.clientVersion));

  // The checksums differ: the question says which ones, so the user knows what was changed.
  const bool askTampered = integrity == StrategyIntegrityStatus::tampered && preview.isValid && !step.result;
  // Asked only while the answer still matters: the file is readable, its checksum differs and no
  // result is there yet. An invalid file shows its errors instead.
  confirmTampered_->setVisible(askTampered);
  confirmTampered_->setText(qs(sht::kMismatchStated.in(l)) + shortChecksum(preview.statedChecksum) +
                            qs(sht::kMismatchActual.in(l)) + shortChecksum(preview.actualChecksum) +
                            qs(sht::kMismatchConfirm.in(l)));
  // Full values on two lines, stated first and actual second, to be compared one above the other;
  // a missing one leaves its line empty.
  confirmTampered_->setToolTip(qs(preview.statedChecksum.value_or("")) + QStringLiteral("\n") +
                               qs(preview.actualChecksum.value_or("")));
  confirmTampered_->setEnabled(!importing);
  {
    // Without the block, setChecked would emit toggled and call confirmTampered on the controller
    // in the middle of this render.
    const QSignalBlocker block(confirmTampered_);
    confirmTampered_->setChecked(step.tamperedConfirmed);
  }

  QStringList errors;
  for (const auto& e : preview.errors) errors << QStringLiteral("⚠ ") + qs(e);
  errors_->setText(errors.join(QStringLiteral("\n")));
  errors_->setVisible(!errors.isEmpty());

  listLabel_->setText(qs(sht::kStrategiesToImport.in(l)));
  listLabel_->setVisible(!preview.strategies.empty());
  listArea_->setVisible(!preview.strategies.empty());
  // Rows are rebuilt only when this key changes, so ticking a box or starting the import leaves
  // them in place. The language is part of it because the rows hold translated texts.
  const QString key = qs(preview.fileName) + QString::number(preview.strategies.size()) + QString::number(static_cast<int>(l));
  if (key != rowsKey_) {
    rowsKey_ = key;
    // Stops at one item to spare the stretch. takeAt only detaches, so the widget and its layout
    // item are deleted separately; deleting the row frame takes its labels with it.
    while (rows_->count() > 1) {
      QLayoutItem* item = rows_->takeAt(0);
      delete item->widget();
      delete item;
    }
    int position = 0;
    for (const auto& strategy : preview.strategies) {
      auto* row = new QFrame(listArea_);
      row->setObjectName(QStringLiteral("importRow"));
      // Reads the position before it is raised below: the first row sees 0 and gets no line, and
      // each later row draws a separator.
      row->setFrameShape(position == 0 ? QFrame::NoFrame : QFrame::HLine);
      auto* line = new QHBoxLayout(row);
      auto* number = roleLabel(TextStyle::badgePrimary, "importRowPosition", row);
      number->setText(QString::number(++position));
      number->setFixedSize(24, 24);
      number->setAlignment(Qt::AlignCenter);
      number->setStyleSheet(QStringLiteral("border-radius: 12px;"));
      auto* texts2 = new QVBoxLayout();
      auto* name = roleLabel(TextStyle::bodyMedium, "importRowName", row);
      const QString shownName = strategy.name().empty() ? qs(sht::kUnnamed.in(l)) : qs(strategy.name());
      name->setText(name->fontMetrics().elidedText(shownName, Qt::ElideRight, 460));
      name->setToolTip(shownName);
      auto* detail = roleLabel(TextStyle::labelMuted, "importRowDetail", row);
      detail->setText(importRowDetail(strategy, l));
      texts2->addWidget(name);
      texts2->addWidget(detail);
      line->addWidget(number);
      line->addLayout(texts2, 1);
      // Inserts just before the stretch, which keeps file order: with only the stretch the index
      // is 0, with one row it is 1.
      rows_->insertWidget(rows_->count() - 1, row);
    }
  }

  conflictLabel_->setText(qs(sht::kConflict.in(l)));
  createAsNew_->setText(qs(sht::kCreateAsNew.in(l)));
  overwrite_->setText(qs(sht::kOverwrite.in(l)));
  {
    // Both are blocked together, because checking one button unchecks the other and that one would
    // emit as well.
    const QSignalBlocker a(createAsNew_), b(overwrite_);
    // Qt ignores unchecking the checked button of an exclusive pair, so a switch to overwrite
    // takes effect on the next line, which also clears this one.
    createAsNew_->setChecked(s.importState.conflictMode == StrategyImportConflictMode::createAsNew);
    overwrite_->setChecked(s.importState.conflictMode == StrategyImportConflictMode::overwrite);
  }
  // The mode can be changed only before a result exists and while no import runs, so what is shown
  // stays the mode that was used.
  const bool idle = !importing && !step.result;
  createAsNew_->setEnabled(idle);
  overwrite_->setEnabled(idle);
  // Hidden during a run, so the message of an earlier attempt does not stand beside the progress
  // text.
  executionError_->setVisible(s.importState.executionError.has_value() && !importing);
  if (s.importState.executionError) executionError_->setText(qs(sht::kImportFailed.in(l)) + qs(*s.importState.executionError));

  // Before a result the button abandons the import and says so; afterwards it merely closes. The
  // action behind it is the same.
  close_->setText(qs(step.result ? sht::kClose.in(l) : sht::kCancel.in(l)));
  close_->setEnabled(!importing);
  run_->setText(qs(importing ? sht::kImporting.in(l) : sht::kRunImport.in(l)));
  // Disabled during the run against a second start, and hidden once a result is held, which leaves
  // closing as the only button.
  run_->setEnabled(step.canImport() && !importing);
  run_->setVisible(!step.result);
  result_->setVisible(step.result.has_value());
  if (step.result) {
    // Both counts are shown even when zero, followed by one line per message.
    QString text = qs(sht::kImportedCount.in(l)) + QString::number(step.result->importedCount) + QStringLiteral("   ") +
                   qs(sht::kFailedCount.in(l)) + QString::number(step.result->failedCount);
    for (const auto& m : step.result->messages) text += QStringLiteral("\n") + qs(m);
    result_->setText(text);
  }
}

}  // namespace zedevid
