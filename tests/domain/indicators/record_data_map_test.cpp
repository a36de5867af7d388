// A kind's record standing for a candle's map: read as the entries it lists (once, whoever reads
// first), copied or changed as a map of entries, refilled only when nobody holds it, and shared per
// shape for records of few shapes.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "domain/indicators/record_data_map.h"
#include "domain/indicators/reused_data_map.h"

namespace zedevid::testing {
namespace {

struct Probe {
  static constexpr std::size_t kEntries = 2;
  double x = 0.0;
  std::int64_t n = -1;  // negative: no "n" value
  void list(PlotDataMap::Entries& out) const {
    out.emplace_back(SharedText("x"), PlotData(x));
    out.emplace_back(SharedText("n"), n < 0 ? PlotData() : PlotData(n));
  }
  bool sameAs(const Probe& o) const {
    return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(o.x) && n == o.n;
  }
};

// `n` picks the shape; `x` is what the shape leaves out.
struct Shaped : Probe {
  static constexpr std::size_t kShapes = 3;
  std::size_t shape() const { return static_cast<std::size_t>(n + 1); }
};

double xOf(const PlotData& d) { return d.asMap()->find("x")->asNumber().value(); }

TEST(RecordDataMap, ReadsAsItsEntriesListedOnceWhoeverReadsFirst) {
  ReusedDataMap maps;
  const PlotData data = maps.make(Probe{2.5, 7}, /*isNewCandle=*/true);
  const PlotDataMap& map = *data.asMap();
  ASSERT_NE(RecordDataMap<Probe>::recordOf(&map), nullptr);
  EXPECT_EQ(RecordDataMap<Probe>::recordOf(&map)->n, 7);
  EXPECT_EQ(RecordDataMap<Shaped>::recordOf(&map), nullptr) << "a record of another type";
  EXPECT_EQ(map.size(), 2u);

  // Readers on several threads at once all get the one listing.
  std::vector<const PlotDataMap::Entries*> seen(8, nullptr);
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    readers.emplace_back([&, t] {
      EXPECT_EQ(map.find("x")->asNumber(), 2.5);
      seen[t] = &map.entries();
    });
  }
  for (std::thread& r : readers) r.join();
  for (const PlotDataMap::Entries* e : seen) EXPECT_EQ(e, seen.front());
  ASSERT_EQ(map.entries().size(), 2u);
  EXPECT_EQ(map.entries()[0].first, "x");
  EXPECT_EQ(map.entries()[1].first, "n");
  EXPECT_EQ(map.find("n")->asInt(), 7);
  EXPECT_EQ(map.find("missing"), nullptr);
}

TEST(RecordDataMap, ACopyOrAChangeIsAMapOfEntries) {
  ReusedDataMap maps;
  const PlotData data = maps.make(Probe{1.0, -1});
  const PlotDataMap& record = *data.asMap();

  struct Case {
    const char* name;
    PlotDataMap (*make)(const PlotDataMap&);
  };
  const Case cases[] = {
      {"copied", [](const PlotDataMap& m) { return PlotDataMap(m); }},
      {"assigned", [](const PlotDataMap& m) {
         PlotDataMap out{{SharedText("old"), PlotData(9.0)}};
         out = m;
         return out;
       }},
      {"moved from a copy", [](const PlotDataMap& m) {
         PlotDataMap copy(m);
         return PlotDataMap(std::move(copy));
       }},
  };
  for (const Case& c : cases) {
    PlotDataMap map = c.make(record);
    EXPECT_EQ(map.format(), nullptr) << c.name;
    ASSERT_EQ(map.size(), 2u) << c.name;
    EXPECT_EQ(map.find("x")->asNumber(), 1.0) << c.name;
    EXPECT_TRUE(map.find("n")->isNone()) << c.name;
    EXPECT_EQ(map.find("old"), nullptr) << c.name;
    map.set(SharedText("x"), PlotData(3.0)).set(SharedText("y"), PlotData(4.0));
    EXPECT_EQ(map.find("x")->asNumber(), 3.0) << c.name;
    EXPECT_EQ(map.size(), 3u) << c.name;
  }
  EXPECT_EQ(record.find("x")->asNumber(), 1.0) << "the record's map is left as it was";

  // A record's map that is changed keeps its listed entries as its own.
  RecordDataMap<Probe> own(Probe{5.0, 2});
  own.set(SharedText("z"), PlotData(6.0));
  EXPECT_EQ(own.format(), nullptr);
  ASSERT_EQ(own.size(), 3u);
  EXPECT_EQ(own.find("x")->asNumber(), 5.0);
  EXPECT_EQ(own.find("n")->asInt(), 2);
}

TEST(RecordDataMap, HeldMapsNeverChangeAndAReleasedOneIsListedAfresh) {
  ReusedDataMap maps;
  PlotData first = maps.make(Probe{1.0, 1});
  EXPECT_TRUE(maps.make(Probe{1.0, 1}).isSameAs(first)) << "the same record: the map given last";
  PlotData second = maps.make(Probe{2.0, 1});
  const PlotData third = maps.make(Probe{3.0, 1});
  EXPECT_FALSE(second.isSameAs(first));
  EXPECT_EQ(xOf(first), 1.0);
  EXPECT_EQ(xOf(second), 2.0);  // listed now, before the map is let go of

  const PlotDataMap* secondMap = second.asMap();
  second = PlotData();
  const PlotData fourth = maps.make(Probe{4.0, -1});
  EXPECT_EQ(fourth.asMap(), secondMap) << "refilled in place";
  EXPECT_EQ(xOf(fourth), 4.0) << "not the entries listed from the record before";
  EXPECT_TRUE(fourth.asMap()->find("n")->isNone());
  EXPECT_EQ(xOf(first), 1.0);
  EXPECT_EQ(xOf(third), 3.0);

  // Ticks after new candles: a map a tick gave that someone still holds is not refilled.
  std::vector<PlotData> candles;
  for (int i = 0; i < 3; ++i) candles.push_back(maps.make(Probe{10.0 + i, i}, /*isNewCandle=*/true));
  const PlotData tickA = maps.make(Probe{20.0, 0});
  const PlotDataMap* a = tickA.asMap();
  PlotData tickB = maps.make(Probe{21.0, 0});
  tickB = PlotData();
  EXPECT_NE(maps.make(Probe{22.0, 0}).asMap(), a) << "a map still held is never refilled";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(xOf(candles[static_cast<std::size_t>(i)]), 10.0 + i);
}

TEST(RecordDataMap, RecordsOfFewShapesShareOneMapPerShape) {
  ReusedDataMap maps;
  struct Step {
    double x;
    std::int64_t n;
    int sameAsStep;  // the step whose map it gets, -1 for a map of its own
  };
  const Step steps[] = {
      {1.0, -1, -1}, {1.0, 0, -1}, {1.0, -1, 0},  // back to the first shape: its map
      {1.0, 1, -1},  {1.0, 0, 1},  {2.0, 0, -1},  // same shape, other x: a map of its own
      {2.0, 0, 5},
  };
  std::vector<PlotData> given;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    Shaped r;
    r.x = steps[i].x;
    r.n = steps[i].n;
    given.push_back(maps.make(r, /*isNewCandle=*/i % 2 == 0));
    EXPECT_EQ(xOf(given.back()), steps[i].x) << "step " << i;
    if (steps[i].sameAsStep >= 0) {
      EXPECT_TRUE(given.back().isSameAs(given[static_cast<std::size_t>(steps[i].sameAsStep)])) << "step " << i;
    } else {
      for (std::size_t k = 0; k < i; ++k) EXPECT_FALSE(given.back().isSameAs(given[k])) << "step " << i << " vs " << k;
    }
  }
  EXPECT_EQ(xOf(given[1]), 1.0) << "the map a shape gave up is kept by its candles as it was";

  // A copy of the maker shares none of them.
  ReusedDataMap copy = maps;
  Shaped r;
  r.x = 2.0;
  r.n = 0;
  EXPECT_FALSE(copy.make(r).isSameAs(given.back()));
}

}  // namespace
}  // namespace zedevid::testing
