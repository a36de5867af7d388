/*
 * Shows the state of a shared `MarketDataImportController` as a form and passes the user's choices
 * back to it. Clicks, column choices and the submitted name go to the controller, whose listener
 * calls `onChange`; that redraws the whole form through `render` and then decides whether a
 * message is due. The message bar is kept apart from the redraw: `shown_` remembers which message
 * is up, so `applyContext` can build it again in a new language. `rendering_` marks a redraw in
 * progress, so that setting the checkbox from state is not taken for a user's choice.
 */
#include "app/features/data_management/presentation/import_market_data_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/data_management/presentation/data_management_texts.h"

namespace zedevid {

// Its own alias name: files of one unity batch share their namespace-scope names.
namespace import_texts = data_management_texts;

namespace {

// `name` is read as Latin-1 and becomes the object name. The frame belongs to `parent`, so callers
// never delete it.
QFrame* importPanel(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// A linear search of the label table. A key that is not in it serves as its own label in each
// language, so an unlisted field still gets a readable row.
Tr importFieldLabel(std::string_view key) {
  for (const auto& f : import_texts::kFieldLabels) {
    if (key == f.key) return f.label;
  }
  return Tr{key, key, key};
}

// "1 day", "4 hours", "90 seconds": the largest whole unit.
QString importSpacingText(Duration spacing, Language l) {
  const std::int64_t secondsApart = std::chrono::duration_cast<std::chrono::seconds>(spacing).count();
  // Largest unit first, because the first exact divisor wins. 5400 s is no whole number of days or
  // hours, so it comes out as 90 minutes, and 90000 s as 25 hours rather than as a day and a
  // remainder.
  const struct {
    std::int64_t seconds;
    const Tr& one;
    const Tr& many;
  } units[] = {{86'400, import_texts::kSpacingDay, import_texts::kSpacingDays},
               {3'600, import_texts::kSpacingHour, import_texts::kSpacingHours},
               {60, import_texts::kSpacingMinute, import_texts::kSpacingMinutes},
               {1, import_texts::kSpacingSecond, import_texts::kSpacingSeconds}};
  for (const auto& u : units) {
    if (secondsApart >= u.seconds && secondsApart % u.seconds == 0) {
      const std::int64_t n = secondsApart / u.seconds;
      return QString::number(n) + QLatin1Char(' ') + qs((n == 1 ? u.one : u.many).in(l));
    }
  }
  // Reached only below one whole second, since the one-second unit divides everything from 1 up:
  // 250 ms gives "250 ms" and a zero spacing "0 ms".
  return QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(spacing).count()) + QStringLiteral(" ms");
}

QString importErrorText(const AppException& error, Language l) {
  // This exception carries a duration, which is worded here between two translated halves; other
  // exceptions take their text from `getExceptionString`.
  if (const auto* spacing = dynamic_cast<const ImportSpacingException*>(&error)) {
    return qs(import_texts::kSpacingBefore.in(l)) + importSpacingText(spacing->spacing(), l) +
           qs(import_texts::kSpacingAfter.in(l));
  }
  return qs(getExceptionString(error, l));
}

}  // namespace

ImportMarketDataScreen::ImportMarketDataScreen(std::shared_ptr<MarketDataImportController> controller,
                                               std::function<void()> close, QWidget* parent)
    : Screen(parent), controller_(std::move(controller)), close_(std::move(close)) {
  setObjectName(QStringLiteral("importMarketData"));
  auto* layout = centredColumn(this, 760);
  title_ = roleLabel(TextStyle::headlineMedium, QStringLiteral("importTitle"), this);
  heading_ = roleLabel(TextStyle::titleMedium, QStringLiteral("importHeading"), this);
  intro_ = roleLabel(TextStyle::bodySmall, QStringLiteral("importIntro"), this);
  intro_->setWordWrap(true);
  nameLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("importNameLabel"), this);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("importMarketName"));
  prefix_ = roleLabel(TextStyle::bodySmall, QStringLiteral("importPrefix"), this);
  fileCard_ = new QPushButton(this);
  fileCard_->setObjectName(QStringLiteral("importFileCard"));
  fileCard_->setMinimumHeight(72);
  fileLine_ = roleLabel(TextStyle::bodySmall, QStringLiteral("importFileLine"), this);
  fileLine_->setAlignment(Qt::AlignCenter);
  mapping_ = importPanel("csvColumnMapping", this);
  auto* mapping = new QVBoxLayout(mapping_);
  mappingTitle_ = roleLabel(TextStyle::titleSmall, QStringLiteral("mappingTitle"), mapping_);
  mappingRows_ = new QGridLayout();
  bidForOffer_ = new QCheckBox(mapping_);
  bidForOffer_->setObjectName(QStringLiteral("useBidForOffer"));
  bidForOfferLine_ = roleLabel(TextStyle::bodySmall, QStringLiteral("useBidForOfferLine"), mapping_);
  bidForOfferLine_->setWordWrap(true);
  mapping->addWidget(mappingTitle_);
  mapping->addLayout(mappingRows_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("importProgress"));
  progress_->setRange(0, 100);
  progressLine_ = roleLabel(TextStyle::bodySmall, QStringLiteral("importProgressLine"), this);
  progressLine_->setAlignment(Qt::AlignCenter);
  import_ = primaryButton("importData", this);
  import_->setMinimumHeight(48);
  messageBar_ = importPanel("importMessageBar", this);
  auto* bar = new QHBoxLayout(messageBar_);
  message_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("importMessage"), messageBar_);
  message_->setWordWrap(true);
  bar->addWidget(message_, 1);
  report_ = importPanel("importReport", this);
  auto* report = new QVBoxLayout(report_);
  reportText_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("importReportText"), report_);
  reportText_->setWordWrap(true);
  report->addWidget(reportText_);
  // The order of this list is the order from top to bottom in the column.
  for (QWidget* w : std::initializer_list<QWidget*>{title_, heading_, intro_, nameLabel_, name_, prefix_, fileCard_,
                                                    fileLine_, mapping_, progress_, progressLine_, import_, messageBar_,
                                                    report_}) {
    layout->addWidget(w);
  }
  layout->addStretch(1);
  messageBar_->hide();

  // The card is also disabled during an upload by `render`; the test here keeps the rule even if
  // the two get out of step.
  connect(fileCard_, &QPushButton::clicked, this, [this] {
    if (!controller_->state().isUploading) controller_->pickFile();
  });
  connect(bidForOffer_, &QCheckBox::toggled, this, [this](bool on) {
    if (!rendering_) controller_->setUseBidForOffer(on);
  });
  connect(import_, &QPushButton::clicked, this, [this] {
    const std::string name = toStd(name_->text().trimmed());
    // The mapping is checked before the name, so with both incomplete the user is told about the
    // mapping first. The name is already trimmed, so one made only of spaces counts as empty.
    // Setting `shown_` to `nothing` on a valid submit also stops a later language change from
    // bringing an old message back.
    shown_ = !controller_->state().isMappingValid() ? Shown::mapAll : name.empty() ? Shown::needName : Shown::nothing;
    if (shown_ != Shown::nothing) return showShown();
    messageBar_->hide();
    controller_->submitImport(name);
  });
  // Set only after the widgets exist, because a state change calls `render`, which touches nearly
  // all of them. The lambda holds a bare `this`, which the destructor has to take back.
  controller_->setListener(
      [this](const MarketDataImportState& previous, const MarketDataImportState& next) { onChange(previous, next); });
  render();
}

