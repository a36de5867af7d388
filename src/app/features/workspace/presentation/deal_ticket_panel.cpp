/*
 * Runs the deal ticket: the order form with its live cost estimate, and the pages for working
 * orders, price alerts and dealing rules. Typed texts, chosen types and units, the side and feed
 * events go into one working order, `state_`, or into the quotes, and then through updateEstimate,
 * which works the figures out again and reports the state to its listener. Submitting checks that
 * state against the current quotes, builds a request and blocks a second one until the answer
 * comes. The constructor makes the widgets mostly without words; applyContext brings language and
 * theme, and has to be called before the labels read properly.
 */
#include "app/features/workspace/presentation/deal_ticket_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStaticText>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/panel_sizes.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "app/features/workspace/presentation/deal_ticket_fees_dialog.h"
#include "domain/core/text.h"
#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {

namespace {

namespace wpt = workspace_texts;

// A style sheet set again re-polishes the widget and its layout even when it is the same text; the
// estimate runs on every live price, so only a changed sheet is set.
void restyle(QWidget* widget, const QString& sheet) {
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

// updateEstimate keeps the address of the result to notice a change of theme, so this must hand
// out the style itself and not a copy.
const AppThemeStyle& ticketStyleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

// The colour's own alpha is dropped for the given opacity, so one theme colour serves both the
// filled and the faint price box.
QString ticketRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// A price box of the ticket: the side's word over its price. It changes with every live price, so it
// paints itself from a kept background and lines laid out once per text; the style sheet still
// gives it its font and its size.
class TicketPriceBox : public QPushButton {
 public:
  using QPushButton::QPushButton;
  // Dropping the pixmap is what makes the next paint draw the background anew; equal colours keep
  // it.
  void setLook(const QColor& fill, const QColor& border, const QColor& ink) {
    if (fill == fill_ && border == border_ && ink == ink_) return;
    fill_ = fill;
    border_ = border;
    ink_ = ink;
    background_ = QPixmap();
    update();
  }
  // The joined text is kept as the button's own text as well. It serves as the record of what is
  // shown, and setting it asks for the repaint. Only the line that changed is replaced, so a new
  // price leaves the caption's layout alone.
  void setLines(const QString& caption, const QString& price) {
    const QString joined = caption + QLatin1Char('\n') + price;
    if (joined == text()) return;
    if (caption != caption_.text()) caption_.setText(caption);
    if (price != price_.text()) price_.setText(price);
    setText(joined);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is kept in device pixels: a box of 100 by 52 at a ratio of 2 needs 200 by 104. A
    // resize or a move to a screen with another ratio therefore makes a new one.
    if (background_.isNull() || background_.size() != size() * ratio) {
      background_ = QPixmap(size() * ratio);
      // Set before the inner painter starts, so that the drawing below can use the widget's own
      // coordinates.
      background_.setDevicePixelRatio(ratio);
      background_.fill(Qt::transparent);
      QPainter b(&background_);
      b.setRenderHint(QPainter::Antialiasing);
      b.setPen(QPen(border_, 1));
      b.setBrush(fill_);
      // Half a pixel inwards on each side puts the 1 px border on whole pixels and inside the
      // pixmap.
      b.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    // Drawn whole at once: a rounded shape's many spans would go through the painter's thread pool.
    p.drawPixmap(0, 0, background_);
    p.setPen(ink_);
    const QFontMetricsF metrics(font());
    // Centres the two lines as one block. In a box 52 high, with a font height of 16 and a line
    // spacing of 18, the top is (52 - 16 - 18) / 2 = 9, and the price starts at 27.
    const qreal top = (height() - metrics.height() - metrics.lineSpacing()) / 2;
    centreLine(p, caption_, top);
    centreLine(p, price_, top + metrics.lineSpacing());
  }

 private:
  void centreLine(QPainter& p, QStaticText& line, qreal top) {
    if (line.text().isEmpty()) return;
    // QStaticText measures itself with the font it was last prepared with, so both lines are
    // prepared again when the painter's font changes. Without that, size() below could give the
    // width of another font and the line would sit off centre.
    if (laidOutIn_ != p.font()) {
      laidOutIn_ = p.font();
      caption_.prepare(QTransform(), laidOutIn_);
      price_.prepare(QTransform(), laidOutIn_);
    }
    p.drawStaticText(QPointF((width() - line.size().width()) / 2, top), line);
  }

  QColor fill_;
  QColor border_;
  QColor ink_;
  QPixmap background_;
  QStaticText caption_;
  QStaticText price_;
  QFont laidOutIn_;
};

// No stop or limit shows an empty box under the "none" hint, not a 0 that reads as a level.
QString protectionBoxText(double value) { return value == 0 ? QString() : qs(DealTicketUtils::formatPrice(value)); }

// The input hints steer on-screen keyboards only and there is no validator, so the box can hold
// any text; the code that reads it has to parse it and deal with what is not a number.
QLineEdit* ticketBox(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setAlignment(Qt::AlignCenter);
  box->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
  // Room for a price of eight figures while the form still fits the narrowest pane.
  box->setMinimumWidth(88);
  return box;
}

// The choices of the ticket's lists in the language; their data stays the type.
Tr choiceWords(DealDistanceType type) {
  // The cases cover the known types; the return below them answers for a number from the list's
  // data that is none of them.
  switch (type) {
    case DealDistanceType::level: return {"Level", "Niveau", "Уровень"};
    case DealDistanceType::pts: return {"Pts", "Pts", "Пт"};
    case DealDistanceType::pips: return {"Pips", "Pips", "Пипсы"};
    case DealDistanceType::ticks: return {"Ticks", "Ticks", "Тики"};
  }
  return {"Pts", "Pts", "Пт"};
}
Tr choiceWords(DealQuantityType type) {
  switch (type) {
    case DealQuantityType::contracts: return {"Contracts", "Contrats", "Контракты"};
    case DealQuantityType::units: return {"Units", "Unités", "Единицы"};
    case DealQuantityType::shares: return {"Shares", "Actions", "Акции"};
    case DealQuantityType::lots: return {"Lots", "Lots", "Лоты"};
    case DealQuantityType::notional: return {"Notional", "Notionnel", "Номинал"};
  }
  return {"Contracts", "Contrats", "Контракты"};
}
Tr choiceWords(DealStopType type) {
  switch (type) {
    case DealStopType::normal: return {"Normal", "Normal", "Обычный"};
    case DealStopType::guaranteed: return {"Guaranteed", "Garanti", "Гарантированный"};
    case DealStopType::trailing: return {"Trailing", "Suiveur", "Трейлинг"};
  }
  return {"Normal", "Normal", "Обычный"};
}
// Goes by each item's stored type and not by its position, so lists that leave a type out, such as
// the stop types without "guaranteed", still get the right words. The selection is not touched.
// `Type` has to be the enum the list was filled with, as it picks the choiceWords overload.
template <typename Type>
void wordChoices(QComboBox* combo, Language l) {
  for (int i = 0; i < combo->count(); ++i) {
    combo->setItemText(i, qs(choiceWords(static_cast<Type>(combo->itemData(i).toInt())).str(l)));
  }
}

QComboBox* unitChoice(const char* name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (DealDistanceType type : {DealDistanceType::level, DealDistanceType::pts, DealDistanceType::pips, DealDistanceType::ticks}) {
    combo->addItem(qs(std::string(dealTicketLabel(type))), static_cast<int>(type));
  }
  // Index 1 is points, by the order of the loop above; a change of that order has to change this
  // number too.
  combo->setCurrentIndex(1);
  return combo;
}

// Kept on one line so that the figures stay beside their names; the estimate line turns wrapping
// back on for itself.
QLabel* valueLabel(const char* name, QWidget* parent) {
  auto* label = roleLabel(TextStyle::monoSmallStrong, name, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setWordWrap(false);
  return label;
}

// Rounds to a fixed number of decimals: 1.0857 with 2 gives "1.09". Text beyond 63 characters is
// cut off by the buffer.
std::string ticketFixedText(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

// The order of steps matters: build writes the state into the boxes, so the state is filled first,
// and the feed is listened to last, because its handler writes to widgets that build creates.
// `onClose` may be empty, but `onSubmit` is called unchecked and must be set.
DealTicketPanel::DealTicketPanel(DealTicketInputs inputs, std::function<void()> onClose, Submit onSubmit, QWidget* parent)
    : QFrame(parent), inputs_(std::move(inputs)), onClose_(std::move(onClose)), onSubmit_(std::move(onSubmit)) {
  setObjectName(QStringLiteral("dealTicketPanel"));
  setFrameShape(QFrame::StyledPanel);
  // Its pane sets the width; the pane never leaves less than this.
  setMinimumWidth(static_cast<int>(kLeftPanelMinWidth));
  // The opening values: the side asked for and the market's smallest size, with no stop and no
  // limit until the trader sets one (a stop at the entry would only be refused).
  const auto& vocabulary = BrokerVocabulary::forBroker(inputs_.broker);
  state_.direction = inputs_.direction;
  state_.quantity = inputs_.limits.initialQuantity;
  // build adds the broker's types in this same order and a list starts on its first item, so state
  // and list agree without a signal. A broker with no types keeps the state's default.
  if (!vocabulary.quantityTypes.empty()) state_.quantityType = vocabulary.quantityTypes.front();
  build();
  if (inputs_.feed != nullptr) {
    // What changed is ignored: the handler reads the newest quotes itself.
    feedChanges_ = inputs_.feed->onInfoChanged().listen([this](const FeedChangeType&) { updateEstimate(); });
  }
}

// Both listeners hold a bare `this`, so they are closed before the members go. The answer to a
// submitted order cannot be closed here and guards itself in submit.
DealTicketPanel::~DealTicketPanel() {
  feedChanges_.close();
  alertChanges_.close();
}

// Creates the widgets and leaves most of their words to applyContext. The boxes are filled and the
// unit lists preset before the handlers at the end are connected, so nothing reacts to a
// half-built form.
void DealTicketPanel::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 12);
  column->setSpacing(8);

  auto* header = new QHBoxLayout();
  header->setSpacing(4);
  // Buttons and pages are matched by number alone. This order, the order of the addWidget calls on
  // `tabs_` and the texts in applyContext have to stay the same.
  const char* tabNames[] = {"ticketTabOrder", "ticketTabWorkingOrder", "ticketTabAlert", "ticketTabInfo"};
  tabs_ = new QStackedWidget(this);
  for (int i = 0; i < 4; ++i) {
    auto* tab = new QPushButton(this);
    tab->setObjectName(QString::fromLatin1(tabNames[i]));
    tab->setFlat(true);
    tab->setCheckable(true);
    tab->setChecked(i == 0);
    tab->setProperty("role", QStringLiteral("ticketTab"));
    header->addWidget(tab, 1);
    tabButtons_.push_back(tab);
    connect(tab, &QPushButton::clicked, this, [this, i] {
      tabs_->setCurrentIndex(i);
      // A checkable button flips itself when clicked, so a second click on the open tab would
      // clear its mark; setting all the marks again prevents that.
      for (std::size_t j = 0; j < tabButtons_.size(); ++j) tabButtons_[j]->setChecked(static_cast<int>(j) == i);
    });
  }
  closeButton_ = new QPushButton(QStringLiteral("✕"), this);
  closeButton_->setObjectName(QStringLiteral("ticketClose"));
  closeButton_->setFlat(true);
  closeButton_->setFixedWidth(28);
  // The ticket does not hide or delete itself; that is left to whoever gave the callback.
  connect(closeButton_, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  header->addWidget(closeButton_);
  column->addLayout(header);

  // The order form.
  auto* scroll = new QScrollArea(tabs_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* form = new QWidget(scroll);
  auto* f = new QVBoxLayout(form);
  f->setContentsMargins(0, 0, 0, 0);
  f->setSpacing(8);

  auto* prices = new QHBoxLayout();
  // Both boxes must be TicketPriceBox objects, because updateEstimate casts them to that type
  // without a check.
  sellBox_ = new TicketPriceBox(form);
  sellBox_->setObjectName(QStringLiteral("ticketSellBox"));
  buyBox_ = new TicketPriceBox(form);
  buyBox_->setObjectName(QStringLiteral("ticketBuyBox"));
  for (auto* box : {sellBox_, buyBox_}) box->setMinimumHeight(52);
  spread_ = roleLabel(TextStyle::monoLabelMuted, "ticketSpread", form);
  spread_->setAlignment(Qt::AlignCenter);
  spread_->setWordWrap(false);
  prices->addWidget(sellBox_, 2);
  prices->addWidget(spread_, 1);
  prices->addWidget(buyBox_, 2);
  f->addLayout(prices);
  // A click on a price picks the side and sends nothing; the order goes out through the submit
  // button.
  connect(sellBox_, &QPushButton::clicked, this, [this] { setDirection(TradeDirection::sell); });
  connect(buyBox_, &QPushButton::clicked, this, [this] { setDirection(TradeDirection::buy); });

  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  quantityLabel_ = roleLabel(TextStyle::labelMedium, "ticketQuantityLabel", form);
  quantity_ = ticketBox("ticketQuantity", form);
  quantityType_ = new QComboBox(form);
  quantityType_->setObjectName(QStringLiteral("ticketQuantityType"));
  for (DealQuantityType type : BrokerVocabulary::forBroker(inputs_.broker).quantityTypes) {
    quantityType_->addItem(qs(std::string(dealTicketLabel(type))), static_cast<int>(type));
  }
  quantityCaption_ = roleLabel(TextStyle::captionText, "ticketQuantityCaption", form);
  stopLabel_ = roleLabel(TextStyle::labelMedium, "ticketStopLabel", form);
  stopType_ = new QComboBox(form);
  stopType_->setObjectName(QStringLiteral("ticketStopType"));
  stopType_->addItem(qs(std::string(dealTicketLabel(DealStopType::normal))), static_cast<int>(DealStopType::normal));
  // Only this broker is offered the guaranteed stop, so "trailing" is item 2 here and item 1
  // elsewhere. The handler below reads the item's data and is not affected.
  if (inputs_.broker == SupportedBroker::igGroup) {
    stopType_->addItem(qs(std::string(dealTicketLabel(DealStopType::guaranteed))), static_cast<int>(DealStopType::guaranteed));
  }
  stopType_->addItem(qs(std::string(dealTicketLabel(DealStopType::trailing))), static_cast<int>(DealStopType::trailing));
  stop_ = ticketBox("ticketStop", form);
  stopUnit_ = unitChoice("ticketStopUnit", form);
  stopCaption_ = roleLabel(TextStyle::captionText, "ticketStopCaption", form);
  limitLabel_ = roleLabel(TextStyle::labelMedium, "ticketLimitLabel", form);
  limit_ = ticketBox("ticketLimit", form);
  limitUnit_ = unitChoice("ticketLimitUnit", form);
  limitCaption_ = roleLabel(TextStyle::captionText, "ticketLimitCaption", form);
  grid->addWidget(quantityLabel_, 0, 0);
  grid->addWidget(quantity_, 0, 1);
  grid->addWidget(quantityType_, 0, 2);
  grid->addWidget(quantityCaption_, 1, 1, 1, 2);
  grid->addWidget(stopLabel_, 2, 0);
  grid->addWidget(stop_, 2, 1);
  grid->addWidget(stopUnit_, 2, 2);
  // The stop's kind spans the label and box columns, so that it does not widen the label column
  // past what a narrow pane leaves.
  grid->addWidget(stopType_, 3, 0, 1, 2, Qt::AlignLeft);
  grid->addWidget(stopCaption_, 3, 2);
  grid->addWidget(limitLabel_, 4, 0);
  grid->addWidget(limit_, 4, 1);
  grid->addWidget(limitUnit_, 4, 2);
  grid->addWidget(limitCaption_, 5, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  f->addLayout(grid);
  rewardRisk_ = roleLabel(TextStyle::monoLabelMuted, "ticketRewardRisk", form);
  f->addWidget(rewardRisk_);

  // For other brokers both buttons stay null, which applyContext checks before it writes their
  // texts.
  if (supportsForceOpen(inputs_.broker)) {
    auto* netting = new QHBoxLayout();
    netOff_ = new QPushButton(form);
    netOff_->setObjectName(QStringLiteral("ticketNetOff"));
    forceOpen_ = new QPushButton(form);
    forceOpen_->setObjectName(QStringLiteral("ticketForceOpen"));
    for (auto* b : {netOff_, forceOpen_}) {
      b->setCheckable(true);
      b->setFlat(true);
      netting->addWidget(b);
    }
    netOff_->setChecked(true);
    // The two buttons act as one choice: each click sets both marks, since a clicked checkable
    // button would otherwise clear its own on a second click.
    connect(netOff_, &QPushButton::clicked, this, [this] {
      state_.isCompenser = true;
      netOff_->setChecked(true);
      forceOpen_->setChecked(false);
    });
    connect(forceOpen_, &QPushButton::clicked, this, [this] {
      state_.isCompenser = false;
      netOff_->setChecked(false);
      forceOpen_->setChecked(true);
    });
    f->addLayout(netting);
  }

  auto* divider = new QFrame(form);
  divider->setFrameShape(QFrame::HLine);
  f->addWidget(divider);
  auto* footer = new QGridLayout();
  footer->setVerticalSpacing(2);
  marginName_ = roleLabel(TextStyle::labelMuted, "ticketMarginName", form);
  margin_ = valueLabel("ticketMargin", form);
  estimated_ = valueLabel("ticketEstimated", form);
  // The longest line of the form: it wraps rather than widen the form past a narrow pane.
  estimated_->setWordWrap(true);
  openingName_ = roleLabel(TextStyle::labelMuted, "ticketOpeningName", form);
  opening_ = valueLabel("ticketOpeningCost", form);
  closingName_ = roleLabel(TextStyle::labelMuted, "ticketClosingName", form);
  closing_ = valueLabel("ticketClosingCost", form);
  fundingName_ = roleLabel(TextStyle::labelMuted, "ticketFundingName", form);
  funding_ = valueLabel("ticketFunding", form);
  totalName_ = roleLabel(TextStyle::labelMedium, "ticketTotalName", form);
  total_ = valueLabel("ticketTotalCost", form);
  // The five pairs take rows 0 to 4, the estimate row 5 and the fee link row 6. A pair added to
  // the list moves the last two down by itself.
  int row = 0;
  for (auto [name, value] : {std::pair{marginName_, margin_}, std::pair{openingName_, opening_}, std::pair{closingName_, closing_},
                             std::pair{fundingName_, funding_}, std::pair{totalName_, total_}}) {
    footer->addWidget(name, row, 0);
    footer->addWidget(value, row, 1);
    ++row;
  }
  footer->addWidget(estimated_, row, 0, 1, 2);
  ++row;
  // The fee dialog, with the footer's figures of the moment it opens.
  feesLink_ = new QPushButton(form);
  feesLink_->setObjectName(QStringLiteral("ticketFeesLink"));
  feesLink_->setFlat(true);
  feesLink_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 2px 0; text-decoration: underline; }"));
  feesLink_->setMinimumWidth(0);
  // The link's text can be long; an ignored width keeps it from setting the form's width, and it
  // takes what the pane gives.
  feesLink_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  connect(feesLink_, &QPushButton::clicked, this, [this] {
    // The dialog needs the instrument's name from the market details, so without them a click does
    // nothing.
    if (!inputs_.marketDetail) return;
    DealTicketFeesView view;
    view.broker = inputs_.broker;
    view.instrumentName = inputs_.marketDetail->instrument().name();
    // A copy of the breakdown that the last updateEstimate put in the footer, so dialog and footer
    // show the same figures at that moment.
    view.fees = lastFees_;
    showDealTicketFeesDialog(window(), context_, view);
  });
  footer->addWidget(feesLink_, row, 0, 1, 2);
  f->addLayout(footer);

  message_ = roleLabel(TextStyle::errorText, "ticketMessage", form);
  message_->hide();
  f->addWidget(message_);
  submit_ = new QPushButton(form);
  submit_->setObjectName(QStringLiteral("ticketSubmit"));
  submit_->setMinimumHeight(40);
  f->addWidget(submit_);
  f->addStretch(1);
  scroll->setWidget(form);
  tabs_->addWidget(scroll);
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });

  // Working orders and the market's dealing rules.
  workingOrders_ = roleLabel(TextStyle::bodyMedium, "ticketWorkingOrders", tabs_);
  workingOrders_->setAlignment(Qt::AlignCenter);
  tabs_->addWidget(workingOrders_);
  tabs_->addWidget(buildAlertTab());
  info_ = roleLabel(TextStyle::bodySmall, "ticketInfo", tabs_);
  info_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  tabs_->addWidget(info_);
  column->addWidget(tabs_, 1);

  // The opening texts come from the state the constructor prepared; a stop or limit of 0 leaves
  // its box empty.
  quantity_->setText(qs(DealTicketUtils::formatQuantity(state_.quantity)));
  stop_->setText(protectionBoxText(state_.stopValue()));
  limit_->setText(protectionBoxText(state_.limitValue()));
  // textEdited reports what the user types and not what setText writes, so filling a box from code
  // does not come back as input.
  for (auto* box : {quantity_, stop_, limit_}) connect(box, &QLineEdit::textEdited, this, [this] { onTextChanged(); });
  // An index of -1 means that nothing is selected; the type then stays as it was.
  connect(quantityType_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) state_.quantityType = static_cast<DealQuantityType>(quantityType_->itemData(index).toInt());
    updateEstimate();
  });
  connect(stopType_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) state_.stopType = static_cast<DealStopType>(stopType_->itemData(index).toInt());
    updateEstimate();
  });
  // Unlike the lists above, a new unit also changes the number in the box, so it goes through the
  // conversion; the flag tells the stop from the limit.
  connect(stopUnit_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) onStopUnitChosen(static_cast<DealDistanceType>(stopUnit_->itemData(index).toInt()), true);
  });
  connect(limitUnit_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) onStopUnitChosen(static_cast<DealDistanceType>(limitUnit_->itemData(index).toInt()), false);
  });
}

