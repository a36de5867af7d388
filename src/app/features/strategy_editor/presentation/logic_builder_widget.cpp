/*
 * Builds one composite condition as a row of blocks that can be clicked, dragged and dropped. User
 * actions change the row through model_ and then call render(), which rebuilds the block widgets
 * from model_.row() and finishes with renderTexts() for captions, summary, validation state and
 * colours. Token buttons and drops on the expression area meet in appendToken(); block drags carry
 * a block id, and the widget that accepts the drag decides whether the block is reordered, stays
 * or is deleted. Block widgets last just until the next render(), so code that can trigger one
 * must not rely on them afterwards.
 */
#include "app/features/strategy_editor/presentation/logic_builder_widget.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

namespace {

// A language other than French or Russian gets the English text. The literals hold accented and
// Cyrillic letters, so they are read as UTF-8.
QString lbText(Language l, const char* en, const char* fr, const char* ru) {
  return QString::fromUtf8(l == Language::fr ? fr : l == Language::ru ? ru : en);
}

// Drops the alpha byte and pads to six hex digits, since a shorter number would not be the same
// colour in a style sheet: 0xFF00A1B2 becomes #00a1b2.
QString cssColor(Argb argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')); }

// Lays its items out left to right, wrapping onto new lines.
class LogicFlowLayout : public QLayout {
 public:
  // The margin of 8 is repeated as a plain number in arrange() and, as 16 for both sides, in
  // minimumSize(); change them together.
  explicit LogicFlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(8, 8, 8, 8); }
  // A layout owns its items, so they are deleted here. The widgets inside them belong to their
  // parent widget and are not touched.
  ~LogicFlowLayout() override {
    while (auto* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int i) const override { return i >= 0 && i < count() ? items_[i] : nullptr; }
  // Hands the item to the caller, who must delete it. An index out of range gives nullptr, which
  // is what ends the takeAt(0) loops in the destructor and in LogicBuilderWidget::render().
  QLayoutItem* takeAt(int i) override {
    if (i < 0 || i >= count()) return nullptr;
    QLayoutItem* item = items_[i];
    items_.erase(items_.begin() + i);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A dry run of arrange(): it measures the height the wrapped lines need at this width without
  // moving any item.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }
  QSize sizeHint() const override { return minimumSize(); }
  // Wide enough for the widest single item, because wrapping can put each on its own line. One
  // item of 90 by 30 gives 106 by 76: the height starts from 60 and both margins are added.
  QSize minimumSize() const override {
    QSize size(0, 60);
    for (auto* item : items_) size = size.expandedTo(item->minimumSize());
    return size + QSize(16, 16);
  }

 private:
  // Measures and places with the same walk, so the height reported by heightForWidth() matches
  // what setGeometry() does. The result counts from the top of rect, includes both margins and is
  // at least 60, which keeps an empty row tall enough to drop on.
  int arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.adjusted(8, 8, -8, -8);
    int x = area.x(), y = area.y(), line = 0;
    for (auto* item : items_) {
      const QSize hint = item->sizeHint();
      // line > 0 means the current line already holds an item with height, so an item wider than
      // the area stays at the start of its line instead of wrapping again. At width 200 the area
      // ends at x 191: a first item 90 wide sits at 8, the second would span 104 to 194 and moves
      // to the next line, at y 44 if the first is 30 high.
      if (x + hint.width() > area.right() && line > 0) {
        x = area.x();
        y += line + 6;
        line = 0;
      }
      if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
      x += hint.width() + 6;
      line = std::max(line, hint.height());
    }
    return std::max(60, y + line - rect.y() + 8);
  }
  std::vector<QLayoutItem*> items_;
};

// key is what a click or a drag passes to appendToken(); objectName names the button, and the last
// three fields are its captions by language.
struct PanelToken {
  const char* key;
  const char* objectName;
  const char* en;
  const char* fr;
  const char* ru;
};
// The order is the panel order. The constructor cuts this table into rows and renderTexts()
// matches captions to buttons by index, so adding or removing an entry also means changing the row
// counts in the constructor.
constexpr PanelToken kPanelTokens[] = {
    {"(", "logicTokenOpen", "(", "(", "("},
    {")", "logicTokenClose", ")", ")", ")"},
    {"AND", "logicTokenAnd", "AND", "AND", "AND"},
    {"OR", "logicTokenOr", "OR", "OR", "OR"},
    {"compare", "logicTokenCompare", "Compare", "Comparer", "Сравнить"},
    {"timeSlot", "logicTokenTimeSlot", "Time Slot", "Créneau horaire", "Временной слот"},
    {"random", "logicTokenRandom", "Random", "Aléatoire", "Случайно"},
    {"timePassed", "logicTokenTimePassed", "Time Passed", "Temps écoulé", "Прошедшее время"},
    {"positionState", "logicTokenPositionState", "Position State", "État de la position", "Состояние позиции"},
    {"composite", "logicTokenComposite", "Composite", "Composite", "Составное"},
};

// Turns a panel key into a new condition with its starting parameters. An empty result is not an
// error: appendToken() takes it to mean that the key is an operator or a bracket.
std::optional<AtomicConditionsString> startingCondition(const std::string& key) {
  auto make = [](const char* name, ConditionParams params) {
    AtomicConditionsString::Fields f;
    f.name = name;
    f.params = std::move(params);
    // Left unset rather than false; LogicBlockWidget reads an unset value as not inverted.
    f.isOpposite = std::nullopt;
    return AtomicConditionsString(std::move(f));
  };
  if (key == "compare") return make("CompareValuesCondition", {});
  if (key == "timeSlot") return make("IsInSelectedTime", {});
  if (key == "random") return make("RandomCondition", {{"ratio", "0.5"}});
  if (key == "timePassed") return make("CandleXTimePassed", {});
  if (key == "positionState") return make("CurrentDealDirectionIs", {{"direction", "BUY"}});
  if (key == "composite") return make("CompositeConditionIsMet", {});
  return std::nullopt;
}

// The first non-empty source wins: the operator itself, the custom label, the autoLabel parameter,
// then the localized condition name. Just the last one follows the language, so a block with a
// label keeps its text when the language changes.
QString blockText(const Block& block, Language language) {
  const AtomicConditionsString* c = block.condition();
  if (!c) return qs(block.operatorValue());
  if (c->customLabel() && !c->customLabel()->empty()) return qs(*c->customLabel());
  if (c->params()) {
    if (const std::string* label = c->params()->find("autoLabel"); label && !label->empty()) return qs(*label);
  }
  return qs(getLocalizedConditionName(c->name(), c->params() ? &*c->params() : nullptr, language));
}

// A panel button that also drags its token.
class LogicTokenButton : public QPushButton {
 public:
  LogicTokenButton(std::string token, QWidget* parent) : QPushButton(parent), token_(std::move(token)) {
    setMinimumHeight(50);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) pressAt_ = event->position().toPoint();
    QPushButton::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A press becomes a drag once the pointer has moved the platform's drag distance from
    // pressAt_; below that, the move goes to QPushButton and the press can still end as a click.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
      // Releases the pressed look before the drag takes over the mouse; otherwise the button could
      // stay down.
      setDown(false);
      auto* drag = new QDrag(this);
      auto* mime = new QMimeData;
      mime->setData(QLatin1String(kLogicTokenMime), QByteArray::fromStdString(token_));
      drag->setMimeData(mime);
      drag->setPixmap(grab().scaledToWidth(100));
      // Blocks until the drag ends. The drop may re-render the blocks meanwhile, but the panel
      // buttons are not rebuilt, so this button is still there afterwards.
      drag->exec(Qt::CopyAction);
      return;
    }
    QPushButton::mouseMoveEvent(event);
  }

