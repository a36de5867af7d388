/*
 * Lists the linked broker accounts as cards above a catalogue of brokers to link, either as a full
 * scrolling page or as a section of another page. The constructor builds the lasting widgets once;
 * after that one pass refills the texts that depend on the language, and another throws away the
 * account cards and builds them again from the controller's state. That second pass runs on a
 * controller change, a new context or a resize that alters the column count. Clicks on the cards
 * lead to the connection form, the unlink dialog or a navigation callback, and their outcomes end
 * in one message label at the bottom. Callbacks that may arrive late hold the screen through a
 * `QPointer` and do nothing once it is gone.
 */
#include "app/features/brokers/presentation/broker_integration_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/errors/exception_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/brokers/presentation/brokers_texts.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

namespace bt = brokers_texts;

// Opacity comes from the second argument alone: the alpha inside `argb` is dropped, so a caller
// wanting a solid colour passes 1.0.
QString cardRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// The context may carry no style, in which case the default one is used. The result is a
// reference, so it is read while building and not stored in a member.
const AppThemeStyle& cardStyleOf(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

// One broker can be linked in demo and in live mode at once, so the mode is part of the name: the
// demo card ends in "_true", the live one in "_false".
QString brokerKeyName(const BrokerEnvKey& key) {
  return qs(std::string(enumName(key.broker))) + (key.isDemo ? QStringLiteral("_true") : QStringLiteral("_false"));
}

// An absent figure becomes the "not synchronised" text, and `makeCard` later compares against that
// same text to choose its layout and style. With `signedValue`, 12.5 reads "+12.50" and zero also
// gets a plus; a negative number brings its own minus.
QString brokerFigureText(const std::optional<double>& value, bool signedValue, Language l) {
  if (!value) return qs(bt::kNotSynchronised.in(l));
  const QString text = qs(toStringAsFixed(*value, 2));
  return signedValue && *value >= 0 ? QStringLiteral("+") + text : text;
}

}  // namespace

