#pragma once

// The map a kind attaches to every candle, refilled in place where no one holds it any more. A live
// tick replaces the newest candle's map, and the history lets go of the one it replaced: the kind
// keeps the last three maps it gave, so a tick fills the one released by the tick before instead of
// allocating. A new candle keeps the newest map for good (the candle before holds it), so it is the
// new candle that makes a fresh map when only one is free: the ticks after it always find one. A map
// anyone else still holds (an older candle, a reader's copy) is never changed.
// Entries the same as those of the map given last (`PlotData::isSameAs`) give that map again, so a run
// of candles with one description holds one map. A released map takes other keys as well, in the
// room it has: a kind whose keys change from candle to candle refills it too.
// Fresh maps come from blocks (data_map_blocks.h), so a pass that makes one per candle allocates once
// a block. A kind may give its plain record of the candle instead of entries (record_data_map.h):
// the same turns, with records compared and refilled. One thread, like its kind; a copy starts with
// maps of its own.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "domain/indicators/data_map_blocks.h"
#include "domain/indicators/plot.h"
#include "domain/indicators/record_data_map.h"
#include "domain/indicators/refill_queue.h"

namespace zedevid {

class ReusedDataMap {
 public:
  using Entry = std::pair<SharedText, PlotData>;

  ReusedDataMap() = default;
  ReusedDataMap(const ReusedDataMap&) {}
  ReusedDataMap& operator=(const ReusedDataMap&) { return *this; }

  // A map of `entries`, in their order, for the newest candle (`isNewCandle`: one just appended).
  PlotData make(std::initializer_list<Entry> entries, bool isNewCandle = false) {
    return PlotData(makeMap(entries, isNewCandle));
  }
  // As `make`, the map itself.
  std::shared_ptr<const PlotDataMap> makeMap(std::initializer_list<Entry> entries, bool isNewCandle = false) {
    widest_ = std::max(widest_, entries.size());
    if (const std::shared_ptr<PlotDataMap>& given = maps_[last_]; given && sameEntries(*given, entries)) {
      std::shared_ptr<const PlotDataMap> out(given);
      if (isNewCandle) keepFreeForEntryTicks();
      return out;
    }
    std::size_t free = kMaps;
    std::size_t freeCount = 0;
    for (std::size_t k = 1; k <= kMaps; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      if (isFree(i)) {
        if (free == kMaps) free = i;
        ++freeCount;
      }
    }
    if (free != kMaps && (!isNewCandle || freeCount >= 2)) {
      if (sameKeys(*maps_[free], entries)) {
        for (const Entry& e : entries) maps_[free]->set(e.first, e.second);
      } else {
        maps_[free]->assign(entries);
      }
      last_ = free;
      return std::shared_ptr<const PlotDataMap>(maps_[free]);
    }
    // A fresh map in place of one held elsewhere (or of none), keeping the free one for the ticks.
    const std::size_t into = slotAfterLastBut(free);
    maps_[into] = fresh(entries);
    last_ = into;
    std::shared_ptr<const PlotDataMap> out(maps_[into]);
    if (isNewCandle) keepFreeForEntryTicks();
    return out;
  }

  // The map of `record`, as `make` gives one of entries.
  template <typename R>
  PlotData make(const R& record, bool isNewCandle = false) {
    using Map = RecordDataMap<R>;
    if constexpr (requires { R::kShapes; }) return shared(record);
    const auto spare = [this] { return recordMap<Map>(R{}); };
    if (const R* given = Map::recordOf(maps_[last_].get()); given && given->sameAs(record)) {
      PlotData out{std::shared_ptr<const PlotDataMap>(maps_[last_])};
      if (isNewCandle) keepFreeForTicks(&Map::holds, spare);
      return out;
    }
    std::size_t free = kMaps;
    std::size_t freeCount = 0;
    for (std::size_t k = 1; k <= kMaps; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      if (isFree(i) && Map::holds(*maps_[i])) {
        if (free == kMaps) free = i;
        ++freeCount;
      }
    }
    if (free != kMaps && (!isNewCandle || freeCount >= 2)) {
      static_cast<Map&>(*maps_[free]).refill(record);
      last_ = free;
      return PlotData(std::shared_ptr<const PlotDataMap>(maps_[free]));
    }
    const std::size_t into = slotAfterLastBut(free);
    replace(into, recordMap<Map>(record));
    last_ = into;
    PlotData out{std::shared_ptr<const PlotDataMap>(maps_[into])};
    if (isNewCandle) keepFreeForTicks(&Map::holds, spare);
    return out;
  }

