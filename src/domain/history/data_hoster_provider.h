#pragma once

// The two download sources of candle history and the four exchange download depths. A provider's
// name ("binance", "yahooFinance") is also the provider text under which the cache stores its data.

#include <array>
#include <string_view>
#include <vector>

#include <optional>

#include "domain/core/enum_traits.h"
#include "domain/core/local_text.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

enum class DataHosterProvider { binance, yahooFinance };

template <>
struct EnumTraits<DataHosterProvider> {
  static constexpr std::string_view typeName = "DataHosterProvider";
  static constexpr std::array<std::string_view, 2> names{"binance", "yahooFinance"};
};

// The downloader's label of the provider, in the three languages.
LocalText displayName(DataHosterProvider provider);
// The symbols offered for the provider, the first one being the default.
const std::vector<std::string_view>& suggestedSymbols(DataHosterProvider provider);
// "Binance" or "Yahoo Finance", as source labels start.
std::string_view sourceLabel(DataHosterProvider provider);
// The exchange whose own candles the provider serves, so whose costs a run on them pays; none for a
// source that only relays quotes.
std::optional<SupportedBroker> exchangeOf(DataHosterProvider provider);

enum class HistoricalDepth { quick1k, medium5k, extended10k, deep25k };

template <>
struct EnumTraits<HistoricalDepth> {
  static constexpr std::string_view typeName = "HistoricalDepth";
  static constexpr std::array<std::string_view, 4> names{"quick1k", "medium5k", "extended10k", "deep25k"};
};

int candleCount(HistoricalDepth depth);
// How far back the depth reaches at 15 minutes and at one hour, in the three languages.
LocalText description(HistoricalDepth depth);

}  // namespace zedevid
