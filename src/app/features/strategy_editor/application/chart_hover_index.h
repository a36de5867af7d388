#pragma once

// The chart bar under the pointer, newest first (0 = the newest candle), or none when the pointer
// is off every chart. The chart view sets it 50 ms after the pointer settles and clears it at once;
// the editor's composite cards read it to tell whether a composite is met at that bar.
// It sits with the editor, below the chart that writes it.

#include <cstdint>
#include <optional>

#include "app/core/state/provider_container.h"

namespace zedevid {

class ChartHoverIndexNotifier : public Notifier<std::optional<std::int64_t>> {
 public:
  std::optional<std::int64_t> build(Ref&) override { return std::nullopt; }
  void set(std::optional<std::int64_t> index) { setState(index); }
};

extern const NotifierProvider<ChartHoverIndexNotifier> chartHoverIndexProvider;

}  // namespace zedevid