// `controller_` must not be null: the subscription and the first render at the end of the
// constructor use it straight away.
BrokerIntegrationScreen::BrokerIntegrationScreen(std::shared_ptr<BrokerIntegrationController> controller,
                                                 BrokerFormDeps formDeps, BrokersNavigation navigation,
                                                 BrokerIntegrationParams params, QWidget* parent)
    : Screen(parent),
      controller_(std::move(controller)),
      formDeps_(std::move(formDeps)),
      navigation_(std::move(navigation)),
      params_(params) {
  setObjectName(QStringLiteral("brokerIntegrationScreen"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(16, 8, 16, 8);
  // The shell's own back control leads back; this bar carries the page's title and a way to the
  // dashboard when the page was opened on its own.
  back_ = linkButton("brokerBack", this);
  // Hidden from the start; the accounts section shows it again further down as its "Link New
  // Broker" link.
  back_->hide();
  topTitle_ = roleLabel(TextStyle::titleLarge, "brokerTopBarTitle", this);
  bar->addWidget(back_);
  bar->addWidget(topTitle_, 1);
  outer->addLayout(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("brokerScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 16, 24, 24);
  column->setSpacing(12);
  connectedTitle_ = roleLabel(TextStyle::headlineSmall, "connectedTitle", page);
  connectedText_ = roleLabel(TextStyle::bodyMedium, "connectedText", page);
  linkedStatus_ = roleLabel(TextStyle::bodyMedium, "linkedStatus", page);
  linkedGrid_ = new QWidget(page);
  linkedGrid_->setObjectName(QStringLiteral("linkedAccounts"));
  linkedLayout_ = new QGridLayout(linkedGrid_);
  linkedLayout_->setContentsMargins(0, 0, 0, 0);
  linkedLayout_->setSpacing(24);
  newTitle_ = roleLabel(TextStyle::headlineSmall, "newBrokerTitle", page);
  newText_ = roleLabel(TextStyle::bodyMedium, "newBrokerText", page);
  catalogueGrid_ = new QWidget(page);
  catalogueGrid_->setObjectName(QStringLiteral("availableBrokers"));
  catalogueLayout_ = new QGridLayout(catalogueGrid_);
  catalogueLayout_->setContentsMargins(0, 0, 0, 0);
  catalogueLayout_->setSpacing(24);
  // `catalogue_` is filled in the order of `brokerListing()`, and `renderStatic` pairs the two by
  // index, so both must keep the same order.
  for (const auto& entry : brokerListing()) {
    auto* card = new QPushButton(catalogueGrid_);
    card->setObjectName(QStringLiteral("availableBroker_") + qs(std::string(enumName(entry.broker))));
    card->setFixedHeight(150);
    card->setMinimumWidth(0);
    // The ignored width hint lets the grid decide how wide a card is. With the usual policy a long
    // broker name or description would widen its own column and break the equal widths set in
    // `layoutGrids`.
    card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    card->setCursor(Qt::PointingHandCursor);
    // The name on one line and the description on up to two, wrapped inside the card.
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 12, 16, 12);
    auto* badge = roleLabel(TextStyle::badgeInfo, "availableBrokerBadge", card);
    auto* name = roleLabel(TextStyle::titleMedium, "availableBrokerName", card);
    name->setWordWrap(false);
    auto* desc = roleLabel(TextStyle::bodySmall, "availableBrokerDescription", card);
    for (QLabel* label : {badge, name, desc}) {
      // The labels cover most of the button; letting mouse events pass through them makes a press
      // on the text count as a press on the card.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      label->setMinimumWidth(0);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    const bool gateway = entry.broker == SupportedBroker::interactiveBrokers || entry.broker == SupportedBroker::futuMoomoo;
    badge->setVisible(gateway);
    name->setText(qs(std::string(entry.name)));
    desc->setText(qs(std::string(entry.desc)));
    inner->addWidget(badge, 0, Qt::AlignRight);
    inner->addWidget(name);
    inner->addWidget(desc);
    inner->addStretch(1);
    const SupportedBroker broker = entry.broker;
    // The broker is captured by value because `entry` ends with the loop step. The starting mode
    // is asked for at the click, so it reflects the controller at that moment and not at
    // construction.
    connect(card, &QPushButton::clicked, this, [this, broker] { openForm(broker, controller_->formStartsInDemo(broker)); });
    catalogue_.push_back(card);
  }
  column->addWidget(connectedTitle_);
  column->addWidget(connectedText_);
  column->addWidget(linkedStatus_);
  column->addWidget(linkedGrid_);
  // The connect card and its label and button exist only in the accounts section; other code may
  // touch them only under the same flag, as `renderStatic` does.
  if (params_.accountsSection) {
    connectCard_ = new QFrame(page);
    connectCard_->setObjectName(QStringLiteral("connectBrokerCard"));
    connectCard_->setFrameShape(QFrame::StyledPanel);
    auto* connectColumn = new QVBoxLayout(connectCard_);
    connectCardText_ = roleLabel(TextStyle::bodyMedium, "connectBrokerText", connectCard_);
    connectCardButton_ = primaryButton("connectBrokerButton", connectCard_);
    connectCardButton_->setMinimumHeight(40);
    // A wrapped label placed with an alignment gets one line's height and runs into the button below;
    // it takes the card's width and centres its own lines instead.
    connectCardText_->setAlignment(Qt::AlignHCenter);
    connectColumn->addWidget(connectCardText_);
    connectColumn->addWidget(connectCardButton_, 0, Qt::AlignHCenter);
    column->addWidget(connectCard_);
    connect(connectCardButton_, &QPushButton::clicked, this, [this] {
      if (navigation_.push) navigation_.push("/broker-integration");
    });
  }
  column->addSpacing(16);
  column->addWidget(newTitle_);
  column->addWidget(newText_);
  column->addWidget(catalogueGrid_);
  column->addStretch(1);
  if (params_.accountsSection) {
    // A section of a page that scrolls: it takes the height of its cards instead of scrolling them.
    outer->addWidget(page);
    // `addWidget` has already moved `page` from the scroll area to this screen. Deleting the
    // scroll area before that would take the page and all the widgets on it along.
    delete scroll;
  } else {
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
  }
  // Placed in the outer layout and not in the scrolled page, so the outcome of an action stays in
  // view wherever the page is scrolled.
  message_ = roleLabel(TextStyle::bodyMedium, "brokerMessage", this);
  message_->setContentsMargins(24, 6, 24, 10);
  message_->hide();
  outer->addWidget(message_);

  // One handler serves both forms of the screen: in the section the link goes to the full
  // integration page, otherwise it goes back. The navigation callbacks are optional, hence the
  // checks before each call.
  connect(back_, &QPushButton::clicked, this, [this] {
    if (params_.accountsSection) {
      if (navigation_.go) navigation_.go("/broker-integration");
    } else if (navigation_.back) {
      navigation_.back();
    }
  });
  if (params_.accountsSection) {
    // The section: its title, "Link New Broker" under it, the cards and the connect card. Its
    // title reads as the titles of the page's other cards, not as a page's.
    applyTextStyle(topTitle_, TextStyle::cardTitle);
    back_->setObjectName(QStringLiteral("linkNewBroker"));
    back_->show();
    // Under the title: beside it, in a page's narrow column, it squeezed the title onto three lines.
    bar->removeWidget(back_);
    auto* linkRow = new QHBoxLayout();
    linkRow->setContentsMargins(16, 0, 16, 0);
    linkRow->addWidget(back_);
    linkRow->addStretch(1);
    // Index 1 is the place right after the title bar, which was the first item added to `outer`,
    // and so above the page.
    outer->insertLayout(1, linkRow);
    // The section hides the page headings and the catalogue but still owns them, which lets
    // `renderStatic` and `layoutGrids` handle them without asking for the flag.
    for (QWidget* w : {static_cast<QWidget*>(connectedTitle_), static_cast<QWidget*>(connectedText_),
                       static_cast<QWidget*>(newTitle_), static_cast<QWidget*>(newText_), catalogueGrid_}) {
      w->hide();
    }
  }
  // Comes after every widget exists, since `render` touches the status label and both grids. The
  // state handed to the listener is ignored because `render` reads the current one from the
  // controller.
  subscription_ = controller_->onChanged().listen([this](const BrokerIntegrationState&) { render(); });
  renderStatic();
  render();
}

// Both passes are needed: the language reaches the fixed texts through the first, and the language
// and style reach the account cards only when they are rebuilt by the second.
void BrokerIntegrationScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  renderStatic();
  render();
}

void BrokerIntegrationScreen::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  // A widget gets a show event each time it is shown again, so the flag keeps the form from
  // reopening on a later return to the screen. It is set before the timer starts, so two quick
  // show events cannot queue two forms.
  if (autoOpened_ || !params_.broker || params_.accountsSection) return;
  autoOpened_ = true;
  // After the first frame, once: the form asked for by the route.
  QPointer<BrokerIntegrationScreen> self(this);
  // A route that names a broker without a mode opens the form in demo, the mode that does not
  // touch a live account.
  QTimer::singleShot(0, this, [self] {
    if (self) self->openForm(*self->params_.broker, self->params_.isDemo.value_or(true));
  });
}

// The width limits belong to the wider layout: 1024 gives three columns, 1023 and 768 give two,
// 767 gives one.
int BrokerIntegrationScreen::columns() const { return width() >= 1024 ? 3 : width() >= 768 ? 2 : 1; }

void BrokerIntegrationScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // Rendering recreates the account cards, so it is skipped while the column count holds: going
  // from 800 to 1000 wide stays at two columns and does nothing, while going on to 1030 rebuilds
  // for three.
  if (columns() != shownColumns_) render();
}

void BrokerIntegrationScreen::renderStatic() {
  const Language l = context_.language;
  if (params_.accountsSection) {
    back_->setText(qs(bt::kLinkNew.in(l)));
    topTitle_->setText(qs(bt::kLinkedTitle.in(l)));
    connectCardText_->setText(QStringLiteral("⛓ ") + qs(bt::kConnectCardText.in(l)));
    connectCardButton_->setText(qs(bt::kConnectBroker.in(l)));
  } else {
    back_->setText(QStringLiteral("← ") + qs(bt::kBack.in(l)));
    topTitle_->setText(qs(bt::kTopBar.in(l)));
  }
  connectedTitle_->setText(qs(bt::kConnectedTitle.in(l)));
  connectedText_->setText(qs(bt::kConnectedText.in(l)));
  newTitle_->setText(qs(bt::kNewTitle.in(l)));
  newText_->setText(qs(bt::kNewText.in(l)));
  for (auto* card : catalogue_) {
    if (auto* badge = card->findChild<QLabel*>(QStringLiteral("availableBrokerBadge"))) badge->setText(qs(bt::kGatewayRequired.in(l)));
  }
  // Bounded by both sizes, so neither list is read past its end.
  for (std::size_t i = 0; i < catalogue_.size() && i < brokerListing().size(); ++i) {
    auto* desc = catalogue_[i]->findChild<QLabel*>(QStringLiteral("availableBrokerDescription"));
    if (!desc) continue;
    const BrokerListingEntry& entry = brokerListing()[i];
    QString text = qs(std::string(entry.desc));
    for (const auto& translated : bt::kBrokerDescriptions) {
      // English, and a broker without a row in the table, keep the listing's own description;
      // French takes `fr` and the remaining case `ru`.
      if (translated.broker != entry.broker || l == Language::en) continue;
      text = qs(std::string(l == Language::fr ? translated.fr : translated.ru));
    }
    desc->setText(text);
  }
}

// Expects `cards_` to hold the cards just made by `render`, and records the column count that
// `resizeEvent` compares with.
void BrokerIntegrationScreen::layoutGrids() {
  const int n = columns();
  shownColumns_ = n;
  // Catalogue cards outlive a render, so they are taken out of their old cells before being placed
  // again; the linked cards are new each time and their grid has already been emptied.
  for (auto* card : catalogue_) catalogueLayout_->removeWidget(card);
  for (std::size_t i = 0; i < catalogue_.size(); ++i) {
    // Fills row by row: with three columns the card at index 4 lands in row 1, column 1.
    catalogueLayout_->addWidget(catalogue_[i], static_cast<int>(i) / n, static_cast<int>(i) % n);
  }
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    linkedLayout_->addWidget(cards_[i], static_cast<int>(i) / n, static_cast<int>(i) % n);
  }
  // Columns of equal width, also while the linked grid has fewer cards than columns.
  for (int c = 0; c < 3; ++c) {
    // The loop always covers three columns, the largest count, so that columns no longer in use
    // lose their stretch. After a change from three to one, columns 1 and 2 would otherwise keep
    // taking width while empty.
    catalogueLayout_->setColumnStretch(c, c < n ? 1 : 0);
    linkedLayout_->setColumnStretch(c, c < n ? 1 : 0);
  }
}

