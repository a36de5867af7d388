#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"

#include <QApplication>
#include <algorithm>
#include <initializer_list>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/state/core_providers.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/chart_hover_index.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/presentation/composite_condition_dialog.h"
#include "app/features/strategy_editor/presentation/row_swipe.h"
#include "app/features/strategy_editor/presentation/strategy_canvas_board.h"
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/enum_traits.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// Shows a composite row's met mark only while the row is wider than 100.
class MetMarkFit : public QObject {
 public:
  MetMarkFit(QWidget* row, QWidget* mark) : QObject(row), mark_(mark) { row->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) mark_->setVisible(static_cast<QResizeEvent*>(event)->size().width() > 100);
    return false;
  }

 private:
  QWidget* mark_;
};

constexpr Tr kBpEditMode{"Edit Mode", "Mode édition", "Режим редактирования"};
constexpr Tr kBpDefaultComposites{"Default Composites", "Composites par défaut", "Условия по умолчанию"};
constexpr Tr kBpDefaultCompositesTip{"Add Reasons with Composite Conditions by default",
                                   "Ajouter les raisons avec des conditions composites par défaut",
                                   "Добавлять причины с составными условиями по умолчанию"};
constexpr Tr kBpEnableAll{"Enable all", "Tout activer", "Включить все"};
constexpr Tr kBpDisableAll{"Disable all", "Tout désactiver", "Отключить все"};
constexpr Tr kBpEnableAllTip{"Enable all reasons", "Activer toutes les raisons", "Включить все причины"};
constexpr Tr kBpInvertAll{"Invert all", "Tout inverser", "Инвертировать все"};
constexpr Tr kBpInvertAllTip{"Invert all reasons", "Inverser toutes les raisons", "Инвертировать все причины"};
constexpr Tr kBpNormal{"Normal (not inverted)", "Normal (non inversé)", "Обычный (не инвертирован)"};
constexpr Tr kBpInverted{"Inverted", "Inversé", "Инвертирован"};
constexpr Tr kBpBuyTitle{"Buy Conditions", "Conditions d'achat", "Условия покупки"};
constexpr Tr kBpSellTitle{"Sell Conditions", "Conditions de vente", "Условия продажи"};
constexpr Tr kBpCloseTitle{"Close Conditions", "Conditions de clôture", "Условия закрытия"};
constexpr Tr kBpBuy{"Buy", "Achat", "Купить"};
constexpr Tr kBpSell{"Sell", "Vente", "Продать"};
constexpr Tr kBpClose{"Close", "Clôture", "Закрыть"};
constexpr Tr kBpNoConditions{"No conditions", "Aucune condition", "Нет условий"};
constexpr Tr kBpDragHere{"Drag here or click Add below", "Glissez ici ou cliquez sur Ajouter ci-dessous",
                       "Перетащите сюда или нажмите «Добавить» ниже"};
constexpr Tr kBpDropHere{"Drop here to move to ", "Déposez ici pour déplacer vers ", "Отпустите здесь для перемещения в "};
constexpr Tr kBpActive{"Active", "Actif", "Активно"};
constexpr Tr kBpInactive{"INACTIVE", "INACTIF", "НЕАКТИВЕН"};
constexpr Tr kBpAddReason{"Add Reason", "Ajouter une raison", "Добавить причину"};
constexpr Tr kBpAddingReason{"Adding Reason...", "Ajout de la raison...", "Добавление причины..."};
constexpr Tr kBpTemplates{"Templates", "Modèles", "Шаблоны"};
constexpr Tr kBpReasonName{"Reason Name", "Nom de la raison", "Название причины"};
constexpr Tr kBpEnable{"Enable", "Activer", "Включить"};
constexpr Tr kBpInversionType{"Inversion Type", "Type d'inversion", "Тип инверсии"};
constexpr Tr kBpDealTicket{"Deal Ticket", "Ticket de transaction", "Тикет сделки"};
constexpr Tr kBpDefaultTicket{"Default Ticket", "Ticket par défaut", "Тикет по умолчанию"};
constexpr Tr kBpDeleteReason{"Delete Reason", "Supprimer la raison", "Удалить причину"};
constexpr Tr kBpDeletingReason{"Deleting Reason...", "Suppression de la raison...", "Удаление причины..."};
constexpr Tr kBpDeleteReasonText{"Are you sure you want to delete this reason?",
                               "Êtes-vous sûr de vouloir supprimer cette raison ?",
                               "Вы уверены, что хотите удалить эту причину?"};
constexpr Tr kBpCancel{"Cancel", "Annuler", "Отмена"};
constexpr Tr kBpDelete{"Delete", "Supprimer", "Удалить"};
constexpr Tr kBpDeleteComposite{"Delete CompositeConditionWidget ", "Supprimer le widget de condition composite ",
                              "Удалить CompositeConditionWidget "};
constexpr Tr kBpDeleteCompositeText{"Are you sure you want to delete?", "Êtes-vous sûr de vouloir supprimer ?",
                                  "Вы уверены, что хотите удалить?"};