 private:
  std::string token_;
  QPoint pressAt_;
};

}  // namespace

// The row of blocks; a drop zone for tokens, and for blocks on its free part (they stay).
class LogicExpressionArea : public QFrame {
 public:
  // The layout installed here has no member of its own; render() reaches it through layout(). No
  // highlight is set at this point because that calls owner_->renderTexts(), whose labels are
  // still being created.
  explicit LogicExpressionArea(LogicBuilderWidget* owner) : QFrame(owner), owner_(owner) {
    setObjectName("logicBuilderExpression");
    setAcceptDrops(true);
    setMinimumHeight(60);
    new LogicFlowLayout(this);
  }
  // Stores the state as a property and lets renderTexts() build the border from it, so the
  // highlight and the theme colours come from one style sheet.
  void setHighlighted(bool on) {
    setProperty("dropTarget", on);
    owner_->renderTexts();
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    // Blocks are accepted here as well as tokens. If they were not, the drag would pass up to the
    // builder, whose drop deletes the block.
    if (event->mimeData()->hasFormat(QLatin1String(kLogicTokenMime)) || event->mimeData()->hasFormat(QLatin1String(kLogicBlockMime))) {
      event->acceptProposedAction();
      setHighlighted(true);
    }
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { setHighlighted(false); }
  void dropEvent(QDropEvent* event) override {
    // Leaving and dropping are separate events, so the highlight has to be cleared in both.
    setHighlighted(false);
    if (event->mimeData()->hasFormat(QLatin1String(kLogicTokenMime))) {
      event->acceptProposedAction();
      owner_->appendToken(event->mimeData()->data(QLatin1String(kLogicTokenMime)).toStdString());
    } else if (event->mimeData()->hasFormat(QLatin1String(kLogicBlockMime))) {
      event->acceptProposedAction();  // inside the area: the block stays where it was
    }
  }

 private:
  LogicBuilderWidget* owner_;
};

// One block: its text (tap to edit, drag to move) and a close mark.
class LogicBlockWidget : public QFrame {
 public:
  // Created without a parent; render() puts it into the area. The owner is therefore passed and
  // kept separately, and the block is remembered by id rather than by its index, which changes as
  // the row does.
  LogicBlockWidget(LogicBuilderWidget* owner, const Block& block, int index, Language language, const AppThemeStyle* style)
      : QFrame(nullptr), owner_(owner), id_(block.id()) {
    setObjectName(QStringLiteral("logicBlock_%1").arg(index));
    setAcceptDrops(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(2);
    text_ = new QPushButton(blockText(block, language), this);
    text_->setObjectName(QStringLiteral("logicBlockText_%1").arg(index));
    text_->setFlat(true);
    // The button covers the text, so mouse events go to it and not to this frame. The filter lets
    // the frame see them and start a drag, while plain clicks still work.
    text_->installEventFilter(this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("logicBlockClose_%1").arg(index));
    close->setText(QStringLiteral("\u00d7"));
    close->setAutoRaise(true);
    row->addWidget(text_);
    row->addWidget(close);
    const bool atomic = block.type() == BlockType::atomicCondition;
    // The && also guards the access: an operator block has no condition to read.
    const bool inverted = atomic && block.condition()->isOpposite().value_or(false);
    const bool logical = !atomic && (block.operatorValue() == "AND" || block.operatorValue() == "OR");
    // Brackets keep the transparent stripe, as does everything when there is no style. Conditions
    // get the primary colour, or the error colour when inverted; AND and OR get the secondary one.
    QString stripe = QStringLiteral("transparent");
    if (style) {
      if (atomic) stripe = cssColor(inverted ? style->error : style->primary);
      else if (logical) stripe = cssColor(style->secondary);
      if (inverted) close->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(style->error)));
    }
    // The selector names this object, so the border does not spread to the text button and the
    // close mark inside it. The string is kept because the drag highlight is appended to it and
    // later removed by setting it again.
    baseStyle_ = QStringLiteral("#%1 { border: 1px solid rgba(128,128,128,90); border-left: 4px solid %2; border-radius: 6px; }")
                     .arg(objectName(), stripe);
    setStyleSheet(baseStyle_);
    // tapBlock() may re-render and so retire this very widget while its slot is running; render()
    // uses deleteLater() for that reason.
    connect(text_, &QPushButton::clicked, this, [this] { owner_->tapBlock(id_); });
    connect(close, &QToolButton::clicked, this, [this] { owner_->model_.deleteBlock(id_), owner_->render(); });
  }