void BrokerIntegrationScreen::render() {
  const Language l = context_.language;
  for (auto* card : cards_) {
    linkedLayout_->removeWidget(card);
    // Hidden at once: a card waiting for its deletion would still be drawn under the new ones.
    card->hide();
    // Deferred, so a card whose own button led to this render stays alive until that button's
    // handler has returned.
    card->deleteLater();
  }
  cards_.clear();
  const auto& state = controller_->state();
  const auto* cards = state.cards.valueOrNull();
  // The order of the cases matters: an error wins over a list, a missing list means it is still
  // loading, and only a list that was read and is empty shows the invitation to link a broker.
  if (state.cards.hasError()) {
    // A failed read is shown, never replaced by a default list.
    linkedStatus_->setText(qs(getExceptionString(state.cards.errorOrNull(), l)));
    applyTextStyle(linkedStatus_, TextStyle::errorText);
    linkedStatus_->show();
  } else if (cards == nullptr) {
    linkedStatus_->setText(QStringLiteral("…"));
    applyTextStyle(linkedStatus_, TextStyle::bodyMedium);
    linkedStatus_->show();
  } else if (cards->empty()) {
    linkedStatus_->setText(qs(bt::kEmptyTitle.in(l)) + QStringLiteral("\n") + qs(bt::kEmptyText.in(l)));
    applyTextStyle(linkedStatus_, TextStyle::bodyMedium);
    linkedStatus_->show();
  } else {
    linkedStatus_->hide();
  }
  // Repeats the error test, so that a list present next to an error is not drawn under the error
  // text.
  if (cards != nullptr && !state.cards.hasError()) {
    for (const auto& card : *cards) cards_.push_back(makeCard(card));
  }
  layoutGrids();
}

