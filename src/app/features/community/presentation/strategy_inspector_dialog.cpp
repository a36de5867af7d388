/*
 * Builds the dialog that shows one strategy in two tabs, and the widget that draws its lineage as
 * a tree of buttons. The logic tab is filled by a subscription that rebuilds its column blocks
 * with each value, while the lineage tab creates its StrategyLineageWidget only when first opened.
 * That widget keeps the latest state of three reads (the strategy, its ancestors, its forks);
 * whichever changes, render() rebuilds the whole content from all three. place() then positions
 * the cards by hand, and paintEvent() draws the connectors behind them from the card counts.
 */
#include "app/features/community/presentation/strategy_inspector_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/domain/inspector_logic.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/domain/lineage_layout.h"
#include "app/features/community/presentation/community_actions.h"
#include "app/features/community/presentation/community_texts.h"
#include "app/features/community/presentation/community_widgets.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

namespace cmt = community_texts;
using namespace community_widgets;

namespace {


// Sizes in pixels. The widget has no layout, so place() and paintEvent() both work from these and
// must agree on the margin.
constexpr int kNodeWidth = 170;
constexpr int kNodeHeight = 80;
// Leaves 380 - 2 * 16 = 348 px inside the margins, which place() splits into bands of 104, 139 and
// 105 px. Each band must stay at least kNodeHeight tall, or a card reaches into the next one.
constexpr int kTreeHeight = 380;
constexpr int kMargin = 16;

// The card comes back without a position and hidden: a child added to a visible parent stays
// invisible until show(), so the caller has to move it and then show it.
QPushButton* nodeCard(const StrategyByMarket& strategy, bool current, QWidget* parent) {
  auto* node = new QPushButton(parent);
  node->setObjectName(current ? QStringLiteral("lineageCurrent") : QStringLiteral("lineageNode"));
  node->setProperty("strategyId", qs(strategy.id()));
  node->setFixedSize(kNodeWidth, kNodeHeight);
  node->setText(qs(strategy.name()) + QStringLiteral("\n") + qs(lineageMarketLabel(strategy.epic())) + QStringLiteral("   ") +
                qs(strategy.formattedTotalPnlPips()));
  node->setStyleSheet(current ? QStringLiteral("QPushButton { border: 2px solid #6366f1; border-radius: 10px; }")
                              : QStringLiteral("QPushButton { border: 1px solid #334155; border-radius: 10px; }"));
  return node;
}

// The texts of a Tr stand in the order English, French, Russian.
constexpr Tr kLogicTabTitle{"Verifiable Conditions & Logic", "Conditions et logique vérifiables", "Проверяемые условия и логика"};
constexpr Tr kLineageTabTitle{"Genealogy & Attribution (Forks)", "Généalogie et attribution (Forks)",
                              "Генеалогия и авторство (Форки)"};
constexpr Tr kLogicHeading{"Verifiable Algorithmic Logic", "Logique algorithmique vérifiable", "Проверяемая алгоритмическая логика"};
constexpr Tr kLogicSubtitle{"100% open and auditable: every trading condition and risk guard is public.",
                            "100 % ouverte et auditable : chaque condition de trading et protection des risques est publique.",
                            "100% открытость и аудит: каждое торговое условие и ограничение риска публичны."};

// A column's block: framed in its colour (buy green, sell red, close orange), its title, then its lines.
QWidget* logicColumnBlock(const InspectorLogicColumn& column, QWidget* parent) {
  // A bare "r, g, b" triple, so that the same text fits the frame's rgba(%1, 0.30) and the title's
  // rgb(%1). A category other than buy or sell takes the orange.
  const char* colour = column.category == ReasonCategory::buy    ? "34, 197, 94"
                       : column.category == ReasonCategory::sell ? "239, 68, 68"
                                                                 : "249, 115, 22";
  auto* block = new QFrame(parent);
  block->setObjectName(QStringLiteral("inspectorLogicColumn"));
  block->setProperty("category", qs(std::string(enumName(column.category))));
  // The id selector keeps the border on the frame itself; a rule without a selector would also
  // reach the labels inside it.
  block->setStyleSheet(QStringLiteral("#inspectorLogicColumn { border: 1px solid rgba(%1, 0.30); border-radius: 10px; }")
                           .arg(QString::fromLatin1(colour)));
  auto* layout = new QVBoxLayout(block);
  auto* title = roleLabel(TextStyle::overlineLabel, "inspectorLogicTitle", block);
  title->setText(qs(column.title));
  title->setStyleSheet(QStringLiteral("color: rgb(%1);").arg(QString::fromLatin1(colour)));
  title->setWordWrap(true);
  // An empty column still shows its lines, but as ordinary small text, since they are not
  // conditions to be read as code.
  auto* lines = roleLabel(column.empty ? TextStyle::bodySmall : TextStyle::codeText, "inspectorLogicLines", block);
  QStringList text;
  for (const std::string& line : column.lines) text << qs(line);
  lines->setText(text.join(QLatin1Char('\n')));
  lines->setWordWrap(true);
  lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(title);
  layout->addWidget(lines);
  return block;
}

// The dialog calls this once for each tab, because a widget can have only one parent and so one
// card cannot sit in both.
QWidget* lineageCard(const StrategyModel& strategy, Language language, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(QStringLiteral("lineageCard"));
  card->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(card);
  auto* badge = roleLabel(isOriginalBlueprint(strategy) ? TextStyle::badgePrimary : TextStyle::badgeInfo, "lineageBadge", card);
  badge->setText(qs(getLineageBadgeText(strategy, language)));
  auto* creator = roleLabel(TextStyle::labelSmall, "lineageCreator", card);
  creator->setText(tr3(cmt::kCreator, language) + qs(creatorCode(strategy)));
  row->addWidget(badge);
  row->addWidget(creator);
  // One user is not enough for this badge: a count of 1 leaves it out, 2 shows it.
  if (usingCount(strategy) > 1) {
    auto* prot = roleLabel(TextStyle::badgeSuccess, "lineageProtected", card);
    prot->setText(tr3(cmt::kProtected, language));
    prot->setToolTip(tr3(cmt::kProtectedTip, language));
    row->addWidget(prot);
  }
  row->addStretch(1);
  return card;
}

}  // namespace

