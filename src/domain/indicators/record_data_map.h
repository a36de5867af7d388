#pragma once

// The map a kind attaches to a candle, held as the kind's plain record of that candle: the keys are
// the kind's, resolved once, and the entries are listed from the record only when someone reads the
// map. A history pass then keeps a record a candle instead of a key and a value per entry.
// A record type `R` gives:
//   static constexpr std::size_t kEntries;          how many entries it lists
//   void list(PlotDataMap::Entries& out) const;      appends them, in the readers' order
//   bool sameAs(const R& other) const;               the same entries (`PlotData::isSameAs`)
// and is default-constructible (the spare maps a live candle's ticks refill).
// A record that is trivially copyable may also say
//   static constexpr bool kKeptAsWords = true;
// and a plot history then keeps it as its plain words, making its map only for a reader (see
// `PlotHistory`): a pass that gives every candle a new record makes no map at all.

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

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
  // The format every map of this record has.
  static const Format& ownFormat() { return kFormat; }
  // Whether the history keeps the record as words (`R::kKeptAsWords`), and how many: 0 for a map.
  static constexpr bool kAsWords = [] {
    if constexpr (requires { R::kKeptAsWords; }) {
      static_assert(std::is_trivially_copyable_v<R>);
      return R::kKeptAsWords;
    } else {
      return false;
    }
  }();
  static constexpr std::size_t kWords = kAsWords ? (sizeof(R) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t) : 0;

 private:
  static void listOf(const PlotDataMap& map, Entries& out) { static_cast<const RecordDataMap&>(map).record_.list(out); }

  static void storeOf(const PlotDataMap& map, std::uint64_t* out) {
    std::memcpy(out, static_cast<const void*>(&static_cast<const RecordDataMap&>(map).record_), sizeof(R));
  }
  static std::shared_ptr<const PlotDataMap> makeOf(const std::uint64_t* words) {
    R record;
    std::memcpy(static_cast<void*>(&record), words, sizeof(R));
    return std::make_shared<const RecordDataMap>(record);
  }
  static constexpr Format kFormat = [] {
    if constexpr (kAsWords) {
      return Format{R::kEntries, &RecordDataMap::listOf, kWords, &RecordDataMap::storeOf, &RecordDataMap::makeOf};
    } else {
      return Format{R::kEntries, &RecordDataMap::listOf};
    }
  }();

  R record_{};
};

}  // namespace zedevid