// Builds one of three kinds of card: a lost connection returns early with only the reason and a
// reconnect button, a read-only card shows fixed market facts, and the others show the account's
// figures. The click handlers keep a copy of the key, since `card` belongs to the controller's
// state and may be replaced before the click.
QFrame* BrokerIntegrationScreen::makeCard(const BrokerCard& card) {
  const Language l = context_.language;
  const AppThemeStyle& s = cardStyleOf(context_);
  auto* frame = new QFrame(linkedGrid_);
  frame->setObjectName(QStringLiteral("brokerCard_") + brokerKeyName(card.key));
  frame->setMinimumHeight(width() >= 768 ? 275 : 330);
  frame->setMinimumWidth(0);
  frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The rule is bound to the frame's object name, which must therefore be set first. `QLabel`
  // derives from `QFrame`, so a plain `QFrame` rule would draw the border around each label inside
  // the card too.
  frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; background: %3; }")
                           .arg(frame->objectName(), cardRgba(s.outlineVariant, 0.5), cardRgba(s.surface, 1.0)));
  auto* column = new QVBoxLayout(frame);
  auto* header = new QHBoxLayout();
  auto* name = roleLabel(TextStyle::titleMedium, "cardBroker", frame);
  name->setText(qs(std::string(displayName(card.key.broker))));
  // Read-only takes precedence over the mode, so a chart-only link is marked as market data even
  // when its key says demo. The badge's text below follows the same order as its colour.
  auto* badge = roleLabel(card.readOnly ? TextStyle::badgeInfo : card.key.isDemo ? TextStyle::badgeWarning
                                                                                  : TextStyle::badgeSuccess,
                          "cardBadge", frame);
  badge->setWordWrap(false);
  badge->setText(qs((card.readOnly ? bt::kMarketData : card.key.isDemo ? bt::kDemo : bt::kLive).in(l)));
  auto* unlink = linkButton("cardUnlink", frame);
  unlink->setText(QStringLiteral("✕"));
  unlink->setToolTip(qs(bt::kUnlinkBroker.in(l)));
  header->addWidget(name);
  header->addWidget(badge);
  header->addStretch(1);
  header->addWidget(unlink);
  column->addLayout(header);
  if (card.connectionLost) {
    // The reconnect card: the mode's badge, the lost chip, the reason and a new link of that mode.
    auto* lost = roleLabel(TextStyle::badgeError, "cardConnectionLost", frame);
    lost->setWordWrap(false);
    lost->setText(qs(bt::kConnectionLost.in(l)));
    // The header holds name, badge, stretch and unlink at this point, so the index is 3 and the
    // chip goes just before the unlink button, at the right edge.
    header->insertWidget(header->count() - 1, lost);
    auto* reason = roleLabel(TextStyle::bodyMedium, "cardLostText", frame);
    reason->setText(qs(std::string(bt::kLostA.in(l)) + std::string(displayName(card.key.broker)) + std::string(bt::kLostB.in(l))));
    column->addWidget(reason);
    column->addStretch(1);
    auto* reconnect = new QPushButton(qs(bt::kReconnectAccount.in(l)), frame);
    reconnect->setObjectName(QStringLiteral("cardReconnect"));
    column->addWidget(reconnect);
    const BrokerEnvKey key = card.key;
    // `frame` is the connection's context, so the handler is dropped with the card. The mode comes
    // from the key, so a lost live link is offered again as live.
    connect(reconnect, &QPushButton::clicked, frame, [this, key] { openForm(key.broker, key.isDemo); });
    connect(unlink, &QPushButton::clicked, frame, [this, key] { askUnlink(key); });
    return frame;
  }
  if (card.readOnly) {
    auto* note = roleLabel(TextStyle::captionText, "cardReadOnlyNote", frame);
    note->setText(qs(bt::kReadOnlyNote.in(l)));
    column->addWidget(note);
  }
  struct Item {
    const char* name;
    QString label;
    QString value;
    TextStyle style;
  };
  std::vector<Item> items;
  if (card.readOnly) {
    QString market = qs(std::string(displayName(card.key.broker))).toUpper() + QStringLiteral(" SPOT");
    items = {{"figureMarket", qs(bt::kMarket.in(l)), market, TextStyle::valueNeutral},
             {"figureAvailability", qs(bt::kAvailability.in(l)), qs(bt::kLive247.in(l)), TextStyle::valueNeutral},
             {"figureExecution", qs(bt::kExecution.in(l)), qs(bt::kMarketData.in(l)), TextStyle::valueNeutral},
             {"figureHistory", qs(bt::kHistory.in(l)), qs(bt::kFree.in(l)), TextStyle::valueNeutral}};
  } else {
    const LinkedBrokerAccount* a = card.account ? &*card.account : nullptr;
    const bool synced = a != nullptr && a->synchronised();
    // Figures of an account that has not synchronised are treated as absent, even if numbers are
    // stored, so they show as not synchronised and not as real amounts.
    const auto value = [&](const std::optional<double>& v) { return synced ? v : std::nullopt; };
    const auto pl = a != nullptr ? value(a->profitLoss) : std::nullopt;
    // Without an account all four figures fall back to the "not synchronised" text. A profit of
    // exactly zero takes the positive style, in line with the plus sign it is given.
    items = {{"figureBalance", qs(bt::kBalance.in(l)), brokerFigureText(a ? value(a->balance) : std::nullopt, false, l), TextStyle::valueNeutral},
             {"figureEquity", qs(bt::kEquity.in(l)), brokerFigureText(a ? value(a->equity) : std::nullopt, false, l), TextStyle::valueNeutral},
             {"figureAvailable", qs(bt::kAvailable.in(l)), brokerFigureText(a ? value(a->available) : std::nullopt, false, l), TextStyle::valueNeutral},
             {"figureProfitLoss", QStringLiteral("P&L"), brokerFigureText(pl, true, l),
              !pl ? TextStyle::valueNeutral : *pl >= 0 ? TextStyle::valuePositive : TextStyle::valueNegative}};
  }
  // Estimates the card's width before it is laid out: 48 is the page's left and right margin, 24
  // the gap between cards. At 1200 wide with three columns this is (1200 - 48 - 48) / 3 = 368,
  // enough for four figures in a row; at 1024 it is 309, which gives two.
  const int cellWidth = (width() - 48 - 24 * (std::max(columns(), 1) - 1)) / std::max(columns(), 1);
  // "Not synchronised" needs the width of two figures per row.
  const bool unread = std::any_of(items.begin(), items.end(),
                                  [&](const Item& item) { return item.value == qs(bt::kNotSynchronised.in(l)); });
  const int perRow = cellWidth >= 340 && !unread ? 4 : 2;
  auto* figures = new QGridLayout();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* cell = new QVBoxLayout();
    auto* label = roleLabel(TextStyle::labelSmall, (std::string(items[i].name) + "Label").c_str(), frame);
    label->setWordWrap(false);
    label->setText(items[i].label);
    const bool missing = items[i].value == qs(bt::kNotSynchronised.in(l));
    auto* value = roleLabel(missing ? TextStyle::labelMuted : items[i].style, items[i].name, frame);
    value->setMinimumWidth(0);
    // A long amount may not push its column wider than its share of the card.
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value->setText(items[i].value);
    cell->addWidget(label);
    cell->addWidget(value);
    figures->addLayout(cell, static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
  }
  column->addLayout(figures);
  column->addStretch(1);
  auto* buttons = new QHBoxLayout();
  auto* same = new QPushButton(qs(bt::kSameWindow.in(l)), frame);
  same->setObjectName(QStringLiteral("cardSameWindow"));
  auto* fresh = new QPushButton(qs(bt::kNewWindow.in(l)), frame);
  fresh->setObjectName(QStringLiteral("cardNewWindow"));
  buttons->addWidget(same);
  buttons->addWidget(fresh);
  column->addLayout(buttons);

  const BrokerEnvKey key = card.key;
  // The mode travels in the query, so a demo link ends in "?isDemo=true" and the same broker's
  // live link in "?isDemo=false".
  connect(same, &QPushButton::clicked, frame, [this, key] {
    if (navigation_.go) {
      navigation_.go("/broker-workspace/" + std::string(enumName(key.broker)) + "?isDemo=" + (key.isDemo ? "true" : "false"));
    }
  });
  connect(fresh, &QPushButton::clicked, frame, [this, key] {
    if (!navigation_.openWindow) return;
    QPointer<BrokerIntegrationScreen> self(this);
    // The callback reports a failure only and may come after the screen has closed, hence the
    // guard. The language is read when it arrives, not when the button was pressed.
    navigation_.openWindow(key.broker, key.isDemo, [self](const std::string& failure) {
      if (self) self->showMessage(qs(bt::kOpenWindowFailed.in(self->context_.language)) + qs(failure), TextStyle::errorText);
    });
  });
  connect(unlink, &QPushButton::clicked, frame, [this, key] { askUnlink(key); });
  return frame;
}