 protected:
  // Presses are recorded and passed on, so the button still reacts to them. Just the move that
  // starts a drag is consumed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == text_ && event->type() == QEvent::MouseButtonPress) {
      pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (watched == text_ && event->type() == QEvent::MouseMove) {
      auto* move = static_cast<QMouseEvent*>(event);
      if ((move->buttons() & Qt::LeftButton) &&
          (move->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        text_->setDown(false);
        owner_->startBlockDrag(id_, this);
        return true;
      }
    }
    return QFrame::eventFilter(watched, event);
  }
  // Takes other blocks as a reorder target. A token is left unaccepted, so it goes on to the
  // expression area and is appended at the end of the normal token path.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasFormat(QLatin1String(kLogicBlockMime))) return;
    if (event->mimeData()->data(QLatin1String(kLogicBlockMime)).toStdString() == id_) return;  // itself: the area decides
    event->acceptProposedAction();
    setStyleSheet(baseStyle_ + QStringLiteral("#%1 { border-color: palette(highlight); }").arg(objectName()));
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { setStyleSheet(baseStyle_); }
  void dropEvent(QDropEvent* event) override {
    setStyleSheet(baseStyle_);
    if (!event->mimeData()->hasFormat(QLatin1String(kLogicBlockMime))) return;
    const std::string dragged = event->mimeData()->data(QLatin1String(kLogicBlockMime)).toStdString();
    event->acceptProposedAction();
    // The owner and both ids are copied into locals, so the queued call reads no member of this
    // widget, which may be gone by then.
    LogicBuilderWidget* owner = owner_;
    const std::string target = id_;
    // Re-rendering deletes this widget: leave it first.
    QMetaObject::invokeMethod(owner, [owner, dragged, target] {
      owner->model_.reorder(dragged, target);
      owner->render();
    }, Qt::QueuedConnection);
  }

