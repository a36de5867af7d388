/*
 * Builds a strip or row of chart drawing buttons and keeps their look in step with a model handed
 * in from outside. The constructor creates the buttons once, with the axis deciding direction,
 * sizes and whether a close button exists. Their click handlers read the callbacks from the stored
 * model at press time, so showModel can swap callbacks without reconnecting anything. Until the
 * first showModel call the buttons have no tooltips and a press does nothing, because the stored
 * callbacks are empty. A press changes no state here; a new highlight or enabled state arrives
 * with the next model.
 */
#include "app/features/chart/presentation/chart_drawing_toolbar.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include "app/core/widgets/qt_text.h"

namespace zedevid {
namespace {

using DrawingTool = ChartCanvas::Tool;

inline constexpr Tr kDrawingClose{"Close Drawings", "Fermer les dessins", "Закрыть инструменты рисования"};
// Texts with a Long and a Short form are picked by axis in showModel: Long for the vertical strip,
// Short for the horizontal row.
inline constexpr Tr kDrawingTrendLong{"Draw Trend Line", "Tracer une ligne de tendance", "Нарисовать линию тренда"};
inline constexpr Tr kDrawingTrendShort{"Trend Line", "Ligne de tendance", "Линия тренда"};
inline constexpr Tr kDrawingFib{"Fib Retracement", "Retracement de Fibonacci", "Коррекция по Фибоначчи"};
inline constexpr Tr kDrawingHorizontal{"Horizontal Line", "Ligne horizontale", "Горизонтальная линия"};
inline constexpr Tr kDrawingRectangle{"Rectangle", "Rectangle", "Прямоугольник"};
inline constexpr Tr kDrawingRegression{"Regression Channel", "Canal de régression", "Канал регрессии"};
inline constexpr Tr kDrawingMeasure{"Measure", "Mesurer", "Линейка"};
inline constexpr Tr kDrawingVolumeProfile{"Volume Profile (POC & Value Area)", "Profil de volume (POC & zone de valeur)",
                                   "Профиль объема (POC и зона стоимости)"};
inline constexpr Tr kDrawingDom{"DOM (Depth of Market)", "DOM (Profondeur du marché)", "Глубина рынка (DOM)"};
// This system's shortcuts are Ctrl+Z and Ctrl+Shift+Z.
inline constexpr Tr kDrawingUndoLong{"Undo (Ctrl+Z)", "Annuler (Ctrl+Z)", "Отменить (Ctrl+Z)"};
inline constexpr Tr kDrawingUndoShort{"Undo", "Annuler", "Отменить"};
inline constexpr Tr kDrawingRedoLong{"Redo (Ctrl+Shift+Z)", "Rétablir (Ctrl+Shift+Z)", "Повторить (Ctrl+Shift+Z)"};
inline constexpr Tr kDrawingRedoShort{"Redo", "Rétablir", "Повторить"};
inline constexpr Tr kDrawingDeleteSelected{"Delete Selected", "Supprimer la sélection", "Удалить выбранное"};
inline constexpr Tr kDrawingDeleteAllLong{"Delete All Annotations", "Supprimer toutes les annotations", "Удалить все аннотации"};
inline constexpr Tr kDrawingDeleteAllShort{"Delete All", "Tout supprimer", "Удалить все"};

// One drawing button: the tool its press reports, the Qt object name it is found by, and the
// character on its face.
struct DrawingToolEntry {
  DrawingTool tool;
  const char* name;
  // UTF-8 text, since the characters are outside Latin-1; it has to be decoded with fromUtf8,
  // unlike name, which button() reads as Latin-1.
  const char* glyph;
};
// In the toolbar's order.
constexpr DrawingToolEntry kDrawingTools[] = {{DrawingTool::trendLine, "drawingToolTrendLine", "╱"},
                                {DrawingTool::fibonacciRetracement, "drawingToolFibonacci", "≡"},
                                {DrawingTool::horizontalLine, "drawingToolHorizontalLine", "―"},
                                {DrawingTool::rectangle, "drawingToolRectangle", "▭"},
                                {DrawingTool::regressionChannel, "drawingToolRegressionChannel", "⫽"},
                                {DrawingTool::measure, "drawingToolMeasure", "⇕"}};

}  // namespace

BrokerWorkspaceDrawingToolbar::BrokerWorkspaceDrawingToolbar(Qt::Orientation axis, QWidget* parent)
    : QFrame(parent), axis_(axis) {
  const bool vertical = axis == Qt::Vertical;
  // The style sheets at the end of the constructor select by these names, so renaming one here
  // alone would lose the background and border.
  setObjectName(vertical ? QStringLiteral("drawingToolbarVertical") : QStringLiteral("drawingToolbarHorizontal"));
  auto* outer = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
  outer->setContentsMargins(vertical ? 0 : 6, vertical ? 0 : 3, vertical ? 0 : 6, vertical ? 0 : 3);
  // Scrolls when the window has less room than its buttons.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content widget fill the viewport when there is room to spare; the scroll bar appears
  // only once the buttons need more than that.
  scroll->setWidgetResizable(true);
  // Scrolling is allowed along the toolbar's own axis only; the other direction has a fixed size.
  scroll->setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("background:transparent;"));
  auto* content = new QWidget(scroll);
  auto* row = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, content);
  row->setContentsMargins(vertical ? 4 : 0, vertical ? 8 : 0, vertical ? 4 : 0, vertical ? 8 : 0);
  row->setSpacing(2);
  // A divider runs across the toolbar's direction: a horizontal line in the strip, a vertical one
  // in the row.
  auto divider = [&] {
    auto* line = new QFrame(content);
    line->setFrameShape(vertical ? QFrame::HLine : QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color:#334155;"));
    row->addWidget(line);
  };
  // Moves the button from the toolbar, where button() parents it, into the scrolled content, and
  // hands it back so that creation and assignment fit on one line.
  auto add = [&](QToolButton* b) {
    b->setParent(content);
    row->addWidget(b, 0, vertical ? Qt::AlignHCenter : Qt::AlignVCenter);
    return b;
  };
  // The vertical strip has no close button, so close_ stays null there and must be checked before
  // use.
  if (!vertical) {
    close_ = add(button("drawingToolbarClose"));
    close_->setText(QStringLiteral("×"));
    connect(close_, &QToolButton::clicked, this, [this] {
      if (model_.onClose) model_.onClose();
    });
    divider();
  }
  for (const auto& entry : kDrawingTools) {
    QToolButton* b = add(button(entry.name));
    b->setText(QString::fromUtf8(entry.glyph));
    // Copied to a local so the handler captures the tool by value and doesn't refer to the loop's
    // entry after the constructor ends.
    const DrawingTool tool = entry.tool;
    connect(b, &QToolButton::clicked, this, [this, tool] {
      if (model_.onTool) model_.onTool(tool);
    });
    // Pushed in table order: showModel relies on tools_[i] belonging to kDrawingTools[i].
    tools_.push_back(b);
  }
  divider();
  volumeProfile_ = add(button("drawingToolbarVolumeProfile"));
  volumeProfile_->setText(QStringLiteral("▤"));
  connect(volumeProfile_, &QToolButton::clicked, this, [this] {
    if (model_.onVolumeProfile) model_.onVolumeProfile();
  });
  dom_ = add(button("drawingToolbarDom"));
  dom_->setText(QStringLiteral("☰"));
  connect(dom_, &QToolButton::clicked, this, [this] {
    if (model_.onDom) model_.onDom();
  });
  divider();
  undo_ = add(button("drawingToolbarUndo"));
  undo_->setText(QStringLiteral("↶"));
  connect(undo_, &QToolButton::clicked, this, [this] {
    if (model_.onUndo) model_.onUndo();
  });
  redo_ = add(button("drawingToolbarRedo"));
  redo_->setText(QStringLiteral("↷"));
  connect(redo_, &QToolButton::clicked, this, [this] {
    if (model_.onRedo) model_.onRedo();
  });
  divider();
  deleteSelected_ = add(button("drawingToolbarDeleteSelected"));
  deleteSelected_->setText(QStringLiteral("⌫"));
  connect(deleteSelected_, &QToolButton::clicked, this, [this] {
    if (model_.onDeleteSelected) model_.onDeleteSelected();
  });
  deleteAll_ = add(button("drawingToolbarDeleteAll"));
  deleteAll_->setText(QStringLiteral("🗑"));
  connect(deleteAll_, &QToolButton::clicked, this, [this] {
    if (model_.onDeleteAll) model_.onDeleteAll();
  });
  // Takes up the spare length, so the buttons stay packed at the start instead of spreading out.
  row->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  if (vertical) {
    setFixedWidth(48);
    // Selecting by object name keeps the border on this frame; a bare rule would reach the child
    // widgets too.
    setStyleSheet(QStringLiteral("QFrame#drawingToolbarVertical{background:#0F172A;border-right:1px solid #334155;}"));
  } else {
    setFixedHeight(46);
    // The radius is half the fixed height of 46, which gives the row fully rounded ends.
    setStyleSheet(QStringLiteral("QFrame#drawingToolbarHorizontal{background:rgba(15,23,42,0.95);border:1px solid rgba(51,65,85,0.8);"
                                 "border-radius:23px;}"));
  }
}