// The controller is shared and can outlive the screen; without this, its next state change would
// call into a destroyed object.
ImportMarketDataScreen::~ImportMarketDataScreen() { controller_->setListener(nullptr); }

void ImportMarketDataScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  render();
  // `render` does not touch the message bar, so its text has to be rebuilt separately in the new
  // language.
  showShown();
}

void ImportMarketDataScreen::showShown() {
  switch (shown_) {
    case Shown::nothing: return;
    case Shown::success: return showSuccess();
    case Shown::error: return showError();
    case Shown::mapAll: return showMessage(qs(import_texts::kMapAll.in(language_)), "#F97316");
    case Shown::needName: return showMessage(qs(import_texts::kNeedName.in(language_)), "#F97316");
  }
}

void ImportMarketDataScreen::showSuccess() {
  const MarketDataImportState& s = controller_->state();
  // With no message in the state, the bar and `shown_` are left as they are.
  if (!s.successMessage) return;
  const Language l = language_;
  showMessage(qs(import_texts::kSuccessBefore.in(l)) + qs(*s.successMessage) + qs(import_texts::kSuccessAfter.in(l)), "#22C55E");
  shown_ = Shown::success;
}

void ImportMarketDataScreen::showError() {
  const MarketDataImportState& s = controller_->state();
  if (!s.lastError) return;
  showMessage(qs(import_texts::kFailed.in(language_)) + importErrorText(*s.lastError, language_), "#EF4444");
  shown_ = Shown::error;
}

