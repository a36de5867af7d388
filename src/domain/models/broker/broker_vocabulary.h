#pragma once

// Deal-ticket words and fee flags of a broker's kind of market. One shared constant per group of
// trading types; `forBroker` hands out the same object for every broker of a group. The words are
// given in the three languages; screens show the one of their language.

#include <optional>
#include <vector>

#include "domain/core/local_text.h"
#include "domain/models/broker/deal_quantity_type.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/deal_distance_unit_type.h"

namespace zedevid {

struct BrokerVocabulary {
  LocalText quantityLabel;
  LocalText unitSingular;
  LocalText unitPlural;
  LocalText costLabel;
  LocalText costHelp;
  std::optional<LocalText> financingLabel;
  DealDistanceUnitType distanceUnit = DealDistanceUnitType::points;
  LocalText buyLabel;
  LocalText sellLabel;
  LocalText feesHelp;
  bool hasKeyInformationDocument = false;
  bool hasOvernightFinancing = false;
  bool isMarginProduct = false;
  std::vector<DealQuantityType> quantityTypes;

  // cryptoSpot, cryptoFutures, equity, futures and forex have their own; cfd and multiAsset share one.
  static const BrokerVocabulary& forBroker(SupportedBroker broker);
};

// `unitSingular` for a quantity of at most 1 in absolute value, else `unitPlural`.
const LocalText& quantityUnit(const BrokerVocabulary& vocabulary, double quantity);

}  // namespace zedevid
