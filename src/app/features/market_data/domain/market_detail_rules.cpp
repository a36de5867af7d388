/*
 * Makes up a market's details from its epic and optional broker alone, without asking any server.
 * Currency, pip size and type are inferred; the rest are fixed neutral values, and the prices are
 * zero.
 */
#include "app/features/market_data/domain/market_detail_rules.h"

#include <memory>

#include "domain/core/number_text.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

MarketDetail marketDetailFromRules(const std::string& epic, std::optional<SupportedBroker> broker) {
  const std::string quote = CurrencyInference::inferQuoteCurrency(epic, broker);
  // Serves as both pip size and pip value: with a contract size and lot size of 1, a pip of 0.0001
  // is also worth 0.0001 in the quote currency.
  const std::string pip = formatDouble(CurrencyInference::inferPipSize(epic, broker));
  const bool forex = CurrencyInference::isForex(epic);

  Instrument::Fields instrument;
  instrument.contractSize = "1";
  instrument.controlledRiskAllowed = false;
  // The quote currency is the only one listed.
  instrument.currencies = {Currency(Currency::Fields{NumberValue::real(1.0), quote, NumberValue::real(1.0), true,
                                                    CurrencyInference::symbolForCurrency(quote)})};
  instrument.epic = epic;
  instrument.marketId = epic;
  instrument.name = epic;
  instrument.expiry = "-";
  instrument.forceOpenAllowed = false;
  instrument.limitedRiskPremium = DealingRule(UnitType::POINTS, 0.0);
  instrument.lotSize = 1.0;
  instrument.marginFactorUnit = UnitType::PERCENTAGE;
  instrument.newsCode = "";
  instrument.onePipMeans = pip;
  instrument.valueOfOnePip = pip;
  instrument.slippageFactor = SlippageFactor("PERCENTAGE", NumberValue::real(0.0));
  instrument.stopsLimitsAllowed = true;
  instrument.streamingPricesAvailable = false;
  // A crypto broker decides the type before the epic is considered; without a broker only the
  // forex test counts, and whatever fails it is a share.
  if (broker && isCrypto(*broker)) {
    instrument.type = InstrumentType::CRYPTOCURRENCIES;
  } else {
    instrument.type = forex ? InstrumentType::CURRENCIES : InstrumentType::SHARES;
  }
  // The unit depends on the epic alone, so a crypto market that is not forex is counted in shares.
  instrument.unit = forex ? TradeUnit::CONTRACTS : TradeUnit::SHARES;

  DealingRules::Fields rules;
  rules.marketOrderPreference = MarketOrderPreference::AVAILABLE_DEFAULT_ON;
  rules.minDealSize = DealingRule(UnitType::POINTS, 0.001);
  rules.minNormalStopOrLimitDistance = DealingRule(UnitType::POINTS, 0.0);
  rules.minStepDistance = DealingRule(UnitType::POINTS, 0.001);
  rules.trailingStopsPreference = TrailingStopsPreference::AVAILABLE;

  MarketSnapshotData::Fields snapshot;
  // Zero here means no quote yet, not a price. The two factors below are 1 instead, so scaling by
  // them leaves a price unchanged.
  const auto zero = NumberValue::real(0.0);
  snapshot.bid = zero;
  snapshot.offer = zero;
  snapshot.high = zero;
  snapshot.low = zero;
  snapshot.netChange = zero;
  snapshot.percentageChange = zero;
  snapshot.delayTime = zero;
  snapshot.controlledRiskExtraSpread = zero;
  snapshot.decimalPlacesFactor = NumberValue::real(1.0);
  snapshot.scalingFactor = NumberValue::real(1.0);
  snapshot.marketStatus = MarketStatus::TRADEABLE;
  snapshot.updateTime = "00:00:00";

  // Each part is moved into a shared const object, so it can be shared but not changed through
  // these pointers.
  return MarketDetail(std::make_shared<const DealingRules>(std::move(rules)),
                      std::make_shared<const Instrument>(std::move(instrument)),
                      std::make_shared<const MarketSnapshotData>(std::move(snapshot)));
}

}  // namespace zedevid
