/*
 * Builds the view of a strategy's buy, sell and close reasons and keeps it in step with the trade
 * engine. Clicks change the engine, a stored flag or start an action; refresh() then redraws the
 * toolbar, the columns, an open canvas board and the pills from what is stored. applyLayout()
 * places the columns for the current width class and ends in refresh(), so refresh() must not call
 * applyLayout() back. The pointer canvas_ doubles as the view mode, null meaning the list. The
 * action callbacks hold a weak reference to alive_ and test it before they touch the panel.
 */
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"

#include "app/core/widgets/role_widgets.h"
#include "app/features/strategy_editor/presentation/strategy_builder_parts.h"

namespace zedevid {

// The widest class is tested first and each bound is inclusive: 684 gives three, 683 gives
// twoPlusOne, 451 gives single.
ColumnsLayout columnsLayoutFor(int width) {
  if (width >= 684) return ColumnsLayout::three;
  if (width >= 452) return ColumnsLayout::twoPlusOne;
  return ColumnsLayout::single;
}

// ---- Panel ----

StrategyBuilderPanel::StrategyBuilderPanel(ProviderContainer& container, TradeController& engine, std::string strategyId,
                                           BuilderPanelHost host, QWidget* parent)
    : QWidget(parent), container_(container), engine_(engine), strategyId_(std::move(strategyId)), host_(std::move(host)) {
  setObjectName(QStringLiteral("strategyBuilderPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The chips scroll sideways rather than widen the panel past its width class.
  QScrollArea* toolbarScroll = sidewaysScrollArea("builderToolbar", this);
  auto* toolbarRow = new QWidget;
  auto* toolbar = new QHBoxLayout(toolbarRow);
  toolbar->setContentsMargins(0, 0, 0, 0);
  // Created under the panel, but adding it to the toolbar's layout moves it under toolbarRow,
  // which the scroll area owns after setWidget().
  editMode_ = new QPushButton(this);
  editMode_->setObjectName(QStringLiteral("editModeChip"));
  editMode_->setCheckable(true);
  composites_ = new QPushButton(this);
  composites_->setObjectName(QStringLiteral("defaultCompositesChip"));
  composites_->setCheckable(true);
  enableAll_ = new QPushButton(this);
  enableAll_->setObjectName(QStringLiteral("enableAllChip"));
  invertAll_ = new QPushButton(this);
  invertAll_->setObjectName(QStringLiteral("invertAllMenu"));
  auto* menu = new QMenu(invertAll_);
  menu->setObjectName(QStringLiteral("invertAllChoices"));
  for (InvertedType type : {InvertedType::isNotInverted, InvertedType::isInverted}) {
    auto* action = menu->addAction(QString());
    // renderToolbar() tells the two entries apart by the end of this name, so the enum name has to
    // stay last in it.
    action->setObjectName(QStringLiteral("invertAll.") + qs(std::string(enumName(type))));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, type] {
      // The action may report back after the panel is gone, so the callback carries a weak
      // reference to alive_ and drops the report once that has expired.
      showChangeAllReasonsInvertedTypeAction(strategyId_, actionContext(), type, container_, reasonState_,
                                             [this, alive = std::weak_ptr<int>(alive_)](const AllReasonUpdateState& s) {
                                               if (!alive.expired()) setReasonState(s);
                                             },
                                             engine_);
    });
  }
  invertAll_->setMenu(menu);
  toolbar->addWidget(editMode_);
  toolbar->addWidget(composites_);
  toolbar->addWidget(enableAll_);
  toolbar->addWidget(invertAll_);
  toolbar->addStretch(1);
  toolbarScroll->setWidget(toolbarRow);
  toolbarScroll->setFixedHeight(toolbarRow->sizeHint().height() + 14);
  // The view toggle stays beside the chips' row, not at its far end, so a narrow pane keeps it in view.
  viewToggle_ = new QPushButton(QStringLiteral("\u2B1A"), this);
  viewToggle_->setObjectName(QStringLiteral("viewModeToggle"));
  viewToggle_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 8px; }"));
  auto* toolbarLine = new QHBoxLayout;
  toolbarLine->setContentsMargins(0, 0, 0, 0);
  toolbarLine->setSpacing(8);
  toolbarLine->addWidget(toolbarScroll, 1);
  toolbarLine->addWidget(viewToggle_, 0, Qt::AlignTop);
  column->addLayout(toolbarLine);

