/*
 * Builds the whole dialog in its constructor, turns clicks into controller intents and redraws
 * from the controller's state. An intent changes the state, the listener calls `render` with the
 * previous and the next one, and `render` updates the parts whose fields differ. A finished
 * download or a cache load ends in `hand`, which passes the bundle on once and closes the dialog.
 * Typing in the symbol field reaches the controller after a pause timed on the event loop.
 * `closing_` and the `alive_` token hold back callbacks that come late.
 */
#include "app/features/data_management/presentation/historical_data_downloader_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/data_management/presentation/downloader_texts.h"
#include "domain/core/enum_traits.h"

namespace zedevid {



namespace {

// Each keystroke restarts this wait, so typing "ETH" quickly sends one symbol change, not three.
constexpr Duration kDownloaderSymbolPause = milliseconds(300);

QPushButton* downloaderButton(const QString& name, QWidget* parent, bool checkable = false) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  return button;
}

// A box tinted and bordered in its meaning's colour (success, error, primary).
QFrame* downloaderTintedBox(const char* name, int r, int g, int b, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  // The selector names the object, which keeps the border and tint on the frame instead of
  // spreading them to the labels inside. The colour markers occur twice in the text, and each
  // `arg` fills every occurrence of its marker.
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid rgb(%2, %3, %4); border-radius: 8px; "
                                      "background-color: rgba(%2, %3, %4, 0.12); }")
                           .arg(QString::fromLatin1(name))
                           .arg(r)
                           .arg(g)
                           .arg(b));
  return frame;
}

// Shows the local calendar day, so a time shortly before midnight UTC can read as the next day
// east of it. A four-digit year needs 11 bytes with the terminator; `snprintf` cuts anything that
// would not fit.
QString downloaderDayText(DateTime t) {
  const DateTime local = t.toLocal();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.year(), local.month(), local.day());
  return QString::fromLatin1(text);
}

QString downloaderOneDecimal(double value) { return QString::number(value, 'f', 1); }

// The provider's segments and the exchange's depths, in the controller's order.
constexpr DataHosterProvider kDownloaderProviders[] = {DataHosterProvider::binance, DataHosterProvider::yahooFinance};
// The position here is also the button's id in its group and the index of its label in
// `downloader_texts::kDepths`.
constexpr HistoricalDepth kDownloaderDepths[] = {HistoricalDepth::quick1k, HistoricalDepth::medium5k,
                                       HistoricalDepth::extended10k, HistoricalDepth::deep25k};

}  // namespace