// Ends the old subscription before the new one starts, so prices of the former market no longer
// arrive. With nullptr the quotes become 0 and the prices read "--". The panel keeps the plain
// pointer and reads from it on each estimate, so a feed has to be replaced here before it is
// destroyed.
void DealTicketPanel::setFeed(CandlesFeed* feed) {
  if (feed == inputs_.feed) return;
  feedChanges_.close();
  inputs_.feed = feed;
  if (feed != nullptr) feedChanges_ = feed->onInfoChanged().listen([this](const FeedChangeType&) { updateEstimate(); });
  updateEstimate();
}

// The ask comes first and the bid second. A missing side takes the last close: with a close of
// 100, an ask of 100.2 and no bid, the result is {100.2, 100}. Without a feed or a candle both are
// 0, which the rest of the panel treats as no price.
std::pair<double, double> DealTicketPanel::quotes() const {
  if (inputs_.feed == nullptr) return {0.0, 0.0};
  const auto last = inputs_.feed->last();
  if (!last) return {0.0, 0.0};
  return {last->ask().value_or(last->close()), last->bid().value_or(last->close())};
}

// Reads all three boxes again whichever one was typed in, so the state matches what the form
// shows.
void DealTicketPanel::onTextChanged() {
  if (writing_) return;
  // Every typed change is kept, however small (a step of 0.001 is a real size).
  state_.quantity = DealTicketUtils::parseDouble(toStd(quantity_->text()), inputs_.limits.minQuantity);
  // withStopValue and withLimitValue return a changed state, so the result has to be assigned back
  // or the edit is lost.
  state_ = state_.withStopValue(DealTicketUtils::parseDouble(toStd(stop_->text())));
  state_ = state_.withLimitValue(DealTicketUtils::parseDouble(toStd(limit_->text())));
  // A refusal speaks of the earlier input, so it goes away with the next typed change.
  message_->hide();
  updateEstimate();
}