// Asks for confirmation in a layer over the whole window, so it also covers what lies around the
// section when this screen is embedded. Nothing is unlinked until the confirm button is pressed.
void BrokerIntegrationScreen::askUnlink(const BrokerEnvKey& key) {
  const Language l = context_.language;
  const QString name = qs(std::string(displayName(key.broker)));
  const QString mode = qs((key.isDemo ? bt::kDemo : bt::kLive).in(l));
  auto* overlay = new ModalOverlay(window(), ModalOverlay::Placement::centredDialog, 420);
  overlay->setObjectName(QStringLiteral("unlinkBrokerLayer"));
  overlay->panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 16px; }")
                                      .arg(cardRgba(cardStyleOf(context_).surface, 1.0)));
  auto* title = roleLabel(TextStyle::titleLarge, "unlinkTitle", overlay->panel());
  title->setText(qs(bt::kUnlinkTitle.in(l)) + name);
  auto* text = roleLabel(TextStyle::bodyMedium, "unlinkText", overlay->panel());
  text->setText(qs(bt::kUnlinkAsk1.in(l)) + name + QStringLiteral(" (") + mode + QStringLiteral(")") + qs(bt::kUnlinkAsk2.in(l)));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(bt::kCancel.in(l)), overlay->panel());
  cancel->setObjectName(QStringLiteral("unlinkCancel"));
  auto* confirm = new QPushButton(qs(bt::kUnlink.in(l)), overlay->panel());
  confirm->setObjectName(QStringLiteral("unlinkConfirm"));
  confirm->setStyleSheet(QStringLiteral("color: %1;").arg(cardRgba(cardStyleOf(context_).error, 1.0)));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  overlay->content()->addWidget(title);
  overlay->content()->addWidget(text);
  overlay->content()->addLayout(buttons);
  QPointer<ModalOverlay> guard(overlay);
  connect(cancel, &QPushButton::clicked, overlay, [guard] {
    if (guard) guard->dismiss();
  });
  QPointer<BrokerIntegrationScreen> self(this);
  // `key` and `name` are copied into the handler: the card that opened the dialog can be rebuilt
  // by a render while the dialog is still open, and the reference passed in would not outlive it.
  connect(confirm, &QPushButton::clicked, overlay, [guard, self, key, name] {
    if (guard) guard->dismiss();
    if (!self) return;
    // The answer may come later, so the screen is checked again and the current language is used.
    // The handler only reports the outcome; the card list changes when the controller announces a
    // new state.
    self->controller_->unlink(key, [self, name](Result<Unit> result) {
      if (!self) return;
      const Language lang = self->context_.language;
      if (result) {
        self->showMessage(qs(bt::kUnlinked1.in(lang)) + name + qs(bt::kUnlinked2.in(lang)), TextStyle::valuePositive);
      } else {
        self->showMessage(qs(bt::kUnlinkFailed1.in(lang)) + name + QStringLiteral(": ") +
                              qs(getExceptionString(*result.error(), lang)),
                          TextStyle::errorText);
      }
    });
  });
  overlay->open();
}

// Shared by the catalogue, the reconnect button and the form opened by the route. `formDeps_` is
// passed by value, so each form gets its own copy and the screen can open another one later.
void BrokerIntegrationScreen::openForm(SupportedBroker broker, bool isDemo) {
  QPointer<BrokerIntegrationScreen> self(this);
  showBrokerConnectionForm(window(), broker, isDemo, formDeps_, context_, [self](std::optional<QString> success) {
    // An empty result means the form was closed without a link; the message already on screen, if
    // there is one, is then left as it is.
    if (self && success) self->showMessage(*success, TextStyle::valuePositive);
  });
}

// There is a single label, so a new message replaces the previous one together with its style, and
// it stays until the next.
void BrokerIntegrationScreen::showMessage(const QString& text, TextStyle style) {
  applyTextStyle(message_, style);
  message_->setText(text);
  message_->show();
}

}  // namespace zedevid