// Each callback stores the whole async value, loading and failure included, and leaves the
// decision to render(), so the three reads may answer in any order. The callbacks hold `this`;
// subscriptions_ is the last member declared and is therefore destroyed first, before the values
// they write to.
StrategyLineageWidget::StrategyLineageWidget(CommunityActions& actions, std::string strategyId, Language language,
                                             QWidget* parent)
    : QWidget(parent), actions_(actions), strategyId_(std::move(strategyId)), language_(language) {
  setObjectName(QStringLiteral("lineageTree"));
  setFixedHeight(kTreeHeight);
  ProviderContainer& c = actions_.container();
  subscriptions_.push_back(c.listen(
      fullStrategyProvider(strategyId_),
      [this](const auto*, const AsyncValue<std::optional<StrategyByMarket>>& next) {
        strategy_ = next;
        render();
      },
      true));
  subscriptions_.push_back(c.listen(
      strategyAncestorsProvider(strategyId_),
      [this](const auto*, const AsyncValue<StrategyList>& next) {
        ancestors_ = next;
        render();
      },
      true));
  subscriptions_.push_back(c.listen(
      strategyDescendantsProvider(strategyId_),
      [this](const auto*, const AsyncValue<StrategyList>& next) {
        forks_ = next;
        render();
      },
      true));
}