 private:
  // A record of few possible shapes (`R::kShapes`, told apart by `shape()`): one map per shape,
  // given to every candle of that shape, made again only when the record differs in what the shape
  // leaves out. Neither a tick nor a new candle makes one once each shape has been seen.
  template <typename R>
  PlotData shared(const R& record) {
    using Map = RecordDataMap<R>;
    if (shapes_.size() != R::kShapes || shapesFormat_ != &typeid(R)) {
      shapes_.assign(R::kShapes, nullptr);
      shapesFormat_ = &typeid(R);
    }
    std::shared_ptr<PlotDataMap>& map = shapes_[record.shape()];
    if (!map || !static_cast<const Map&>(*map).record().sameAs(record)) {
      std::shared_ptr<PlotDataMap> made = recordMap<Map>(record);
      retire(std::move(map));
      map = std::move(made);
    }
    return PlotData(std::shared_ptr<const PlotDataMap>(map));
  }

  // A map of `record`: the oldest one handed out that no one holds any more, refilled, or a fresh one.
  template <typename Map, typename R>
  std::shared_ptr<PlotDataMap> recordMap(const R& record) {
    if (std::shared_ptr<PlotDataMap> old = retired_.takeFree(); old) {
      if (Map::holds(*old)) {
        static_cast<Map&>(*old).refill(record);
        return old;
      }
    }
    return blocks_.makeOf<Map>(record);
  }
  // Slot `i` takes `map`; the map it held, if a candle keeps it, waits to be refilled.
  void replace(std::size_t i, std::shared_ptr<PlotDataMap> map) {
    retire(std::move(maps_[i]));
    maps_[i] = std::move(map);
  }
  void retire(std::shared_ptr<PlotDataMap>&& map) {
    if (map && map.use_count() > 1) retired_.push(std::move(map));
    map.reset();
  }

  bool isFree(std::size_t i) const { return maps_[i] && maps_[i].use_count() == 1; }
  // The first slot after the last one given that is not `kept`: where a fresh map goes.
  std::size_t slotAfterLastBut(std::size_t kept) const {
    for (std::size_t k = 1; k <= kMaps; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      if (i != kept) return i;
    }
    return last_;
  }

  // A map with room for the widest entries seen, so that refilling it never grows it.
  std::shared_ptr<PlotDataMap> fresh(std::initializer_list<Entry> entries) {
    auto map = blocks_.make(widest_);
    map->assign(entries);
    return map;
  }

  // After a new candle took the newest map (the caller holds it): the ticks of that candle take turns
  // with two maps, the one they give and the one the tick before released. The new candle's own
  // map is released by its first tick unless older candles hold it as well; then two others must be
  // free, else one. Made now, on the new candle, so that no tick allocates.
  // `usable` tells the free maps the ticks can refill, `spare` makes one.
  template <bool kRecords = true, typename Usable, typename Spare>
  void keepFreeForTicks(Usable&& usable, Spare&& spare) {
    const bool heldByOlder = maps_[last_].use_count() > 2;
    std::size_t needed = heldByOlder ? 2 : 1;
    for (std::size_t k = 1; k < kMaps; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      if (isFree(i) && usable(*maps_[i])) needed -= needed > 0 ? 1 : 0;
    }
    for (std::size_t k = 1; k < kMaps && needed > 0; ++k) {
      const std::size_t i = (last_ + k) % kMaps;
      if (isFree(i) && usable(*maps_[i])) continue;
      // Only a record's maps are refilled from the retired ones.
      if constexpr (kRecords) {
        replace(i, spare());
      } else {
        maps_[i] = spare();
      }
      --needed;
    }
  }

  // For maps of entries: any free map takes the ticks' entries.
  void keepFreeForEntryTicks() {
    keepFreeForTicks<false>([](const PlotDataMap&) { return true; }, [this] { return blocks_.make(widest_); });
  }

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
  std::size_t widest_ = 0;  // the most entries a map was given
  // Where fresh maps come from: a history pass makes one per candle.
  DataMapBlocks blocks_;
  // Maps candles of the history kept, in the order they left the maps above: the oldest, once the
  // history let go of it, is refilled for a new candle.
  RefillQueue<PlotDataMap> retired_;
  // The map of each shape of a record that has few (see `shared`).
  std::vector<std::shared_ptr<PlotDataMap>> shapes_;
  const std::type_info* shapesFormat_ = nullptr;
};

}  // namespace zedevid