 private:
  LogicBuilderWidget* owner_;
  std::string id_;
  QPushButton* text_;
  QString baseStyle_;
  QPoint pressAt_;
};

// The keys in panel order, each of them a valid argument for appendToken().
std::vector<std::string> LogicBuilderWidget::panelTokens() {
  std::vector<std::string> out;
  for (const auto& t : kPanelTokens) out.push_back(t.key);
  return out;
}

// model_ is set up in the initializer list because the name field below already reads the
// composite from it. render() comes last, since it touches all the labels and buttons made here.
LogicBuilderWidget::LogicBuilderWidget(const TradeController* engine, CompositeConditionString composite,
                                       std::function<void(const CompositeConditionString&)> changed,
                                       LogicBuilderDialogs dialogs, QWidget* parent)
    : Screen(parent), engine_(engine), model_(std::move(composite), std::move(changed)), dialogs_(std::move(dialogs)) {
  setObjectName("logicBuilder");
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  nameLabel_ = new QLabel(this);
  name_ = new QLineEdit(qs(model_.composite().name()), this);
  name_->setObjectName("logicBuilderName");
  // textEdited fires for typing but not for setText(), so the places that set the name from code
  // do not send it back to the model as a rename. The texts alone are refreshed: no block shows
  // the composite's name.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    model_.rename(toStd(text));
    renderTexts();
  });
  column->addWidget(nameLabel_);
  column->addWidget(name_);

  auto* actions = new QHBoxLayout;
  actions->addStretch();
  templates_ = new QPushButton(this);
  templates_->setObjectName("logicBuilderTemplates");
  settings_ = new QPushButton(this);
  settings_->setObjectName("logicBuilderSettings");
  connect(templates_, &QPushButton::clicked, this, [this] { applyTemplate(); });
  connect(settings_, &QPushButton::clicked, this, [this] { applySettings(); });
  actions->addWidget(templates_);
  actions->addWidget(settings_);
  column->addLayout(actions);

  preview_ = new QFrame(this);
  preview_->setObjectName("logicBuilderPreview");
  auto* previewColumn = new QVBoxLayout(preview_);
  auto* header = new QHBoxLayout;
  previewHeader_ = new QLabel(preview_);
  badge_ = new QLabel(preview_);
  badge_->setObjectName("logicBuilderBadge");
  header->addWidget(previewHeader_);
  header->addStretch();
  header->addWidget(badge_);
  previewColumn->addLayout(header);
  summary_ = new QLabel(preview_);
  summary_->setObjectName("logicBuilderSummary");
  summary_->setWordWrap(true);
  message_ = new QLabel(preview_);
  message_->setObjectName("logicBuilderMessage");
  message_->setWordWrap(true);
  previewColumn->addWidget(summary_);
  previewColumn->addWidget(message_);
  column->addWidget(preview_);

  explanation_ = new QLabel(this);
  explanation_->setWordWrap(true);
  column->addWidget(explanation_);
  area_ = new LogicExpressionArea(this);
  emptyHint_ = new QLabel(this);
  emptyHint_->setObjectName("logicBuilderEmptyHint");
  emptyHint_->setAlignment(Qt::AlignCenter);
  column->addWidget(area_);
  column->addWidget(emptyHint_);

  auto* grid = new QVBoxLayout;
  // The counts must add up to the size of kPanelTokens, here 10. A larger sum would read past the
  // table, a smaller one would leave tokens without a button. The rows hold brackets and
  // operators, then compare to random, then timePassed to composite.
  const int rows[] = {4, 3, 3};
  int next = 0;
  for (int count : rows) {
    auto* line = new QHBoxLayout;
    for (int i = 0; i < count; ++i, ++next) {
      const PanelToken& token = kPanelTokens[next];
      auto* button = new LogicTokenButton(token.key, this);
      button->setObjectName(token.objectName);
      const std::string key = token.key;
      connect(button, &QPushButton::clicked, this, [this, key] { appendToken(key); });
      line->addWidget(button);
      // Pushed in table order, which is what lets renderTexts() use one index for both.
      tokenButtons_.push_back(button);
    }
    grid->addLayout(line);
  }
  auto* last = new QHBoxLayout;
  addCondition_ = new QPushButton(this);
  addCondition_->setObjectName("logicBuilderAddCondition");
  addCondition_->setMinimumHeight(50);
  del_ = new QPushButton(this);
  del_->setObjectName("logicBuilderDel");
  del_->setMinimumHeight(50);
  clearAll_ = new QPushButton(QStringLiteral("\u2715"), this);
  clearAll_->setObjectName("logicBuilderClearAll");
  clearAll_->setMinimumHeight(50);
  connect(addCondition_, &QPushButton::clicked, this, [this] { addCondition(); });
  connect(del_, &QPushButton::clicked, this, [this] {
    model_.removeLast();
    render();
  });
  connect(clearAll_, &QPushButton::clicked, this, [this] {
    model_.clearAll();
    render();
  });
  last->addWidget(addCondition_, 3);
  last->addWidget(del_, 1);
  last->addWidget(clearAll_);
  grid->addLayout(last);
  column->addLayout(grid);
  column->addStretch();
  render();
}

