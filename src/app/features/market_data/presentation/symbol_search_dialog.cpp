/*
 * Builds the dialog's widgets once in the constructor and then redraws what the search state
 * changes: chips, rows and which result area shows. Typing, chips and arrow keys go to the
 * controller, and the new state comes back through the subscription to render, which keeps a copy
 * for the Enter key. Clicks and Enter meet in pick, which stores the market before accepting,
 * because the finished handler in showSymbolSearchDialog reads it from the dialog. The badges and
 * tiles hold no search state beyond what they are given, so a new state simply means new tiles.
 */
#include "app/features/market_data/presentation/symbol_search_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/presentation/market_data_texts.h"

namespace zedevid {

namespace {
// Wide enough for an eight-letter pair in bold, e.g. DOGEUSDT.
constexpr int kSymbolColumnWidth = 96;

namespace mdt = market_data_texts;

// Qt style sheets take the colour as text with all four channels from 0 to 255, so an opaque pure
// red becomes rgba(255,0,0,255).
QString searchRgba(Argb argb) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

bool keyHas(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// One result row: badge, symbol, description, type, broker, exchange badge.
class SymbolSearchTile : public QFrame {
 public:
  SymbolSearchTile(const SymbolSearchItem& item, bool selected, const AppThemeStyle& style,
                   std::function<void()> onTap, QWidget* parent)
      : QFrame(parent), selected_(selected), style_(style), onTap_(std::move(onTap)) {
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    row->addWidget(new AssetIconBadge(item.iconType, item.symbol, style, this));
    auto* symbol = new QLabel(qs(item.symbol), this);
    symbol->setFixedWidth(kSymbolColumnWidth);
    symbol->setObjectName(QStringLiteral("symbolRowSymbol"));
    QFont bold = symbol->font();
    bold.setBold(true);
    symbol->setFont(bold);
    // Measured after the bold font is set, because bold changes the text's width; a symbol wider
    // than 96 pixels ends in an ellipsis.
    symbol->setText(symbol->fontMetrics().elidedText(qs(item.symbol), Qt::ElideRight, kSymbolColumnWidth));
    row->addWidget(symbol);
    auto* description = new QLabel(qs(item.description), this);
    description->setMinimumWidth(40);
    // Ignoring the size hint keeps a long description from widening the row. The label takes what
    // the other columns leave over, down to 40 pixels.
    description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(description, 1);
    auto* type = new QLabel(qs(item.typeLabel), this);
    applyTextStyle(type, TextStyle::monoSmallStrong);
    row->addWidget(type);
    auto* broker = new QLabel(qs(item.brokerLabel), this);
    applyTextStyle(broker, TextStyle::monoLabelMuted);
    row->addWidget(broker);
    row->addWidget(new ExchangeLogoBadge(item.exchangeKey, style, this));
    restyle();
  }

 protected:
  void enterEvent(QEnterEvent*) override {
    hovered_ = true;
    restyle();
  }
  void leaveEvent(QEvent*) override {
    hovered_ = false;
    restyle();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QFrame::mouseReleaseEvent(event);
    if (onTap_) onTap_();
  }

 private:
  // Hover and selection share one fill and only selection adds the frame, so a hovered row stays
  // distinct from the selected one. A change of selection needs no call here, because render
  // builds new tiles with the flag already set.
  void restyle() {
    const QString fill = hovered_ || selected_ ? searchRgba(style_.surfaceContainerHighest) : QStringLiteral("transparent");
    const QString frame = selected_ ? QStringLiteral("1px solid %1").arg(searchRgba(style_.primary)) : QStringLiteral("none");
    // The row's texts show the row's fill, not boxes of the window colour.
    setStyleSheet(QStringLiteral("SymbolSearchTile, QFrame#%1 { background: %2; border: %3; border-radius: 4px; } "
                                 "QLabel { background: transparent; border: none; }")
                      .arg(objectName(), fill, frame));
  }

  bool selected_;
  bool hovered_ = false;
  const AppThemeStyle& style_;
  std::function<void()> onTap_;
};

}  // namespace

AssetIconBadge::AssetIconBadge(std::string iconType, std::string symbol, const AppThemeStyle& style, QWidget* parent)
    : QWidget(parent), iconType_(std::move(iconType)), symbol_(std::move(symbol)), style_(style) {
  setFixedSize(26, 26);
  setObjectName(QStringLiteral("assetBadge"));
}

// Icon types are compared whole. An unlisted type falls back to the symbol's first character, so
// EURUSD gives E; the empty check comes first because front needs at least one character.
QString AssetIconBadge::content() const {
  if (iconType_ == "btc") return QStringLiteral("₿");
  if (iconType_ == "gold" || iconType_ == "gold_bars") return QStringLiteral("Au");
  if (iconType_ == "silver") return QStringLiteral("Ag");
  if (iconType_ == "spacex") return QStringLiteral("✦");
  if (iconType_ == "palantir") return QStringLiteral("◈");
  if (iconType_ == "sp500") return QStringLiteral("500");
  if (iconType_ == "crypto") return QStringLiteral("◆");
  if (iconType_ == "forex") return QStringLiteral("$");
  return symbol_.empty() ? QStringLiteral("S") : QString(qs(symbol_).front());
}

// The crypto type has a text of its own but no entry here, so it shares the primary fill with
// unlisted types.
Argb AssetIconBadge::fill() const {
  if (iconType_ == "btc" || iconType_ == "gold" || iconType_ == "gold_bars") return style_.warning;
  if (iconType_ == "silver") return style_.onSurfaceVariant;
  if (iconType_ == "spacex") return style_.surfaceContainerHighest;
  if (iconType_ == "palantir") return style_.surfaceContainer;
  if (iconType_ == "sp500") return style_.error;
  if (iconType_ == "forex") return style_.emerald;
  return style_.primary;
}

void AssetIconBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(fill()));
  painter.drawEllipse(rect());
  QFont font = painter.font();
  font.setBold(true);
  // Three digits need the smaller size to fit the 26-pixel circle; the other texts have at most
  // two characters.
  font.setPointSize(iconType_ == "sp500" ? 7 : 10);
  painter.setFont(font);
  painter.setPen(toQColor(style_.onPrimary));
  painter.drawText(rect(), Qt::AlignCenter, content());
}

