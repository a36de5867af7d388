/*
 * Draws the community explorer as one scrolling page whose header switches a stack between the
 * leaderboard view and the following view. Shared state lives in the provider container: clicks
 * change a notifier or the route, listeners copy each new value into a member, and render methods
 * redraw the widgets from those members. The two views never talk to each other; they reach the
 * outer screen through callbacks given at construction. Widgets are built before any listener is
 * added, because a listener's callback writes to them. Texts arrive later through applyContext,
 * which must set the language before it redraws.
 */
#include "app/features/community/presentation/strategies_tab.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <fmt/format.h>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/application/community_providers.h"
#include "app/features/community/application/search_debounce.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/presentation/community_manifesto_banner.h"
#include "app/features/community/presentation/community_texts.h"
#include "app/features/community/presentation/community_widgets.h"
#include "app/features/community/presentation/leaderboard_table.h"
#include "app/features/community/presentation/market_spotlight.h"
#include "app/features/community/presentation/strategies_filter_modal.h"
#include "domain/services/url.h"

namespace zedevid {

namespace cmt = community_texts;
using namespace community_widgets;

namespace {


// The position of a key here is also its row in the sort box, so index 3 means win_rate both when
// a row is chosen and when the filter is shown. A new key also needs the literal 5 changed in the
// activated handler and twice in renderFilterBar.
constexpr const char* kSortKeys[] = {"rank", "collective_pips", "total_profit_pips", "win_rate", "followers_count"};
// Rows of the timeframe box, in the same order. The first is the stored value for no limit; the
// box shows a translated text for it, while the others are shown as they stand. The literal 6 in
// the handler, in applyContext and in renderFilterBar must follow the size.
constexpr const char* kTimeframes[] = {"All", "M15", "M30", "H1", "H4", "D1"};

}  // namespace

// The leaderboard tab's stack.
class DiscoveryView : public QWidget {
 public:
  // The message callback takes the text and whether it reports a failure. No texts are set here
  // for the search hint, boxes and titles: they stay blank until applyContext runs.
  DiscoveryView(std::shared_ptr<CommunityActions> actions, std::function<void(const QString&, bool)> message, QWidget* parent)
      : QWidget(parent), actions_(std::move(actions)), message_(std::move(message)) {
    ProviderContainer& c = actions_->container();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    spotlight_ = new MarketSpotlightCarousel(actions_, this);
    layout->addWidget(spotlight_);

    manifesto_ = new CommunityManifestoBanner(c, this);
    layout->addWidget(manifesto_);

    stats_ = new QWidget(this);
    stats_->setObjectName(QStringLiteral("communityStats"));
    statsLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, stats_);
    statsLayout_->setContentsMargins(0, 0, 0, 0);
    // The order of these three cards is a contract with renderStats, which fills them by index:
    // volume, active strategies, growth.
    for (const char* name : {"statVolume", "statActive", "statGrowth"}) {
      auto* frame = card(name, stats_);
      auto* column = new QVBoxLayout(frame);
      StatCard c;
      c.title = roleLabel(TextStyle::labelSmall, "statTitle", frame);
      auto* valueRow = new QHBoxLayout();
      c.value = roleLabel(TextStyle::metricValue, "statValue", frame);
      c.change = roleLabel(TextStyle::labelSmall, "statChange", frame);
      valueRow->addWidget(c.value);
      valueRow->addWidget(c.change, 0, Qt::AlignBottom);
      valueRow->addStretch(1);
      c.subtitle = roleLabel(TextStyle::bodySmall, "statSubtitle", frame);
      column->addWidget(c.title);
      column->addLayout(valueRow);
      column->addWidget(c.subtitle);
      statsLayout_->addWidget(frame, 1);
      statCards_.push_back(c);
    }
    // The row is a child, so its resize events do not reach this view by themselves; eventFilter
    // picks them up.
    stats_->installEventFilter(this);
    layout->addWidget(stats_);