// Needs the full render(), not just the texts: blocks take their language and stripe colour when
// they are constructed. The style pointer is kept and read again at later refreshes, so the style
// must outlive its use here.
void LogicBuilderWidget::applyContext(const ScreenContext& context) {
  context_ = context;
  render();
}

// When the model returns false, neither the field nor the blocks are rebuilt. The name is set just
// when it differs, because setText() would move the cursor to the end while the user is typing.
void LogicBuilderWidget::setComposite(const CompositeConditionString& composite) {
  if (!model_.setComposite(composite)) return;
  if (name_->text() != qs(composite.name())) name_->setText(qs(composite.name()));
  render();
}

// The shared entry for clicks and drops. "random" becomes a condition with ratio 0.5, while "AND"
// yields no condition and is passed to addOperator() as it is; so is a key the table does not
// know.
void LogicBuilderWidget::appendToken(const std::string& token) {
  if (auto condition = startingCondition(token)) {
    model_.addCondition(*condition);
  } else {
    model_.addOperator(token);
  }
  render();
}

void LogicBuilderWidget::tapBlock(const std::string& blockId) {
  const auto& row = model_.row();
  const auto it = std::find_if(row.begin(), row.end(), [&](const Block& b) { return b.id() == blockId; });
  // The id may no longer be in the row, and operators and brackets have nothing to edit; both
  // cases end here.
  if (it == row.end() || !it->condition()) return;
  // A copy, since the dialog runs before the result is written and must not depend on a reference
  // into the row. The write then finds the block by id again.
  const AtomicConditionsString condition = *it->condition();
  std::optional<AtomicConditionsString> result;
  // Comparisons have their own dialog. If editCompare is not set, the tap does nothing; it does
  // not fall back to editAtomic.
  if (condition.name() == "CompareValuesCondition") {
    if (dialogs_.editCompare) result = dialogs_.editCompare(this, condition);
  } else if (dialogs_.editAtomic) {
    result = dialogs_.editAtomic(this, condition, model_.composite().name());
  }
  // Empty when the dialog gave no result or no dialog was set; the model then stays unchanged.
  if (!result) return;
  model_.replaceCondition(blockId, *result);
  render();
}