// `strategy` is read only during construction and not kept; null gives the primary resolution
// alone. The controller may carry a state from earlier use, so the fields start from `state()` and
// not from defaults. `loop` is kept by reference and must outlive the dialog.
HistoricalDataDownloaderDialog::HistoricalDataDownloaderDialog(
    std::shared_ptr<HistoricalDataDownloaderController> controller, EventLoop& loop, const StrategyByMarket* strategy,
    Language language, OnInject onInject, QWidget* parent)
    : QDialog(parent), controller_(std::move(controller)), loop_(loop), language_(language), onInject_(std::move(onInject)) {
  setObjectName(QStringLiteral("historicalDownloaderDialog"));
  setModal(true);
  setMaximumWidth(580);
  // Chosen segments and chips read as chosen.
  setStyleSheet(QStringLiteral("QPushButton:checked { background-color: rgba(139, 92, 246, 0.28); border: 1px solid #8B5CF6; }"));
  const Language l = language_;
  const HistoricalDataDownloaderState& initial = controller_->state();
  required_ = computeRequiredResolutions(strategy, initial.resolution);
  setWindowTitle(qs(downloader_texts::kTitle.in(l)));

  auto* outer = new QVBoxLayout(this);
  // The content scrolls, so that a dialog cut to a small window still lets the user reach the
  // buttons at its bottom.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  scroll->setWidget(body);
  outer->addWidget(scroll);
  auto* layout = new QVBoxLayout(body);

  // Header.
  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(roleLabel(TextStyle::titleMedium, QStringLiteral("downloaderTitle"), body));
  titles->addWidget(roleLabel(TextStyle::bodySmall, QStringLiteral("downloaderSubtitle"), body));
  // The two labels are fetched back by their position in the layout: 0 is the title, 1 the
  // subtitle. A widget inserted before them would shift the texts.
  qobject_cast<QLabel*>(titles->itemAt(0)->widget())->setText(qs(downloader_texts::kTitle.in(l)));
  qobject_cast<QLabel*>(titles->itemAt(1)->widget())->setText(qs(downloader_texts::kSubtitle.in(l)));
  header->addLayout(titles, 1);
  close_ = downloaderButton(QStringLiteral("downloaderClose"), body);
  close_->setText(QStringLiteral("\u2715"));
  close_->setFlat(true);
  header->addWidget(close_, 0, Qt::AlignTop);
  layout->addLayout(header);

  // Provider and symbol.
  auto* providerCaption = roleLabel(TextStyle::labelMuted, QStringLiteral("providerCaption"), body);
  providerCaption->setText(qs(downloader_texts::kProvider.in(l)));
  layout->addWidget(providerCaption);
  // One segment a row: the finance service's label is long.
  auto* providerRow = new QVBoxLayout();
  // Each button's id is its index in `kDownloaderProviders`, which the click handler uses to find
  // the provider.
  providers_ = new QButtonGroup(this);
  providers_->setExclusive(true);
  for (int i = 0; i < 2; ++i) {
    providerButtons_[i] =
        downloaderButton(QStringLiteral("provider_") + qs(enumName(kDownloaderProviders[i])), body, /*checkable=*/true);
    providerButtons_[i]->setText(qs(textIn(displayName(kDownloaderProviders[i]), l)));
    providers_->addButton(providerButtons_[i], i);
    providerRow->addWidget(providerButtons_[i]);
  }
  layout->addLayout(providerRow);
  auto* symbolCaption = roleLabel(TextStyle::labelMuted, QStringLiteral("symbolCaption"), body);
  symbolCaption->setText(qs(downloader_texts::kSymbol.in(l)));
  layout->addWidget(symbolCaption);
  symbol_ = new QLineEdit(body);
  symbol_->setObjectName(QStringLiteral("downloaderSymbol"));
  symbol_->setPlaceholderText(qs(downloader_texts::kSymbolHint.in(l)));
  symbol_->setText(qs(initial.symbol));
  layout->addWidget(symbol_);
  suggestions_ = new QWidget(body);
  suggestionRow_ = new QGridLayout(suggestions_);
  suggestionRow_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(suggestions_);

  // The resolutions the strategy needs: the primary one first.
  auto* mtf = downloaderTintedBox("mtfCard", 139, 92, 246, body);
  auto* mtfLayout = new QVBoxLayout(mtf);
  auto* mtfTitle = roleLabel(TextStyle::titleSmall, QStringLiteral("mtfTitle"), mtf);
  mtfTitle->setText(qs(downloader_texts::kMtfTitle.in(l)));
  auto* mtfLine = roleLabel(TextStyle::bodySmall, QStringLiteral("mtfLine"), mtf);
  mtfLine->setText(qs(downloader_texts::kMtfLine.in(l)));
  mtfLayout->addWidget(mtfTitle);
  mtfLayout->addWidget(mtfLine);
  auto* chipRow = new QHBoxLayout();
  // Index 0 is the primary resolution, as `computeRequiredResolutions` puts it first. For 1m and
  // 1w the chips read "1m (Primary)" and "1w (MTF required)".
  for (std::size_t i = 0; i < required_.size(); ++i) {
    auto* chip = roleLabel(i == 0 ? TextStyle::badgePrimary : TextStyle::badgeInfo, QStringLiteral("mtfChip"), mtf);
    chip->setText(qs(downloaderResolutionLabel(required_[i])) +
                  qs((i == 0 ? downloader_texts::kPrimary : downloader_texts::kMtfRequired).in(l)));
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  mtfLayout->addLayout(chipRow);
  layout->addWidget(mtf);

  // What the cache holds for the chosen dataset.
  cacheCard_ = downloaderTintedBox("localCacheCard", 34, 197, 94, body);
  auto* cacheLayout = new QVBoxLayout(cacheCard_);
  auto* cacheTop = new QHBoxLayout();
  cacheFound_ = roleLabel(TextStyle::bodyMedium, QStringLiteral("cacheFound"), cacheCard_);
  cacheGrade_ = roleLabel(TextStyle::badgeSuccess, QStringLiteral("cacheGrade"), cacheCard_);
  cacheFound_->setWordWrap(false);
  cacheGrade_->setWordWrap(false);
  cacheTop->addWidget(cacheFound_, 1);
  cacheTop->addWidget(cacheGrade_);
  cacheLayout->addLayout(cacheTop);
  cacheRange_ = roleLabel(TextStyle::bodySmall, QStringLiteral("cacheRange"), cacheCard_);
  cacheRange_->setWordWrap(false);
  cacheLayout->addWidget(cacheRange_);
  auto* cacheButtons = new QHBoxLayout();
  loadFromCache_ = downloaderButton(QStringLiteral("loadFromCache"), cacheCard_);
  loadFromCache_->setText(qs(downloader_texts::kLoadFromCache.in(l)));
  purgeCache_ = downloaderButton(QStringLiteral("purgeCache"), cacheCard_);
  purgeCache_->setText(qs(downloader_texts::kPurgeCache.in(l)));
  cacheButtons->addWidget(loadFromCache_);
  cacheButtons->addWidget(purgeCache_);
  cacheButtons->addStretch(1);
  cacheLayout->addLayout(cacheButtons);
  layout->addWidget(cacheCard_);

  // Depth for the exchange, period for the finance service.
  depthCaption_ = roleLabel(TextStyle::labelMuted, QStringLiteral("depthCaption"), body);
  depthCaption_->setText(qs(downloader_texts::kDepth.in(l)));
  layout->addWidget(depthCaption_);
  depthRow_ = new QWidget(body);
  auto* depthLayout = new QGridLayout(depthRow_);
  depthLayout->setContentsMargins(0, 0, 0, 0);
  // A `QButtonGroup` is exclusive by default, so one depth stays checked.
  auto* depths = new QButtonGroup(this);
  for (int i = 0; i < 4; ++i) {
    depthButtons_[i] = downloaderButton(QStringLiteral("depth_") + qs(enumName(kDownloaderDepths[i])), depthRow_, true);
    depthButtons_[i]->setText(qs(downloader_texts::kDepths[i].in(l)));
    depths->addButton(depthButtons_[i], i);
    // Two to a row: button 3 lands in row 1, column 1.
    depthLayout->addWidget(depthButtons_[i], i / 2, i % 2);
  }
  layout->addWidget(depthRow_);
  depthGuidance_ = roleLabel(TextStyle::captionText, QStringLiteral("depthGuidance"), body);
  layout->addWidget(depthGuidance_);
  periodCaption_ = roleLabel(TextStyle::labelMuted, QStringLiteral("periodCaption"), body);
  periodCaption_->setText(qs(downloader_texts::kPeriod.in(l)));
  layout->addWidget(periodCaption_);
  period_ = new QComboBox(body);
  period_->setObjectName(QStringLiteral("periodPicker"));
  // The period code travels as the item's data and the translated label is display only: the
  // handler sends the code, and `render` finds the entry by it.
  for (int i = 0; i < 4; ++i) period_->addItem(qs(downloader_texts::kPeriods[i].in(l)), QString::fromLatin1(downloader_texts::kPeriodCodes[i]));
  layout->addWidget(period_);

  // Progress.
  progressBox_ = new QWidget(body);
  auto* progressLayout = new QVBoxLayout(progressBox_);
  progressLayout->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(progressBox_);
  progress_->setObjectName(QStringLiteral("downloadProgress"));
  // The bar is at most 6 pixels high, too thin for text; the numbers stand in the label below it.
  progress_->setTextVisible(false);
  progress_->setMaximumHeight(6);
  progressText_ = roleLabel(TextStyle::bodySmall, QStringLiteral("downloadProgressText"), progressBox_);
  progressText_->setAlignment(Qt::AlignCenter);
  progressLayout->addWidget(progress_);
  progressLayout->addWidget(progressText_);
  layout->addWidget(progressBox_);

  // Error.
  errorBox_ = downloaderTintedBox("downloaderErrorBox", 239, 68, 68, body);
  auto* errorLayout = new QHBoxLayout(errorBox_);
  auto* errorIcon = roleLabel(TextStyle::errorText, QStringLiteral("downloaderErrorIcon"), errorBox_);
  errorIcon->setText(QStringLiteral("\u26A0"));
  error_ = roleLabel(TextStyle::errorText, QStringLiteral("downloaderError"), errorBox_);
  error_->setWordWrap(true);
  errorLayout->addWidget(errorIcon);
  errorLayout->addWidget(error_, 1);
  layout->addWidget(errorBox_);

  // Actions.
  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = downloaderButton(QStringLiteral("downloaderCancel"), body);
  cancel_->setText(qs(downloader_texts::kCancel.in(l)));
  main_ = primaryButton("downloadAndInject", body);
  actions->addWidget(cancel_);
  actions->addWidget(main_);
  layout->addLayout(actions);
  layout->addStretch(1);

  // Intents.
  connect(providers_, &QButtonGroup::idClicked, this, [this](int id) {
    const DataHosterProvider provider = kDownloaderProviders[id];
    // A click on the segment already chosen is no change; without this return it would overwrite a
    // typed symbol with the first suggestion.
    if (provider == controller_->state().provider) return;
    // With its signals blocked the field does not mark chips that still belong to the old
    // provider; `render` rebuilds and marks them after the provider change. `front()` needs at
    // least one suggestion for each provider.
    const QSignalBlocker quiet(symbol_);
    symbol_->setText(qs(suggestedSymbols(provider).front()));
    controller_->onProviderChanged(provider);
  });
  // `textEdited` comes from the user's typing alone and leads to the delayed intent. `textChanged`
  // also follows `setText` and keeps the chips in step with the field.
  connect(symbol_, &QLineEdit::textEdited, this, [this] { symbolEdited(); });
  connect(symbol_, &QLineEdit::textChanged, this, [this] { markSuggestions(); });
  connect(depths, &QButtonGroup::idClicked, this, [this](int id) { controller_->onDepthChanged(kDownloaderDepths[id]); });
  // `activated` comes only from the user's choice, so the `setCurrentIndex` in `render` does not
  // echo back as a new intent.
  connect(period_, &QComboBox::activated, this,
          [this](int index) { controller_->onPeriodChanged(toStd(period_->itemData(index).toString())); });
  // The cache answers within the call, so no token is needed here. An empty answer leaves the
  // dialog open.
  connect(loadFromCache_, &QPushButton::clicked, this, [this] { hand(controller_->loadFromCache(required_)); });
  connect(purgeCache_, &QPushButton::clicked, this, [this] { controller_->purgeCache(); });
  connect(main_, &QPushButton::clicked, this, [this] {
    // The download answers later, when the dialog may be gone; the token is checked before `this`
    // is used.
    std::weak_ptr<int> alive = alive_;
    controller_->download(required_, std::string(downloader_texts::kSymbolHint.in(language_)),
                          [this, alive](std::optional<DownloadedBundleResult> bundle) {
                            if (!alive.expired()) hand(std::move(bundle));
                          });
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // While a download runs this button stops it and leaves the dialog open; it closes the dialog
    // only when nothing is loading.
    if (controller_->state().isLoading) {
      controller_->cancelDownload();
    } else {
      reject();
    }
  });
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });

  // The controller holds a single listener, so this replaces any earlier one; the destructor
  // clears it again.
  controller_->setListener([this](const HistoricalDataDownloaderState& previous, const HistoricalDataDownloaderState& next) {
    render(&previous, next);
  });
  // Without a previous state every field counts as changed, so this first call draws all parts. It
  // has to come after the last widget is built.
  render(nullptr, initial);

  // One width on every opening, whatever the cache card or the language asks of the scroll area,
  // and no larger than the window it opens over.
  const QRect room = parent != nullptr ? parent->window()->geometry()
                     : screen() != nullptr ? screen()->availableGeometry()
                                           : QRect(0, 0, 1280, 720);
  // Over a window 500 pixels wide the dialog gets 468; from 612 on it stays at 580. The height is
  // what the content asks for, up to nine tenths of the window: at most 630 of 700.
  const int width = std::min(580, room.width() - 32);
  setMinimumWidth(width);
  resize(width, std::min(sizeHint().height(), room.height() * 9 / 10));
}

