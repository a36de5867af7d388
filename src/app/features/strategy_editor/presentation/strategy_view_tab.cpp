/*
 * Shows one strategy without editing and lets the user pause or resume its trading. The
 * constructor builds the fixed frame; rebuildLists fills it from strategy_ and ends in refresh,
 * which reads the engine's feed and parser, marks headers and cards, and calls renderBanner. An
 * engine announcement enters at refresh, a new theme or language at applyContext, a new record at
 * setStrategy. A click on the switch passes through requestTrading and confirm to the strategy
 * builder controller, with pending_ set until the answer. Widgets belong to their Qt parents, so
 * the pointers kept here only borrow them.
 */
#include "app/features/strategy_editor/presentation/strategy_view_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/conditions/reason_composite_map.h"

namespace zedevid {

namespace {

// A language other than French or Russian falls back to English. The literals are read as UTF-8,
// which the accented and Cyrillic texts need.
QString svText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// A context without a style is allowed: it gets the default palette, so callers need no null
// check.
const AppThemeStyle& svStyle(const ScreenContext& context) {
  return context.style != nullptr ? *context.style : obsidianHybridStyle();
}

QString svRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF() * opacity);
}

// Linear search by id; null means the reason has no entry. The pointer leads into details, so it
// is valid only as long as that map lives and stays unchanged.
const CompositeMetMap* svFind(const ReasonMetMap& details, const std::string& reasonId) {
  for (const auto& [id, composites] : details) {
    if (id == reasonId) return &composites;
  }
  return nullptr;
}

// A composite that is absent from the map counts as not met, so an empty map leaves each chip
// unmarked.
bool svMet(const CompositeMetMap& met, const std::string& compositeId) {
  for (const auto& [id, flag] : met) {
    if (id == compositeId) return flag;
  }
  return false;
}

// Whatever is neither buy nor sell takes the close entry. The caller keeps state alive while it
// uses the returned reference.
const ConditionMetEntry& svEntry(const ConditionMetAtLastCandleReasonAndComposite& state, ReasonCategory category) {
  if (category == ReasonCategory::buy) return state.isBuyConditionReasonIdCompositeId();
  if (category == ReasonCategory::sell) return state.isSellConditionReasonIdCompositeId();
  return state.isCloseConditionReasonIdCompositeId();
}

}  // namespace

StrategyReasonDisplayCard::StrategyReasonDisplayCard(const DisplayReason& reason, QWidget* parent)
    : QFrame(parent), reason_(reason) {
  // The reason id travels in the object name: refresh cuts this same prefix off to find the card's
  // marks. Changing the prefix here without changing it there breaks the lookup.
  setObjectName(QString::fromStdString("reasonDisplayCard." + reason.id));
  // Object names hold dots, which a sheet's id selector cannot name.
  setProperty("viewRole", QStringLiteral("reasonCard"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  name_ = new QLabel(qs(reason.name), this);
  name_->setObjectName(QStringLiteral("reasonDisplayName"));
  name_->setWordWrap(true);
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  check_ = new QLabel(QStringLiteral("\u2714"), this);
  check_->setObjectName(QStringLiteral("reasonAllMet"));
  check_->hide();
  top->addWidget(name_, 1);
  top->addWidget(check_);
  column->addLayout(top);
  // A reason without composites shows just its name, with no line beneath it.
  if (!reason.composites.empty()) {
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,0.3); border: none;"));
    column->addWidget(divider);
  }
  for (const auto& composite : reason.composites) {
    auto* chip = new QLabel(qs(composite.name), this);
    chip->setObjectName(QString::fromStdString("compositeChip." + composite.id));
    chip->setWordWrap(true);
    // Chips are stored in the order of reason_.composites; setCompositeMet pairs chip, flag and
    // composite by index and relies on this.
    chips_.push_back(chip);
    column->addWidget(chip);
  }
}

// Turns the map into one flag per composite, in the card's own order, then restyles frame, tick
// and chips from those flags. Ids in the map that the card does not show are ignored.
void StrategyReasonDisplayCard::setCompositeMet(const CompositeMetMap& met, const ScreenContext& context) {
  std::vector<bool> flags;
  for (const auto& composite : reason_.composites) flags.push_back(svMet(met, composite.id));
  // Restyled only when a mark flips (or the theme changes, which clears `shown_`).
  if (shown_ == flags) return;
  shown_ = flags;
  const AppThemeStyle& s = svStyle(context);
  // all_of is true for an empty range, hence the separate test: no composites means not all met.
  // Flags of true, false, true give false; true, true give true.
  allMet_ = !flags.empty() && std::all_of(flags.begin(), flags.end(), [](bool f) { return f; });
  setProperty("allMet", allMet_);
  check_->setVisible(allMet_);
  check_->setStyleSheet(QStringLiteral("color: %1;").arg(svRgba(s.success, 1.0)));
  // The viewRole selector keeps border and background on the card itself. A plain QFrame selector
  // would also match the labels inside, since QLabel derives from QFrame.
  setStyleSheet(allMet_ ? QStringLiteral("QFrame[viewRole=\"reasonCard\"] { border: 2px solid %1; border-radius: 8px; background: %2; }")
                              .arg(svRgba(s.success, 1.0), svRgba(s.success, 0.10))
                        : QStringLiteral("QFrame[viewRole=\"reasonCard\"] { border: 1px solid %1; border-radius: 8px; background: %2; }")
                              .arg(svRgba(s.outlineVariant, 0.4), svRgba(s.surfaceContainer, 1.0)));
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    // flags[i] is a vector<bool> proxy, not a bool; the cast makes it a value that QVariant can
    // take.
    chips_[i]->setProperty("met", static_cast<bool>(flags[i]));
    // The text is built anew from the stored name, so the tick neither piles up over repeated
    // calls nor stays behind once the composite is no longer met.
    chips_[i]->setText((flags[i] ? QStringLiteral("\u2713 ") : QString()) + qs(reason_.composites[i].name));
    chips_[i]->setStyleSheet(
        flags[i] ? QStringLiteral("QLabel { background: %1; color: white; font-weight: 700; border-radius: 4px; padding: 4px 8px; }")
                       .arg(svRgba(s.success, 1.0))
                 : QStringLiteral("QLabel { background: %1; color: %2; border-radius: 4px; padding: 4px 8px; }")
                       .arg(svRgba(s.outlineVariant, 0.2), svRgba(s.textMuted, 1.0)));
  }
}