void LogicBuilderWidget::addCondition() {
  // The dialogs are optional callbacks, and calling an empty std::function throws, so each one is
  // tested before use.
  if (!dialogs_.selectCondition) return;
  if (auto picked = dialogs_.selectCondition(this)) {
    model_.addCondition(*picked);
    render();
  }
}

void LogicBuilderWidget::applySettings() {
  if (!dialogs_.editSettings) return;
  if (auto result = dialogs_.editSettings(this, model_.composite())) {
    // Updates the field alone; the name reaches the model through applySettings() on the next
    // line, because setText() does not trigger the rename handler.
    if (name_->text() != qs(result->name())) name_->setText(qs(result->name()));
    model_.applySettings(*result);
    render();
  }
}

void LogicBuilderWidget::applyTemplate() {
  if (!dialogs_.pickTemplate) return;
  auto picked = dialogs_.pickTemplate(this, context_.language);
  if (!picked) return;
  std::vector<IndicatorSettings> indicators;
  // Without an engine the template is built from an empty indicator list.
  if (engine_) indicators = engine_->strategyIndicatorSettings();
  const TemplateBuild built = picked->build(indicators);
  // front() on an empty list is undefined, so a build without composites leaves the current
  // expression as it was. If there are several, the first is used.
  if (built.composites.empty()) return;
  model_.applyTemplate(built.composites.front());
  // Read back from the model after the template is applied, so the field shows the name the model
  // now holds.
  name_->setText(qs(model_.composite().name()));
  render();
}

// The payload is the block id, not its content. The action returned by exec() is not used: the
// widget that receives the drop changes the model, and a drop that no widget takes leaves the row
// alone.
void LogicBuilderWidget::startBlockDrag(const std::string& blockId, QWidget* source) {
  auto* drag = new QDrag(source);
  auto* mime = new QMimeData;
  mime->setData(QLatin1String(kLogicBlockMime), QByteArray::fromStdString(blockId));
  drag->setMimeData(mime);
  drag->setPixmap(source->grab());
  drag->exec(Qt::MoveAction);
}

// Accepts blocks but not tokens, so a token released outside the expression area adds nothing.
void LogicBuilderWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QLatin1String(kLogicBlockMime))) event->acceptProposedAction();
}

void LogicBuilderWidget::dropEvent(QDropEvent* event) {
  // Inside the builder, outside the expression area: the block goes.
  if (!event->mimeData()->hasFormat(QLatin1String(kLogicBlockMime))) return;
  event->acceptProposedAction();
  const std::string id = event->mimeData()->data(QLatin1String(kLogicBlockMime)).toStdString();
  // Queued so that the drop event finishes before render() takes down the block widget that is the
  // source of the drag. The id is captured by value for the same reason.
  QMetaObject::invokeMethod(this, [this, id] {
    model_.deleteBlock(id);
    render();
  }, Qt::QueuedConnection);
}

// Rebuilds the whole row instead of patching it, so order, indexes in object names, language and
// colours all match the model afterwards. Call it after a change to the row; renderTexts() is
// enough when the blocks stay the same.
void LogicBuilderWidget::render() {
  auto* layout = area_->layout();
  while (auto* item = layout->takeAt(0)) {
    // Out of the tree at once (a block may be running the slot that got here), deleted later.
    if (auto* w = item->widget()) {
      w->setParent(nullptr);
      w->deleteLater();
    }
    // The item is just the layout's wrapper around the widget. takeAt() gave up ownership, so it
    // is deleted here, apart from the widget.
    delete item;
  }
  const auto& row = model_.row();
  for (std::size_t i = 0; i < row.size(); ++i) {
    auto* block = new LogicBlockWidget(this, row[i], static_cast<int>(i), context_.language, context_.style);
    // The parent must be set before show(), because a widget shown without one opens as a window
    // of its own. show() is needed since a child added to a visible parent starts hidden.
    block->setParent(area_);
    layout->addWidget(block);
    block->show();
  }
  renderTexts();
}