  pills_ = new QWidget(this);
  pills_->setObjectName(QStringLiteral("categoryPills"));
  pillGrid_ = new QGridLayout(pills_);
  pillGrid_->setContentsMargins(0, 0, 0, 0);
  pillGrid_->setSpacing(kPillSpacing);
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    auto* pill = new QPushButton(pills_);
    pill->setObjectName(QStringLiteral("categoryPill.") + qs(std::string(enumName(c))));
    pill->setCheckable(true);
    // Tight padding: three pills share a pane that may be only 250 wide.
    pill->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 6px; font-size: 12px; }"
                                       " QPushButton:checked { background: rgba(148,163,184,0.25); font-weight: 700; }"));
    pillButtons_[c] = pill;
    bpShrinkable({pill});
    // A click on the pill already checked would uncheck it; the refresh() at the end of
    // applyLayout() sets the check marks again from activeCategory_.
    connect(pill, &QPushButton::clicked, this, [this, c] {
      activeCategory_ = c;
      applyLayout(layout_);
    });
  }
  // The pills have no text yet, so this only fills the grid; refresh() measures them again once
  // they are labelled.
  arrangePills();
  column->addWidget(pills_);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("reasonArea"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* area = new QWidget;
  grid_ = new QGridLayout(area);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(12);
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    // The columns are only created here, as children of the scrolled area; applyLayout() puts them
    // into the grid.
    columns_[c] = new ReasonColumn(*this, c, area);
  }
  scroll->setWidget(area);
  column->addWidget(scroll, 1);
  reasonArea_ = scroll;
  // The view toggle stays usable on a locked strategy: it changes nothing stored.
  connect(viewToggle_, &QPushButton::clicked, this, [this] { setCanvasMode(canvas_ == nullptr); });

  // Edit mode lives in the engine and not in the panel, so the click flips it there and announces
  // it. The refresh then sets the chip from the effective mode, whatever the click did to its
  // check mark.
  connect(editMode_, &QPushButton::clicked, this, [this] {
    if (locked_) return;
    engine_.setEditMode(!engine_.isEditMode());
    engine_.notify();
    refresh();
  });
  connect(composites_, &QPushButton::clicked, this, [this] {
    if (locked_) return;
    reasonWithComposite_ = !reasonWithComposite_;
    renderToolbar();
  });
  connect(enableAll_, &QPushButton::clicked, this, [this] {
    showToggleAllReasonsEnableAction(strategyId_, actionContext(), container_, reasonState_,
                                     [this, alive = std::weak_ptr<int>(alive_)](const AllReasonUpdateState& s) {
                                       if (!alive.expired()) setReasonState(s);
                                     },
                                     engine_, !reasonState_.isEnableAll);
  });

  // Computed before listening starts, so the first announced change has a real state to be
  // compared with.
  reasonState_ = computeAllReasonsState(engine_);
  subscription_ = engine_.onChange().listen([this](const ControllerChanged&) {
    const AllReasonUpdateState next = computeAllReasonsState(engine_);
    if (next != reasonState_) setReasonState(next);
    refresh();
  });
  // The composite cards tell whether each composite is met at the chart's hovered bar; a card is
  // drawn again only when its answer changes.
  hoverSubscription_ = container_.listen(chartHoverIndexProvider,
                                         [this](const std::optional<std::int64_t>*, const std::optional<std::int64_t>&) { refresh(); });
  // resizeEvent() lays out only when the class changes, and layout_ starts as three. Without this
  // call a first resize to 900 would find three already stored and never place the columns.
  applyLayout(columnsLayoutFor(width()));
  refresh();
}