constexpr Tr kBpAddToClose{"Add To Close", "Ajouter à la clôture", "Добавить в условия закрытия"};
constexpr Tr kBpAddToCloseText{"Are you sure you want to add this condition to Close Conditions?",
                             "Êtes-vous sûr de vouloir ajouter cette condition aux conditions de clôture ?",
                             "Вы уверены, что хотите добавить это условие в условия закрытия?"};
constexpr Tr kBpDragTip{"Drag to move between Buy, Sell, or Close", "Glisser pour déplacer entre Achat, Vente ou Fermeture",
                      "Перетащите для перемещения между покупкой, продажей или закрытием"};
constexpr Tr kBpAddingComposite{"Adding Condition...", "Ajout de la condition...", "Добавление условия..."};
constexpr Tr kBpAddComposite{"Add Composite Condition", "Ajouter une condition composite", "Добавить составное условие"};

QString bpT(const Tr& text, Language l) { return qs(text.str(l)); }

const Tr& bpTitleOf(ReasonCategory c) {
  return c == ReasonCategory::buy ? kBpBuyTitle : c == ReasonCategory::sell ? kBpSellTitle : kBpCloseTitle;
}

const std::vector<const Reason*>& bpListOf(const TradeController& engine, ReasonCategory c) {
  return c == ReasonCategory::buy ? engine.buyReasons() : c == ReasonCategory::sell ? engine.sellReasons() : engine.closeReasons();
}

QString bpChipStyle(bool on, const char* colour) {
  return on ? QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 12px; padding: 4px 10px; background: %1; "
                             "color: white; font-weight: 600; } QPushButton:disabled { background: rgba(128,128,128,0.3); }")
                  .arg(QString::fromLatin1(colour))
            : QStringLiteral("QPushButton { border: 1px solid rgba(128,128,128,0.5); border-radius: 12px; padding: 4px 10px; } "
                             "QPushButton:disabled { color: rgba(128,128,128,0.6); }");
}

// A composite row's tile. Both looks are drawn here from the met flag, so a flip repaints the tile
// without a style-sheet pass; the sheet given once only sets the text's place.
class MetTile : public QPushButton {
 public:
  explicit MetTile(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; border: 1px solid transparent; border-radius: 8px;"
                                 " background: transparent; }"));
  }
  void setMet(bool met) {
    if (property("met").isValid() && met_ == met) return;
    met_ = met;
    setProperty("met", met);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      const bool hover = underMouse() && isEnabled();
      const QColor border = met_ ? QColor(0x22, 0xc5, 0x5e) : QColor(139, 92, 246, 115);
      const QColor fill = met_ ? QColor(34, 197, 94, hover ? 46 : 26) : hover ? QColor(99, 102, 241, 36) : QColor(128, 128, 128, 15);
      painter.setPen(QPen(border, 1));
      painter.setBrush(fill);
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
  }

 private:
  bool met_ = false;
};

// A composite row's met mark: a fixed size, so its glyph can change without laying the panel out
// again, and painted from its flag (green bold check, grey circle).
class MetMark : public QLabel {
 public:
  explicit MetMark(QWidget* parent) : QLabel(parent) {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int w = std::max(metrics.horizontalAdvance(QStringLiteral("\u2713")), metrics.horizontalAdvance(QStringLiteral("\u25CB")));
    setFixedSize(w + 2, metrics.height());
  }
  void setMet(bool met) {
    if (property("met").isValid() && met_ == met) return;
    met_ = met;
    setProperty("met", met);
    setText(met ? QStringLiteral("\u2713") : QStringLiteral("\u25CB"));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFont weight = font();
    weight.setBold(met_);
    painter.setFont(weight);
    painter.setPen(met_ ? QColor(0x22, 0xc5, 0x5e) : QColor(128, 128, 128, 178));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  bool met_ = false;
};

bool bpMetNow(TradeController& engine, const Reason& reason) {
  if (engine.candlesFeed().length() == 0) return false;
  return reason.isMetAt(0);
}

bool bpCategoryActive(TradeController& engine, ReasonCategory category) {
  if (engine.candlesFeed().length() == 0) return false;
  switch (category) {
    case ReasonCategory::buy:
      return engine.getBuyConditionMetAt(0) != nullptr;
    case ReasonCategory::sell:
      return engine.getSellConditionMetAt(0) != nullptr;
    case ReasonCategory::close:
      return engine.getCloseConditionMetAt(0) != nullptr;
    default:
      return false;
  }
}

// Narrow columns clip a control's text rather than widen the column past its width class.
void bpShrinkable(std::initializer_list<QWidget*> widgets) {
  for (QWidget* w : widgets) w->setMinimumWidth(40);
}

}  // namespace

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
  auto* toolbarScroll = new QScrollArea(this);
  toolbarScroll->setObjectName(QStringLiteral("builderToolbar"));
  toolbarScroll->setFrameShape(QFrame::NoFrame);
  toolbarScroll->setWidgetResizable(true);
  toolbarScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  toolbarScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* toolbarRow = new QWidget;
  auto* toolbar = new QHBoxLayout(toolbarRow);
  toolbar->setContentsMargins(0, 0, 0, 0);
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
    action->setObjectName(QStringLiteral("invertAll.") + qs(std::string(enumName(type))));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, type] {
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
  viewToggle_ = new QPushButton(QStringLiteral("\u2B1A"), this);
  viewToggle_->setObjectName(QStringLiteral("viewModeToggle"));
  toolbar->addWidget(viewToggle_);
  toolbarScroll->setWidget(toolbarRow);
  toolbarScroll->setFixedHeight(toolbarRow->sizeHint().height() + 14);
  column->addWidget(toolbarScroll);

  pills_ = new QWidget(this);
  pills_->setObjectName(QStringLiteral("categoryPills"));
  auto* pillRow = new QHBoxLayout(pills_);
  pillRow->setContentsMargins(0, 0, 0, 0);
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    auto* pill = new QPushButton(pills_);
    pill->setObjectName(QStringLiteral("categoryPill.") + qs(std::string(enumName(c))));
    pill->setCheckable(true);
    pill->setStyleSheet(QStringLiteral("QPushButton:checked { background: rgba(148,163,184,0.25); font-weight: 700; }"));
    pillButtons_[c] = pill;
    bpShrinkable({pill});
    pillRow->addWidget(pill, 1);
    connect(pill, &QPushButton::clicked, this, [this, c] {
      activeCategory_ = c;
      applyLayout(layout_);
    });
  }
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
    columns_[c] = new ReasonColumn(*this, c, area);
  }
  scroll->setWidget(area);
  column->addWidget(scroll, 1);
  reasonArea_ = scroll;
  // The view toggle stays usable on a locked strategy: it changes nothing stored.
  connect(viewToggle_, &QPushButton::clicked, this, [this] { setCanvasMode(canvas_ == nullptr); });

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
  applyLayout(columnsLayoutFor(width()));
  refresh();
}

