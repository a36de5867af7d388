#pragma once

// The map a kind attaches to every candle, refilled in place where no one holds it any more. A live
// tick replaces the newest candle's map, and the history lets go of the one it replaced: the kind
// keeps the last three maps it gave, so a tick fills the one released by the tick before instead of
// allocating. A new candle keeps the newest map for good (the candle before holds it), so it is the
// new candle that makes a fresh map when only one is free: the ticks after it always find one. A map
// anyone else still holds (an older candle, a reader's copy) is never changed.
// Entries the same as those of the map given last (`PlotData::isSameAs`) give that map again, so a run
// of candles with one description holds one map.
// One thread, like its kind; a copy starts with maps of its own.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>

#include "domain/indicators/plot.h"

namespace zedevid {

class ReusedDataMap {
 public:
  using Entry = std::pair<SharedText, PlotData>;

  ReusedDataMap() = default;
  ReusedDataMap(const ReusedDataMap&) {}
  ReusedDataMap& operator=(const ReusedDataMap&) { return *this; }

  // A map of `entries`, in their order, for the newest candle (`isNewCandle`: one just appended).
  PlotData make(std::initializer_list<Entry> entries, bool isNewCandle = false) {
    if (const std::shared_ptr<PlotDataMap>& given = maps_[last_]; given && sameEntries(*given, entries)) {
      return PlotData(std::shared_ptr<const PlotDataMap>(given));
    }
    std::size_t free = kMaps;
    std::size_t freeCount = 0;
    for (std::size_t k = 1; k <= kMaps; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      const std::shared_ptr<PlotDataMap>& map = maps_[i];
      if (map && map.use_count() == 1 && sameKeys(*map, entries)) {
        if (free == kMaps) free = i;
        ++freeCount;
      }
    }
    if (free != kMaps && (!isNewCandle || freeCount >= 2)) {
      for (const Entry& e : entries) maps_[free]->set(e.first, e.second);
      last_ = free;
      return PlotData(std::shared_ptr<const PlotDataMap>(maps_[free]));
    }
    // A fresh map in place of one held elsewhere (or of none), keeping the free one for the ticks.
    std::size_t into = kMaps;
    for (std::size_t k = 1; k <= kMaps && into == kMaps; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      if (i != free) into = i;
    }
    maps_[into] = std::make_shared<PlotDataMap>(entries);
    last_ = into;
    return PlotData(std::shared_ptr<const PlotDataMap>(maps_[into]));
  }

 private:
  static bool sameKeys(const PlotDataMap& map, std::initializer_list<Entry> entries) {
    if (map.size() != entries.size()) return false;
    const Entry* e = entries.begin();
    for (const auto& [key, value] : map.entries()) {
      if (!(key == e->first)) return false;
      ++e;
    }
    return true;
  }

  static bool sameEntries(const PlotDataMap& map, std::initializer_list<Entry> entries) {
    if (!sameKeys(map, entries)) return false;
    const Entry* e = entries.begin();
    for (const auto& [key, value] : map.entries()) {
      if (!value.isSameAs(e->second)) return false;
      ++e;
    }
    return true;
  }

  static constexpr std::size_t kMaps = 3;
  std::array<std::shared_ptr<PlotDataMap>, kMaps> maps_;
  std::size_t last_ = 0;
};

}  // namespace zedevid