// Rebuilds everything and ends with either one text or the full tree. The cases are tested in a
// fixed order: a failure, a read still loading, a strategy that does not exist, a strategy without
// relatives, and last the tree.
void StrategyLineageWidget::render() {
  // Out of the tree at once (a node may be the sender of the click that led here), deleted later.
  auto drop = [](QWidget* w) {
    // Null is normal here: while a text is shown there is no current card, and while the tree is
    // shown there is no text.
    if (w == nullptr) return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
  };
  for (QWidget* w : ancestorNodes_) drop(w);
  for (QWidget* w : forkNodes_) drop(w);
  drop(currentNode_);
  drop(stateText_);
  // The dropped widgets will be deleted, and place() and paintEvent() read these fields, so no
  // pointer to them may stay behind.
  ancestorNodes_.clear();
  forkNodes_.clear();
  currentNode_ = nullptr;
  stateText_ = nullptr;
  // Returns nothing, which lets each case below leave render() with a single return statement. The
  // update() repaints the widget so that the connectors of an earlier tree disappear.
  auto showText = [this](const QString& text) {
    auto* label = roleLabel(TextStyle::bodyMedium, "lineageState", this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setText(text);
    label->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    label->show();
    stateText_ = label;
    update();
  };
  // One failed read is enough to replace the tree, even if the other two have values. With several
  // failures the first in this order is the one shown.
  for (const std::exception_ptr& error : {strategy_.errorOrNull(), ancestors_.errorOrNull(), forks_.errorOrNull()}) {
    if (error) return showText(qs(getExceptionString(error, language_)));
  }
  // Has to come before the dereferences below, which rely on all three values being there.
  if (!strategy_.valueOrNull() || !ancestors_.valueOrNull() || !forks_.valueOrNull()) return showText(QStringLiteral("…"));
  // There are two levels here: a null pointer means the value has not arrived, an empty optional
  // means it arrived and there is no such strategy. This is why the next line dereferences twice.
  if (!*strategy_.valueOrNull()) return showText(tr3(cmt::kNotFound, language_));
  const StrategyByMarket& strategy = **strategy_.valueOrNull();
  const auto& ancestors = ancestors_.valueOrNull()->items;
  const auto& forks = forks_.valueOrNull()->items;
  if (ancestors.empty() && forks.empty()) {
    const QString quoted = QStringLiteral("\"") + qs(strategy.name()) + QStringLiteral("\"");
    QString sentence;
    switch (language_) {
      case Language::fr: sentence = quoted + QStringLiteral(" n'a aucun parent ni lignée de fork."); break;
      case Language::ru: sentence = QStringLiteral("У стратегии ") + quoted + QStringLiteral(" нет родительской ветки или форков."); break;
      default: sentence = quoted + QStringLiteral(" has no parent or fork lineage."); break;
    }
    return showText(tr3(cmt::kBaseline, language_) + QStringLiteral("\n") + sentence);
  }
  // Makes a click handler with its own copy of the strategy. A reference into the lists would
  // dangle once the next value replaces them.
  auto open = [this](const StrategyByMarket& node) {
    return [this, node] { actions_.openInWorkspace(this, node, language_); };
  };
  for (const auto& a : ancestors) {
    auto* node = nodeCard(a, false, this);
    QObject::connect(node, &QPushButton::clicked, this, open(a));
    ancestorNodes_.push_back(node);
  }
  // The current strategy's card gets no click handler, unlike its relatives.
  currentNode_ = nodeCard(strategy, true, this);
  for (const auto& f : forks) {
    auto* node = nodeCard(f, false, this);
    QObject::connect(node, &QPushButton::clicked, this, open(f));
    forkNodes_.push_back(node);
  }
  // Positions come before show(), so that no card appears in the corner first.
  place();
  for (QWidget* w : ancestorNodes_) w->show();
  for (QWidget* w : forkNodes_) w->show();
  currentNode_->show();
  update();
}

// Works from whatever cards exist, so it can run at any time, also when only the text is shown.
// The bands take 30 and 40 percent of the inner height and the last one takes the rest, so
// rounding loses no pixel.
void StrategyLineageWidget::place() {
  const QRect inner = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const int bandTop = inner.height() * 3 / 10;
  const int bandMiddle = inner.height() * 4 / 10;
  auto row = [&inner](const std::vector<QWidget*>& nodes, int top, int height) {
    // Counts a 24 px gap for each card, half of it on either side, hence the 12 added to x. Two
    // cards make 2 * 194 = 388; in an inner width of 800 they start 206 + 12 = 218 and 412 px from
    // the inner left edge.
    const int total = static_cast<int>(nodes.size()) * (kNodeWidth + 24);
    int x = inner.left() + std::max(0, (inner.width() - total) / 2) + 12;
    // Centres the card in its band. At the fixed height the rows start 12, 133 and 255 px below
    // the inner top edge.
    const int y = inner.top() + top + std::max(0, (height - kNodeHeight) / 2);
    for (QWidget* w : nodes) {
      w->move(x, y);
      x += kNodeWidth + 24;
    }
  };
  row(ancestorNodes_, 0, bandTop);
  if (currentNode_) row({currentNode_}, bandTop, bandMiddle);
  row(forkNodes_, bandTop + bandMiddle, inner.height() - bandTop - bandMiddle);
  if (stateText_) stateText_->setGeometry(inner);
}

// No layout moves the cards, so each change of size has to place them again.
void StrategyLineageWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void StrategyLineageWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Without a current card the widget shows a text, and there is nothing to connect.
  if (!currentNode_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x33, 0x41, 0x55), 1.5));
  // The same inner rectangle as in place(). The curves are relative to its top left corner, hence
  // the translation.
  const QRectF inner = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  painter.translate(inner.topLeft());
  // The curves follow from the two counts and the inner size alone, not from where the cards
  // really are. A change to the arithmetic in place() does not move them, so the two have to be
  // kept in step.
  for (const auto& curve : lineageConnectors(static_cast<int>(ancestorNodes_.size()), static_cast<int>(forkNodes_.size()),
                                             inner.width(), inner.height())) {
    QPainterPath path(QPointF(curve.start.x, curve.start.y));
    path.cubicTo(QPointF(curve.control1.x, curve.control1.y), QPointF(curve.control2.x, curve.control2.y),
                 QPointF(curve.end.x, curve.end.y));
    painter.drawPath(path);
  }
}