// Cuts the links that lead back into this object: the pending symbol timer, and the listener of a
// controller that is shared and may live on.
HistoricalDataDownloaderDialog::~HistoricalDataDownloaderDialog() {
  if (debounce_) loop_.cancel(*debounce_);
  controller_->setListener(nullptr);
}

// Escape and the window's own close button come here too, as Qt sends both to `reject`. `closing_`
// is set first, so that a bundle arriving during the cancellation is dropped by `hand` and a
// repeated call returns at once.
void HistoricalDataDownloaderDialog::reject() {
  if (closing_) return;
  closing_ = true;
  if (controller_->state().isLoading) controller_->cancelDownload();
  // `exchange` empties the id as it is cancelled, so the destructor does not cancel the same timer
  // again.
  if (debounce_) loop_.cancel(*std::exchange(debounce_, std::nullopt));
  QDialog::reject();
}

void HistoricalDataDownloaderDialog::symbolEdited() {
  if (debounce_) loop_.cancel(*debounce_);
  std::weak_ptr<int> alive = alive_;
  // The field is read when the timer fires, not at the keystroke, so the latest text counts. The
  // id is cleared as soon as the timer has run; otherwise the next keystroke or the destructor
  // would cancel a timer that is already spent.
  debounce_ = loop_.schedule(kDownloaderSymbolPause, [this, alive] {
    if (alive.expired()) return;
    debounce_.reset();
    if (closing_) return;
    controller_->onSymbolChanged(toStd(symbol_->text().trimmed()));
  });
}