ExchangeLogoBadge::ExchangeLogoBadge(std::string exchangeKey, const AppThemeStyle& style, QWidget* parent)
    : QWidget(parent), key_(std::move(exchangeKey)), style_(style) {
  setFixedSize(18, 16);
  setObjectName(QStringLiteral("exchangeBadge"));
}

// Names match anywhere in the key, with case, and the first hit wins: a key holding both ig and a
// later name shows IG. The same names steer round and paintEvent, so a new exchange has to be
// considered in all three. An empty or unlisted key gets FX.
QString ExchangeLogoBadge::content() const {
  if (keyHas(key_, "ig")) return QStringLiteral("IG");
  if (keyHas(key_, "binance")) return QStringLiteral("■");
  if (keyHas(key_, "alpaca")) return QStringLiteral("A");
  if (keyHas(key_, "oanda")) return QStringLiteral("◎");
  if (keyHas(key_, "coinbase")) return QStringLiteral("▪");
  if (keyHas(key_, "bybit")) return QStringLiteral("BY");
  return QStringLiteral("FX");
}

// Stated as a list of exceptions, so unlisted keys come out round along with oanda and coinbase.
bool ExchangeLogoBadge::round() const {
  return !(keyHas(key_, "ig") || keyHas(key_, "binance") || keyHas(key_, "alpaca") || keyHas(key_, "bybit"));
}

void ExchangeLogoBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  Argb fill = style_.info;
  if (keyHas(key_, "ig")) {
    fill = style_.error;
  } else if (keyHas(key_, "binance") || keyHas(key_, "alpaca") || keyHas(key_, "bybit")) {
    fill = style_.warning;
  } else if (keyHas(key_, "oanda") || keyHas(key_, "coinbase")) {
    fill = style_.primary;
  }
  painter.setBrush(toQColor(fill));
  // The widget is 18 by 16. IG fills it; the others get a 16-pixel square moved right by (18 - 16)
  // / 2 = 1, which centres it and makes the ellipse a true circle.
  const QRect box = keyHas(key_, "ig") ? rect() : QRect(1, 0, 16, 16);
  if (round()) {
    painter.drawEllipse(box);
  } else {
    painter.drawRoundedRect(box, 3, 3);
  }
  QFont font = painter.font();
  font.setBold(true);
  font.setPointSize(6);
  painter.setFont(font);
  painter.setPen(keyHas(key_, "alpaca") ? QColor(Qt::black) : toQColor(style_.onPrimary));
  painter.drawText(box, Qt::AlignCenter, content());
}