StrategyBuilderPanel::~StrategyBuilderPanel() {
  subscription_ = {};
  hoverSubscription_ = {};
}

void StrategyBuilderPanel::setCanvasMode(bool on) {
  if (on == (canvas_ != nullptr)) return;
  if (on) {
    canvas_ = new StrategyCanvasBoard(*this, [this](bool canvas) { setCanvasMode(canvas); }, this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(reasonArea_), canvas_, 1);
    reasonArea_->hide();
    pills_->hide();
  } else {
    canvas_->hide();
    canvas_->deleteLater();
    canvas_ = nullptr;
    reasonArea_->show();
    pills_->setVisible(layout_ == ColumnsLayout::single);
  }
  refresh();
}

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

bool StrategyBuilderPanel::effectiveEditMode() const { return !locked_ && engine_.isEditMode(); }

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

void StrategyBuilderPanel::renderToolbar() {
  const Language l = context_.language;
  const bool hasReasons = !engine_.buyReasons().empty() || !engine_.sellReasons().empty() || !engine_.closeReasons().empty();
  editMode_->setText(bpT(kBpEditMode, l));
  editMode_->setToolTip(bpT(kBpEditMode, l));
  static constexpr Tr kToCanvas{"Switch to Canvas View", "Passer à la vue Canvas", "Переключить на вид холста"};
  static constexpr Tr kToList{"Switch to List View", "Passer à la vue Liste", "Переключить на вид списка"};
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
  enableAll_->setText(bpT(reasonState_.isEnableAll ? kBpDisableAll : kBpEnableAll, l));
  enableAll_->setToolTip(bpT(kBpEnableAllTip, l));
  enableAll_->setProperty("isEnableAll", reasonState_.isEnableAll);
  enableAll_->setEnabled(hasReasons && !locked_);
  enableAll_->setStyleSheet(bpChipStyle(reasonState_.isEnableAll, "#14b8a6"));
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
    action->setChecked(inverted == allInverted);
  }
}

void StrategyBuilderPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const ColumnsLayout next = columnsLayoutFor(width());
  if (next != layout_) applyLayout(next);
}

void StrategyBuilderPanel::applyLayout(ColumnsLayout layout) {
  layout_ = layout;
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
      if (columns_.count(shown) == 0) shown = ReasonCategory::buy;
      grid_->addWidget(columns_[shown], 0, 0, Qt::AlignTop);
      grid_->setColumnStretch(0, 1);
      grid_->setRowStretch(1, 1);
      for (auto& [c, column] : columns_) column->setVisible(c == shown);
      break;
    }
  }
  pills_->setVisible(layout == ColumnsLayout::single && canvas_ == nullptr);
  refresh();
}