void HistoricalDataDownloaderDialog::hand(std::optional<DownloadedBundleResult> bundle) {
  // A bundle that arrives once the dialog is closing is dropped.
  if (!bundle || injected_ || closing_) return;
  // Set before the callback runs, so that a second bundle arriving during it is not injected as
  // well.
  injected_ = true;
  if (onInject_) onInject_(std::move(*bundle));
  // From here on a late bundle, a waiting symbol change and `reject` have no effect.
  closing_ = true;
  accept();
}

void HistoricalDataDownloaderDialog::renderSuggestions(const HistoricalDataDownloaderState& s) {
  // Only a provider change rebuilds them, never a chip's own click.
  for (QPushButton* chip : chips_) delete chip;
  // Has to follow the deletion at once, since `markSuggestions` goes through this list. Deleting a
  // chip also takes it out of the grid, which is then filled again from row 0.
  chips_.clear();
  for (const std::string_view suggestion : suggestedSymbols(s.provider)) {
    auto* chip = downloaderButton(QStringLiteral("suggestion_") + qs(suggestion), suggestions_, true);
    chip->setText(qs(suggestion));
    const QString text = qs(suggestion);
    connect(chip, &QPushButton::clicked, this, [this, text](bool checked) {
      // Deselecting does nothing: the chip stays marked while the field reads it.
      if (!checked) {
        // Qt has already unchecked the button by now; marking from the field's text puts the check
        // back.
        markSuggestions();
        return;
      }
      // A chip is a finished choice and is sent without the pause. A timer still waiting from
      // earlier typing would send the same symbol a second time.
      if (debounce_) loop_.cancel(*std::exchange(debounce_, std::nullopt));
      symbol_->setText(text);
      controller_->onSymbolChanged(toStd(text));
    });
    // Four to a row, so that the row fits the dialog.
    const int at = static_cast<int>(chips_.size());
    // The fifth chip, with `at` 4, starts row 1 at column 0.
    suggestionRow_->addWidget(chip, at / 4, at % 4);
    // A child added to a parent that is already visible stays hidden until shown, which is the
    // case when the provider changes in an open dialog.
    chip->show();
    chips_.push_back(chip);
  }
  markSuggestions();
}