    auto* searchRow = new QHBoxLayout();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("communitySearch"));
    clear_ = new QPushButton(QStringLiteral("✕"), this);
    clear_->setObjectName(QStringLiteral("clearSearch"));
    clear_->setVisible(false);
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(clear_);
    layout->addLayout(searchRow);
    // The debouncer needs an event loop for its delay. When the container has none, debounce_
    // stays null, which is why both search handlers test it before use.
    if (EventLoop* loop = c.loop()) {
      debounce_ = std::make_unique<SearchDebounce>(*loop, [this](const std::string& text) {
        actions_->container().notifier(strategiesFilterProvider).setSearchQuery(text);
      });
    }
    // textEdited fires for the user's typing only, not for changes made by code, so clearing the
    // field below does not come back through this handler.
    QObject::connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
      clear_->setVisible(!text.isEmpty());
      if (debounce_) debounce_->textChanged(toStd(text));
    });
    // Since clear() on the field does not emit textEdited, the button has to be hidden and the
    // debouncer told by hand.
    QObject::connect(clear_, &QPushButton::clicked, this, [this] {
      search_->clear();
      clear_->setVisible(false);
      if (debounce_) debounce_->clear();
    });

    auto* filterBar = new QWidget(this);
    filterBar->setObjectName(QStringLiteral("filterBar"));
    auto* bar = new QHBoxLayout(filterBar);
    bar->setContentsMargins(0, 0, 0, 0);
    filterTitle_ = roleLabel(TextStyle::titleMedium, "filterTitle", filterBar);
    rankedBy_ = roleLabel(TextStyle::bodySmall, "rankedBy", filterBar);
    sort_ = new QComboBox(filterBar);
    sort_->setObjectName(QStringLiteral("sortSelector"));
    timeframe_ = new QComboBox(filterBar);
    timeframe_->setObjectName(QStringLiteral("timeframeSelector"));
    // Their texts change with the language: the width follows them, not the first language shown.
    sort_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    timeframe_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filters_ = new QPushButton(filterBar);
    filters_->setObjectName(QStringLiteral("filtersButton"));
    bar->addWidget(filterTitle_, 1);
    bar->addWidget(rankedBy_);
    bar->addWidget(sort_);
    bar->addWidget(timeframe_);
    bar->addWidget(filters_);
    layout->addWidget(filterBar);
    // activated is sent only when the user picks a row. setCurrentIndex in renderFilterBar and the
    // refill in applyContext therefore do not write back to the filter, which would otherwise loop
    // or reset the user's choice.
    QObject::connect(sort_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
      if (index >= 0 && index < 5) actions_->container().notifier(strategiesFilterProvider).setSortBy(kSortKeys[index]);
    });
    QObject::connect(timeframe_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
      if (index >= 0 && index < 6) actions_->container().notifier(strategiesFilterProvider).setTimeframe(kTimeframes[index]);
    });
    // The language is read at the moment of the click, so the dialog opens in the current one even
    // after a switch.
    QObject::connect(filters_, &QPushButton::clicked, this,
                     [this] { StrategiesFilterModal::showFor(actions_->container(), language_, this); });

    listState_ = roleLabel(TextStyle::bodyMedium, "leaderboardState", this);
    layout->addWidget(listState_);
    // Whatever the table reports is passed on as a failure, so the outer screen marks it as one.
    table_ = new LeaderboardTable(actions_, [this](const QString& text) { message_(text, true); }, this);
    layout->addWidget(table_);
    layout->addStretch(1);

    // From here on callbacks may run, and they touch the cards, the state label and the table, so
    // the listeners have to stay below the code that creates those.
    subscriptions_.push_back(c.listen(
        strategiesStatsProvider,
        [this](const AsyncValue<StrategyStats>*, const AsyncValue<StrategyStats>& next) {
          stats_value_ = next;
          renderStats();
        },
        true));
    // No first call is asked for here: the two boxes are still empty, and applyContext draws the
    // bar once it has filled them.
    subscriptions_.push_back(c.listen(
        strategiesFilterProvider, [this](const StrategiesFilter*, const StrategiesFilter&) { renderFilterBar(); }, false));
    subscriptions_.push_back(c.listen(
        strategiesListProvider,
        [this](const AsyncValue<std::vector<StrategyModel>>*, const AsyncValue<std::vector<StrategyModel>>& next) {
          list_ = next;
          renderList();
        },
        true));
  }

  // Runs for each new language or style. The language is stored first because the three render
  // methods at the end read it from the member.
  void applyContext(const ScreenContext& context) {
    const Language language = context.language;
    language_ = language;
    // A context without a style falls back to the obsidian hybrid one, so the carousel gets a
    // style in either case.
    spotlight_->applyContext(language, context.style ? *context.style : obsidianHybridStyle());
    table_->setLanguage(language);
    search_->setPlaceholderText(tr3(cmt::kSearchHint, language));
    // Clearing and refilling a box loses its current row. renderFilterBar below puts it back from
    // the shared filter, so it must run after both boxes are full.
    sort_->clear();
    for (const char* key : kSortKeys) sort_->addItem(qs(getSortLabel(std::string(key), language)));
    timeframe_->clear();
    timeframe_->addItem(tr3(cmt::kAllTimeframes, language));
    // Starts at 1 because row 0 was just added with its translated text.
    for (int i = 1; i < 6; ++i) timeframe_->addItem(QString::fromLatin1(kTimeframes[i]));
    filterTitle_->setText(tr3(cmt::kFilterTitle, language));
    rankedBy_->setText(tr3(cmt::kRankedBy, language));
    manifesto_->applyLanguage(language);
    renderStats();
    renderFilterBar();
    renderList();
  }

 private:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Side by side from 768 of width, else one above the other.
    if (watched == stats_ && event->type() == QEvent::Resize) {
      // The width measured is that of the statistics row itself, not of the window: 768 gives a
      // row, 767 a column. The event is then passed on to the base class, so the row still handles
      // its own resize.
      statsLayout_->setDirection(stats_->width() >= 768 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    }
    return QWidget::eventFilter(watched, event);
  }

  void renderStats() {
    const StrategyStats* s = stats_value_.valueOrNull();
    // Until the first value arrives, or when the read failed without one, the cards are drawn from
    // a default StrategyStats instead of staying blank.
    const StrategyStats zero;
    const StrategyStats& stats = s ? *s : zero;
    const Tr* titles[] = {&cmt::kVolume, &cmt::kActiveStrategies, &cmt::kTopGrowth};
    const Tr* subtitles[] = {&cmt::kVolumeSubtitle, &cmt::kActiveSubtitle, &cmt::kTopGrowthSubtitle};
    const QString values[] = {qs(stats.formattedMarketplaceVolume()), QString::number(stats.activeStrategiesCount()),
                              qs(stats.formattedTopGrowthPips())};
    const double changes[] = {stats.volumeChangePercentage(), stats.activeStrategiesChangePercentage(),
                              stats.topGrowthChangePercentage()};
    for (int i = 0; i < 3; ++i) {
      StatCard& c = statCards_[i];
      c.title->setText(tr3(*titles[i], language_));
      c.value->setText(values[i]);
      c.change->setText(qs(changeChipText(changes[i])));
      // Zero counts as positive: a change of 0 is green and one of -0.5 is red. The property
      // carries the same answer as the colour, so the two must use the same test.
      c.change->setProperty("positive", changes[i] >= 0);
      c.change->setStyleSheet(changes[i] >= 0 ? QStringLiteral("color: #22c55e; background: rgba(34,197,94,0.10);")
                                              : QStringLiteral("color: #ef4444; background: rgba(239,68,68,0.10);"));
      c.subtitle->setText(tr3(*subtitles[i], language_));
    }
  }
  // Copies the shared filter into the widgets and changes nothing in the filter itself. It also
  // runs when the filter is changed elsewhere, such as in the dialog.
  void renderFilterBar() {
    const StrategiesFilter f = actions_->container().read(strategiesFilterProvider);
    // A missing or unknown sort key leaves this at 0 and so shows the rank row.
    int sortIndex = 0;
    for (int i = 0; i < 5; ++i) {
      if (f.sortBy && *f.sortBy == kSortKeys[i]) sortIndex = i;
    }
    // The count test skips a box that applyContext has not filled yet, when selecting a row would
    // have no effect.
    if (sort_->count() == 5) sort_->setCurrentIndex(sortIndex);
    timeframe_->setToolTip(tr3(cmt::kTimeframe, language_) + qs(f.timeframe));
    for (int i = 0; i < 6; ++i) {
      // Unlike the sort box, a timeframe that matches no entry leaves the current row as it was.
      if (f.timeframe == kTimeframes[i] && timeframe_->count() == 6) timeframe_->setCurrentIndex(i);
    }
    // Only the four choices of the dialog are passed in; sort order and timeframe have their own
    // boxes and do not count. A count of 2 adds " (2)" to the button, and 0 leaves the label bare.
    const int count =
        activeAdvancedFilterCount(f.onlyOriginalBlueprints, f.onlyImmutable, f.minWinRate.has_value(), f.maxDrawdown.has_value());
    filters_->setText(tr3(cmt::kFilters, language_) + (count > 0 ? QStringLiteral(" (%1)").arg(count) : QString()));
    filters_->setProperty("activeCount", count);
  }
  // The order of the tests matters. An error takes over the view only when there are no rows to
  // show; with older rows at hand the table stays. Without an error or rows, an ellipsis stands
  // for loading.
  void renderList() {
    if (list_.hasError() && !list_.valueOrNull()) {
      listState_->setText(qs(getExceptionString(list_.errorOrNull(), language_)));
      listState_->setVisible(true);
      table_->setVisible(false);
      return;
    }
    if (!list_.valueOrNull()) {
      listState_->setText(QStringLiteral("…"));
      listState_->setVisible(true);
      table_->setVisible(false);
      return;
    }
    listState_->setVisible(false);
    table_->setVisible(true);
    // During a reload that still carries the old rows the table is left alone, and it gets its
    // list once loading has ended.
    if (!list_.isLoading()) table_->setList(*list_.valueOrNull());
  }

  std::shared_ptr<CommunityActions> actions_;
  std::function<void(const QString&, bool)> message_;
  Language language_ = Language::en;
  MarketSpotlightCarousel* spotlight_;
  CommunityManifestoBanner* manifesto_;
  // The labels of one card. These are plain pointers: each label belongs to its card's frame
  // through Qt's parent link, so copying this struct into the vector copies no widget.
  struct StatCard {
    QLabel* title;
    QLabel* value;
    QLabel* change;
    QLabel* subtitle;
  };
  QWidget* stats_;
  QBoxLayout* statsLayout_;
  std::vector<StatCard> statCards_;
  AsyncValue<StrategyStats> stats_value_ = AsyncValue<StrategyStats>::loading();
  QLineEdit* search_;
  QPushButton* clear_;
  std::unique_ptr<SearchDebounce> debounce_;
  QLabel* filterTitle_;
  QLabel* rankedBy_;
  QComboBox* sort_;
  QComboBox* timeframe_;
  QPushButton* filters_;
  QLabel* listState_;
  LeaderboardTable* table_;
  AsyncValue<std::vector<StrategyModel>> list_ = AsyncValue<std::vector<StrategyModel>>::loading();
  // Declared last and therefore destroyed first, before the values and the debouncer that the
  // callbacks work with.
  std::vector<Subscription> subscriptions_;
};