// Keeps the same stop or limit while its unit changes. With an entry at 100 and a computed stop
// level of 95, choosing "level" writes 95; choosing a distance unit converts the price distance of
// 5 into that unit. When no level above 0 can be worked out, the entry price is put in as a
// starting point.
void DealTicketPanel::onStopUnitChosen(DealDistanceType type, bool stop) {
  const DealDistanceType current = stop ? state_.stopDistanceType : state_.limitDistanceType;
  if (type == current) return;
  const auto [ask, bid] = quotes();
  const Instrument* instrument = inputs_.marketDetail ? &inputs_.marketDetail->instrument() : nullptr;
  // Has to run before the state is changed, because it reads the old number in its old unit.
  const auto calc = DealTicketOrderCalculation::compute(inputs_.broker, instrument, state_, ask, bid);
  // The same stop in the new unit: a level from the computed one, a distance converted by its size.
  const double level = stop ? calc.stopLevel : calc.limitLevel;
  const double priceDistance = stop ? calc.stopDistance : calc.limitDistance;
  // No stop (limit) stays none in every unit.
  const bool none = stop ? !state_.hasStop() : !state_.hasLimit();
  const double value = none ? 0.0
                       : type == DealDistanceType::level ? (level > 0 ? level : calc.entryPrice)
                                                         : calc.units.fromPrice(type, priceDistance);
  // The unit is set first, so that the new value is stored into a state that already has the new
  // unit.
  if (stop) {
    state_.stopDistanceType = type;
    state_ = state_.withStopValue(value);
  } else {
    state_.limitDistanceType = type;
    state_ = state_.withLimitValue(value);
  }
  rewriteBoxes();
  updateEstimate();
}