// Returns while the dialog is still open. The slots therefore copy the strategy or its id and
// guard the widgets they touch with QPointer, but they hold `actions` by reference, so it must
// outlive the dialog.
void showStrategyInspectorDialog(QWidget* from, CommunityActions& actions, const StrategyModel& strategy, Language language) {
  auto* dialog = new QDialog(from);
  dialog->setObjectName(QStringLiteral("strategyInspector"));
  // Nobody keeps a pointer to the dialog after this function returns; it deletes itself once
  // closed, and accept() counts as closing.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(qs(strategy.getLocalizedName(languageCode(language))));
  dialog->resize(900, 640);
  auto* layout = new QVBoxLayout(dialog);
  auto* title = roleLabel(TextStyle::headlineSmall, "inspectorTitle", dialog);
  title->setText(qs(strategy.getLocalizedName(languageCode(language))));
  layout->addWidget(title);
  if (const auto& description = strategy.description(); description && !description->empty()) {
    auto* text = roleLabel(TextStyle::bodyMedium, "inspectorDescription", dialog);
    text->setWordWrap(true);
    text->setText(qs(*description));
    layout->addWidget(text);
  }
  auto* tabs = new QTabWidget(dialog);
  tabs->setObjectName(QStringLiteral("inspectorTabs"));

  // The logic tab scrolls: the lineage card, the section's title, then one block per column.
  auto* logicScroll = new QScrollArea(tabs);
  // Lets the content take the width of the viewport, which the word-wrapped labels need in order
  // to wrap.
  logicScroll->setWidgetResizable(true);
  logicScroll->setFrameShape(QFrame::NoFrame);
  auto* logic = new QWidget(logicScroll);
  logicScroll->setWidget(logic);
  auto* logicLayout = new QVBoxLayout(logic);
  logicLayout->addWidget(lineageCard(strategy, language, logic));
  auto* sectionTitle = roleLabel(TextStyle::titleSmall, "inspectorLogicHeading", logic);
  sectionTitle->setText(tr3(kLogicHeading, language));
  auto* sectionText = roleLabel(TextStyle::bodySmall, "inspectorLogicSubtitle", logic);
  sectionText->setText(tr3(kLogicSubtitle, language));
  sectionText->setWordWrap(true);
  logicLayout->addWidget(sectionTitle);
  logicLayout->addWidget(sectionText);
  // Loading and failure show here; the columns once the logic is read.
  auto* logicState = roleLabel(TextStyle::bodyMedium, "inspectorLogicState", logic);
  logicState->setAlignment(Qt::AlignCenter);
  logicState->setWordWrap(true);
  logicLayout->addWidget(logicState);
  // The blocks get a container of their own, so they can be hidden or cleared together without
  // touching the state label or the headings.
  auto* columns = new QWidget(logic);
  columns->setObjectName(QStringLiteral("inspectorLogic"));
  auto* columnsLayout = new QVBoxLayout(columns);
  columnsLayout->setContentsMargins(0, 0, 0, 0);
  columnsLayout->setSpacing(10);
  logicLayout->addWidget(columns);
  logicLayout->addStretch(1);
  tabs->addTab(logicScroll, buttonText(tr3(kLogicTabTitle, language)));

  auto* lineage = new QWidget(tabs);
  auto* lineageLayout = new QVBoxLayout(lineage);
  lineageLayout->addWidget(lineageCard(strategy, language, lineage));
  auto* heading = roleLabel(TextStyle::titleSmall, "genealogyHeading", lineage);
  heading->setText(tr3(cmt::kGenealogy, language));
  lineageLayout->addWidget(heading);
  lineageLayout->addStretch(1);
  tabs->addTab(lineage, buttonText(tr3(kLineageTabTitle, language)));
  layout->addWidget(tabs, 1);

  // The lineage is read when its tab is first shown.
  QPointer<QWidget> lineagePage(lineage);
  // Tells whether the tree has been created. The flag is shared because the lambda below is not
  // mutable and could not change a plain bool it had captured by value.
  auto tree = std::make_shared<bool>(false);
  QObject::connect(tabs, &QTabWidget::currentChanged, dialog, [&actions, lineagePage, lineageLayout, tree, id = strategy.id(),
                                                              language](int index) {
    // Index 1 is the lineage tab because it was added second; changing the order of the tabs means
    // changing this number.
    if (index != 1 || *tree || !lineagePage) return;
    *tree = true;
    // Position 2 is after the lineage card (0) and the heading (1) and before the stretch, which
    // keeps all three at the top.
    lineageLayout->insertWidget(2, new StrategyLineageWidget(actions, id, language, lineagePage));
  });

  // Runs again for each new value. The subscription sits in a shared pointer so that the handler
  // of `destroyed` below can own it and let go of it.
  auto logicSubscription = std::make_shared<Subscription>(actions.container().listen(
      strategyByMarketInitPanelWidgetProvider(strategy.id()),
      [state = QPointer<QLabel>(logicState), columns = QPointer<QWidget>(columns), columnsLayout,
       language](const auto*, const AsyncValue<ReasonCompositeMap>& next) {
        // columnsLayout is a raw pointer, but it belongs to `columns`, so this test covers it too.
        if (!state || !columns) return;
        const auto* map = next.valueOrNull();
        const bool failed = next.hasError();
        // Exactly one of the label and the columns is visible. A failure hides the columns even if
        // `next` still carries a value.
        state->setVisible(failed || map == nullptr);
        columns->setVisible(!failed && map != nullptr);
        if (failed) return state->setText(qs(getExceptionString(next.errorOrNull(), language)));
        if (map == nullptr) return state->setText(QStringLiteral("…"));
        // Without this a second value would add its blocks below those of the first.
        clearLayout(columnsLayout);
        for (const InspectorLogicColumn& column : inspectorLogicColumns(*map, language)) {
          columnsLayout->addWidget(logicColumnBlock(column, columns));
        }
      },
      true));
  // This lambda keeps the subscription alive as long as the dialog lives; assigning an empty one
  // ends it with the dialog.
  QObject::connect(dialog, &QObject::destroyed, [logicSubscription] { *logicSubscription = Subscription(); });

  auto* buttons = new QHBoxLayout();
  auto* fork = new QPushButton(buttonText(tr3(cmt::kForkAction, language)), dialog);
  fork->setObjectName(QStringLiteral("inspectorFork"));
  auto* backtest = new QPushButton(tr3(cmt::kBacktest, language), dialog);
  backtest->setObjectName(QStringLiteral("inspectorBacktest"));
  auto* close = new QPushButton(tr3(cmt::kClose, language), dialog);
  close->setObjectName(QStringLiteral("inspectorClose"));
  buttons->addWidget(fork);
  buttons->addWidget(backtest);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
  // Closes the dialog before the action starts. The id is copied, since the strategy passed in may
  // be gone by the time of the click.
  QObject::connect(backtest, &QPushButton::clicked, dialog, [&actions, dialog, id = strategy.id()] {
    dialog->accept();
    actions.backtest(id);
  });
  // The fork starts from the caller's widget, as the dialog is already closing. If that widget is
  // null or has been destroyed, the click only closes the dialog.
  QObject::connect(fork, &QPushButton::clicked, dialog, [&actions, dialog, strategy, language, from = QPointer<QWidget>(from)] {
    dialog->accept();
    if (from) actions.fork(from, strategy, language, {});
  });
  // Unlike exec(), open() starts no nested event loop and returns at once.
  dialog->open();
}

}  // namespace zedevid
