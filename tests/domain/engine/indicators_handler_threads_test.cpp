// Building a set of indicators computes their histories on the task arena's threads. Whatever the
// thread count, the histories, the order in which the set is announced and a backtest's figures
// and journal must be those of one thread, which computes them one after another.

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/headless_backtest.h"
#include "domain/indicators/plot_history.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

const std::string kThreadsTestSource = ZEDEVID_SOURCE_DIR;
constexpr int kThreadsTestWorkers = 4;

// Every kind from its default settings, each once, and a second moving average on another feed.
std::vector<IndicatorSettings> everyKindForThreadsTest() {
  std::vector<IndicatorSettings> settings;
  std::int64_t id = 0;
  for (std::string_view n : EnumTraits<IndicatorName>::names) {
    const IndicatorName name = *enumFromName<IndicatorName>(std::string(n));
    settings.push_back(
        IndicatorSettings::createDefault(++id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)));
  }
  IndicatorSettings weekly = IndicatorSettings::createDefault(
      ++id, IndicatorName::exponentialMovingAverage,
      IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::exponentialMovingAverage));
  weekly.timeframe = Resolution::WEEK;
  settings.push_back(weekly);
  return settings;
}

// What a structure listener sees at each announcement: the ids in the set, and for each the length
// of its history (0 before it is computed).
struct AnnouncedSet {
  std::vector<std::int64_t> ids;
  std::vector<std::size_t> historyLengths;
  bool operator==(const AnnouncedSet&) const = default;
};

struct ThreadsTestRun {
  std::vector<AnnouncedSet> announced;
  // For each indicator in settings order: its id and the plot list of every candle, newest first.
  std::vector<std::pair<std::int64_t, std::vector<PlotList>>> histories;
};

// Plot equality, except that dash patterns, which plots compare by identity, compare by their
// lengths: each history pass makes its own pattern objects.
bool samePlotsForThreadsTest(const PlotList& a, const PlotList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const PlotLine* la = a[i].as<PlotLine>();
    const PlotLine* lb = b[i].as<PlotLine>();
    if (la == nullptr || lb == nullptr) {
      if (!(a[i] == b[i])) return false;
      continue;
    }
    if ((la->dashArray == nullptr) != (lb->dashArray == nullptr)) return false;
    if (la->dashArray && *la->dashArray != *lb->dashArray) return false;
    PlotLine sameDashes = *lb;
    sameDashes.dashArray = la->dashArray;
    if (!(*la == sameDashes)) return false;
  }
  return true;
}

ThreadsTestRun initInArena(int threads, CandlesFeed& feed, CandlesFeed& weeklyFeed,
                           const std::vector<IndicatorSettings>& settings) {
  ThreadsTestRun run;
  tbb::task_arena arena(threads);
  arena.execute([&] {
    EXPECT_EQ(tbb::this_task_arena::max_concurrency(), threads);
    IndicatorsHandler handler;
    handler.onIndicatorsChanged().subscribe([&](const IndicatorsChanged&) {
      AnnouncedSet set;
      for (const Indicator* i : handler.view()) {
        set.ids.push_back(i->id());
        set.historyLengths.push_back(i->curvesDataByIndex() ? i->curvesDataByIndex()->length() : 0);
      }
      run.announced.push_back(std::move(set));
    });
    handler.init(feed, settings, {{Resolution::WEEK, &weeklyFeed}});
    for (const Indicator* i : handler.view()) {
      std::vector<PlotList> lists;
      const PlotHistory& history = *i->curvesDataByIndex();
      for (std::int64_t k = 0; k < static_cast<std::int64_t>(history.length()); ++k) lists.push_back(history[k]);
      run.histories.emplace_back(i->id(), std::move(lists));
    }
    handler.dispose();
  });
  return run;
}