// Refreshes everything except the block widgets, so it can run during a drag or while the name is
// being typed without replacing them.
void LogicBuilderWidget::renderTexts() {
  const Language l = context_.language;
  nameLabel_->setText(lbText(l, "Composite Condition Name", "Nom de la condition composite", "Название составного условия"));
  templates_->setText(lbText(l, "Templates", "Modèles", "Шаблоны"));
  settings_->setText(lbText(l, "Settings", "Paramètres", "Настройки"));
  previewHeader_->setText(lbText(l, "Triggers when:", "Se déclenche lorsque :", "Срабатывает при условии:"));
  explanation_->setText(lbText(l, "Build the logical expression by combining atomic conditions with logical operators.",
                               "Construisez l'expression logique en combinant des conditions atomiques et des opérateurs logiques.",
                               "Постройте логическое выражение, сочетая атомарные условия с логическими операторами."));
  emptyHint_->setText(lbText(l, "Press buttons to build logic", "Appuyez sur les boutons pour construire la logique",
                             "Нажимайте кнопки для построения логики"));
  addCondition_->setText(lbText(l, "Add Condition", "Ajouter une condition", "Добавить условие"));
  del_->setText(lbText(l, "Del", "Suppr", "Удал."));
  clearAll_->setToolTip(lbText(l, "Clear All", "Tout effacer", "Очистить все"));
  for (std::size_t i = 0; i < tokenButtons_.size(); ++i) {
    const PanelToken& t = kPanelTokens[i];
    tokenButtons_[i]->setText(lbText(l, t.en, t.fr, t.ru));
  }

  const auto& row = model_.row();
  const auto status = model_.validation().status;
  emptyHint_->setVisible(row.empty());
  clearAll_->setVisible(!row.empty());
  if (row.empty()) {
    summary_->setText(lbText(l, "Add conditions and logical operators below to build your rule.",
                             "Ajoutez des conditions et des opérateurs logiques ci-dessous pour construire votre règle.",
                             "Добавьте условия и логические операторы ниже, чтобы построить правило."));
  } else {
    summary_->setText(qs(ConditionSummaryFormatter::formatComposite(model_.composite(), l, ConditionSummaryFormatter::catalogueTitles(l))));
  }
  // The message needs both a faulty status and a text from the model; an empty or valid expression
  // hides the line.
  const bool faulty = status == ExpressionValidationStatus::incomplete || status == ExpressionValidationStatus::invalid;
  const auto& text = model_.validation().message;
  message_->setVisible(faulty && text.has_value());
  if (faulty && text) message_->setText(QStringLiteral("\u26a0 ") + qs(*text));
  // An empty row has no badge text, and a status other than empty or valid shows the incomplete
  // caption, so invalid expressions share it.
  badge_->setText(status == ExpressionValidationStatus::empty   ? QString()
                  : status == ExpressionValidationStatus::valid ? lbText(l, "Valid Rule", "Règle valide", "Корректное правило")
                                                                : lbText(l, "Incomplete Expression", "Expression incomplète",
                                                                         "Неполное выражение"));
  // Without a style this block is skipped, and the style sheets set earlier stay in place.
  if (const AppThemeStyle* s = context_.style) {
    const QString frame = status == ExpressionValidationStatus::empty   ? cssColor(s->outlineVariant)
                          : status == ExpressionValidationStatus::valid ? cssColor(s->primary)
                                                                        : cssColor(s->warning);
    // Bound to the object name so that the border stays on the frame; the labels inside would
    // otherwise inherit it.
    preview_->setStyleSheet(QStringLiteral("#logicBuilderPreview { border: 1px solid %1; border-radius: 8px; }").arg(frame));
    badge_->setStyleSheet(QStringLiteral("color: %1;").arg(status == ExpressionValidationStatus::valid ? cssColor(s->success)
                                                                                                       : cssColor(s->warning)));
    // Set by LogicExpressionArea::setHighlighted(). Before the first drag the property does not
    // exist and reads as false, which gives the dashed, unfilled frame.
    const bool target = area_->property("dropTarget").toBool();
    area_->setStyleSheet(QStringLiteral("#logicBuilderExpression { border: 1px %1 %2; border-radius: 8px; %3}")
                             .arg(target ? QStringLiteral("solid") : QStringLiteral("dashed"),
                                  cssColor(target ? s->primary : s->outlineVariant),
                                  target ? QStringLiteral("background: rgba(99,102,241,30); ") : QString()));
    del_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(s->error)));
    clearAll_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(s->error)));
  }
}

}  // namespace zedevid