void ImportMarketDataScreen::showMessage(const QString& text, const char* colour) {
  message_->setText(text);
  message_->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
  messageBar_->show();
}

void ImportMarketDataScreen::onChange(const MarketDataImportState& previous, const MarketDataImportState& next) {
  render();
  // Compared with the previous state, so a change that merely carries the same message along does
  // not announce it again.
  if (next.successMessage && next.successMessage != previous.successMessage) {
    showSuccess();
    // Rows without a volume do not count as skipped: they are reported, but do not keep the screen
    // open.
    const bool skipped = next.lastReport && (next.lastReport->summary.rowsWithoutTime > 0 ||
                                             next.lastReport->summary.rowsWithBadPrices > 0);
    // A clean import closes; one that skipped rows stays to say which.
    if (!skipped && close_) close_();
    return;
  }
  if (next.lastError && next.lastError != previous.lastError) showError();
}

void ImportMarketDataScreen::renderMapping() {
  // The rows are rebuilt; a drop-down may be the one whose choice led here, so it goes later.
  while (QLayoutItem* item = mappingRows_->takeAt(0)) {
    QWidget* widget = item->widget();
    // The checkbox and its line are members reused by each rebuild, so they are only taken out of
    // the layout and put back below. The others are hidden at once because `deleteLater` waits for
    // the event loop, and until then they would show under the new rows.
    if (widget != nullptr && widget != bidForOffer_ && widget != bidForOfferLine_) {
      widget->hide();
      widget->deleteLater();
    }
    // `takeAt` hands over the layout item but not its widget, so the item is deleted here in
    // either case.
    delete item;
  }
  const MarketDataImportState& s = controller_->state();
  const Language l = language_;
  int row = 0;
  const auto addRow = [&](std::string_view key, bool required) {
    auto* label = roleLabel(TextStyle::bodyMedium, QStringLiteral("mappingLabel"), mapping_);
    label->setText(qs(importFieldLabel(key).in(l)) + (required ? QStringLiteral(" *") : QString()));
    auto* box = new QComboBox(mapping_);
    box->setObjectName(QStringLiteral("mapping_") + qs(key));
    box->setPlaceholderText(qs(import_texts::kSelectColumn.in(l)));
    for (const std::string& header : s.csvHeaders) box->addItem(qs(header));
    const auto chosen = s.columnMapping.find(key);
    // Index -1 leaves the placeholder showing. That happens for an unmapped field and also when
    // the mapped header is not among the current ones, as `findText` then returns -1.
    box->setCurrentIndex(chosen != s.columnMapping.end() ? box->findText(qs(chosen->second)) : -1);
    // An owned copy: `key` is only a view, and the lambda lives on after this call.
    const std::string field(key);
    // `activated` fires for a user's choice and not for `setCurrentIndex`, so this handler needs
    // no `rendering_` test.
    connect(box, &QComboBox::activated, this, [this, box, field](int index) {
      if (index >= 0) controller_->setColumnMapping(field, toStd(box->itemText(index)));
    });
    mappingRows_->addWidget(label, row, 0);
    mappingRows_->addWidget(box, row, 1);
    mappingRows_->setColumnStretch(0, 2);
    mappingRows_->setColumnStretch(1, 3);
    ++row;
  };
  addRow(kImportTimeField, true);
  for (const auto key : kImportBidFields) addRow(key, true);
  mappingRows_->addWidget(bidForOffer_, row++, 0, 1, 2);
  mappingRows_->addWidget(bidForOfferLine_, row++, 0, 1, 2);
  // With bid prices standing in for offers there is nothing to map here. Toggling the checkbox
  // changes the state, and the redraw that follows adds or drops these rows.
  if (!s.useBidForOffer) {
    for (const auto key : kImportOfferFields) addRow(key, true);
  }
  addRow(kImportVolumeField, false);
}

