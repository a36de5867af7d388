#pragma once

// The map a kind attaches to every candle, refilled in place where no one holds it any more. A live
// tick replaces the newest candle's map, and the history lets go of the one it replaced: the kind
// keeps the last two maps it gave, so a tick fills the one released by the tick before instead of
// allocating. A map anyone else still holds (an older candle, a reader's copy) is never changed.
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

  // A map of `entries`, in their order.
  PlotData make(std::initializer_list<Entry> entries) {
    if (const std::shared_ptr<PlotDataMap>& given = maps_[last_]; given && sameEntries(*given, entries)) {
      return PlotData(std::shared_ptr<const PlotDataMap>(given));
    }
    const std::size_t other = 1 - last_;
    for (const std::size_t i : {other, last_}) {
      std::shared_ptr<PlotDataMap>& map = maps_[i];
      if (map && map.use_count() == 1 && sameKeys(*map, entries)) {
        for (const Entry& e : entries) map->set(e.first, e.second);
        last_ = i;
        return PlotData(std::shared_ptr<const PlotDataMap>(map));
      }
    }
    maps_[other] = std::make_shared<PlotDataMap>(entries);
    last_ = other;
    return PlotData(std::shared_ptr<const PlotDataMap>(maps_[other]));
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

  std::array<std::shared_ptr<PlotDataMap>, 2> maps_;
  std::size_t last_ = 0;
};

}  // namespace zedevid