SymbolSearchDialog::SymbolSearchDialog(ProviderContainer& container, const ScreenContext& context,
                                       std::string initialQuery, SupportedBroker broker,
                                       MarketSearchFunction searchFunction, OnSelected onSelected, QWidget* parent)
    : QDialog(parent),
      container_(container),
      context_(context),
      args_{std::move(initialQuery), broker, std::move(searchFunction)},
      onSelected_(std::move(onSelected)) {
  setObjectName(QStringLiteral("symbolSearchDialog"));
  setModal(true);
  // The context must carry a style: MarketSearchAnchor returns before opening the dialog when it
  // has none. context_ copies the pointer and not the style itself, which therefore has to outlive
  // the dialog, its tiles and its badges.
  const AppThemeStyle& style = *context_.style;
  const Language language = context_.language;
  setWindowTitle(qs(mdt::kSearchTitle.in(language)));
  setMaximumSize(720, 580);
  resize(720, 580);
  setStyleSheet(QStringLiteral("QDialog#symbolSearchDialog { background: %1; border: 1px solid %2; border-radius: 10px; }")
                    .arg(searchRgba(style.surfaceContainerHigh), searchRgba(style.outlineVariant)));
  auto* column = new QVBoxLayout(this);
  // One pixel inside the frame so the list and the footer never paint over its border.
  column->setContentsMargins(1, 16, 1, 1);
  column->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setContentsMargins(20, 0, 12, 12);
  auto* title = new QLabel(qs(mdt::kSearchTitle.in(language)), this);
  title->setObjectName(QStringLiteral("symbolSearchTitle"));
  applyTextStyle(title, TextStyle::titleLarge);
  header->addWidget(title, 1);
  auto* close = new QPushButton(QStringLiteral("✕"), this);
  close->setObjectName(QStringLiteral("symbolSearchClose"));
  close->setToolTip(qs(mdt::kClose.in(language)));
  close->setFlat(true);
  close->setFixedSize(28, 28);
  close->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 16px; }")
                           .arg(searchRgba(style.onSurfaceVariant)));
  QObject::connect(close, &QPushButton::clicked, this, [this] { reject(); });
  header->addWidget(close);
  column->addLayout(header);

  auto* inputBox = new QFrame(this);
  inputBox->setObjectName(QStringLiteral("symbolSearchInputBox"));
  inputBox->setFixedHeight(42);
  inputBox->setStyleSheet(QStringLiteral("QFrame#symbolSearchInputBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(searchRgba(style.surfaceContainerLowest), searchRgba(style.outlineVariant)));
  auto* inputRow = new QHBoxLayout(inputBox);
  inputRow->setContentsMargins(10, 0, 6, 0);
  inputRow->addWidget(new QLabel(QStringLiteral("⌕"), inputBox));
  // Reads args_ because the constructor parameter has already been moved from.
  input_ = new QLineEdit(qs(args_.initialQuery), inputBox);
  input_->setObjectName(QStringLiteral("symbolSearchInput"));
  input_->setPlaceholderText(qs(mdt::kSearchHint.in(language)));
  input_->setFrame(false);
  input_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  // The filter sees keys before the line edit does, so the arrows can move the selection while the
  // focus stays in the input.
  input_->installEventFilter(this);
  inputRow->addWidget(input_, 1);
  clear_ = new QPushButton(QStringLiteral("✕"), inputBox);
  clear_->setObjectName(QStringLiteral("symbolSearchClear"));
  clear_->setToolTip(qs(mdt::kClear.in(language)));
  clear_->setFlat(true);
  clear_->setFixedSize(24, 24);
  inputRow->addWidget(clear_);
  auto* wrapInput = new QHBoxLayout();
  wrapInput->setContentsMargins(20, 0, 20, 0);
  wrapInput->addWidget(inputBox);
  column->addLayout(wrapInput);
  column->addSpacing(12);

  auto* chips = new QHBoxLayout();
  chips->setContentsMargins(20, 0, 20, 0);
  chips->setSpacing(6);
  // Chip i stands for the category with value i, and render casts the index back to compare it
  // with the selected one. The categories therefore have to be numbered from 0 without gaps.
  for (std::size_t i = 0; i < enumCount<SymbolCategory>(); ++i) {
    const auto category = static_cast<SymbolCategory>(i);
    auto* chip = new QPushButton(qs(getLabel(category, language)), this);
    chip->setObjectName(QStringLiteral("category_") + qs(enumName(category)));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(28);
    QObject::connect(chip, &QPushButton::clicked, this, [this, category] { controller().onCategoryChanged(category); });
    chips_.push_back(chip);
    chips->addWidget(chip);
  }
  chips->addStretch(1);
  column->addLayout(chips);
  column->addSpacing(10);
  auto divider = [this, &style] {
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(searchRgba(style.borderSecondary)));
    return line;
  };
  column->addWidget(divider());

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  results_ = new QWidget(scroll_);
  rows_ = new QVBoxLayout(results_);
  rows_->setContentsMargins(12, 6, 12, 6);
  rows_->setSpacing(2);
  scroll_->setWidget(results_);
  column->addWidget(scroll_, 1);
  loading_ = new QLabel(this);
  loading_->setObjectName(QStringLiteral("symbolSearchLoading"));
  {
    auto* bar = new QProgressBar(loading_);
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(24, 24);
    auto* center = new QHBoxLayout(loading_);
    center->addWidget(bar, 0, Qt::AlignCenter);
  }
  column->addWidget(loading_, 1);
  empty_ = new QLabel(qs(mdt::kNoMatch.in(language)), this);
  empty_->setObjectName(QStringLiteral("symbolSearchEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  applyTextStyle(empty_, TextStyle::monoLabelMuted);
  column->addWidget(empty_, 1);

  column->addWidget(divider());
  auto* footer = new QLabel(qs(mdt::kFooter.in(language)), this);
  footer->setObjectName(QStringLiteral("symbolSearchFooter"));
  footer->setAlignment(Qt::AlignCenter);
  footer->setContentsMargins(0, 10, 0, 10);
  applyTextStyle(footer, TextStyle::monoLabelMuted);
  column->addWidget(footer);

  // textEdited fires for the user's typing and not for text set by code. The clear call in the
  // next handler therefore does not arrive here, and that handler has to hide the button and
  // notify the controller itself.
  QObject::connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
    controller().onSearchChanged(toStd(text));
    clear_->setVisible(!text.isEmpty());
  });
  QObject::connect(clear_, &QPushButton::clicked, this, [this] {
    input_->clear();
    clear_->setVisible(false);
    controller().onSearchChanged("");
  });
  clear_->setVisible(!input_->text().isEmpty());

  // Comes after the widgets are built because render writes to the chips, the rows and the three
  // result areas, which have to exist by its first call.
  watch_ = container_.listen(
      symbolSearchControllerProvider(args_), [this](const SymbolSearchState*, const SymbolSearchState& next) { render(next); },
      true);
  input_->setFocus();
}