void StrategyBuilderPanel::refresh() {
  const Language l = context_.language;
  renderToolbar();
  for (auto& [c, column] : columns_) column->refresh(bpListOf(engine_, c), effectiveEditMode(), l);
  if (canvas_) canvas_->refresh(effectiveEditMode(), l);
  for (auto& [c, pill] : pillButtons_) {
    const std::size_t count = bpListOf(engine_, c).size();
    const Tr& label = c == ReasonCategory::buy ? kBpBuy : c == ReasonCategory::sell ? kBpSell : kBpClose;
    pill->setText(QStringLiteral("%1 %2 (%3)")
                      .arg(bpCategoryActive(engine_, c) ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB"), bpT(label, l))
                      .arg(count));
    pill->setChecked(c == activeCategory_);
  }
}

// ---- Column ----

ReasonColumn::ReasonColumn(StrategyBuilderPanel& panel, ReasonCategory category, QWidget* parent)
    : QFrame(parent), panel_(panel), category_(category) {
  setObjectName(QStringLiteral("reasonColumn.") + qs(std::string(enumName(category))));
  setAcceptDrops(true);
  setProperty("editorRole", QStringLiteral("column"));
  setFrameShape(QFrame::StyledPanel);
  setHover(false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  auto* header = new QHBoxLayout;
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("columnTitle"));
  QFont f = title_->font();
  f.setBold(true);
  title_->setFont(f);
  badge_ = new QLabel(this);
  badge_->setObjectName(QStringLiteral("columnBadge.") + qs(std::string(enumName(category))));
  header->addWidget(title_, 1);
  header->addWidget(badge_);
  column->addLayout(header);
  cards_ = new QVBoxLayout;
  cards_->setSpacing(12);
  column->addLayout(cards_);
  empty_ = new QLabel(this);
  empty_->setObjectName(QStringLiteral("columnEmpty"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  column->addWidget(empty_);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("dropHint"));
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  hint_->hide();
  column->addWidget(hint_);
  addArea_ = new QWidget(this);
  auto* add = new QHBoxLayout(addArea_);
  add->setContentsMargins(0, 0, 0, 0);
  addReason_ = new QPushButton(addArea_);
  addReason_->setObjectName(QStringLiteral("addReason.") + qs(std::string(enumName(category))));
  addReason_->setStyleSheet(QStringLiteral("QPushButton { background: #22c55e; color: white; padding: 6px 12px; border-radius: 6px; }"
                                           "QPushButton:disabled { background: rgba(34,197,94,0.4); }"));
  templates_ = new QPushButton(addArea_);
  templates_->setObjectName(QStringLiteral("addReasonTemplate.") + qs(std::string(enumName(category))));
  bpShrinkable({title_, badge_, addReason_, templates_});
  add->addStretch(1);
  add->addWidget(addReason_);
  add->addWidget(templates_);
  add->addStretch(1);
  column->addWidget(addArea_);
  column->addStretch(1);

  connect(addReason_, &QPushButton::clicked, this, [this] {
    if (adding_) return;
    std::weak_ptr<int> alive = alive_;
    auto setLoading = [this, alive](bool on) {
      if (alive.expired()) return;
      adding_ = on;
      panel_.refresh();
    };
    showCreateReasonAction(panel_.strategyId(), category_, panel_.actionContext(), setLoading,
                           panel_.findChild<QPushButton*>(QStringLiteral("defaultCompositesChip"))->isChecked(),
                           panel_.container(), panel_.engine());
  });
  connect(templates_, &QPushButton::clicked, this, [this] {
    auto picked = pickReasonTemplate(this, panel_.actionContext().language);
    if (!picked) return;
    std::weak_ptr<int> alive = alive_;
    auto built = picked->build(panel_.engine().strategyIndicatorSettings());
    showCreateReasonAction(panel_.strategyId(), category_, panel_.actionContext(),
                           [this, alive](bool on) {
                             if (alive.expired()) return;
                             adding_ = on;
                             panel_.refresh();
                           },
                           true, panel_.container(), panel_.engine(), built.composites, picked->title);
  });
}

void ReasonColumn::setHover(bool hover) {
  // A property selector: the object names hold dots, and a plain QFrame rule would reach the labels.
  setStyleSheet(hover ? QStringLiteral("QFrame[editorRole=\"column\"] { border: 2px solid #22c55e; border-radius: 12px; "
                                       "background: rgba(34,197,94,0.08); }")
                      : QStringLiteral("QFrame[editorRole=\"column\"] { border: 1.5px solid rgba(100,116,139,0.5); "
                                       "border-radius: 12px; }"));
}

bool ReasonColumn::accepts(const QMimeData* data) const {
  if (!editMode_ || data == nullptr || !data->hasFormat(QString::fromLatin1(kReasonDragMime))) return false;
  const QStringList parts = QString::fromUtf8(data->data(QString::fromLatin1(kReasonDragMime))).split(QLatin1Char('\n'));
  return parts.size() == 2 && parts[1] != qs(std::string(enumName(category_)));
}

void ReasonColumn::dragEnterEvent(QDragEnterEvent* event) {
  if (!accepts(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  setHover(true);
  hint_->setText(QStringLiteral("+ ") + bpT(kBpDropHere, panel_.actionContext().language) + title_->text());
  hint_->show();
  empty_->hide();
}

void ReasonColumn::dragLeaveEvent(QDragLeaveEvent* event) {
  QFrame::dragLeaveEvent(event);
  setHover(false);
  hint_->hide();
  panel_.refresh();
}

void ReasonColumn::dropEvent(QDropEvent* event) {
  setHover(false);
  hint_->hide();
  if (!accepts(event->mimeData())) return event->ignore();
  event->acceptProposedAction();
  const QStringList parts = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kReasonDragMime))).split(QLatin1Char('\n'));
  const std::string reasonId = toStd(parts[0]);
  for (ReasonCategory c : {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close}) {
    for (const Reason* r : bpListOf(panel_.engine(), c)) {
      if (r->id() == reasonId) {
        const Reason dropped = *r;
        showMoveReasonToCategoryAction(panel_.strategyId(), panel_.actionContext(), dropped, panel_.container(), category_,
                                       panel_.engine());
        return;
      }
    }
  }
}

void ReasonColumn::refresh(const std::vector<const Reason*>& reasons, bool editMode, Language language) {
  editMode_ = editMode;
  title_->setText(bpT(bpTitleOf(category_), language));
  title_->setToolTip(title_->text());
  const bool active = bpCategoryActive(panel_.engine(), category_);
  if (badgeActive_ != active || badge_->text().isEmpty() || badge_->property("language").toInt() != static_cast<int>(language)) {
    badgeActive_ = active;
    badge_->setProperty("language", static_cast<int>(language));
    badge_->setProperty("active", active);
    badge_->setText(QStringLiteral("\u25CF ") + bpT(active ? kBpActive : kBpInactive, language));
    badge_->setStyleSheet(active ? QStringLiteral("color: #22c55e; border: 1px solid #22c55e; border-radius: 9px; padding: 1px 8px;")
                                 : QStringLiteral("color: #94a3b8; border: 1px solid rgba(148,163,184,0.3); border-radius: 9px; padding: 1px 8px;"));
  }
  // Cards are kept by reason id; the ones whose reason left the list go.
  std::map<std::string, ReasonCard*> next;
  int index = 0;
  for (const Reason* reason : reasons) {
    ReasonCard* card = nullptr;
    if (auto it = byId_.find(reason->id()); it != byId_.end()) {
      card = it->second;
      byId_.erase(it);
    } else {
      card = new ReasonCard(panel_, *reason, this);
    }
    card->showReason(*reason, editMode, language);
    if (cards_->indexOf(card) != index) {
      cards_->removeWidget(card);
      cards_->insertWidget(index, card);
    }
    next[reason->id()] = card;
    ++index;
  }
  for (auto& [id, card] : byId_) {
    cards_->removeWidget(card);
    // A card may be the sender of the click that led here; it goes once the event is handled.
    card->setProperty("deleted", true);
    card->hide();
    card->deleteLater();
  }
  byId_ = std::move(next);
  empty_->setText(editMode ? bpT(kBpNoConditions, language) + QStringLiteral("\n") + bpT(kBpDragHere, language)
                           : bpT(kBpNoConditions, language));
  empty_->setVisible(reasons.empty() && hint_->isHidden());
  addArea_->setVisible(editMode);
  addReason_->setText(adding_ ? bpT(kBpAddingReason, language) : QStringLiteral("+ ") + bpT(kBpAddReason, language));
  addReason_->setEnabled(!adding_);
  templates_->setText(bpT(kBpTemplates, language));
  templates_->setEnabled(!adding_);
}

// ---- Card ----

ReasonCard::ReasonCard(StrategyBuilderPanel& panel, const Reason& reason, QWidget* parent)
    : QFrame(parent), panel_(panel), reasonId_(reason.id()), loop_(panel.container().read(eventLoopProvider)) {
  setObjectName(QStringLiteral("reasonCard.") + qs(reasonId_));
  setProperty("editorRole", QStringLiteral("card"));
  setFrameShape(QFrame::StyledPanel);
  // The border's room; its colours are painted from the met flag.
  setStyleSheet(QStringLiteral("QFrame[editorRole=\"card\"] { border: 1px solid transparent; border-left: 4px solid transparent; "
                               "border-radius: 10px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  auto* head = new QHBoxLayout;
  handle_ = new QLabel(QStringLiteral("\u2630"), this);
  handle_->setObjectName(QStringLiteral("reasonDragHandle"));
  handle_->setCursor(Qt::OpenHandCursor);
  nameLabel_ = new QLabel(this);
  nameLabel_->setObjectName(QStringLiteral("reasonNameText"));
  nameLabel_->setWordWrap(true);
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName(QStringLiteral("reasonName"));
  // Filled once: a later change of the reason does not overwrite what is being typed.
  nameField_->setText(qs(reason.reason()));
  head->addWidget(handle_);
  head->addWidget(nameLabel_, 1);
  head->addWidget(nameField_, 1);
  column->addLayout(head);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("reasonCount"));
  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("reasonSummary"));
  summary_->setWordWrap(true);
  column->addWidget(count_);
  column->addWidget(summary_);

  settings_ = new QWidget(this);
  auto* settings = new QVBoxLayout(settings_);
  settings->setContentsMargins(0, 4, 0, 4);
  settings->setSpacing(8);
  remove_ = new QPushButton(settings_);
  remove_->setObjectName(QStringLiteral("deleteReason"));
  remove_->setStyleSheet(QStringLiteral("QPushButton { background: #ef4444; color: white; padding: 6px; border-radius: 6px; }"));
  enable_ = new QCheckBox(settings_);
  enable_->setObjectName(QStringLiteral("reasonEnable"));
  inversion_ = new QComboBox(settings_);
  inversion_->setObjectName(QStringLiteral("reasonInversion"));
  inversion_->addItem(QStringLiteral("isNotInverted"), QStringLiteral("isNotInverted"));
  inversion_->addItem(QStringLiteral("isInverted"), QStringLiteral("isInverted"));
  ticket_ = new QComboBox(settings_);
  ticket_->setObjectName(QStringLiteral("reasonDealTicket"));
  auto* adds = new QHBoxLayout;
  addComposite_ = new QPushButton(settings_);
  addTemplate_ = new QPushButton(settings_);
  addRing_ = addBusyRing(addComposite_, RingPlace::icon);
  adds->addWidget(addComposite_);
  adds->addWidget(addTemplate_);
  settings->addWidget(remove_);
  settings->addWidget(enable_);
  settings->addWidget(inversion_);
  settings->addWidget(ticket_);
  settings->addLayout(adds);
  column->addWidget(settings_);
  bpShrinkable({nameField_, nameLabel_, count_, remove_, enable_, inversion_, ticket_, addComposite_, addTemplate_});
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  column->addLayout(rows_);

  connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { scheduleNameSave(toStd(text)); });
  // Store first: the controls show the engine's value until a good write changes it there.
  connect(enable_, &QCheckBox::clicked, this, [this](bool on) {
    if (!reason_) return;
    const auto reason = reason_;
    {
      const QSignalBlocker block(enable_);
      enable_->setChecked(reason->isEnable());
    }
    showToggleReasonEnableAction(panel_.strategyId(), panel_.actionContext(), *reason, panel_.container(), panel_.engine(), on);
  });
  connect(inversion_, &QComboBox::activated, this, [this](int index) {
    if (!reason_ || index < 0) return;
    const auto type = enumFromName<InvertedType>(toStd(inversion_->itemData(index).toString()));
    {
      const QSignalBlocker block(inversion_);
      inversion_->setCurrentIndex(reason_->invertedType() == InvertedType::isInverted ? 1 : 0);
    }
    if (type) showChangeReasonInvertedTypeAction(panel_.strategyId(), panel_.actionContext(), *type, *reason_, panel_.container(), panel_.engine());
  });
  connect(ticket_, &QComboBox::activated, this, [this](int index) {
    if (!reason_ || index < 0) return;
    const QString id = ticket_->itemData(index).toString();
    {
      const QSignalBlocker block(ticket_);
      ticket_->setCurrentIndex(reason_->dealTicketId() ? ticket_->findData(qs(*reason_->dealTicketId())) : 0);
    }
    showChangeReasonDealTicketAction(panel_.strategyId(), panel_.actionContext(),
                                     id.isEmpty() ? std::nullopt : std::optional<std::string>(toStd(id)), *reason_,
                                     panel_.container(), panel_.engine());
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    const Language l = panel_.actionContext().language;
    confirm(bpT(kBpDeleteReason, l), bpT(kBpDeleteReasonText, l), bpT(kBpDelete, l), [this] {
      showDeleteReasonAction(panel_.strategyId(), panel_.actionContext(), reasonId_, panel_.container(), panel_.engine());
    });
  });
  connect(addComposite_, &QPushButton::clicked, this, [this] {
    if (panel_.host().addComposite) panel_.host().addComposite(reasonId_);
  });
  connect(addTemplate_, &QPushButton::clicked, this, [this] {
    if (panel_.host().addCompositeTemplate) panel_.host().addCompositeTemplate(reasonId_);
  });
}