// Both listeners capture the panel, so their subscriptions are replaced before any member is
// destroyed. The child widgets go later still, in QWidget's destructor, when the panel's own
// members no longer exist.
StrategyBuilderPanel::~StrategyBuilderPanel() {
  subscription_ = {};
  hoverSubscription_ = {};
}

// Asking for the mode already shown returns at once, so a board that is open is never replaced by
// a second one.
void StrategyBuilderPanel::setCanvasMode(bool on) {
  if (on == (canvas_ != nullptr)) return;
  if (on) {
    canvas_ = new StrategyCanvasBoard(*this, [this](bool canvas) { setCanvasMode(canvas); }, this);
    // The board goes in at the list's position with the same stretch, and the hidden list stays in
    // the layout behind it. The cast relies on the QVBoxLayout set up in the constructor.
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(reasonArea_), canvas_, 1);
    reasonArea_->hide();
    pills_->hide();
  } else {
    // The board can ask for this switch itself through its callback, so its code may still be
    // running: it is hidden now and deleted once control is back in the event loop.
    canvas_->hide();
    canvas_->deleteLater();
    // Cleared before refresh(), which would otherwise redraw the board that is on its way out.
    canvas_ = nullptr;
    reasonArea_->show();
    pills_->setVisible(layout_ == ColumnsLayout::single);
  }
  refresh();
}

// Built anew for each action, so it takes the language in force at that moment. The engine's token
// is null until the host has called setEngineAlive().
EditorActionContext StrategyBuilderPanel::actionContext() const {
  return EditorActionContext::of(context_.language, host_.showMessage, alive_, engineAlive_);
}

void StrategyBuilderPanel::applyContext(const ScreenContext& context) {
  context_ = context;
  refresh();
}

void StrategyBuilderPanel::setLocked(bool locked) {
  if (locked_ == locked) return;
  locked_ = locked;
  refresh();
}

// The lock masks the engine's mode without changing it: with edit mode on, locking gives false
// here and unlocking gives true again.
bool StrategyBuilderPanel::effectiveEditMode() const { return !locked_ && engine_.isEditMode(); }

// Counts through the stored rows in their order, so the third row gives 2. The result is also -1
// when the parser holds no rows at all, and an index is good only until the rows change.
int StrategyBuilderPanel::rowIndexOf(const std::string& reasonId) const {
  const auto& rows = engine_.conditionParser().reasonStrings();
  if (!rows) return -1;
  int i = 0;
  for (const auto& [reason, composites] : *rows) {
    if (reason.id() == reasonId) return i;
    ++i;
  }
  return -1;
}

void StrategyBuilderPanel::setReasonState(const AllReasonUpdateState& state) {
  reasonState_ = state;
  renderToolbar();
}