void ImportMarketDataScreen::render() {
  // `setChecked` below emits `toggled` synchronously when the value changes; without the flag, the
  // controller would be sent its own state back in the middle of a redraw.
  rendering_ = true;
  const Language l = language_;
  const MarketDataImportState& s = controller_->state();
  title_->setText(qs(import_texts::kTitle.in(l)));
  heading_->setText(qs(import_texts::kHeading.in(l)));
  intro_->setText(qs(import_texts::kIntro.in(l)));
  nameLabel_->setText(qs(import_texts::kNameLabel.in(l)));
  name_->setPlaceholderText(qs(import_texts::kNameHint.in(l)));
  prefix_->setText(qs(import_texts::kPrefix.in(l)));
  fileCard_->setText(s.selectedFile ? qs(s.selectedFile->name) : qs(import_texts::kPickFile.in(l)));
  fileCard_->setEnabled(!s.isUploading);
  // One decimal place: a size of 1536 shows as "1.5 KB". Without a file, the line gives the hint
  // about separators instead.
  fileLine_->setText(s.selectedFile ? QString::number(static_cast<double>(s.selectedFile->size) / 1024.0, 'f', 1) +
                                          QStringLiteral(" KB")
                                    : qs(import_texts::kSeparators.in(l)));
  mapping_->setVisible(s.selectedFile && !s.csvHeaders.empty());
  mappingTitle_->setText(qs(import_texts::kMapColumns.in(l)));
  bidForOffer_->setText(qs(import_texts::kBidForOffer.in(l)));
  bidForOffer_->setChecked(s.useBidForOffer);
  bidForOfferLine_->setText(qs(import_texts::kBidForOfferLine.in(l)));
  // `isVisibleTo` asks whether the panel would show if the screen did. Plain `isVisible` is false
  // while the screen itself is not yet shown, as in the constructor's call, and the rows would not
  // be built.
  if (mapping_->isVisibleTo(this)) renderMapping();
  progress_->setVisible(s.isUploading);
  progressLine_->setVisible(s.isUploading);
  // Rounded, as a plain cast would cut 0.29 * 100, which is just under 29 in floating point, down
  // to 28.
  const int percent = static_cast<int>(std::lround(s.progress * 100));
  progress_->setValue(percent);
  progressLine_->setText(qs(import_texts::kUploadedBefore.in(l)) + QString::number(percent) + qs(import_texts::kUploadedAfter.in(l)));
  import_->setText(s.isUploading ? QStringLiteral("…") : qs(import_texts::kImport.in(l)));
  // Only the file and a running upload disable the button. A missing name or mapping leaves it
  // clickable, so that the click can explain what is lacking.
  import_->setEnabled(s.selectedFile.has_value() && !s.isUploading);

  report_->setVisible(s.lastReport.has_value());
  if (s.lastReport) {
    const ImportParseSummary& sum = s.lastReport->summary;
    QString text = qs(s.lastReport->epic) + QStringLiteral("\n") + qs(import_texts::kStored.in(l)) +
                   QString::number(s.lastReport->candlesStored) + QStringLiteral("\n") + qs(import_texts::kSkippedTime.in(l)) +
                   QString::number(sum.rowsWithoutTime) + QStringLiteral("\n") + qs(import_texts::kSkippedPrice.in(l)) +
                   QString::number(sum.rowsWithBadPrices) + QStringLiteral("\n") + qs(import_texts::kNoVolume.in(l)) +
                   QString::number(sum.rowsWithoutVolume);
    // The line of row numbers is left out when there are none to list.
    if (!sum.firstSkippedRows.empty()) {
      QStringList rows;
      for (const std::size_t r : sum.firstSkippedRows) rows << QString::number(r);
      text += QStringLiteral("\n") + qs(import_texts::kFirstSkipped.in(l)) + rows.join(QStringLiteral(", "));
    }
    reportText_->setText(text);
  }
  rendering_ = false;
}

}  // namespace zedevid