// Writes stop and limit back into their boxes, but only where the number differs from the text.
// "1.50" for a value of 1.5 is left as typed, which keeps the user's spelling and cursor. The
// quantity box is not touched.
void DealTicketPanel::rewriteBoxes() {
  // While this is set, onTextChanged leaves at once, so a half-written pair of boxes is not read
  // back into the state.
  writing_ = true;
  const double stopText = DealTicketUtils::parseDouble(toStd(stop_->text()));
  if (std::abs(stopText - state_.stopValue()) > 1e-8) stop_->setText(protectionBoxText(state_.stopValue()));
  const double limitText = DealTicketUtils::parseDouble(toStd(limit_->text()));
  if (std::abs(limitText - state_.limitValue()) > 1e-8) limit_->setText(protectionBoxText(state_.limitValue()));
  writing_ = false;
}

// Takes over the stop and limit fields alone; side, quantity, types and the submitting flag stay
// the ticket's own. updateEstimate then reports the state to the listener without comparing it to
// the last one, so a listener must not answer each report with another call here, or the two would
// go round without end.
void DealTicketPanel::applyState(const DealTicketState& state) {
  state_.stopDistanceType = state.stopDistanceType;
  state_.limitDistanceType = state.limitDistanceType;
  state_.stopDistance = state.stopDistance;
  state_.stopLevel = state.stopLevel;
  state_.limitDistance = state.limitDistance;
  state_.limitLevel = state.limitLevel;
  rewriteBoxes();
  updateEstimate();
}