// Compares the trimmed, upper-cased text, so " btcusdt " marks the BTCUSDT chip, and a symbol
// outside the suggestions clears all marks. `setChecked` does not emit `clicked`, so marking sends
// no intent.
void HistoricalDataDownloaderDialog::markSuggestions() {
  const QString typed = symbol_->text().trimmed().toUpper();
  for (QPushButton* chip : chips_) chip->setChecked(chip->text() == typed);
}

void HistoricalDataDownloaderDialog::render(const HistoricalDataDownloaderState* previous,
                                            const HistoricalDataDownloaderState& s) {
  const Language l = language_;
  // Takes a pointer to a member and compares that field in both states. A new state field needs a
  // check of its own below, or its changes will not be drawn.
  const auto changed = [&](auto field) { return previous == nullptr || !(previous->*field == s.*field); };

  if (changed(&HistoricalDataDownloaderState::provider)) {
    providerButtons_[s.provider == DataHosterProvider::binance ? 0 : 1]->setChecked(true);
    renderSuggestions(s);
    const bool exchange = s.provider == DataHosterProvider::binance;
    depthCaption_->setVisible(exchange);
    depthRow_->setVisible(exchange);
    depthGuidance_->setVisible(exchange);
    periodCaption_->setVisible(!exchange);
    period_->setVisible(!exchange);
  }
  if (changed(&HistoricalDataDownloaderState::selectedDepth)) {
    // In an exclusive group Qt refuses to uncheck the checked button, but checking the new one
    // unchecks the old, so the loop ends right in either order.
    for (int i = 0; i < 4; ++i) depthButtons_[i]->setChecked(kDownloaderDepths[i] == s.selectedDepth);
    depthGuidance_->setText(qs(textIn(description(s.selectedDepth), l)));
  }
  if (changed(&HistoricalDataDownloaderState::selectedPeriod)) {
    // `findData` gives -1 for a code the picker does not know; the picker then shows its first
    // entry, "30d", while the state keeps its own code.
    period_->setCurrentIndex(std::max(0, period_->findData(qs(s.selectedPeriod))));
  }
  // Both fields matter here: loading locks the three buttons, and the main button's text depends
  // on loading and on the cache together.
  if (changed(&HistoricalDataDownloaderState::cachedMetadata) || changed(&HistoricalDataDownloaderState::isLoading)) {
    cacheCard_->setVisible(s.cachedMetadata.has_value());
    if (s.cachedMetadata) {
      const CachedDatasetMetadata& m = *s.cachedMetadata;
      cacheFound_->setText(qs(downloader_texts::kCacheFoundBefore.in(l)) + QString::number(m.candleCount) +
                           qs(downloader_texts::kCacheFoundAfter.in(l)));
      cacheGrade_->setText(qs(m.integrityGrade));
      // A file of 1536 bytes reads "1.5 KB". The continuity score is printed as it is, not
      // multiplied by 100, so 99.54 reads "99.5%".
      cacheRange_->setText(downloaderDayText(m.startDate) + QStringLiteral(" \u2192 ") + downloaderDayText(m.endDate) + QStringLiteral(" (") +
                           downloaderOneDecimal(static_cast<double>(m.fileSizeBytes) / 1024.0) + QStringLiteral(" KB) \u2022 ") +
                           qs(downloader_texts::kContinuity.in(l)) + downloaderOneDecimal(m.continuityScore) + QStringLiteral("%"));
    }
    loadFromCache_->setEnabled(!s.isLoading);
    purgeCache_->setEnabled(!s.isLoading);
    main_->setEnabled(!s.isLoading);
    main_->setText(buttonText(qs((s.isLoading      ? downloader_texts::kInProgress
                                  : s.cachedMetadata ? downloader_texts::kDownloadAgain
                                                     : downloader_texts::kDownloadAndInject)
                                     .in(l))));
    // The spinner of a running download stands where the icon was.
    main_->setIcon(QIcon::fromTheme(s.isLoading ? QStringLiteral("view-refresh") : QStringLiteral("go-down")));
  }
  if (changed(&HistoricalDataDownloaderState::isLoading) || changed(&HistoricalDataDownloaderState::downloadProgress) ||
      changed(&HistoricalDataDownloaderState::loadedCandles) || changed(&HistoricalDataDownloaderState::targetCandles)) {
    // A target of 0 keeps the box hidden even while loading, so the line never reads "/ 0".
    const bool shown = s.isLoading && s.targetCandles >= 1;
    progressBox_->setVisible(shown);
    if (shown) {
      // At 0 the bar has an empty range, which Qt draws as a busy indicator. The first positive
      // value restores the range of thousandths, where 0.25 stands at 250.
      if (s.downloadProgress > 0) {
        progress_->setRange(0, 1000);
        progress_->setValue(static_cast<int>(s.downloadProgress * 1000));
      } else {
        progress_->setRange(0, 0);  // indeterminate
      }
      // The percentage is cut, not rounded: 0.999 reads 99%, and 100% appears only when the
      // progress reaches 1.
      progressText_->setText(qs(downloader_texts::kDownloadingBefore.in(l)) + QString::number(s.loadedCandles) +
                             QStringLiteral(" / ") + QString::number(s.targetCandles) + qs(downloader_texts::kDownloadingMiddle.in(l)) +
                             QString::number(static_cast<int>(s.downloadProgress * 100)) + QStringLiteral("%)"));
    }
  }
  if (changed(&HistoricalDataDownloaderState::errorMessage)) {
    errorBox_->setVisible(s.errorMessage.has_value());
    error_->setText(qs(s.errorMessage.value_or("")));
  }
}

void showHistoricalDataDownloaderDialog(QWidget* parent, std::shared_ptr<HistoricalDataDownloaderController> controller,
                                        EventLoop& loop, const StrategyByMarket* strategy, Language language,
                                        HistoricalDataDownloaderDialog::OnInject onInject) {
  // The dialog lives on the stack: `exec` runs a nested event loop until the dialog is accepted or
  // rejected, so `onInject` is called before this function returns. The destructor then detaches
  // it from the shared controller.
  HistoricalDataDownloaderDialog dialog(std::move(controller), loop, strategy, language, std::move(onInject), parent);
  dialog.exec();
}

}  // namespace zedevid