// Makes an unplaced button sized for the axis: 36 by 32 in the strip, 30 by 30 in the row. It
// reads axis_, which the initializer list has set before the constructor body calls this.
QToolButton* BrokerWorkspaceDrawingToolbar::button(const char* name) {
  auto* b = new QToolButton(this);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoRaise(true);
  b->setFixedSize(axis_ == Qt::Vertical ? QSize(36, 32) : QSize(30, 30));
  return b;
}

void BrokerWorkspaceDrawingToolbar::showModel(const DrawingToolbarModel& model, Language l) {
  // Replaces the callbacks that the click handlers read, so from here on presses go to the new
  // model.
  model_ = model;
  const bool vertical = axis_ == Qt::Vertical;
  // Colours the glyph by highlight; the disabled rule overrides either colour, so a greyed button
  // looks the same whether highlighted or not.
  auto look = [](QToolButton* b, bool highlighted) {
    b->setProperty("highlighted", highlighted);
    b->setStyleSheet(QStringLiteral("QToolButton{color:%1;font-size:%2px;} QToolButton:disabled{color:#475569;}")
                         .arg(highlighted ? QStringLiteral("#A855F7") : QStringLiteral("#CBD5E1"))
                         .arg(16));
  };
  // Same order and length as kDrawingTools. A tool added to that table needs a tooltip here as
  // well, or the loop below would read past the end of this array.
  const Tr* tips[] = {vertical ? &kDrawingTrendLong : &kDrawingTrendShort, &kDrawingFib, &kDrawingHorizontal, &kDrawingRectangle, &kDrawingRegression, &kDrawingMeasure};
  for (std::size_t i = 0; i < tools_.size(); ++i) {
    tools_[i]->setToolTip(qs(tips[i]->in(l)));
    // At most one tool matches; with Tool::none nothing is highlighted, as the table has no entry
    // for it.
    look(tools_[i], kDrawingTools[i].tool == model.activeTool);
  }
  if (close_ != nullptr) {
    close_->setToolTip(qs(kDrawingClose.in(l)));
    look(close_, false);
  }
  volumeProfile_->setToolTip(qs(kDrawingVolumeProfile.in(l)));
  look(volumeProfile_, model.volumeProfileVisible);
  dom_->setToolTip(qs(kDrawingDom.in(l)));
  look(dom_, model.domVisible);
  // These two switches are optional: a model without the callback hides the button altogether,
  // whereas undo, redo and the delete buttons stay visible and are only disabled.
  volumeProfile_->setVisible(static_cast<bool>(model.onVolumeProfile));
  dom_->setVisible(static_cast<bool>(model.onDom));
  undo_->setToolTip(qs((vertical ? kDrawingUndoLong : kDrawingUndoShort).in(l)));
  redo_->setToolTip(qs((vertical ? kDrawingRedoLong : kDrawingRedoShort).in(l)));
  deleteSelected_->setToolTip(qs(kDrawingDeleteSelected.in(l)));
  deleteAll_->setToolTip(qs((vertical ? kDrawingDeleteAllLong : kDrawingDeleteAllShort).in(l)));
  for (auto* b : {undo_, redo_, deleteSelected_, deleteAll_}) look(b, false);
  // Enabling follows the model's flags alone, not whether a callback is set; a press with an empty
  // callback is ignored by the handler.
  undo_->setEnabled(model.canUndo);
  redo_->setEnabled(model.canRedo);
  deleteSelected_->setEnabled(model.hasSelection);
  deleteAll_->setEnabled(model.hasAnnotations);
}

}  // namespace zedevid