// The typed stop and limit stay as they are; the estimate works out their levels, the gain and the
// loss again for the new side.
void DealTicketPanel::setDirection(TradeDirection direction) {
  state_.direction = direction;
  updateEstimate();
}

// Keeps the function that words the message and not just its text, so applyContext can show the
// same message in another language and with the new theme's colours.
void DealTicketPanel::showMessage(Refusal refusal, bool warning) {
  shown_ = std::move(refusal);
  shownWarning_ = warning;
  const AppThemeStyle& s = ticketStyleOf(context_);
  message_->setStyleSheet(QStringLiteral("color: %1;").arg(ticketRgba(warning ? s.warning : s.error, 1.0)));
  message_->setText(qs(shown_ ? shown_(context_.language) : std::string()));
  message_->show();
}

// Runs check, request and sending in that order on a single reading of the quotes, so the order is
// built from the very prices that were checked.
void DealTicketPanel::submit() {
  if (state_.isSubmitting) return;
  const auto [ask, bid] = quotes();
  const Instrument* instrument = inputs_.marketDetail ? &inputs_.marketDetail->instrument() : nullptr;
  DealTicketCheck check;
  check.broker = inputs_.broker;
  // A pointer to the live state, good for the check made in this call; the kept message below has
  // to point to a copy instead.
  check.state = &state_;
  check.ask = ask;
  check.bid = bid;
  check.minQuantity = inputs_.limits.minQuantity;
  check.minStopDistance = inputs_.limits.minStopDistance;
  // The units are worked out at the price the order would open at, the ask for a buy and the bid
  // for a sell.
  check.units = dealTicketUnits(inputs_.broker, instrument, inputs_.epic, state_.direction == TradeDirection::buy ? ask : bid);
  // Without a connection test from outside, the connection counts as up.
  check.connectionDown = inputs_.connectionDown && inputs_.connectionDown();
  if (const auto refusal = checkDealTicketOrder(check, context_.language)) {
    // Worded again from what was checked, not from what is typed later.
    showMessage(
        [check, state = state_](Language l) {
          // The copied check still points at the ticket's live state, which changes with the next
          // key press and goes away with the ticket, so it is pointed at the state captured with
          // the message.
          DealTicketCheck again = check;
          again.state = &state;
          return checkDealTicketOrder(again, l).value_or(DealTicketRefusal{}).text;
        },
        refusal->warning);
    return;
  }
  const CreatePositionRequest request = buildDealTicketRequest(inputs_.broker, instrument, inputs_.epic, state_, ask, bid);
  // Set before onSubmit_ is called, because the answer may come inside that call. Set afterwards,
  // the flag would overwrite the cleared one and the button would stay disabled.
  state_.isSubmitting = true;
  updateEstimate();
  std::weak_ptr<int> alive = alive_;
  QPointer<DealTicketPanel> self(this);
  onSubmit_(request, [self, alive](std::optional<Refusal> refusal) {
    // The answer can come after the ticket has been closed and deleted; nothing of it may be
    // touched then.
    if (alive.expired() || self.isNull()) return;
    // Cleared for an accepted order as well, so a ticket left open can send again.
    self->state_.isSubmitting = false;
    // A refused order keeps the ticket open with what was typed.
    if (refusal) self->showMessage(std::move(*refusal), false);
    self->updateEstimate();
  });
}