// Sets every chip from stored state, so it can run at any time and any number of times.
// setChecked() emits neither clicked nor triggered, so redrawing does not start the handlers
// connected in the constructor.
void StrategyBuilderPanel::renderToolbar() {
  const Language l = context_.language;
  const bool hasReasons = !engine_.buyReasons().empty() || !engine_.sellReasons().empty() || !engine_.closeReasons().empty();
  editMode_->setText(bpT(kBpEditMode, l));
  editMode_->setToolTip(bpT(kBpEditMode, l));
  static constexpr Tr kToCanvas{"Switch to Canvas View", "Passer à la vue Canvas", "Переключить на вид холста"};
  static constexpr Tr kToList{"Switch to List View", "Passer à la vue Liste", "Переключить на вид списка"};
  // The tip names the view a click leads to, not the one on screen.
  viewToggle_->setToolTip(bpT(canvas_ ? kToList : kToCanvas, l));
  viewToggle_->setChecked(canvas_ != nullptr);
  editMode_->setChecked(effectiveEditMode());
  editMode_->setEnabled(!locked_);
  editMode_->setStyleSheet(bpChipStyle(effectiveEditMode(), "#6366f1"));
  composites_->setText(bpT(kBpDefaultComposites, l));
  composites_->setToolTip(bpT(kBpDefaultCompositesTip, l));
  composites_->setChecked(reasonWithComposite_);
  composites_->setEnabled(!locked_);
  composites_->setStyleSheet(bpChipStyle(reasonWithComposite_, "#14b8a6"));
  // The label names what the click will do: with isEnableAll true it reads "Disable all", and the
  // click handler passes the opposite value, false, to the action.
  enableAll_->setText(bpT(reasonState_.isEnableAll ? kBpDisableAll : kBpEnableAll, l));
  enableAll_->setToolTip(bpT(kBpEnableAllTip, l));
  enableAll_->setProperty("isEnableAll", reasonState_.isEnableAll);
  enableAll_->setEnabled(hasReasons && !locked_);
  enableAll_->setStyleSheet(bpChipStyle(reasonState_.isEnableAll, "#14b8a6"));
  // Any value other than isInverted counts as not inverted, so the menu then ticks the normal
  // entry.
  const bool allInverted = reasonState_.invertedType == InvertedType::isInverted;
  invertAll_->setText(bpT(kBpInvertAll, l));
  invertAll_->setToolTip(bpT(kBpInvertAllTip, l));
  invertAll_->setEnabled(hasReasons && !locked_);
  // A pill like its neighbours: its menu opens on a click, without the style's arrow in the corner.
  invertAll_->setStyleSheet(bpChipStyle(allInverted, "#6366f1") +
                            QStringLiteral(" QPushButton::menu-indicator { image: none; width: 0px; height: 0px; }"));
  for (QAction* action : invertAll_->menu()->actions()) {
    const bool inverted = action->objectName().endsWith(QStringLiteral("isInverted"));
    action->setText(bpT(inverted ? kBpInverted : kBpNormal, l));
    // Exactly one entry is ticked: with allInverted false, the normal entry compares false with
    // false and is checked, the inverted one true with false and is not.
    action->setChecked(inverted == allInverted);
  }
}

// The columns move only when the width crosses a class bound, but the pills can need another
// arrangement within one class, so they are tried at each resize.
void StrategyBuilderPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const ColumnsLayout next = columnsLayoutFor(width());
  if (next != layout_) applyLayout(next);
  arrangePills();
}

void StrategyBuilderPanel::arrangePills() {
  // One row of three equal pills while each reads whole in a third of the width; else two to a
  // row, the close pill under them at full width; else one to a row.
  int widest = 0;
  for (auto& [c, pill] : pillButtons_) widest = std::max(widest, pill->sizeHint().width());
  const int room = width();
  // Takes the gaps off the width before dividing. With the widest pill at 90, a width of 300
  // leaves 292 / 3 = 97 and three fit; at 250, 242 / 3 = 80 is too little but 246 / 2 = 123 lets
  // two fit.
  auto fits = [&](int columns) { return widest <= (room - (columns - 1) * kPillSpacing) / columns; };
  const int columns = fits(3) ? 3 : fits(2) ? 2 : 1;
  // Nothing moves while the column count stands. The count of 3 makes sure the grid has really
  // been filled.
  if (columns == pillColumns_ && pillGrid_->count() == 3) return;
  pillColumns_ = columns;
  for (auto& [c, pill] : pillButtons_) pillGrid_->removeWidget(pill);
  // Stretch belongs to the grid's columns and outlives their widgets; left over from three
  // columns, it would keep an empty third one open.
  for (int i = 0; i < 3; ++i) pillGrid_->setColumnStretch(i, 0);
  int index = 0;
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    const int row = index / columns;
    const int col = index % columns;
    // The last pill of a short row spans what is left of it.
    const bool last = index == 2;
    // With two columns the close pill has index 2, so row 1, column 0 and span 2; with three it
    // lands in column 2 with span 1.
    const int span = last ? columns - col : 1;
    pillGrid_->addWidget(pillButtons_[c], row, col, 1, span);
    ++index;
  }
  for (int i = 0; i < columns; ++i) pillGrid_->setColumnStretch(i, 1);
}