// Closing the subscription first keeps a late state from calling render on a dialog whose members
// are being destroyed.
SymbolSearchDialog::~SymbolSearchDialog() { watch_.close(); }

// Looked up on each use with the same args_ as the subscription, so input reaches the controller
// whose state is rendered. Changing args_ after construction would separate the two.
SymbolSearchController& SymbolSearchDialog::controller() {
  return container_.notifier(symbolSearchControllerProvider(args_));
}

void SymbolSearchDialog::render(const SymbolSearchState& state) {
  rendered_ = state;
  const AppThemeStyle& style = *context_.style;
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    const bool selected = static_cast<SymbolCategory>(i) == state.selectedCategory;
    chips_[i]->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 14px; "
                                            "padding: 5px 14px; font-weight: %3; } QPushButton:hover { background: %4; }")
                                 .arg(searchRgba(selected ? style.primary : style.surfaceContainerHigh),
                                      searchRgba(selected ? style.onPrimary : style.onSurface),
                                      selected ? QStringLiteral("bold") : QStringLiteral("normal"),
                                      searchRgba(selected ? style.primary : style.surfaceContainerHighest)));
  }
  // takeAt hands over the layout item, which then has to be deleted by hand; the trailing stretch
  // is an item without a widget. Tiles go through deleteLater so that one still handling an event
  // is not destroyed in the middle of it.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (std::size_t i = 0; i < state.displayedItems.size(); ++i) {
    // Copied into the tap callback, so a later click does not depend on the state passed to this
    // call.
    const SymbolSearchItem item = state.displayedItems[i];
    auto* tile = new SymbolSearchTile(item, static_cast<int>(i) == state.selectedIndex, style,
                                      [this, item] { pick(item); }, results_);
    tile->setObjectName(QStringLiteral("symbolRow_%1").arg(i));
    rows_->addWidget(tile);
  }
  rows_->addStretch(1);
  // Exactly one of the three areas is visible. While loading it is the spinner, even when there
  // are items; otherwise 5 items show the list and 0 items the empty text.
  loading_->setVisible(state.isLoading);
  scroll_->setVisible(!state.isLoading && !state.displayedItems.empty());
  empty_->setVisible(!state.isLoading && state.displayedItems.empty());
}

