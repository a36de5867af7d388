// A live tick and a new candle allocate nothing once a kind is warmed up: every kind of the catalogue,
// at its default inputs, over a long history, counted by an allocation hook on this thread. Under
// the address sanitizer the hook is the sanitizer's own (its allocator stays in charge, with its
// checks); elsewhere this program's operator new counts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "domain/indicators/volatility/spread_atr_indicator.h"
#include "domain/indicators/volume/open_time_log.h"
#include "kind_test_support.h"
#include "support/indicator_harness.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEDEVID_COUNT_THROUGH_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZEDEVID_COUNT_THROUGH_SANITIZER 1
#endif

#if defined(ZEDEVID_COUNT_THROUGH_SANITIZER)
#include <sanitizer/allocator_interface.h>
#endif

namespace zedevid::testing {
namespace {

thread_local bool counting = false;
thread_local std::uint64_t allocations = 0;
thread_local std::uint64_t allocatedBytes = 0;

inline void noteAllocation(std::size_t bytes) {
  if (!counting) return;
  ++allocations;
  allocatedBytes += bytes;
}

#if defined(ZEDEVID_COUNT_THROUGH_SANITIZER)
void onMalloc(const volatile void*, std::size_t bytes) { noteAllocation(bytes); }
void onFree(const volatile void*) {}
const bool hooked = [] { return __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0; }();
#else
const bool hooked = true;
#endif

// Allocations made on this thread while `f` runs.
template <typename F>
std::uint64_t allocationsOf(F&& f) {
  allocations = 0;
  allocatedBytes = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

// Bytes allocated on this thread while `f` runs, freed or not.
template <typename F>
std::uint64_t bytesAllocatedBy(F&& f) {
  allocationsOf(std::forward<F>(f));
  return allocatedBytes;
}

}  // namespace
}  // namespace zedevid::testing

#if !defined(ZEDEVID_COUNT_THROUGH_SANITIZER)
namespace {
void* countedNew(std::size_t n) {
  zedevid::testing::noteAllocation(n);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* countedAlignedNew(std::size_t n, std::align_val_t a) {
  zedevid::testing::noteAllocation(n);
  const auto align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return countedNew(n); }
void* operator new[](std::size_t n) { return countedNew(n); }
void* operator new(std::size_t n, std::align_val_t a) { return countedAlignedNew(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAlignedNew(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif

namespace zedevid::testing {
namespace {

TEST(LiveAllocations, TheCounterSeesAnAllocation) {
  ASSERT_TRUE(hooked);
  std::vector<double>* kept = nullptr;
  EXPECT_EQ(allocationsOf([&] { kept = new std::vector<double>(100); }), 2u);
  delete kept;
  EXPECT_EQ(allocationsOf([] {}), 0u);
}

// The open-time log grows in doubling chunks; room made ahead is where later times go, across
// several chunk ends, and a copy appends in chunks of its own.
TEST(LiveAllocations, AnOpenTimeLogPushesIntoTheRoomMadeAhead) {
  OpenTimeLog log;
  for (std::int64_t t = 0; t < 100; ++t) log.push(t);
  log.reserve(1000);
  // 1,000 times end in the chunk of 1,024 that starts at 960.
  EXPECT_EQ(allocationsOf([&] {
              for (std::int64_t t = 100; t < 1984; ++t) log.push(t);
            }),
            0u);
  EXPECT_GT(allocationsOf([&] { log.push(1984); }), 0u) << "past the room made ahead";
}

std::vector<IndicatorName> catalogueKinds() {
  std::vector<IndicatorName> out;
  for (IndicatorName name : enumValues<IndicatorName>()) {
    if (canCreateIndicator(name)) out.push_back(name);
  }
  return out;
}

class LiveAllocations : public ::testing::TestWithParam<IndicatorName> {};

// A long history, some live bars to warm up (curves that show up only now and then have appeared,
// buffers have their size), then bars whose first tick opens a new candle and whose further ticks
// replace it.
TEST_P(LiveAllocations, NoneOnANewCandleOrATickAfterWarmUp) {
  const IndicatorName name = GetParam();
  const std::vector<Candle>& all = dailyComposite();
  constexpr std::size_t kHistory = 3000;
  constexpr std::size_t kWarmUp = 400;
  constexpr std::size_t kMeasured = 600;
  constexpr std::size_t kTicks = 4;
  ASSERT_GE(all.size(), kHistory + kWarmUp + kMeasured);

  std::vector<std::vector<Candle>> ticks;
  for (std::size_t bar = kHistory; bar < kHistory + kWarmUp + kMeasured; ++bar) {
    ticks.push_back(synthesiseTicks(all[bar], kTicks, bar));
  }
  CandlesFeed feed(kHistory + kWarmUp + kMeasured + 16);
  feed.addAll(std::span(all).first(kHistory));
  auto indicator = engineBuild(name);
  indicator->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { indicator->replaceOrUpdateLastCandle(feed, c); });

  for (std::size_t b = 0; b < kWarmUp; ++b) {
    for (const Candle& tick : ticks[b]) feed.onNewCandle(tick, Resolution::DAY);
  }
  std::uint64_t mostOnANewCandle = 0;
  std::uint64_t replacements = 0;
  std::size_t firstAllocatingBar = 0;
  for (std::size_t b = kWarmUp; b < kWarmUp + kMeasured; ++b) {
    const std::uint64_t onNew = allocationsOf([&] { feed.onNewCandle(ticks[b][0], Resolution::DAY); });
    mostOnANewCandle = std::max(mostOnANewCandle, onNew);
    std::uint64_t onTicks = 0;
    for (std::size_t t = 1; t < ticks[b].size(); ++t) {
      onTicks += allocationsOf([&] { feed.onNewCandle(ticks[b][t], Resolution::DAY); });
    }
    replacements += onTicks;
    if (firstAllocatingBar == 0 && (onNew > 0 || onTicks > 0)) {
      firstAllocatingBar = kHistory + b;
    }
  }
  ASSERT_EQ(feed.length(), kHistory + kWarmUp + kMeasured);
  EXPECT_EQ(mostOnANewCandle, 0u) << "the most allocations of one new candle, first at bar " << firstAllocatingBar;
  EXPECT_EQ(replacements, 0u) << "allocations over " << kMeasured * (kTicks - 1) << " ticks, first at bar "
                              << firstAllocatingBar;
}

// A history pass allocates in proportion to its candles: a table or list that grows by a fixed step
// copies itself on every step and allocates with the square of the history (freed again, so the
// bytes held never show it). The composite series repeated, each copy later than the one before.
TEST_P(LiveAllocations, AHistoryPassAllocatesInProportionToItsCandles) {
  const std::vector<Candle>& composite = dailyComposite();
  constexpr std::size_t kShort = 4'000;
  constexpr std::size_t kLong = 8 * kShort;
  ASSERT_GE(composite.size(), kShort);
  std::vector<Candle> candles;
  candles.reserve(kLong);
  const std::int64_t span = composite.back().openTime().millisecondsSinceEpoch() -
                            composite.front().openTime().millisecondsSinceEpoch() + 86'400'000;
  for (std::int64_t copy = 0; candles.size() < kLong; ++copy) {
    for (std::size_t i = 0; i < composite.size() && candles.size() < kLong; ++i) {
      const Candle& c = composite[i];
      const auto later = [&](const DateTime& t) {
        return DateTime::fromMillisecondsSinceEpoch(t.millisecondsSinceEpoch() + copy * span, t.isUtc());
      };
      candles.emplace_back(later(c.openTime()), later(c.closeTime()), c.open(), c.high(), c.low(), c.close(),
                           c.volume());
    }
  }
  const auto bytesOfAPass = [&](std::size_t length) {
    const auto feed = feedOf(std::vector<Candle>(candles.begin(), candles.begin() + static_cast<std::ptrdiff_t>(length)));
    auto indicator = engineBuild(GetParam());
    return bytesAllocatedBy([&] { indicator->initCurvesData(*feed); });
  };
  const double shortBytes = static_cast<double>(bytesOfAPass(kShort));
  const double longBytes = static_cast<double>(bytesOfAPass(kLong));
  // Eight times the candles; a pass that grows its room in doubling steps stays near eight.
  EXPECT_LE(longBytes, 12.0 * shortBytes) << shortBytes << " bytes for " << kShort << " candles, " << longBytes
                                          << " for " << kLong;
}

// The spread ATR's class queries read the classes it keeps beside its history, which line up with
// the records the history keeps as words: asking every candle makes no map of a record, after the
// pass as after live candles and ticks.
TEST(LiveAllocations, SpreadAtrQueriesMakeNoMapOfTheCandlesTheyRead) {
  const std::vector<Candle>& all = dailyComposite();
  constexpr std::size_t kHistory = 2000;
  constexpr std::size_t kLive = 30;
  ASSERT_GE(all.size(), kHistory + kLive);
  CandlesFeed feed(kHistory + kLive + 16);
  feed.addAll(std::span(all).first(kHistory));
  auto indicator = engineBuild(IndicatorName::spreadAtrIndicator);
  indicator->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { indicator->replaceOrUpdateLastCandle(feed, c); });
  const auto& k = static_cast<const SpreadAtrIndicator&>(*indicator);
  std::size_t classed = 0;
  const auto askEveryCandle = [&] {
    classed = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(feed.length()); ++i) {
      classed += k.spreadBodyType(i).has_value() ? 1 : 0;
      classed += k.spreadTotalIsHighOrAbove(i) ? 1 : 0;
      classed += k.spreadBodyIsAboveAverage(i) ? 1 : 0;
    }
  };
  // The first query finds the curve once for all.
  static_cast<void>(k.spreadBodyType(0));
  EXPECT_EQ(allocationsOf(askEveryCandle), 0u) << "after the pass";
  EXPECT_GT(classed, kHistory);
  for (std::size_t b = 0; b < kLive; ++b) {
    for (const Candle& tick : synthesiseTicks(all[kHistory + b], 3, b)) {
      feed.onNewCandle(tick, Resolution::DAY);
      EXPECT_EQ(allocationsOf(askEveryCandle), 0u) << "live candle " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LiveAllocations, ::testing::ValuesIn(catalogueKinds()),
                         [](const auto& info) { return std::string(enumName(info.param)); });

}  // namespace
}  // namespace zedevid::testing