// Works out every figure of the order form from the state and the newest quotes. It runs on each
// feed event, so it avoids work that a price does not call for, such as setting style sheets and
// the cursor. It needs the widgets from build, and it can be called at any time after that, with
// or without prices or market details.
void DealTicketPanel::updateEstimate() {
  const Language l = context_.language;
  const auto& vocabulary = BrokerVocabulary::forBroker(inputs_.broker);
  const auto [ask, bid] = quotes();
  const Instrument* instrument = inputs_.marketDetail ? &inputs_.marketDetail->instrument() : nullptr;
  const MarketSnapshotData* snapshot = inputs_.marketDetail ? &inputs_.marketDetail->snapshot() : nullptr;
  const auto calc = DealTicketOrderCalculation::compute(inputs_.broker, instrument, state_, ask, bid);
  const bool buy = state_.direction == TradeDirection::buy;

  // A price of 0 stands for no price and reads "--".
  auto price = [](double v) { return v == 0 ? QStringLiteral("--") : qs(DealTicketUtils::formatPrice(v)); };
  // The sell box shows the bid and the buy box the ask, the prices at which each side would open.
  static_cast<TicketPriceBox*>(sellBox_)->setLines(qs(textIn(vocabulary.sellLabel, l)).toUpper(), price(bid));
  static_cast<TicketPriceBox*>(buyBox_)->setLines(qs(textIn(vocabulary.buyLabel, l)).toUpper(), price(ask));
  // Dashes only when both prices are missing. The absolute value keeps the figure positive even if
  // the bid is above the ask.
  spread_->setText(ask == 0 && bid == 0 ? QStringLiteral("--") : qs(DealTicketUtils::formatPrice(std::abs(ask - bid))));
  const AppThemeStyle& s = ticketStyleOf(context_);
  // The side's colours change with the side or the theme, not with the price.
  const bool restyled = styledWith_ != &s || styledBuy_ != buy;
  styledWith_ = &s;
  styledBuy_ = buy;
  if (restyled) {
    // The chosen side is nearly solid at 0.9 and the other a faint 0.1 of its colour, with the
    // text colour changed to suit.
    auto boxStyle = [&s](Argb colour, bool active) {
      return QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 6px; color: %3; font-weight: 600; }")
          .arg(ticketRgba(colour, active ? 0.9 : 0.1), ticketRgba(colour, 1.0), ticketRgba(active ? s.onPrimary : s.textPrimary, 1.0));
    };
    restyle(sellBox_, boxStyle(s.error, !buy));
    restyle(buyBox_, boxStyle(s.primary, buy));
    // TicketPriceBox paints itself and ignores the sheet's colours, so the same look is handed
    // over as colours too. The two helpers have to be changed together.
    auto look = [&s](QPushButton* box, Argb colour, bool active) {
      QColor fill = toQColor(colour);
      fill.setAlphaF(active ? 0.9 : 0.1);
      QColor border = toQColor(colour);
      border.setAlphaF(1.0);
      QColor ink = toQColor(active ? s.onPrimary : s.textPrimary);
      ink.setAlphaF(1.0);
      static_cast<TicketPriceBox*>(box)->setLook(fill, border, ink);
    };
    look(sellBox_, s.error, !buy);
    look(buyBox_, s.primary, buy);
    restyle(submit_, QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; font-weight: 600; }")
                         .arg(ticketRgba(buy ? s.primary : s.error, 1.0), ticketRgba(s.onPrimary, 1.0)));
  }

  quantityLabel_->setText(qs(textIn(vocabulary.quantityLabel, l)) + QStringLiteral("\n") + qs(calc.currencyCode) + QStringLiteral(" (") +
                          qs(calc.currencySymbol) + QStringLiteral(")"));
  // Crypto spot and share brokers show the order's total value, or "--" while there is no entry
  // price. The others show what one point is worth per unit.
  if (isCryptoSpot(inputs_.broker) || isEquity(inputs_.broker)) {
    quantityCaption_->setText(qs(wpt::kTotal.str(l) + (calc.entryPrice > 0 ? calc.notionalText : std::string("--")) + " " +
                                 calc.currencySymbol));
  } else {
    quantityCaption_->setText(qs(calc.valuePerPointText + " " + calc.currencySymbol + wpt::kPer.str(l) +
                                 textIn(vocabulary.unitSingular, l)));
  }
  // A side without a distance is no stop or no limit: no level and no money to show.
  stopCaption_->setText(calc.stopDistance > 0 ? qs(calc.stopLevelText + " / -" + DealTicketUtils::formatPrice(calc.maxLoss) +
                                                   " " + calc.currencySymbol)
                                              : QStringLiteral("--"));
  limitCaption_->setText(calc.limitDistance > 0 ? qs(calc.limitLevelText + " / +" + DealTicketUtils::formatPrice(calc.maxGain) +
                                                     " " + calc.currencySymbol)
                                                : QStringLiteral("--"));
  rewardRisk_->setText(qs("R:R " + calc.riskRewardRatioStr()));

  // Uses the same quotes as the boxes above, so the costs and the prices on screen belong
  // together.
  const auto fees = DealTicketFeesBreakdown::calculate(inputs_.broker, state_.direction, instrument, snapshot, state_.quantity,
                                                       ask, bid, costs_, DateTime::now().toUtc());
  const std::string& symbol = fees.currencySymbol;
  // The same test as in applyContext, which names this row: margin products show the margin, the
  // others the full notional.
  margin_->setText(qs(dealTicketMoneyText(vocabulary.isMarginProduct ? fees.margin : fees.notional, symbol, l)));
  opening_->setText(qs(dealTicketMoneyText(fees.openingCost, symbol, l)));
  closing_->setText(qs(dealTicketMoneyText(fees.closingCost, symbol, l)));
  funding_->setText(qs(dealTicketMoneyText(fees.overnightFunding, symbol, l)));
  total_->setText(qs(dealTicketMoneyText(fees.totalCost, symbol, l)));
  // Kept for the fee dialog, which opens with these figures.
  lastFees_ = fees;
  const bool detailed = inputs_.marketDetail.has_value();
  feesLink_->setText(qs((detailed ? wpt::kViewFees : wpt::kMarketDetailsLoading).str(l)));
  feesLink_->setEnabled(detailed);
  const Qt::CursorShape linkCursor = detailed ? Qt::PointingHandCursor : Qt::ArrowCursor;
  if (feesLink_->cursor().shape() != linkCursor) feesLink_->setCursor(linkCursor);
  // The sign gives the side: a buy of 2 reads "+2" and a sell "-2", followed by the unit's word
  // for that quantity.
  estimated_->setText(qs(wpt::kEstimated.str(l) + textIn(vocabulary.quantityLabel, l) + ": " + (buy ? "+" : "-") +
                         DealTicketUtils::formatQuantity(state_.quantity) + " " + textIn(quantityUnit(vocabulary, state_.quantity), l)));

  // Together with the check at the start of submit this holds back a second order until the first
  // is answered; the button shows "…" meanwhile.
  submit_->setEnabled(!state_.isSubmitting);
  submit_->setText(state_.isSubmitting ? QStringLiteral("…")
                                       : qs(textIn(buy ? vocabulary.buyLabel : vocabulary.sellLabel, l) + " (" + textIn(vocabulary.quantityLabel, l) + ")"));
  // Called last, when the widgets already show this state, so a listener that looks at the ticket
  // finds both in step. It hears of each estimate, including those where only the price moved.
  if (onStateChanged_) onStateChanged_(state_);
}

// Called from build once `tabs_` exists. The list is not filled here but by the first
// applyContext, which knows the language; after that the listener below redraws it. Without an
// alert store the page still shows, with an empty list.
QWidget* DealTicketPanel::buildAlertTab() {
  auto* tab = new QWidget(tabs_);
  tab->setObjectName(QStringLiteral("ticketAlertTab"));
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  alertTitle_ = roleLabel(TextStyle::labelLarge, "ticketAlertTitle", tab);
  column->addWidget(alertTitle_);
  auto* conditions = new QHBoxLayout();
  alertAbove_ = new QPushButton(tab);
  alertAbove_->setObjectName(QStringLiteral("ticketAlertAbove"));
  alertBelow_ = new QPushButton(tab);
  alertBelow_->setObjectName(QStringLiteral("ticketAlertBelow"));
  for (auto* b : {alertAbove_, alertBelow_}) {
    b->setCheckable(true);
    conditions->addWidget(b, 1);
  }
  alertAbove_->setChecked(true);
  // Sets both marks like the netting buttons do, so one condition is chosen at any time.
  connect(alertAbove_, &QPushButton::clicked, this, [this] {
    alertCondition_ = AlertTriggerCondition::crossesAbove;
    alertAbove_->setChecked(true);
    alertBelow_->setChecked(false);
  });
  connect(alertBelow_, &QPushButton::clicked, this, [this] {
    alertCondition_ = AlertTriggerCondition::crossesBelow;
    alertAbove_->setChecked(false);
    alertBelow_->setChecked(true);
  });
  column->addLayout(conditions);
  alertPrice_ = ticketBox("ticketAlertPrice", tab);
  alertPrice_->setPlaceholderText(QStringLiteral("0.00"));
  // The box starts at the ask of this moment and is then left to the user; with no price yet it
  // stays empty and shows its placeholder.
  const double live = quotes().first;
  if (live > 0) alertPrice_->setText(qs(ticketFixedText(live, 2)));
  column->addWidget(alertPrice_);
  alertNote_ = new QLineEdit(tab);
  alertNote_->setObjectName(QStringLiteral("ticketAlertNote"));
  column->addWidget(alertNote_);
  alertSet_ = new QPushButton(tab);
  alertSet_->setObjectName(QStringLiteral("ticketAlertSet"));
  column->addWidget(alertSet_);
  connect(alertSet_, &QPushButton::clicked, this, [this] { createAlert(); });
  connect(alertNote_, &QLineEdit::returnPressed, this, [this] { createAlert(); });
  alertMessage_ = roleLabel(TextStyle::bodySmall, "ticketAlertMessage", tab);
  alertMessage_->hide();
  column->addWidget(alertMessage_);
  alertCount_ = roleLabel(TextStyle::overlineLabel, "ticketAlertCount", tab);
  column->addWidget(alertCount_);
  alertList_ = new QWidget(tab);
  alertList_->setObjectName(QStringLiteral("ticketAlertList"));
  // The layout installs itself on the widget given to it, which also owns it; renderAlerts fetches
  // it back through layout().
  new QVBoxLayout(alertList_);
  alertList_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(alertList_);
  column->addStretch(1);
  if (inputs_.alerts != nullptr) alertChanges_ = inputs_.alerts->onChanged().listen([this](const int&) { renderAlerts(); });
  return tab;
}