void StrategyBuilderPanel::applyLayout(ColumnsLayout layout) {
  layout_ = layout;
  // Takes all columns out and clears the stretches first, so nothing from the former layout is
  // left. Removing a widget from the grid does not delete it.
  for (auto& [c, column] : columns_) grid_->removeWidget(column);
  for (int i = 0; i < 3; ++i) {
    grid_->setColumnStretch(i, 0);
    grid_->setRowStretch(i, 0);
  }
  ReasonColumn* buy = columns_[ReasonCategory::buy];
  ReasonColumn* sell = columns_[ReasonCategory::sell];
  ReasonColumn* close = columns_[ReasonCategory::close];
  switch (layout) {
    case ColumnsLayout::three:
      grid_->addWidget(buy, 0, 0, Qt::AlignTop);
      grid_->addWidget(sell, 0, 1, Qt::AlignTop);
      grid_->addWidget(close, 0, 2, Qt::AlignTop);
      for (int i = 0; i < 3; ++i) grid_->setColumnStretch(i, 1);
      // The empty row below the columns takes the spare height, which keeps the cards at the top.
      grid_->setRowStretch(1, 1);
      for (auto& [c, column] : columns_) column->show();
      break;
    case ColumnsLayout::twoPlusOne:
      grid_->addWidget(buy, 0, 0, Qt::AlignTop);
      grid_->addWidget(sell, 0, 1, Qt::AlignTop);
      grid_->addWidget(close, 1, 0, 1, 2, Qt::AlignTop);
      grid_->setColumnStretch(0, 1);
      grid_->setColumnStretch(1, 1);
      grid_->setRowStretch(2, 1);
      for (auto& [c, column] : columns_) column->show();
      break;
    case ColumnsLayout::single: {
      // A trigger-function category shows the buy column.
      ReasonCategory shown = activeCategory_;
      // Looked up with count() because operator[] would insert a null column, which the loops over
      // columns_ would then dereference.
      if (columns_.count(shown) == 0) shown = ReasonCategory::buy;
      grid_->addWidget(columns_[shown], 0, 0, Qt::AlignTop);
      grid_->setColumnStretch(0, 1);
      grid_->setRowStretch(1, 1);
      for (auto& [c, column] : columns_) column->setVisible(c == shown);
      break;
    }
  }
  // The same rule as in setCanvasMode(): pills need both the single layout and the list view, so a
  // resize under an open board does not bring them back.
  pills_->setVisible(layout == ColumnsLayout::single && canvas_ == nullptr);
  refresh();
}

void StrategyBuilderPanel::refresh() {
  const Language l = context_.language;
  renderToolbar();
  // The columns are updated even while the board hides them, so switching back shows the current
  // reasons.
  for (auto& [c, column] : columns_) column->refresh(bpListOf(engine_, c), effectiveEditMode(), l);
  if (canvas_) canvas_->refresh(effectiveEditMode(), l);
  for (auto& [c, pill] : pillButtons_) {
    const std::size_t count = bpListOf(engine_, c).size();
    const Tr& label = c == ReasonCategory::buy ? kBpBuy : c == ReasonCategory::sell ? kBpSell : kBpClose;
    // Two reasons with the buy condition met read as a filled circle and "Buy (2)". The
    // two-argument arg() fills %1 and %2 together and leaves %3 for the count.
    pill->setText(QStringLiteral("%1 %2 (%3)")
                      .arg(bpCategoryActive(engine_, c) ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB"), bpT(label, l))
                      .arg(count));
    pill->setChecked(c == activeCategory_);
  }
  // A new count or language can change a pill's width, as when (9) becomes (10), so the fit is
  // checked after the texts are set.
  arrangePills();
}

}  // namespace zedevid