// The following tab: the followed strategies, the used ones' totals and the followed deals split
// into ongoing and executed. A failed read shows its error with a retry.
class FollowingView : public QWidget {
 public:
  // Builds the widgets only. The listeners wait for start and the button texts for setLanguage, so
  // the view can exist unseen without reading a list.
  FollowingView(std::shared_ptr<CommunityActions> actions, std::function<void()> toLeaderboard, QWidget* parent)
      : QWidget(parent), actions_(std::move(actions)), toLeaderboard_(std::move(toLeaderboard)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    error_ = card("followingError", this);
    auto* err = new QHBoxLayout(error_);
    errorText_ = roleLabel(TextStyle::errorText, "followingErrorText", error_);
    errorText_->setWordWrap(true);
    retry_ = new QPushButton(error_);
    retry_->setObjectName(QStringLiteral("followingRetry"));
    err->addWidget(errorText_, 1);
    err->addWidget(retry_);
    layout->addWidget(error_);
    // Drops all three reads, not just the one that failed. The listeners from start then bring in
    // the new results and redraw.
    QObject::connect(retry_, &QPushButton::clicked, this, [this] {
      ProviderContainer& c = actions_->container();
      c.invalidate(followedStrategiesProvider);
      c.invalidate(followedDealsProvider);
      c.invalidate(usedStrategiesProvider);
    });
    empty_ = card("followingEmpty", this);
    auto* emp = new QVBoxLayout(empty_);
    emptyText_ = roleLabel(TextStyle::bodyMedium, "followingEmptyText", empty_);
    browse_ = new QPushButton(empty_);
    browse_->setObjectName(QStringLiteral("browseLeaderboard"));
    emp->addWidget(emptyText_);
    emp->addWidget(browse_);
    layout->addWidget(empty_);
    QObject::connect(browse_, &QPushButton::clicked, this, [this] { toLeaderboard_(); });
    metrics_ = roleLabel(TextStyle::bodyMedium, "usedMetrics", this);
    layout->addWidget(metrics_);
    followedBox_ = new QWidget(this);
    followedList_ = new QHBoxLayout(followedBox_);
    followedList_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(followedBox_);
    auto* segments = new QHBoxLayout();
    ongoing_ = new QPushButton(this);
    ongoing_->setObjectName(QStringLiteral("segmentOngoing"));
    executed_ = new QPushButton(this);
    executed_->setObjectName(QStringLiteral("segmentExecuted"));
    for (QPushButton* b : {ongoing_, executed_}) {
      b->setCheckable(true);
      segments->addWidget(b);
    }
    segments->addStretch(1);
    layout->addLayout(segments);
    QObject::connect(ongoing_, &QPushButton::clicked, this, [this] { showSegment(true); });
    QObject::connect(executed_, &QPushButton::clicked, this, [this] { showSegment(false); });
    dealsBox_ = new QWidget(this);
    dealsBox_->setObjectName(QStringLiteral("followedDeals"));
    deals_ = new QVBoxLayout(dealsBox_);
    deals_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dealsBox_);
    layout->addStretch(1);
  }

  // Watching starts when the tab is first shown: the lists are read only for a trader who looks.
  void start() {
    // The outer render calls this each time it draws the following tab, so a second call must not
    // add the listeners again.
    if (started_) return;
    started_ = true;
    ProviderContainer& c = actions_->container();
    subscriptions_.push_back(c.listen(
        followedStrategiesProvider,
        [this](const AsyncValue<std::vector<StrategyModel>>*, const AsyncValue<std::vector<StrategyModel>>& next) {
          followed_ = next;
          render();
        },
        true));
    subscriptions_.push_back(c.listen(
        usedStrategiesProvider,
        [this](const AsyncValue<std::vector<StrategyModel>>*, const AsyncValue<std::vector<StrategyModel>>& next) {
          used_ = next;
          render();
        },
        true));
    subscriptions_.push_back(c.listen(
        followedDealsProvider,
        [this](const auto*, const AsyncValue<std::shared_ptr<const std::vector<DealHistory>>>& next) {
          dealsValue_ = next;
          render();
        },
        true));
  }

  // An empty id means all strategies. The selection is part of the key of the deals controller, so
  // the redraw also switches to that selection's deals.
  void setSelected(std::optional<std::string> id) {
    selected_ = std::move(id);
    render();
  }
  // The texts set here are fixed per language; those that mix in numbers or names are made again
  // in render.
  void setLanguage(Language language) {
    language_ = language;
    retry_->setText(tr3(cmt::kRetry, language));
    emptyText_->setText(tr3(cmt::kNoFollowed, language));
    browse_->setText(tr3(cmt::kBrowse, language));
    render();
  }

 private:
  // Redraws the whole view from the three stored values and the selection. It runs on each change
  // of any of them, so it must cope with some being loaded while others are not.
  void render() {
    // There is one error line for two reads, and the followed strategies' error wins over the
    // deals' error.
    std::exception_ptr failure = followed_.hasError() ? followed_.errorOrNull() : nullptr;
    if (!failure && dealsValue_.hasError()) failure = dealsValue_.errorOrNull();
    error_->setVisible(static_cast<bool>(failure));
    if (failure) errorText_->setText(tr3(cmt::kReadFailed, language_) + qs(getExceptionString(failure, language_)));
    // After an error the followed list counts as absent even if an older value is still held. That
    // keeps its buttons and the empty card hidden; the empty card needs a list that was read and
    // has no entries.
    const auto* followed = followed_.hasError() ? nullptr : followed_.valueOrNull();
    empty_->setVisible(followed && followed->empty());

    const auto* used = used_.valueOrNull();
    double pips = 0, win = 0;
    // Profits are added up but win rates are averaged: two strategies with +120.5 and -20.5 pips
    // and win rates of 60 and 70 give +100.0 and 65.0%. The test for an empty list also prevents a
    // division by zero, and the line then reads +0.0 and 0.0%.
    if (used && !used->empty()) {
      for (const auto& s : *used) {
        pips += s.totalProfitPips();
        win += s.winRate();
      }
      win /= static_cast<double>(used->size());
    }
    metrics_->setText(tr3(cmt::kUsedPips, language_) + QStringLiteral(": ") + qs(fmt::format("{:+.1f}", pips)) +
                      QStringLiteral("   ") + tr3(cmt::kAverageWinRate, language_) + QStringLiteral(": ") +
                      qs(fmt::format("{:.1f}%", win)));

    // The row is emptied and built again on each pass, so names follow the language and the
    // checked button follows the selection. Do not keep pointers to these buttons elsewhere.
    clearLayout(followedList_);
    auto* all = new QPushButton(tr3(cmt::kAllStrategies, language_), followedBox_);
    all->setObjectName(QStringLiteral("followedAll"));
    all->setCheckable(true);
    all->setChecked(!selected_);
    followedList_->addWidget(all);
    QObject::connect(all, &QPushButton::clicked, this,
                     [this] { actions_->navigator().go("/discovery"); });
    if (followed) {
      for (const auto& s : *followed) {
        auto* b = new QPushButton(qs(s.getLocalizedName(languageCode(language_))), followedBox_);
        b->setObjectName(QStringLiteral("followedStrategy"));
        b->setProperty("strategyId", qs(s.id()));
        b->setCheckable(true);
        b->setChecked(selected_ && *selected_ == s.id());
        followedList_->addWidget(b);
        // The id is captured by value: s refers to an element of the stored list, which the next
        // update replaces. A click only changes the route and leaves selected_ untouched. The id
        // is encoded because it becomes part of a query string.
        QObject::connect(b, &QPushButton::clicked, this, [this, id = s.id()] {
          actions_->navigator().go("/discovery?strategyId=" + percentEncode(id));
        });
      }
    }
    followedList_->addStretch(1);

    // The deals' segment state lives in its controller, one per list and selection.
    const auto* dealsPtr = dealsValue_.hasError() ? nullptr : dealsValue_.valueOrNull();
    // Tells a list that was read and is empty from one that is not there yet, so that renderDeals
    // does not claim there is no activity while loading.
    hasDeals_ = dealsPtr != nullptr;
    // While the deals are loading or have failed the list in the key is null, which still makes a
    // valid key together with the selection.
    FollowedDealsArgs args{dealsPtr ? *dealsPtr : nullptr, selected_};
    // A new listener is made only when the list or the selection has changed. Other redraws, such
    // as a language switch, keep the same controller and with it the chosen segment, and just draw
    // the deals again.
    if (!dealsArgs_ || !(*dealsArgs_ == args)) {
      dealsArgs_ = args;
      // Assigning here replaces the listener of the former key, so the view follows one controller
      // at a time.
      dealsState_ = actions_->container().listen(
          followedDealsControllerProvider(args),
          [this](const FollowedDealsState*, const FollowedDealsState& next) {
            shownDeals_ = next;
            renderDeals();
          },
          true);
    } else {
      renderDeals();
    }
  }

  void showSegment(bool ongoing) {
    // The buttons are not set here. The controller takes the choice, and its listener then brings
    // the new state to renderDeals.
    if (dealsArgs_) actions_->container().notifier(followedDealsControllerProvider(*dealsArgs_)).setShowOngoing(ongoing);
  }

  // Draws the last state received from the controller, which has already chosen the deals of the
  // shown segment. Both counts come with it, so the hidden segment's number is also up to date.
  void renderDeals() {
    const FollowedDealsState& state = shownDeals_;
    ongoing_->setText(tr3(cmt::kOngoing, language_) + QStringLiteral(" (%1)").arg(state.ongoingCount));
    executed_->setText(tr3(cmt::kExecuted, language_) + QStringLiteral(" (%1)").arg(state.closedCount));
    ongoing_->setChecked(state.showOngoing);
    executed_->setChecked(!state.showOngoing);
    clearLayout(deals_);
    if (state.deals.empty() && hasDeals_) {
      auto* none = roleLabel(TextStyle::bodyMedium, "dealsEmpty", dealsBox_);
      none->setText(tr3(cmt::kNoActivity, language_) + QStringLiteral("\n") + tr3(cmt::kNoActivityText, language_));
      none->setWordWrap(true);
      deals_->addWidget(none);
    }
    for (const auto& d : state.deals) {
      auto* line = roleLabel(TextStyle::bodySmall, "followedDeal", dealsBox_);
      // The sign is always written, so a gain of 12.34 reads "+12.3 pips".
      line->setText(qs(d.marketName()) + QStringLiteral("  ") + qs(fmt::format("{:+.1f} pips", calculatedPips(d))));
      deals_->addWidget(line);
    }
  }

  std::shared_ptr<CommunityActions> actions_;
  std::function<void()> toLeaderboard_;
  Language language_ = Language::en;
  bool started_ = false;
  // The strategy chosen by the route; without a value the button for all strategies is checked.
  std::optional<std::string> selected_;
  bool hasDeals_ = false;
  // Key of the controller being listened to. It is empty until the first render, and showSegment
  // does nothing without it.
  std::optional<FollowedDealsArgs> dealsArgs_;
  FollowedDealsState shownDeals_;
  Subscription dealsState_;
  QFrame* error_;
  QLabel* errorText_;
  QPushButton* retry_;
  QFrame* empty_;
  QLabel* emptyText_;
  QPushButton* browse_;
  QLabel* metrics_;
  QWidget* followedBox_;
  QHBoxLayout* followedList_;
  QPushButton* ongoing_;
  QPushButton* executed_;
  QWidget* dealsBox_;
  QVBoxLayout* deals_;
  AsyncValue<std::vector<StrategyModel>> followed_ = AsyncValue<std::vector<StrategyModel>>::loading();
  AsyncValue<std::vector<StrategyModel>> used_ = AsyncValue<std::vector<StrategyModel>>::loading();
  AsyncValue<std::shared_ptr<const std::vector<DealHistory>>> dealsValue_ =
      AsyncValue<std::shared_ptr<const std::vector<DealHistory>>>::loading();
  std::vector<Subscription> subscriptions_;
};