TEST(IndicatorsHandlerThreads, HistoriesAndAnnouncementsEqualOneThread) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  ASSERT_GT(all.size(), 1500u);
  CandlesFeed feed;
  feed.addAll(std::span<const Candle>(all.data(), 1500));
  // A coarser feed for the weekly average: every fifth day stands in for a week.
  std::vector<Candle> weeks;
  for (std::size_t i = 0; i < 1500; i += 5) weeks.push_back(all[i]);
  CandlesFeed weekly;
  weekly.addAll(weeks);
  const std::vector<IndicatorSettings> settings = everyKindForThreadsTest();

  const ThreadsTestRun one = initInArena(1, feed, weekly, settings);
  const ThreadsTestRun many = initInArena(kThreadsTestWorkers, feed, weekly, settings);

  // Not vacuous: every kind was built, computed over its feed and announced once.
  ASSERT_EQ(one.histories.size(), settings.size());
  ASSERT_EQ(one.announced.size(), settings.size());
  EXPECT_EQ(one.histories.back().second.size(), weeks.size());
  for (std::size_t k = 0; k < one.announced.size(); ++k) {
    // At its announcement an indicator is the newest of the set and already computed.
    ASSERT_EQ(one.announced[k].ids.size(), k + 1);
    EXPECT_GT(one.announced[k].historyLengths.back(), 0u) << settings[k].id;
  }

  EXPECT_EQ(many.announced, one.announced);
  ASSERT_EQ(many.histories.size(), one.histories.size());
  for (std::size_t k = 0; k < one.histories.size(); ++k) {
    const auto& [id, lists] = one.histories[k];
    EXPECT_EQ(many.histories[k].first, id);
    ASSERT_EQ(many.histories[k].second.size(), lists.size()) << enumName(settings[k].indicatorName);
    for (std::size_t c = 0; c < lists.size(); ++c) {
      // Values compare exactly.
      if (!samePlotsForThreadsTest(many.histories[k].second[c], lists[c])) {
        ADD_FAILURE() << enumName(settings[k].indicatorName) << " differs at candle " << c;
        break;
      }
    }
  }
}

std::string readWholeFileForThreadsTest(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The figures and the trade journal of the tool over the daily composite.
std::pair<std::string, std::string> backtestInArena(int threads, const std::string& strategy) {
  const auto journal = std::filesystem::temp_directory_path() /
                       ("zedevid_threads_" + std::to_string(::getpid()) + "_" + std::filesystem::path(strategy).stem().string() + "_" +
                        std::to_string(threads) + ".csv");
  std::filesystem::remove(journal);
  const std::vector<std::string> args{kThreadsTestSource + "/data/daily-composite.csv", kThreadsTestSource + "/" + strategy,
                                      "--trades", journal.string()};
  std::ostringstream out;
  std::ostringstream err;
  int status = -1;
  tbb::task_arena arena(threads);
  arena.execute([&] { status = runHeadlessBacktest(args, out, err); });
  EXPECT_EQ(status, kBacktestOk) << err.str();
  std::string trades = readWholeFileForThreadsTest(journal);
  std::filesystem::remove(journal);
  // The journal path differs by thread count; the figures around it must not.
  std::string figures = out.str();
  if (const auto at = figures.find("trade journal: "); at != std::string::npos) figures.resize(at);
  return {figures, trades};
}

TEST(IndicatorsHandlerThreads, BacktestFiguresAndJournalEqualOneThread) {
  for (const char* strategy : {"examples/strategies/ema_cross.json", "tests/fixtures/strategies/rsi_macd.json",
                               "tests/fixtures/strategies/rsi_divergence.json",
                               "tests/fixtures/strategies/pivot_breakout.json",
                               "tests/fixtures/strategies/ema_cross_rsi_filter_atr.json"}) {
    SCOPED_TRACE(strategy);
    const auto [figures, journal] = backtestInArena(1, strategy);
    ASSERT_NE(figures.find("trades: "), std::string::npos) << figures;
    // A journal with trades in it, so that equal journals say something.
    EXPECT_GT(std::count(journal.begin(), journal.end(), '\n'), 5);
    const auto [figuresMany, journalMany] = backtestInArena(kThreadsTestWorkers, strategy);
    EXPECT_EQ(figuresMany, figures);
    EXPECT_EQ(journalMany, journal);
  }
}

}  // namespace
}  // namespace zedevid
