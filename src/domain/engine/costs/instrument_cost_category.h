#pragma once

// The cost class of an instrument: what decides its spread, commission schedule and financing.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class InstrumentCostCategory {
  forexMajorEurUsd,
  forexMajorGbpUsd,
  forexMajorUsdJpy,
  forexMajorAudUsd,
  forexMajorOther,
  forexCross,
  forexExotic,
  metalGold,
  metalSilver,
  energyOil,
  indexUs500,
  indexUs30,
  indexNas100,
  indexDax40,
  indexOther,
  cryptoBtc,
  cryptoEth,
  cryptoAltcoin,
  equityUs,
  futuresIndex,
  futuresStandard,
  generic,
};

template <>
struct EnumTraits<InstrumentCostCategory> {
  static constexpr std::string_view typeName = "InstrumentCostCategory";
  static constexpr std::array<std::string_view, 22> names{
      "forexMajorEurUsd", "forexMajorGbpUsd", "forexMajorUsdJpy", "forexMajorAudUsd", "forexMajorOther",
      "forexCross",       "forexExotic",      "metalGold",        "metalSilver",      "energyOil",
      "indexUs500",       "indexUs30",        "indexNas100",      "indexDax40",       "indexOther",
      "cryptoBtc",        "cryptoEth",        "cryptoAltcoin",    "equityUs",         "futuresIndex",
      "futuresStandard",  "generic"};
};

constexpr bool isForex(InstrumentCostCategory c) {
  return c >= InstrumentCostCategory::forexMajorEurUsd && c <= InstrumentCostCategory::forexExotic;
}
constexpr bool isIndex(InstrumentCostCategory c) {
  return c >= InstrumentCostCategory::indexUs500 && c <= InstrumentCostCategory::indexOther;
}
constexpr bool isCrypto(InstrumentCostCategory c) {
  return c >= InstrumentCostCategory::cryptoBtc && c <= InstrumentCostCategory::cryptoAltcoin;
}

}  // namespace zedevid