// Builds the header, the message line and both views, then connects them to the shared tab state.
// The route's id is given once at construction and handed to both the following view and the tab
// state.
StrategiesTab::StrategiesTab(std::shared_ptr<CommunityActions> actions, std::optional<std::string> routeStrategyId,
                             QWidget* parent)
    : Screen(parent), actions_(std::move(actions)), routeStrategyId_(std::move(routeStrategyId)) {
  setObjectName(QStringLiteral("strategiesTab"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("explorerScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  auto* centre = new QHBoxLayout(page);
  auto* content = new QWidget(page);
  // Beyond this width the page keeps growing with the window but its content does not.
  content->setMaximumWidth(1400);
  centre->addWidget(content, 1, Qt::AlignTop);
  scroll->setWidget(page);
  auto* layout = new QVBoxLayout(content);
  layout->setSpacing(16);

  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  title_ = roleLabel(TextStyle::headlineLarge, "explorerTitle", content);
  subtitle_ = roleLabel(TextStyle::bodyMedium, "explorerSubtitle", content);
  subtitle_->setWordWrap(true);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  leaderboardTab_ = new QPushButton(content);
  leaderboardTab_->setObjectName(QStringLiteral("tabLeaderboard"));
  followingTab_ = new QPushButton(content);
  followingTab_->setObjectName(QStringLiteral("tabFollowing"));
  for (QPushButton* b : {leaderboardTab_, followingTab_}) {
    b->setCheckable(true);
    header->addWidget(b);
  }
  layout->addLayout(header);
  message_ = roleLabel(TextStyle::bodyMedium, "communityMessage", content);
  message_->setWordWrap(true);
  message_->setVisible(false);
  layout->addWidget(message_);
  body_ = new QStackedWidget(content);
  // Used by both the header button and the following view's browse button. Going to the bare path
  // also drops a strategyId from the route, which would otherwise keep a strategy selected.
  auto toLeaderboard = [this] {
    actions_->container().notifier(strategiesActiveTabProvider).selectTab(0);
    actions_->navigator().go("/discovery");
  };
  // The text comes ready made, so the wrapper ignores the language and this message stays as it is
  // after a switch, unlike the two engagement messages below.
  discovery_ = new DiscoveryView(actions_, [this](const QString& text, bool failure) { showMessage([text](Language) { return text; }, failure); }, body_);
  following_ = new FollowingView(actions_, toLeaderboard, body_);
  body_->addWidget(discovery_);
  body_->addWidget(following_);
  layout->addWidget(body_);
  QObject::connect(leaderboardTab_, &QPushButton::clicked, this, toLeaderboard);
  QObject::connect(followingTab_, &QPushButton::clicked, this,
                   [this] { actions_->container().notifier(strategiesActiveTabProvider).selectTab(1); });

  ProviderContainer& c = actions_->container();
  // The selection and the tab state are set before the listener is added, so this first change is
  // drawn once, by the render call at the end.
  following_->setSelected(routeStrategyId_);
  c.notifier(strategiesActiveTabProvider).syncStrategyId(routeStrategyId_);
  tabSubscription_ = c.listen(
      strategiesActiveTabProvider, [this](const StrategiesTabState*, const StrategiesTabState&) { render(); }, false);
  // Reports the outcome of an engagement action. Success is a step from loading to not loading
  // without an error; testing the previous state keeps a mere idle state from being announced as
  // an update.
  engagementSubscription_ = c.listen(
      strategyEngagementControllerProvider, [this](const AsyncValue<Unit>* previous, const AsyncValue<Unit>& next) {
        if (next.hasError()) {
          // The error is captured rather than its text, so the message can be worded again in
          // another language.
          showMessage([error = next.errorOrNull()](Language l) { return tr3(cmt::kUpdateFailed, l) + qs(getExceptionString(error, l)); },
                      true);
        } else if (previous && previous->isLoading() && !next.isLoading()) {
          showMessage([](Language l) { return tr3(cmt::kUpdated, l); }, false);
        }
      },
      false);
  render();
}

StrategiesTab::~StrategiesTab() = default;

void StrategiesTab::applyContext(const ScreenContext& context) {
  language_ = context.language;
  leaderboardTab_->setText(tr3(cmt::kLeaderboardTab, language_));
  followingTab_->setText(tr3(cmt::kFollowingTab, language_));
  discovery_->applyContext(context);
  following_->setLanguage(language_);
  // Empty until the first message is shown, and calling an empty std::function would throw.
  if (messageText_) message_->setText(messageText_(language_));
  render();
}

// Draws header and stack from the shared tab state, not from the buttons, which may have toggled
// themselves on a click. Only tab 1 opens the following view; any other number shows the
// leaderboard.
void StrategiesTab::render() {
  const int tab = actions_->container().read(strategiesActiveTabProvider).tab;
  title_->setText(tr3(tab == 1 ? cmt::kFollowingTitle : cmt::kExplorerTitle, language_));
  subtitle_->setText(tr3(tab == 1 ? cmt::kFollowingSubtitle : cmt::kExplorerSubtitle, language_));
  leaderboardTab_->setChecked(tab == 0);
  followingTab_->setChecked(tab == 1);
  // Starts the reads the first time this tab is drawn, including when the route opens it directly.
  if (tab == 1) following_->start();
  const int index = tab == 1 ? 1 : 0;
  // Redraws that do not switch views, such as a new language, skip this and keep the reader's
  // scroll position.
  if (body_->currentIndex() != index) {
    // A switch starts at the top: the short following view would otherwise open at the
    // leaderboard's offset.
    body_->setCurrentIndex(index);
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("explorerScroll"))) scroll->verticalScrollBar()->setValue(0);
  }
}

// Stores the function that makes the text, not the text itself, so applyContext can call it again.
// The line stays visible until another message replaces it.
void StrategiesTab::showMessage(std::function<QString(Language)> text, bool failure) {
  messageText_ = std::move(text);
  message_->setText(messageText_(language_));
  message_->setProperty("failure", failure);
  message_->setVisible(true);
}

}  // namespace zedevid
