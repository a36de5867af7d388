/*
 * Shows the ranked strategies a page at a time, with buttons on each row to inspect, fork,
 * backtest, follow and run. A new language, list, page or engagement state is stored in a member
 * first, and render() then rebuilds the rows and page buttons from the members. Between two
 * renders only the follow and run buttons change, repainted by listeners that makeRow registers
 * for its row and keeps in marks_. Clicks go out through the shared actions object, which also
 * gives access to the engagement controller.
 */
#include "app/features/community/presentation/leaderboard_table.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QFontMetrics>
#include <algorithm>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/application/community_providers.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/presentation/community_texts.h"
#include "app/features/community/presentation/community_widgets.h"

namespace zedevid {

namespace cmt = community_texts;
using namespace community_widgets;

namespace {


// Rows reuse the same object names, so the id stored on the button tells it apart from its
// namesakes.
QPushButton* rowButton(const char* name, const std::string& id, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setProperty("strategyId", qs(id));
  return button;
}

}  // namespace

LeaderboardTable::LeaderboardTable(std::shared_ptr<CommunityActions> actions, std::function<void(const QString&)> failed,
                                   QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), failed_(std::move(failed)) {
  setObjectName(QStringLiteral("leaderboardTable"));
  auto* layout = new QVBoxLayout(this);
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("leaderboardHeader"));
  auto* head = new QHBoxLayout(header_);
  for (int i = 0; i < 6; ++i) {
    auto* cell = roleLabel(TextStyle::labelSmall, QStringLiteral("column%1").arg(i), header_);
    // The stretch factors repeat those of makeRow: 0 for the rank and the actions, which have
    // fixed widths there, 3 for the strategy and 2 for each figure. A change on one side alone
    // moves the headings off their columns.
    head->addWidget(cell, i == 0 || i == 5 ? 0 : (i == 1 ? 3 : 2));
  }
  layout->addWidget(header_);
  auto* rowsBox = new QWidget(this);
  rows_ = new QVBoxLayout(rowsBox);
  rows_->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rowsBox);
  auto* footer = new QHBoxLayout();
  range_ = roleLabel(TextStyle::bodySmall, "paginationText", this);
  footer->addWidget(range_, 1);
  pages_ = new QHBoxLayout();
  footer->addLayout(pages_);
  layout->addLayout(footer);
  // One state serves the whole table: while a follow or run request is loading, render() rebuilds
  // the rows with those two buttons disabled. The callback uses this, so its handle is kept in a
  // member of the table.
  busy_ = actions_->container().listen(
      strategyEngagementControllerProvider,
      [this](const AsyncValue<Unit>*, const AsyncValue<Unit>& next) {
        engagementBusy_ = next.isLoading();
        render();
      },
      false);
  render();
}