// Checks the price, stores the alert and reports the result below the button. The list itself is
// not redrawn here; that is left to the store's change listener.
void DealTicketPanel::createAlert() {
  const Language l = context_.language;
  const AppThemeStyle& s = ticketStyleOf(context_);
  // NaN stands in for text that is no number. It fails each comparison, so the test below refuses
  // it along with 0 and negative prices, which `price <= 0` would not do.
  const double price = DealTicketUtils::parseDouble(toStd(alertPrice_->text()), std::nan(""));
  if (!(price > 0)) {
    alertMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(ticketRgba(s.error, 1.0)));
    alertMessage_->setText(qs(wpt::kAlertInvalid.str(l)));
    alertMessage_->show();
    return;
  }
  // When the store is missing or does not take the alert, the note stays in its box and no success
  // is reported.
  if (inputs_.alerts == nullptr || !inputs_.alerts->add(inputs_.epic, price, alertCondition_, toStd(alertNote_->text()))) return;
  alertNote_->clear();
  // Takes the best name at hand: the instrument's, then the epic, and "Market" when that is empty
  // too.
  const std::string name = inputs_.marketDetail && !inputs_.marketDetail->instrument().name().empty()
                               ? inputs_.marketDetail->instrument().name()
                               : (inputs_.epic.empty() ? std::string("Market") : inputs_.epic);
  alertMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(ticketRgba(s.success, 1.0)));
  alertMessage_->setText(qs(wpt::kAlertSetFor.str(l) + name + wpt::kAlertAt.str(l) + ticketFixedText(price, 2)));
  alertMessage_->show();
}

// Builds the whole list anew from the store's alerts for this market. The count covers all of
// them, including those already triggered.
void DealTicketPanel::renderAlerts() {
  const Language l = context_.language;
  const std::vector<PriceAlertItem> alerts = inputs_.alerts != nullptr ? inputs_.alerts->alertsFor(inputs_.epic) : std::vector<PriceAlertItem>{};
  alertCount_->setText(qs(wpt::kAlertActive.str(l)) + QString::number(alerts.size()) + QStringLiteral(")"));
  // This can run inside the click of a row's own delete button, when removing the alert makes the
  // store report a change. Deleting the row at once would destroy that button during its own
  // signal, so the rows go when the event loop is back. Direct children are enough, since each row
  // takes its label and button with it.
  for (QWidget* old : alertList_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  auto* rows = static_cast<QVBoxLayout*>(alertList_->layout());
  if (alerts.empty()) {
    auto* none = roleLabel(TextStyle::labelMuted, "ticketAlertNone", alertList_);
    none->setText(qs(wpt::kAlertNone.str(l)));
    rows->addWidget(none);
    return;
  }
  int index = 0;
  for (const auto& a : alerts) {
    auto* row = new QWidget(alertList_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = roleLabel(a.triggered() ? TextStyle::labelMuted : TextStyle::bodyMedium,
                           ("ticketAlertRow_" + std::to_string(index)).c_str(), row);
    // A rise above 100 reads "≥ 100.00" and a fall below it "≤ 100.00", with the triggered mark
    // and the note added when there are any.
    std::string body = std::string(a.condition == AlertTriggerCondition::crossesAbove ? "≥ " : "≤ ") +
                       ticketFixedText(a.targetPrice, 2);
    if (a.triggered()) body += " · " + wpt::kAlertTriggered.str(l);
    if (!a.note.empty()) body += "\n" + a.note;
    text->setText(qs(body));
    auto* remove = new QPushButton(QStringLiteral("✕"), row);
    remove->setObjectName(qs("ticketAlertDelete_" + std::to_string(index)));
    remove->setFlat(true);
    remove->setToolTip(qs(wpt::kAlertDelete.str(l)));
    // A copy, because `a` refers into a list that ends with this function while the handler lives
    // on.
    const std::string id = a.id;
    connect(remove, &QPushButton::clicked, this, [this, id] {
      if (inputs_.alerts == nullptr) return;
      // The rows may be rebuilt during this call, so what follows uses the panel's own widgets and
      // nothing of the row.
      inputs_.alerts->remove(id);
      // Clears the red or green left by an earlier message from createAlert.
      alertMessage_->setStyleSheet(QString());
      alertMessage_->setText(qs(wpt::kAlertRemoved.str(context_.language)));
      alertMessage_->show();
    });
    line->addWidget(text, 1);
    line->addWidget(remove);
    rows->addWidget(row);
    ++index;
  }
}

// The share is what remains after the two side margins (24), the close button (28) and four gaps
// of 4: a ticket 340 wide leaves 272, so 68 for each tab. Called again whenever the width, the
// font, the theme or the language changes, and able to make the labels larger again as well as
// smaller.
void DealTicketPanel::fitTabLabels() {
  // Four tabs share the ticket's fixed width: a label wider than its share breaks at the space
  // nearest its middle; a single word that still does not fit (Russian "Оповещение" in a narrow
  // ticket) makes every tab's font smaller, down to 9 px, rather than run into its neighbour.
  // Measured with the font the tab has now (the window's theme applies once the ticket is in it).
  const int share = (width() - 24 - 28 - 4 * 4) / 4;
  constexpr int kTabPadding = 12;
  constexpr int kSmallestPx = 9;
  // Measures the widest line, since a broken label needs only the room of its longer half, and
  // adds the padding.
  auto needed = [](const QFont& font, const QString& label) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : label.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + kTabPadding;
  };
  std::vector<QString> shown;
  int fittingPx = 0;
  // The texts arrive with applyContext; before that the loop has nothing to do and the tabs stay
  // as they are.
  for (std::size_t t = 0; t < tabButtons_.size() && t < static_cast<std::size_t>(tabTexts_.size()); ++t) {
    QPushButton* tab = tabButtons_[t];
    const QString& text = tabTexts_[static_cast<qsizetype>(t)];
    // Applies the pending style first; otherwise the font read next could still be the one from
    // before the theme.
    tab->ensurePolished();
    QFont font = tab->font();
    // The theme's size, read while no smaller size of ours is set on the tab.
    if (tab->styleSheet().isEmpty()) tabThemePx_ = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Starts from the theme's size even if the tab was shrunk earlier, so a ticket made wider gets
    // its larger labels back.
    font.setPixelSize(tabThemePx_);
    QString label = text;
    if (needed(font, text) > share && text.contains(QLatin1Char(' '))) {
      int best = -1;
      // Finds the space nearest the middle. "Ordre en attente" has 16 characters and spaces at 5
      // and 8; 8 is the middle, so it breaks into "Ordre en" and "attente". Of two equally near
      // spaces the first is kept.
      for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))) best = i;
      }
      label = text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
    }
    int px = tabThemePx_;
    while (px > kSmallestPx && needed(font, label) > share) font.setPixelSize(--px);
    // One size for all tabs, the smallest any of them needs: 13, 13, 11 and 13 give 11.
    fittingPx = fittingPx == 0 ? px : std::min(fittingPx, px);
    shown.push_back(label);
  }
  const bool smaller = fittingPx > 0 && fittingPx < tabThemePx_;
  for (std::size_t t = 0; t < shown.size(); ++t) {
    QPushButton* tab = tabButtons_[t];
    // An empty sheet gives the tab its theme font back, and it also tells the next pass that the
    // font it reads is the theme's.
    const QString sheet = smaller ? QStringLiteral("font-size: %1px;").arg(fittingPx) : QString();
    if (tab->styleSheet() != sheet) tab->setStyleSheet(sheet);
    tab->setText(shown[t]);
    QFont font = tab->font();
    // The size is set on this copy, so the width is right whether or not the new sheet has reached
    // the tab's own font yet.
    font.setPixelSize(smaller ? fittingPx : tabThemePx_);
    tab->setMinimumWidth(needed(font, shown[t]));
  }
}