// Takes effect at most once per dialog: picking_ is never reset, so a second click or Enter while
// onSelected_ runs is dropped. accept comes last, so onSelected_ has returned before the finished
// signal passes the same market to the closed callback.
void SymbolSearchDialog::pick(const SymbolSearchItem& item) {
  if (picking_) return;
  picking_ = true;
  picked_ = item.market;
  if (onSelected_) onSelected_(item.market);
  accept();
}

// Called from eventFilter for keys aimed at the input and from keyPressEvent for those that reach
// the dialog. A handled result makes both stop the event there.
KeyResult SymbolSearchDialog::handleSymbolSearchKeyEvent(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return KeyResult::ignored;
  switch (event.key()) {
    case Qt::Key_Down:
      controller().selectNext();
      return KeyResult::handled;
    case Qt::Key_Up:
      controller().selectPrevious();
      return KeyResult::handled;
    case Qt::Key_Return:
      // A Return flagged as a keypad key is no pick; if it reaches keyPressEvent, it is swallowed
      // there and the dialog stays open.
      if (event.modifiers() & Qt::KeypadModifier) return KeyResult::ignored;
      // With 3 rows the indices 0 to 2 pick, while -1 or 3 does nothing. The key still counts as
      // handled, so Enter on an empty list does not close the dialog.
      if (!rendered_.displayedItems.empty() && rendered_.selectedIndex >= 0 &&
          static_cast<std::size_t>(rendered_.selectedIndex) < rendered_.displayedItems.size()) {
        pick(rendered_.displayedItems[static_cast<std::size_t>(rendered_.selectedIndex)]);
      }
      return KeyResult::handled;
    case Qt::Key_Escape:
      reject();
      return KeyResult::handled;
    default:
      return KeyResult::ignored;
  }
}

bool SymbolSearchDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == input_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt sends ShortcutOverride ahead of the key press. Accepting it asks for delivery as an
    // ordinary key press instead of a shortcut, and that press then comes through this filter as
    // well.
    if (event->type() == QEvent::ShortcutOverride) {
      // The dialog's own keys never become the input's shortcuts.
      const int k = key->key();
      if (k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Up || k == Qt::Key_Down) {
        event->accept();
        return true;
      }
      return false;
    }
    if (handleSymbolSearchKeyEvent(*key) == KeyResult::handled) return true;
    // A held navigation key repeats without reaching the input.
    if (key->isAutoRepeat() && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void SymbolSearchDialog::keyPressEvent(QKeyEvent* event) {
  // Presses the input leaves unused also end up here. The handler ignores repeats and keypad
  // Returns, so the check after it is what keeps a held Escape or Return away from QDialog.
  if (handleSymbolSearchKeyEvent(*event) == KeyResult::handled) {
    event->accept();
    return;
  }
  // QDialog closes on Escape and accepts on Enter by itself; both are decided above.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Opening does not block, so the result arrives through closed and not as a return value. The
// dialog deletes itself after closing, so callers get no pointer to keep.
void showSymbolSearchDialog(QWidget* parent, ProviderContainer& container, const ScreenContext& context,
                            SupportedBroker broker, const std::string& initialQuery,
                            SymbolSearchDialog::OnSelected onSelected, MarketSearchFunction searchFunction,
                            std::function<void(std::optional<MarketData>)> closed) {
  auto* dialog = new SymbolSearchDialog(container, context, initialQuery, broker, std::move(searchFunction),
                                        std::move(onSelected), parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished is emitted for accept and reject alike, and picked is empty when nothing was chosen.
  // The dialog can still be read here because WA_DeleteOnClose leaves the deletion to the event
  // loop.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, closed](int) {
    if (closed) closed(dialog->picked());
  });
  dialog->open();
}

}  // namespace zedevid