// The filter sits on the data part of each row. The labels in it do not take mouse events, so a
// release on one travels up to rowData and arrives here.
bool LeaderboardTable::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("rowData")) {
    const std::string id = toStd(watched->property("strategyId").toString());
    // Looks the id up in the present list, since setList may have replaced the strategies. An id
    // that is not found falls through to the base class.
    for (const auto& s : list_) {
      if (s.id() == id) {
        actions_->inspect(this, s, language_);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void LeaderboardTable::setLanguage(Language language) {
  language_ = language;
  render();
}

void LeaderboardTable::setList(std::vector<StrategyModel> list) {
  // Has to run before list_ is replaced, since pageAfterReload takes both the old list and the new
  // one. The first list has no predecessor and opens on page 1.
  page_ = hasList_ ? pageAfterReload(page_, list_, list) : 1;
  hasList_ = true;
  list_ = std::move(list);
  render();
}

void LeaderboardTable::setPage(int page) {
  // Keeps the page that compute settles on for the current list, not the number asked for.
  page_ = TablePaginationData::compute(page, static_cast<int>(list_.size())).currentPage;
  render();
}

void LeaderboardTable::render() {
  for (int i = 0; i < 6; ++i) {
    if (auto* cell = header_->findChild<QLabel*>(QStringLiteral("column%1").arg(i))) cell->setText(tr3(cmt::kColumns[i], language_));
  }
  // Lets go of the old rows' listener handles first, so that marks_ holds only those of the page
  // about to be built.
  marks_.clear();
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // A render can start inside a click on one of these widgets, for example when a follow
      // request turns to loading. deleteLater keeps the button alive until its signal has
      // returned, and hide() takes it off the screen meanwhile.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const auto data = TablePaginationData::compute(page_, static_cast<int>(list_.size()));
  page_ = data.currentPage;
  const auto shown = data.slice(list_);
  // The index counts through the whole list, not the page: with a startIndex of 20 the third row
  // gets 22.
  for (std::size_t i = 0; i < shown.size(); ++i) rows_->addWidget(makeRow(shown[i], data.startIndex + static_cast<int>(i)));
  range_->setText(qs(paginationText(data, language_)));

  while (QLayoutItem* item = pages_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // Stands after the clearing loop, so a list that shrinks to one page also loses its old page
  // buttons.
  if (data.totalPages <= 1) return;
  // A button without a target is disabled and not connected, and the current page is checked and
  // disabled. On page 1 of 3, previous has no target, 1 is checked, 2 and 3 can be pressed, and
  // next leads to 2.
  auto pageButton = [this](const QString& name, const QString& text, std::optional<int> target, bool selected) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setEnabled(target.has_value() && !selected);
    if (target) QObject::connect(button, &QPushButton::clicked, this, [this, page = *target] { setPage(page); });
    pages_->addWidget(button);
  };
  pageButton(QStringLiteral("pagePrevious"), QStringLiteral("‹"),
             data.currentPage >= 2 ? std::optional<int>(data.currentPage - 1) : std::nullopt, false);
  for (int p = 1; p <= data.totalPages; ++p) pageButton(QStringLiteral("page%1").arg(p), QString::number(p), p, p == data.currentPage);
  pageButton(QStringLiteral("pageNext"), QStringLiteral("›"),
             data.currentPage < data.totalPages ? std::optional<int>(data.currentPage + 1) : std::nullopt, false);
}

QWidget* LeaderboardTable::makeRow(const StrategyModel& strategy, int index) {
  auto* row = new QFrame(this);
  row->setObjectName(QStringLiteral("leaderboardRow"));
  row->setProperty("strategyId", qs(strategy.id()));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  // The row's data, up to the actions, opens the inspector when tapped.
  auto* data = new QWidget(row);
  // eventFilter acts only on widgets with this name and takes the id from the property below, so
  // the three have to change together.
  data->setObjectName(QStringLiteral("rowData"));
  data->setProperty("strategyId", qs(strategy.id()));
  data->setCursor(Qt::PointingHandCursor);
  data->installEventFilter(this);
  rowLayout->addWidget(data, 1);
  auto* layout = new QHBoxLayout(data);
  auto* rank = roleLabel(TextStyle::titleSmall, "rowRank", row);
  rank->setText(qs(rankLabel(strategy, index)));
  rank->setFixedWidth(50);
  layout->addWidget(rank);

  auto* identity = new QWidget(row);
  auto* lines = new QVBoxLayout(identity);
  lines->setContentsMargins(0, 0, 0, 0);
  auto* name = roleLabel(TextStyle::titleSmall, "rowName", identity);
  QString nameText = qs(strategy.getLocalizedName(languageCode(language_)));
  name->setText(nameText);
  // A "fr" strategy with an English translation gets "Translated from FR" in the English interface
  // and no tooltip in the French one.
  if (strategy.hasEnglishTranslation() && languageCode(language_) != strategy.sourceLanguage()) {
    QString code = qs(strategy.sourceLanguage()).toUpper();
    name->setToolTip(tr3(cmt::kTranslatedFrom, language_) + code);
  }
  lines->addWidget(name);
  auto* badges = new QHBoxLayout();
  auto* lineage = roleLabel(isOriginalBlueprint(strategy) ? TextStyle::badgePrimary : TextStyle::badgeInfo, "rowLineage", identity);
  lineage->setText(tr3(isOriginalBlueprint(strategy) ? cmt::kOriginalBadge : cmt::kForkBadge, language_));
  badges->addWidget(lineage);
  if (usingCount(strategy) > 1) {
    auto* prot = roleLabel(TextStyle::badgeSuccess, "rowProtected", identity);
    prot->setText(tr3(cmt::kProtected, language_));
    prot->setToolTip(tr3(cmt::kProtectedTip, language_));
    badges->addWidget(prot);
  }
  badges->addStretch(1);
  lines->addLayout(badges);
  auto* origin = roleLabel(TextStyle::bodySmall, "rowOrigin", identity);
  origin->setText(qs(storedText(strategy.assetClass())) + QStringLiteral(" • ") +
                  qs(storedText(strategy.timeframe())) + QStringLiteral(" • ") + tr3(cmt::kCreator, language_) +
                  qs(creatorCode(strategy)));
  lines->addWidget(origin);
  layout->addWidget(identity, 3);

  auto* profit = roleLabel(TextStyle::bodyMedium, "rowProfit", row);
  profit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  profit->setText(qs(profitPipsLabel(strategy.totalProfitPips(), language_)) + QStringLiteral("\n") +
                  qs(strategy.formattedProfitPercentage()));
  layout->addWidget(profit, 2);
  auto* win = roleLabel(TextStyle::bodyMedium, "rowWinRate", row);
  win->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  win->setText(qs(winRateLabel(strategy.winRate())));
  layout->addWidget(win, 2);
  auto* collective = roleLabel(TextStyle::bodyMedium, "rowCollective", row);
  collective->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  collective->setText(qs(getCollectivePipsFormatted(strategy, language_)) + QStringLiteral("\n") +
                      qs(tradersLabel(usingCount(strategy), language_)));
  layout->addWidget(collective, 2);

  // A sibling of data, not a child, so a press between the buttons does not reach the filter and
  // open the inspector.
  auto* actionsBox = new QWidget(row);
  actionsBox->setFixedWidth(260);
  rowLayout->addWidget(actionsBox);
  auto* actions = new QHBoxLayout(actionsBox);
  actions->setContentsMargins(0, 0, 0, 0);
  const std::string id = strategy.id();
  auto* inspect = rowButton("rowInspect", id, actionsBox);
  inspect->setText(QStringLiteral("⌕"));
  inspect->setToolTip(tr3(cmt::kInspect, language_));
  auto* fork = rowButton("rowFork", id, actionsBox);
  fork->setText(QStringLiteral("⑂"));
  fork->setToolTip(tr3(cmt::kForkAction, language_));
  auto* backtest = rowButton("rowBacktest", id, actionsBox);
  backtest->setText(QStringLiteral("▶"));
  backtest->setToolTip(tr3(cmt::kBacktest, language_));
  auto* follow = rowButton("rowFollow", id, actionsBox);
  auto* run = rowButton("rowRun", id, actionsBox);
  // The glyph buttons keep a small square; the run button is as wide as its longer word, which is
  // longer in French and Russian, and the box grows with it.
  for (QPushButton* b : {inspect, fork, backtest, follow}) b->setFixedWidth(40);
  // Applies the style first, so that font() is the one the button is drawn with when its words are
  // measured.
  run->ensurePolished();
  const QFontMetrics metrics(run->font());
  run->setMinimumWidth(std::max(metrics.horizontalAdvance(tr3(cmt::kRun, language_)),
                                metrics.horizontalAdvance(tr3(cmt::kStop, language_))) + 32);
  // Four glyph buttons, the run button and the four gaps between the five: a spacing of 6 and a
  // run width of 90 give 160 + 90 + 24 = 274. This replaces the 260 set above.
  actionsBox->setFixedWidth(4 * 40 + run->minimumWidth() + 4 * actions->spacing());
  for (QPushButton* b : {inspect, fork, backtest, follow, run}) actions->addWidget(b);

  // The lambdas own copies of the strategy or its id, because a click comes long after the
  // reference passed to makeRow has served its turn.
  QObject::connect(inspect, &QPushButton::clicked, this, [this, strategy] { actions_->inspect(this, strategy, language_); });
  QObject::connect(fork, &QPushButton::clicked, this,
                   [this, strategy] { actions_->fork(this, strategy, language_, failed_); });
  QObject::connect(backtest, &QPushButton::clicked, this, [this, id] { actions_->backtest(id); });

  // Followed and used: a first load or a failed check counts as no.
  struct Marks {
    AsyncValue<bool> following = AsyncValue<bool>::loading();
    AsyncValue<bool> using_ = AsyncValue<bool>::loading();
  };
  // Shared by both listeners and paint: each listener writes its own half and repaints both
  // buttons, so either answer may come first.
  auto marks = std::make_shared<Marks>();
  // A QPointer turns null when its button is destroyed, so a late paint returns at once.
  QPointer<QPushButton> followPtr(follow), runPtr(run);
  auto paint = [this, marks, followPtr, runPtr] {
    if (!followPtr || !runPtr) return;
    const bool followed = marks->following.valueOrNull() && *marks->following.valueOrNull() && !marks->following.hasError();
    const bool used = marks->using_.valueOrNull() && *marks->using_.valueOrNull() && !marks->using_.hasError();
    // Either check still loading locks both buttons. With following true and using_ still loading,
    // the star is filled, but neither button can be pressed.
    const bool busy = engagementBusy_ || marks->following.isLoading() || marks->using_.isLoading();
    followPtr->setText(followed ? QStringLiteral("★") : QStringLiteral("☆"));
    followPtr->setToolTip(tr3(followed ? cmt::kUnfollow : cmt::kFollow, language_));
    // The click handlers read this property and "used", so a press does the opposite of what the
    // button shows.
    followPtr->setProperty("followed", followed);
    followPtr->setEnabled(!busy);
    runPtr->setText(tr3(used ? cmt::kStop : cmt::kRun, language_));
    runPtr->setProperty("used", used);
    runPtr->setEnabled(!busy);
  };
  ProviderContainer& c = actions_->container();
  marks_.push_back(c.listen(
      isFollowingStrategyProvider(id),
      [marks, paint](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
        marks->following = next;
        paint();
      },
      true));
  marks_.push_back(c.listen(
      isUsingStrategyProvider(id),
      [marks, paint](const AsyncValue<bool>*, const AsyncValue<bool>& next) {
        marks->using_ = next;
        paint();
      },
      true));
  // Gives both buttons their text even if neither listener has been called yet.
  paint();
  // Only sends the request. The star changes when the provider reports a new value and paint()
  // runs, not here.
  QObject::connect(follow, &QPushButton::clicked, this, [this, id, followPtr] {
    auto& engagement = actions_->container().notifier(strategyEngagementControllerProvider);
    if (followPtr && followPtr->property("followed").toBool()) {
      engagement.unfollowStrategy(id);
    } else {
      engagement.followStrategy(id);
    }
  });
  // Takes the same path as follow: while the button says "Stop", used is set and a press calls
  // unuseStrategy.
  QObject::connect(run, &QPushButton::clicked, this, [this, id, runPtr] {
    auto& engagement = actions_->container().notifier(strategyEngagementControllerProvider);
    if (runPtr && runPtr->property("used").toBool()) {
      engagement.unuseStrategy(id);
    } else {
      engagement.useStrategy(id);
    }
  });
  return row;
}

}  // namespace zedevid