// Builds the frame first, then subscribes, and only then loads the strategy, because setStrategy
// runs refresh, which touches the columns, the banner and the function list. Column headers and
// the toggle have no text until applyContext calls renderTexts.
StrategyViewTab::StrategyViewTab(ProviderContainer& container, TradeController& engine, const StrategyByMarket& strategy,
                                 std::function<void(const std::string&, bool)> showMessage, QWidget* parent)
    : Screen(parent), container_(container), engine_(engine), showMessage_(std::move(showMessage)) {
  setObjectName(QStringLiteral("strategyViewTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("strategyViewScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* area = new QWidget(scroll);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 32);
  column->setSpacing(0);

  banner_ = new QFrame(area);
  banner_->setObjectName(QStringLiteral("tradingStatusBanner"));
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(16, 16, 16, 16);
  bannerRow->setSpacing(16);
  stateIcon_ = new QLabel(banner_);
  stateIcon_->setObjectName(QStringLiteral("tradingStatusIcon"));
  // The fixed side of 36 goes with the border radius of 18 in renderBanner, half the side, which
  // makes the icon's background a circle. The dot does the same with 8 and 4.
  stateIcon_->setFixedSize(36, 36);
  stateIcon_->setAlignment(Qt::AlignCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  stateTitle_ = new QLabel(banner_);
  stateTitle_->setObjectName(QStringLiteral("tradingStatusTitle"));
  QFont titleFont = stateTitle_->font();
  titleFont.setBold(true);
  stateTitle_->setFont(titleFont);
  stateDot_ = new QLabel(banner_);
  stateDot_->setFixedSize(8, 8);
  titleRow->addWidget(stateTitle_);
  titleRow->addWidget(stateDot_);
  titleRow->addStretch(1);
  stateSubtitle_ = new QLabel(banner_);
  stateSubtitle_->setObjectName(QStringLiteral("tradingStatusSubtitle"));
  stateSubtitle_->setWordWrap(true);
  texts->addLayout(titleRow);
  texts->addWidget(stateSubtitle_);
  switch_ = new QCheckBox(banner_);
  switch_->setObjectName(QStringLiteral("tradingSwitch"));
  bannerRow->addWidget(stateIcon_);
  bannerRow->addLayout(texts, 1);
  bannerRow->addWidget(switch_);
  auto* bannerInset = new QVBoxLayout;
  bannerInset->setContentsMargins(14, 8, 14, 8);
  bannerInset->addWidget(banner_);
  column->addLayout(bannerInset);

  columnsHost_ = new QWidget(area);
  columnsHost_->setObjectName(QStringLiteral("strategyViewColumns"));
  grid_ = new QGridLayout(columnsHost_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setHorizontalSpacing(0);
  grid_->setVerticalSpacing(12);
  // The order buy, sell, close is fixed: place and renderTexts address the columns by index 0, 1
  // and 2.
  for (const ReasonCategory category : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    Column c;
    c.category = category;
    c.box = new QFrame(columnsHost_);
    c.box->setObjectName(QString::fromStdString("viewColumn." + std::string(category == ReasonCategory::buy    ? "buy"
                                                                              : category == ReasonCategory::sell ? "sell"
                                                                                                                 : "close")));
    auto* box = new QVBoxLayout(c.box);
    box->setContentsMargins(6, 0, 6, 0);
    box->setSpacing(0);
    c.header = new QLabel(c.box);
    c.header->setObjectName(QStringLiteral("viewColumnHeader"));
    c.header->setAlignment(Qt::AlignCenter);
    auto* headerInset = new QVBoxLayout;
    headerInset->setContentsMargins(8, 8, 8, 8);
    headerInset->addWidget(c.header);
    box->addLayout(headerInset);
    // Cards get their own layout ahead of the stretch, so rebuildLists can append cards and they
    // still sit at the top of the column.
    c.cards = new QVBoxLayout;
    c.cards->setContentsMargins(8, 0, 8, 0);
    c.cards->setSpacing(8);
    box->addLayout(c.cards);
    box->addStretch(1);
    columns_.push_back(c);
  }
  column->addWidget(columnsHost_);

  functionsCard_ = new QFrame(area);
  functionsCard_->setObjectName(QStringLiteral("viewTriggerFunctions"));
  auto* functions = new QVBoxLayout(functionsCard_);
  functions->setContentsMargins(12, 8, 12, 8);
  functionsToggle_ = new QToolButton(functionsCard_);
  functionsToggle_->setObjectName(QStringLiteral("viewTriggerFunctionsToggle"));
  functionsToggle_->setCheckable(true);
  functionsToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  functionsToggle_->setArrowType(Qt::RightArrow);
  functionsToggle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  functionsList_ = new QWidget(functionsCard_);
  functionsRows_ = new QVBoxLayout(functionsList_);
  functionsRows_->setContentsMargins(0, 0, 0, 0);
  // The list starts closed, matching the unchecked toggle and its right arrow. The toggle and the
  // list widget outlive rebuildLists, so an opened list stays open when its rows are replaced.
  functionsList_->hide();
  functions->addWidget(functionsToggle_);
  functions->addWidget(functionsList_);
  auto* functionsInset = new QVBoxLayout;
  functionsInset->setContentsMargins(16, 16, 16, 16);
  functionsInset->addWidget(functionsCard_);
  column->addLayout(functionsInset);
  column->addStretch(1);
  scroll->setWidget(area);
  outer->addWidget(scroll);

  connect(functionsToggle_, &QToolButton::toggled, this, [this](bool open) {
    functionsList_->setVisible(open);
    functionsToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  });
  // clicked fires only on user action, unlike toggled, so the setChecked calls here and in
  // renderBanner start no request. Qt has already flipped the box at this point: with trading
  // active, a click gives wanted = false, the box is set back to checked, and the pause question
  // opens.
  connect(switch_, &QCheckBox::clicked, this, [this](bool wanted) {
    // The switch shows the engine's flag until the request is confirmed and answered.
    switch_->setChecked(engine_.tradingActive());
    requestTrading(wanted);
  });
  engineChanges_ = engine_.onChange().listen([this](const ControllerChanged&) { refresh(); });
  status_ = container_.listen(strategyBuilderControllerProvider, [this](const BuilderStatus* before, const BuilderStatus& now) {
    // Only a new failure is reported: other kinds are skipped, and so is a failure equal to the
    // previous status. before may be null, in which case a failure counts as new.
    if (now.kind != BuilderStatus::Kind::failed || (before != nullptr && *before == now)) return;
    const Language l = context_.language;
    // A failure without an error object still produces a message, made of the prefix alone.
    const std::string text = now.error ? getExceptionString(*now.error, l) : std::string();
    if (showMessage_) {
      showMessage_(toStd(svText(l, "Error controlling strategy: ", "Erreur lors du contrôle de la stratégie : ",
                                "Ошибка управления стратегией: ")) + text,
                   true);
    }
  });
  setStrategy(strategy);
  // The boxes are in no grid cell yet, and layout_ already starts as three. Without this call a
  // first resize to a wide tab would see no change of layout and leave the columns unplaced.
  place(layoutFor(width()));
}

// Gives up the subscriptions while the object is still whole. Their callbacks use this, and
// columns_, declared after them, would otherwise be destroyed before they are.
StrategyViewTab::~StrategyViewTab() {
  engineChanges_ = {};
  status_ = {};
}

// Tested from the widest down, with each limit belonging to the wider layout: 684 gives three
// columns, 683 and 452 give two plus one, 451 gives a single stack.
StrategyViewTab::Layout StrategyViewTab::layoutFor(int width) {
  if (width >= 684) return Layout::three;
  if (width >= 452) return Layout::twoPlusOne;
  return Layout::stacked;
}

void StrategyViewTab::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // The grid is rearranged only when a limit is crossed; dragging from 700 to 900 leaves it alone.
  const Layout next = layoutFor(event->size().width());
  if (next != layout_) place(next);
}

// Moves the existing boxes between cells; nothing is created or deleted, so cards and their marks
// survive. It needs the three columns the constructor made.
void StrategyViewTab::place(Layout layout) {
  layout_ = layout;
  for (auto& c : columns_) grid_->removeWidget(c.box);
  // Stretch factors stay with the grid when widgets leave it. Without the reset, going from three
  // columns to the stack would let the empty columns 1 and 2 keep claiming width.
  for (int i = 0; i < 3; ++i) grid_->setColumnStretch(i, 0);
  if (layout == Layout::three) {
    for (int i = 0; i < 3; ++i) {
      grid_->addWidget(columns_[i].box, 0, i, Qt::AlignTop);
      grid_->setColumnStretch(i, 1);
    }
  } else if (layout == Layout::twoPlusOne) {
    grid_->addWidget(columns_[0].box, 0, 0, Qt::AlignTop);
    grid_->addWidget(columns_[1].box, 0, 1, Qt::AlignTop);
    // The close column takes the whole second row, spanning both grid columns.
    grid_->addWidget(columns_[2].box, 1, 0, 1, 2);
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
  } else {
    for (int i = 0; i < 3; ++i) grid_->addWidget(columns_[i].box, i, 0);
    grid_->setColumnStretch(0, 1);
  }
}

// Keeps its own copy, so the caller's record need not outlive the call. The constructor calls
// this, so strategy_ holds a value from then on, and rebuildLists reads it unchecked.
void StrategyViewTab::setStrategy(const StrategyByMarket& strategy) {
  strategy_ = strategy;
  rebuildLists();
}

// Replaces cards and function rows with new ones from strategy_, then lets refresh mark them. It
// runs for a new record and also for a new context, because row colours are fixed when a row is
// built.
void StrategyViewTab::rebuildLists() {
  for (auto& c : columns_) {
    // Deleting a child widget also takes it out of its layout. The pointers dangle from here on,
    // so the vector is cleared before anything else reads it.
    for (auto* card : c.shown) delete card;
    c.shown.clear();
    for (const DisplayReason& reason : getDisplayReasons(strategy_->strategyReasonStringAndCompositeList(), c.category)) {
      auto* card = new StrategyReasonDisplayCard(reason, c.box);
      c.cards->addWidget(card);
      c.shown.push_back(card);
    }
  }
  // takeAt hands over the layout item but not its widget, so each is deleted separately; the row's
  // labels go with the row. An empty layout returns null and ends the loop.
  while (QLayoutItem* item = functionsRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& function : strategy_->triggerFunctions()) {
    auto* row = new QWidget(functionsList_);
    row->setObjectName(QString::fromStdString("viewTriggerFunction." + function.id()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 4, 4, 4);
    auto* icon = new QLabel(QStringLiteral("\u26A1"), row);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(svRgba(svStyle(context_).warning, 1.0)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new QLabel(qs(function.name()), row);
    name->setObjectName(QStringLiteral("viewTriggerFunctionName"));
    auto* id = new QLabel(qs(function.id()), row);
    id->setObjectName(QStringLiteral("viewTriggerFunctionId"));
    id->setStyleSheet(QStringLiteral("color: %1;").arg(svRgba(svStyle(context_).textMuted, 1.0)));
    texts->addWidget(name);
    texts->addWidget(id);
    line->addWidget(icon);
    line->addLayout(texts, 1);
    functionsRows_->addWidget(row);
  }
  functionsCard_->setVisible(!strategy_->triggerFunctions().empty());
  // Must come last: new cards carry no style or marks until refresh calls setCompositeMet on them.
  refresh();
}

// Recomputes the marks from the engine's present state and pushes them into the existing widgets.
// It creates and removes none, so it suits frequent announcements.
void StrategyViewTab::refresh() {
  // The newest candle of the engine's feed; an empty feed meets nothing.
  const ConditionMetAtLastCandleReasonAndComposite state = engine_.candlesFeed().length() == 0
                                                               ? ConditionMetAtLastCandleReasonAndComposite::empty()
                                                               : engine_.conditionParser().getConditionsDetails();
  const AppThemeStyle& s = svStyle(context_);
  const bool fed = engine_.candlesFeed().length() > 0;
  for (auto& c : columns_) {
    const ConditionMetEntry& entry = svEntry(state, c.category);
    // The header counts an enabled reason without composites as met (the engine never trades on one).
    const auto& live = c.category == ReasonCategory::buy    ? engine_.conditionParser().buyReasons()
                       : c.category == ReasonCategory::sell ? engine_.conditionParser().sellReasons()
                                                            : engine_.conditionParser().closeReasons();
    const bool met = entry.met || (fed && std::any_of(live.begin(), live.end(), [](const Reason& r) {
                                     return r.isEnable() && r.compositeConditions().empty();
                                   }));
    // An unset headerMet differs from both true and false, so the first pass, and the one after
    // applyContext resets it, styles the header.
    if (c.headerMet != met) {
      c.headerMet = met;
      c.header->setProperty("met", met);
      c.header->setStyleSheet(
          met ? QStringLiteral("QLabel { background: %1; border: 1px solid %2; color: %2; border-radius: 8px; padding: 12px; font-weight: 700; }")
                          .arg(svRgba(s.success, 0.2), svRgba(s.success, 1.0))
                    : QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px; padding: 12px; font-weight: 700; }")
                          .arg(svRgba(s.outline, 0.1), svRgba(s.outline, 0.3)));
    }
    // Stands in for a reason that has no entry, so its chips are shown as not met instead of
    // keeping older marks.
    static const CompositeMetMap none;
    for (auto* card : c.shown) {
      // Only the prefix is cut, so an id that contains dots itself comes back whole:
      // "reasonDisplayCard.a.b" gives "a.b".
      const std::string id = card->objectName().mid(static_cast<int>(std::string_view("reasonDisplayCard.").size())).toStdString();
      const CompositeMetMap* met = svFind(entry.details, id);
      card->setCompositeMet(met != nullptr ? *met : none, context_);
    }
  }
  renderBanner();
}

// Icon, title, dot and switch follow the engine's flag, the subtitle follows pending_ first. After
// a confirmed pause the title still reads "Trading Active" and the switch stays on, while the
// subtitle says the pause is requested.
void StrategyViewTab::renderBanner() {
  const Language l = context_.language;
  const AppThemeStyle& s = svStyle(context_);
  const bool active = engine_.tradingActive();
  const Argb colour = active ? s.success : s.warning;
  banner_->setProperty("active", active);
  // The id selector confines the border to the banner; the labels inside are QFrames too and would
  // take it from a plain type selector.
  banner_->setStyleSheet(QStringLiteral("QFrame#tradingStatusBanner { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(svRgba(s.surfaceContainer, 0.6), svRgba(s.outlineVariant, 0.8)));
  stateIcon_->setText(active ? QStringLiteral("\u25B6") : QStringLiteral("\u23F8"));
  stateIcon_->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 18px; font-size: 16px; }")
                                .arg(svRgba(colour, 0.15), svRgba(colour, 1.0)));
  stateDot_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(svRgba(colour, 1.0)));
  stateTitle_->setText(active ? svText(l, "Trading Active", "Trading actif", "Торговля активна")
                              : svText(l, "Trading Paused", "Trading en pause", "Торговля приостановлена"));
  // Tests whether a request exists, not its value: a pending pause is an engaged optional holding
  // false.
  if (pending_) {
    stateSubtitle_->setText(*pending_ ? svText(l, "Resume requested\u2026", "Reprise demandée\u2026", "Запрошено возобновление\u2026")
                                      : svText(l, "Pause requested\u2026", "Pause demandée\u2026", "Запрошена приостановка\u2026"));
  } else {
    stateSubtitle_->setText(active ? svText(l, "Bot is actively monitoring conditions and executing trades.",
                                            "Le bot surveille activement les conditions et exécute les trades.",
                                            "Бот активно отслеживает условия и совершает сделки.")
                                   : svText(l, "Automated trade execution is disabled.",
                                            "L'exécution automatisée des trades est désactivée.",
                                            "Автоматическое исполнение сделок отключено."));
  }
  stateSubtitle_->setProperty("requested", pending_.has_value());
  switch_->setChecked(active);
  switch_->setStyleSheet(QStringLiteral("QCheckBox::indicator:checked { background: %1; border: 3px solid %2; border-radius: 4px; }"
                                        "QCheckBox::indicator:unchecked { background: %3; border: 3px solid %4; border-radius: 4px; }")
                             .arg(svRgba(s.success, 1.0), svRgba(s.success, 0.3), svRgba(s.warning, 1.0), svRgba(s.warning, 0.15)));
}

void StrategyViewTab::renderTexts() {
  const Language l = context_.language;
  // Rows follow the order of columns_, and the entries within a row follow svText's parameters:
  // English, French, Russian.
  const char* titles[3][3] = {{"Buy Conditions", "Conditions d'achat", "Условия покупки"},
                              {"Sell Conditions", "Conditions de vente", "Условия продажи"},
                              {"Close Conditions", "Conditions de clôture", "Условия закрытия"}};
  for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].header->setText(svText(l, titles[i][0], titles[i][1], titles[i][2]));
  functionsToggle_->setText(svText(l, "Trigger Functions", "Fonctions de déclenchement", "Функции-триггеры"));
}

// The context is stored first because the calls below read language and style from it. Rebuilding
// replaces the cards, and new cards take the new palette on their first marking; refresh at the
// end redraws the banner.
void StrategyViewTab::applyContext(const ScreenContext& context) {
  context_ = context;
  renderTexts();
  // A new palette restyles everything once.
  for (auto& c : columns_) c.headerMet.reset();
  rebuildLists();
}

// Asks without blocking: open returns at once and the answer arrives through buttonClicked. then
// runs for the accepting button only; Cancel drops it. The box frees itself when closed.
void StrategyViewTab::confirm(bool resume, std::function<void()> then) {
  const Language l = context_.language;
  const QString title = resume ? svText(l, "Resume trading?", "Reprendre le trading ?", "Возобновить торговлю?")
                               : svText(l, "Pause trading?", "Mettre le trading en pause ?", "Приостановить торговлю?");
  const QString text = resume ? svText(l, "The bot will execute this strategy's trades again.",
                                       "Le bot exécutera de nouveau les trades de cette stratégie.",
                                       "Бот снова будет совершать сделки этой стратегии.")
                              : svText(l, "The bot stops executing this strategy's trades.",
                                       "Le bot cesse d'exécuter les trades de cette stratégie.",
                                       "Бот перестанет совершать сделки этой стратегии.");
  auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("editorConfirmation"));
  box->addButton(svText(l, "Cancel", "Annuler", "Отмена"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("confirmNo"));
  auto* ok = box->addButton(resume ? svText(l, "Resume", "Reprendre", "Возобновить") : svText(l, "Pause", "Pause", "Приостановить"),
                            QMessageBox::AcceptRole);
  ok->setObjectName(QStringLiteral("confirmYes"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // A weak reference to alive_ tells the handler whether the tab still exists before it runs then,
  // which works on the tab.
  std::weak_ptr<int> alive = alive_;
  connect(box, &QMessageBox::buttonClicked, this, [ok, alive, then = std::move(then)](QAbstractButton* clicked) {
    if (!alive.expired() && clicked == ok) then();
  });
  box->open();
}

void StrategyViewTab::requestTrading(bool active) {
  // Ignored while an earlier request waits for its answer, and when the engine is already in the
  // wanted state: asking to resume active trading opens no question.
  if (!strategy_ || pending_ || active == engine_.tradingActive()) return;
  confirm(active, [this, active] {
    // Set before the controller is called, so that an answer arriving during the call still finds
    // the request and clears it.
    pending_ = active;
    renderBanner();
    std::weak_ptr<int> alive = alive_;
    // The store and the runner answer; a failure shows through the controller's state.
    container_.notifier(strategyBuilderControllerProvider)
        .toggleTradingActive(active, strategy_->id(), engine_, [this, alive](Result<bool>) {
          // The answer may come after the tab is gone; this is then a dead pointer, so the check
          // has to precede any member access. Success and failure alike clear the request, and the
          // banner returns to the engine's flag.
          if (alive.expired()) return;
          pending_.reset();
          renderBanner();
        });
  });
}

}  // namespace zedevid
