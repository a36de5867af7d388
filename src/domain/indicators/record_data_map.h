#pragma once

// The map a kind attaches to a candle, held as the kind's plain record of that candle: the keys are
// the kind's, resolved once, and the entries are listed from the record only when someone reads the
// map. A history pass then keeps a record a candle instead of a key and a value per entry.
// A record type `R` gives:
//   static constexpr std::size_t kEntries;          how many entries it lists
//   void list(PlotDataMap::Entries& out) const;      appends them, in the readers' order
//   bool sameAs(const R& other) const;               the same entries (`PlotData::isSameAs`)
// and is default-constructible (the spare maps a live candle's ticks refill).

#include "domain/indicators/plot.h"

namespace zedevid {

template <typename R>
class RecordDataMap final : public PlotDataMap {
 public:
  RecordDataMap() : PlotDataMap(&kFormat) {}
  explicit RecordDataMap(const R& record) : PlotDataMap(&kFormat), record_(record) {}

  const R& record() const { return record_; }
  // By the map's only holder: nobody reads the entries listed from the old record any more.
  void refill(const R& record) {
    forgetListed();
    record_ = record;
  }

  // The record `map` stands for, null for any other map.
  static const R* recordOf(const PlotDataMap* map) {
    if (map == nullptr || map->format() != &kFormat) return nullptr;
    return &static_cast<const RecordDataMap*>(map)->record_;
  }
  static bool holds(const PlotDataMap& map) { return map.format() == &kFormat; }

 private:
  static void listOf(const PlotDataMap& map, Entries& out) { static_cast<const RecordDataMap&>(map).record_.list(out); }
  static constexpr Format kFormat{R::kEntries, &RecordDataMap::listOf};

  R record_{};
};

}  // namespace zedevid