ReasonCard::~ReasonCard() {
  // A name typed less than the delay before the card goes is not saved.
  if (nameTimer_) loop_->cancel(*nameTimer_);
}

void ReasonCard::scheduleNameSave(const std::string& text) {
  if (nameTimer_) loop_->cancel(*nameTimer_);
  std::weak_ptr<int> alive = alive_;
  nameTimer_ = loop_->schedule(std::chrono::milliseconds(500), [this, alive, text] {
    if (alive.expired()) return;
    nameTimer_.reset();
    if (reason_) saveReasonName(panel_.strategyId(), panel_.actionContext(), *reason_, text, panel_.container(), panel_.engine());
  });
}

void ReasonCard::confirm(const QString& title, const QString& text, const QString& yes, std::function<void()> then) {
  auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("editorConfirmation"));
  auto* cancel = box->addButton(bpT(kBpCancel, panel_.actionContext().language), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("confirmNo"));
  auto* ok = box->addButton(yes, QMessageBox::AcceptRole);
  ok->setObjectName(QStringLiteral("confirmYes"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  std::weak_ptr<int> alive = alive_;
  connect(box, &QMessageBox::buttonClicked, this, [ok, alive, then = std::move(then)](QAbstractButton* clicked) {
    if (!alive.expired() && clicked == ok) then();
  });
  box->open();
}

void ReasonCard::mousePressEvent(QMouseEvent* event) {
  pressAt_ = event->position().toPoint();
  QFrame::mousePressEvent(event);
}

void ReasonCard::mouseMoveEvent(QMouseEvent* event) {
  if (!editMode_ || !(event->buttons() & Qt::LeftButton) || !reason_ ||
      (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance() ||
      !handle_->geometry().contains(pressAt_)) {
    return QFrame::mouseMoveEvent(event);
  }
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kReasonDragMime),
                (qs(reasonId_) + QStringLiteral("\n") + qs(std::string(enumName(reason_->category())))).toUtf8());
  drag->setMimeData(data);
  drag->setPixmap(grab(QRect(0, 0, std::min(width(), 260), std::min(height(), 40))));
  handle_->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.25);"));
  drag->exec(Qt::MoveAction);
  handle_->setStyleSheet(QString());
}

void ReasonCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool met = met_.value_or(false);
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(bounds, 10, 10);
  if (met) painter.fillPath(outline, QColor(34, 197, 94, 10));
  painter.setPen(QPen(met ? QColor(34, 197, 94, 77) : QColor(100, 116, 139, 102), met ? 1.2 : 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  // The thick left edge follows the rounded corners.
  painter.setClipPath(outline);
  painter.fillRect(QRectF(0, 0, 4, height()), met ? QColor(0x22, 0xc5, 0x5e) : QColor(0x64, 0x74, 0x8b));
}

void ReasonCard::showReason(const Reason& reason, bool editMode, Language language) {
  reason_ = std::make_shared<const Reason>(reason);
  editMode_ = editMode;
  const bool met = bpMetNow(panel_.engine(), reason);
  if (met_ != met) {
    // Drawn by paintEvent: a flip repaints the card alone, with no style-sheet pass.
    met_ = met;
    setProperty("met", met);
    update();
  }
  handle_->setVisible(editMode);
  handle_->setToolTip(bpT(kBpDragTip, language));
  nameLabel_->setVisible(!editMode);
  nameLabel_->setText(qs(reason.reason()));
  if (nameEnabled_ != reason.isEnable()) {
    nameEnabled_ = reason.isEnable();
    nameLabel_->setStyleSheet(reason.isEnable() ? QStringLiteral("font-weight: 600;") : QStringLiteral("color: #94a3b8;"));
  }
  nameField_->setVisible(editMode);
  nameField_->setPlaceholderText(bpT(kBpReasonName, language));
  const std::size_t n = reason.compositeConditions().size();
  count_->setText(language == Language::ru ? QStringLiteral("Условий: %1").arg(n) : QStringLiteral("%1 conditions").arg(n));
  summary_->setVisible(n > 0);

  settings_->setVisible(editMode);
  // Any builder operation running disables every delete button (only shown in edit mode).
  const bool busy = editMode && panel_.container().read(strategyBuilderControllerProvider).isLoading();
  remove_->setText(busy ? bpT(kBpDeletingReason, language) : bpT(kBpDeleteReason, language));
  remove_->setEnabled(!busy);
  {
    const QSignalBlocker a(enable_), b(inversion_), c(ticket_);
    enable_->setText(bpT(kBpEnable, language));
    enable_->setChecked(reason.isEnable());
    inversion_->setToolTip(bpT(kBpInversionType, language));
    inversion_->setCurrentIndex(reason.invertedType() == InvertedType::isInverted ? 1 : 0);
    // The list is filled again only when the tickets, the language or the choice change.
    std::string key = std::to_string(static_cast<int>(language)) + "|" + reason.dealTicketId().value_or("");
    if (const StrategyProperties* p = panel_.engine().properties()) {
      for (const auto& ticket : p->dealTickets()) key += "|" + ticket.id() + "=" + ticket.name();
    }
    if (key != ticketKey_) {
      ticketKey_ = key;
      ticket_->clear();
      ticket_->setToolTip(bpT(kBpDealTicket, language));
      ticket_->addItem(bpT(kBpDefaultTicket, language), QString());
      if (const StrategyProperties* p = panel_.engine().properties()) {
        for (const auto& ticket : p->dealTickets()) ticket_->addItem(qs(ticket.name()), qs(ticket.id()));
      }
      const int at = reason.dealTicketId() ? ticket_->findData(qs(*reason.dealTicketId())) : 0;
      ticket_->setCurrentIndex(at);
    }
  }
  const int row = panel_.rowIndexOf(reasonId_);
  addComposite_->setObjectName(QStringLiteral("addComposite_%1").arg(row));
  // While its new composite is being saved both controls wait, the first with a ring.
  const bool adding = panel_.host().addingComposite && panel_.host().addingComposite(reasonId_);
  addComposite_->setText(adding ? bpT(kBpAddingComposite, language) : QStringLiteral("+ ") + bpT(kBpAddComposite, language));
  if (adding) {
    QPixmap room(16, 16);  // keeps the ring's place before the text
    room.fill(Qt::transparent);
    addComposite_->setIcon(QIcon(room));
  } else {
    addComposite_->setIcon(QIcon());
  }
  addComposite_->setEnabled(!adding);
  addRing_->setSpinning(adding);
  addTemplate_->setObjectName(QStringLiteral("addTemplate_%1").arg(row));
  addTemplate_->setText(bpT(kBpTemplates, language));
  addTemplate_->setEnabled(!adding);

  // The composite rows are built again only when what they show changes.
  std::string shape = std::to_string(row) + (editMode ? "e" : "v") + std::to_string(static_cast<int>(language));
  static const std::vector<CompositeConditionString> kNone;
  const std::vector<CompositeConditionString>* found = &kNone;
  if (const auto& rows = panel_.engine().conditionParser().reasonStrings()) {
    for (const auto& [r, composites] : *rows) {
      if (r.id() == reasonId_) found = &composites;
    }
  }
  const std::vector<CompositeConditionString>& stored = *found;
  // Whether a composite is met at the chart's hovered bar, the newest candle when none is hovered;
  // a bar the engine's feed does not have (an empty feed has none) is not met.
  const std::int64_t at = panel_.container().read(chartHoverIndexProvider).value_or(0);
  auto metOf = [this, at](const std::string& compositeId) {
    if (!reason_ || at < 0 || static_cast<std::size_t>(at) >= panel_.engine().candlesFeed().length()) return false;
    for (const auto& live : reason_->compositeConditions()) {
      if (live && live->id() == compositeId) return live->checkAt(at);
    }
    return false;
  };
  // The rows are built again only when what they show changes; a met flag that flips restyles its
  // row in place.
  if (shape == shape_ && stored == lastStored_) {
    for (auto& [id, tile, mark, shown] : metRows_) {
      const bool now = metOf(id);
      if (now == shown) continue;
      shown = now;
      static_cast<MetTile*>(tile)->setMet(now);
      static_cast<MetMark*>(mark)->setMet(now);
    }
    return;
  }
  lastStored_ = stored;
  if (n > 0) summary_->setText(qs(ConditionSummaryFormatter::formatReasonFromCompiled(reason, language)));
  shape_ = shape;
  metRows_.clear();
  while (auto* item = rows_->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  int index = 0;
  for (const auto& composite : stored) {
    auto* line = new QWidget(this);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    const std::string summary = ConditionSummaryFormatter::formatComposite(composite, language);
    auto* tile = new MetTile(line);
    tile->setObjectName(QStringLiteral("compositeCard_%1_%2").arg(row).arg(index));
    tile->setText((summary.empty() || summary == composite.name() ? QString() : qs(summary) + QStringLiteral("\n")) +
                  qs(getLocalizedConditionName(composite.name(), nullptr, language)));
    const bool met = metOf(composite.id());
    tile->setToolTip(qs(getLocalizedConditionName(composite.name(), nullptr, language)));
    bpShrinkable({tile});
    const std::string compositeId = composite.id();
    connect(tile, &QPushButton::clicked, this, [this, compositeId] {
      if (panel_.host().editComposite) panel_.host().editComposite(reasonId_, compositeId);
    });
    lineRow->addWidget(tile, 1);
    auto* mark = new MetMark(line);
    mark->setObjectName(QStringLiteral("compositeMet_%1_%2").arg(row).arg(index));
    tile->setMet(met);
    mark->setMet(met);
    metRows_.emplace_back(composite.id(), tile, mark, met);
    lineRow->addWidget(mark);
    new MetMarkFit(line, mark);
    if (editMode) {
      // The mouse's stand-ins for the row's swipes: copy to close, delete.
      auto* copy = new QPushButton(QStringLiteral("+"), line);
      copy->setObjectName(QStringLiteral("copyToClose_%1_%2").arg(row).arg(index));
      copy->setToolTip(bpT(kBpAddToClose, language));
      copy->setFixedSize(32, 32);
      copy->setStyleSheet(QStringLiteral("padding: 0px; color: #22c55e; font-weight: 700;"));
      auto* drop = new QPushButton(QStringLiteral("\u2715"), line);
      drop->setObjectName(QStringLiteral("deleteComposite_%1_%2").arg(row).arg(index));
      drop->setToolTip(bpT(kBpDelete, language));
      drop->setFixedSize(32, 32);
      drop->setStyleSheet(QStringLiteral("padding: 0px; color: #ef4444; font-weight: 700;"));
      lineRow->addWidget(copy);
      lineRow->addWidget(drop);
      // The row's swipes as drags: towards the start deletes, towards the end copies to close.
      installRowSwipe(tile, line, [drop] { drop->click(); }, [copy] { copy->click(); });
      connect(copy, &QPushButton::clicked, this, [this, composite] {
        const Language l = panel_.actionContext().language;
        confirm(bpT(kBpAddToClose, l), bpT(kBpAddToCloseText, l), bpT(kBpAddToClose, l), [this, composite] {
          if (!reason_) return;
          showCopyToCloseAction(panel_.strategyId(), panel_.actionContext(), composite, reason_->category(),
                                panel_.container(), panel_.engine());
        });
      });
      connect(drop, &QPushButton::clicked, this, [this, composite] {
        const Language l = panel_.actionContext().language;
        confirm(bpT(kBpDeleteComposite, l) + qs(composite.name()), bpT(kBpDeleteCompositeText, l), bpT(kBpDelete, l), [this, composite] {
          showDeleteCompositeAction(panel_.strategyId(), panel_.actionContext(), reasonId_, composite.id(),
                                    panel_.container(), panel_.engine());
        });
      });
    }
    rows_->addWidget(line);
    ++index;
  }
}

}  // namespace zedevid