// Once the ticket is shown it stands in its window and has that window's theme, so labels measured
// earlier may have used another font.
void DealTicketPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  fitTabLabels();
}

void DealTicketPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The pane beside the chart is dragged narrower after the ticket shows: the tabs' shares follow.
  if (event->size().width() != event->oldSize().width()) fitTabLabels();
}

// A new theme or font changes the width of the labels while the ticket's own width stays the same,
// so no resize would bring the refit.
void DealTicketPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) fitTabLabels();
}

// Writes the words that depend on the language alone and then has the estimate write those mixed
// with figures. It is also the first fill of the alert list, so the owner has to call it once
// after construction and again for each new language or theme.
void DealTicketPanel::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  // The names beside the figures follow the language only, not the live price.
  const auto& vocabulary = BrokerVocabulary::forBroker(inputs_.broker);
  stopLabel_->setText(qs(wpt::kStop.str(l)));
  limitLabel_->setText(qs(wpt::kLimit.str(l)));
  stop_->setPlaceholderText(qs(wpt::kNoProtection.str(l)));
  limit_->setPlaceholderText(qs(wpt::kNoProtection.str(l)));
  // Both netting buttons are made together or not at all, so one test covers the two.
  if (netOff_ != nullptr) {
    netOff_->setText(qs(wpt::kNetOff.str(l)));
    forceOpen_->setText(qs(wpt::kForceOpen.str(l)));
  }
  marginName_->setText(qs(vocabulary.isMarginProduct ? textIn(vocabulary.costLabel, l) : wpt::kNotional.str(l)));
  marginName_->setToolTip(qs(textIn(vocabulary.costHelp, l)));
  openingName_->setText(qs(wpt::kOpeningCosts.str(l)));
  closingName_->setText(qs(wpt::kClosingCosts.str(l)));
  fundingName_->setText(qs(wpt::kFunding.str(l)));
  totalName_->setText(qs(wpt::kTotalCosts.str(l)));
  wordChoices<DealQuantityType>(quantityType_, l);
  wordChoices<DealStopType>(stopType_, l);
  wordChoices<DealDistanceType>(stopUnit_, l);
  wordChoices<DealDistanceType>(limitUnit_, l);
  // Same order as the tab buttons and pages in build.
  const Tr* tabTexts[] = {&wpt::kTabOrder, &wpt::kTabWorkingOrder, &wpt::kTabAlert, &wpt::kTabInfo};
  tabTexts_.clear();
  for (const Tr* text : tabTexts) tabTexts_.push_back(qs(text->str(l)));
  fitTabLabels();
  const double live = quotes().first;
  alertTitle_->setText(qs(wpt::kAlertNew.str(l)) + QStringLiteral("   Live: ") + qs(ticketFixedText(live, 2)));
  alertAbove_->setText(qs(wpt::kAlertAbove.str(l)));
  alertBelow_->setText(qs(wpt::kAlertBelow.str(l)));
  alertNote_->setPlaceholderText(qs(wpt::kAlertNoteHint.str(l)));
  alertSet_->setText(qs(wpt::kAlertSet.str(l)));
  renderAlerts();
  closeButton_->setToolTip(qs(wpt::kCloseTicket.str(l)));
  // Read at this call; without a source for the number it counts as none.
  const std::size_t orders = inputs_.workingOrders ? inputs_.workingOrders() : 0;
  workingOrders_->setText(orders == 0 ? qs(wpt::kNoWorkingOrders.str(l)) : QString::number(orders));
  const Instrument* instrument = inputs_.marketDetail ? &inputs_.marketDetail->instrument() : nullptr;
  // Pip and tick sizes are worked out at the ask of this moment, or at 0 while there is no price.
  const DealTicketUnits units = dealTicketUnits(inputs_.broker, instrument, inputs_.epic, quotes().first);
  info_->setText(qs(inputs_.epic + "\n\n" + Tr{"Minimum Size", "Taille minimale", "Минимальный объём"}.str(l) + " (" +
                    textIn(vocabulary.quantityLabel, l) + "): " + DealTicketUtils::formatQuantity(inputs_.limits.minQuantity) +
                    "\n" + Tr{"Quantity Step", "Pas de quantité", "Шаг количества"}.str(l) + ": " +
                    DealTicketUtils::formatQuantity(inputs_.limits.quantityStep) + "\n" +
                    Tr{"Min Stop / Limit Distance", "Distance min. stop / limite", "Мин. расстояние стопа / лимита"}.str(l) +
                    ": " + dealTicketNumberText(inputs_.limits.minStopDistance) + "\n" + Tr{"Pip", "Pip", "Пипс"}.str(l) +
                    ": " + DealTicketUtils::formatPrice(units.pointSize) + "\n" + Tr{"Tick", "Tick", "Тик"}.str(l) + ": " +
                    DealTicketUtils::formatPrice(units.tickSize) + "\n" +
                    Tr{"Fee Model", "Modèle de frais", "Модель комиссий"}.str(l) + ": " + textIn(vocabulary.feesHelp, l)));
  info_->setWordWrap(true);
  // Brings the boxes, captions and buttons into the new language and, if the style is another one,
  // into its colours.
  updateEstimate();
  // A refusal on screen follows the language (and the theme's colours).
  if (shown_ && message_->isVisibleTo(this)) showMessage(Refusal(shown_), shownWarning_);
}

}  // namespace zedevid
