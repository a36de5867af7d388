#include "domain/engine/costs/broker_execution_cost_model.h"

#include <cmath>
#include <initializer_list>

#include "domain/core/text.h"
#include "domain/engine/costs/notional.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {
namespace {

using Cat = InstrumentCostCategory;

bool containsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
  for (const auto needle : needles) {
    if (text.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

std::string normalizedSymbol(std::string_view epic) {
  std::string out;
  const std::string_view trimmed = trim(epic);
  out.reserve(trimmed.size());
  for (char c : trimmed) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out.push_back(c);
  }
  return out;
}

// A stablecoin quote ends a run of letters and digits ("BTCUSDT", "BTC/USDC"). Found anywhere in the
// joined text it would also match fiat pairs: USDCAD, USDCHF and "CS.D.EURUSD.CFD.IP" hold "USDC".
bool hasStablecoinQuote(std::string_view epic) {
  std::string token;
  const auto endsWithStablecoin = [&] {
    return endsWith(token, "USDT") || endsWith(token, "BUSD") || endsWith(token, "USDC");
  };
  for (char c : epic) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      token.push_back(c);
    } else {
      if (endsWithStablecoin()) return true;
      token.clear();
    }
  }
  return endsWithStablecoin();
}

double cents(double amount) { return std::round(amount * 100.0) / 100.0; }

constexpr CommissionProfile kIbkrForex{2.0, CommissionType::perContract, "2.00 $ / 100k standard lot (Raw ECN Spread)",
                                       "2.00 $ / lot standard 100k (Spread ECN Brut)"};
constexpr CommissionProfile kIbkrFutures{0.85, CommissionType::perContract, "0.85 $ / contract (IBKR Pro)",
                                         "0.85 $ / contrat (IBKR Pro)"};
constexpr CommissionProfile kIbkrShares{0.005, CommissionType::perContract, "0.005 $ / share (1.00 $ min)",
                                        "0.005 $ / action (1.00 $ min)"};
constexpr CommissionProfile kCryptoTaker{0.04, CommissionType::percent, "0.04 % Taker fee (Order book liquidity)",
                                         "0.04 % Taker (Liquidité carnet d'ordres)"};
constexpr CommissionProfile kCryptoSpot{0.075, CommissionType::percent, "0.075 % Spot fee",
                                        "0.075 % Frais Spot standard"};
constexpr CommissionProfile kIgEquity{0.1, CommissionType::percent, "0.10 % (10.00 $ min on Equity CFDs)",
                                      "0.10 % (10.00 $ min sur CFD Actions)"};
constexpr CommissionProfile kInSpread{0.0, CommissionType::percent, "0.00 $ (Included in floating spread)",
                                      "0.00 $ (Inclus dans le spread flottant)"};
constexpr CommissionProfile kProTaker{0.25, CommissionType::percent, "0.25 % Taker (Coinbase/Kraken Pro)",
                                      "0.25 % Taker (Coinbase/Kraken Pro)"};
constexpr CommissionProfile kZeroEquities{0.0, CommissionType::perOrder, "0.00 $ (Zero commission equities)",
                                          "0.00 $ (Actions 0 commission)"};
constexpr CommissionProfile kExchangeFees{1.85, CommissionType::perContract,
                                          "1.85 $ / contract (Exchange + Clearing fees)",
                                          "1.85 $ / contrat (Frais bourse + compensation)"};
constexpr CommissionProfile kPerOrderCap{20.0, CommissionType::perOrder, "₹20 / order maximum", "₹20 / ordre max"};
constexpr CommissionProfile kFutuShares{0.0049, CommissionType::perContract, "0.0049 $ / share (0.99 $ min)",
                                        "0.0049 $ / action (0.99 $ min)"};
constexpr CommissionProfile kTraderTariff{0.04, CommissionType::percent, "0.04 % Trader tariff", "0.04 % Tarif Trader"};

}  // namespace

InstrumentCostCategory classifyInstrument(SupportedBroker broker, std::string_view epic) {
  const std::string text = normalizedSymbol(epic);
  if (isCrypto(broker) || hasStablecoinQuote(epic)) {
    if (containsAny(text, {"BTC"})) return Cat::cryptoBtc;
    if (containsAny(text, {"ETH"})) return Cat::cryptoEth;
    return Cat::cryptoAltcoin;
  }
  if (containsAny(text, {"GOLD", "XAU"})) return Cat::metalGold;
  if (containsAny(text, {"SILVER", "XAG"})) return Cat::metalSilver;
  if (containsAny(text, {"OIL", "BRENT", "WTI"})) return Cat::energyOil;
  if (containsAny(text, {"US500", "SPX", "SP500"})) return Cat::indexUs500;
  if (containsAny(text, {"US30", "WALL", "DOW", "DJI"})) return Cat::indexUs30;
  if (containsAny(text, {"NAS", "NDX", "TECH"})) return Cat::indexNas100;
  if (containsAny(text, {"DAX", "GER40"})) return Cat::indexDax40;
  if (containsAny(text, {"FTSE", "CAC", "NIKKEI", "JP225"})) return Cat::indexOther;
  if (isFutures(broker)) {
    return text == "ES" || text == "NQ" || text == "YM" || text == "RTY" ? Cat::futuresIndex : Cat::futuresStandard;
  }
  if (isEquity(broker)) return Cat::equityUs;
  if (containsAny(text, {"EURUSD"})) return Cat::forexMajorEurUsd;
  if (containsAny(text, {"GBPUSD"})) return Cat::forexMajorGbpUsd;
  if (containsAny(text, {"USDJPY"})) return Cat::forexMajorUsdJpy;
  if (containsAny(text, {"AUDUSD"})) return Cat::forexMajorAudUsd;
  if (containsAny(text, {"USDCAD", "USDCHF", "NZDUSD"})) return Cat::forexMajorOther;
  if (containsAny(text, {"EURGBP", "EURJPY", "GBPJPY", "AUDJPY", "EURAUD", "EURCHF", "CADJPY"})) return Cat::forexCross;
  if (containsAny(text, {"TRY", "ZAR", "MXN", "PLN", "HUF"})) return Cat::forexExotic;
  if (CurrencyInference::isForex(epic)) return Cat::forexCross;
  return Cat::generic;
}

BrokerCostProfile BrokerExecutionCostModel::getCostProfile(std::optional<SupportedBroker> broker, std::string_view epic,
                                                           const DateTime& time) {
  BrokerCostProfile p;
  p.broker = broker ? *broker : tryDetectFromEpic(epic).value_or(SupportedBroker::igGroup);
  p.session = detectSession(time);
  p.category = categorizeInstrument(p.broker, epic);
  p.pipSize = CurrencyInference::inferPipSize(epic, p.broker);
  p.spreadBracket = resolveBaseSpreadBracket(p.broker, p.category).applyMultiplier(spreadMultiplier(p.session));
  p.commissionProfile = resolveCommissionProfile(p.broker, p.category);
  return p;
}

InstrumentCostCategory BrokerExecutionCostModel::categorizeInstrument(SupportedBroker broker, std::string_view epic) {
  auto& cache = categoryCache_[static_cast<std::size_t>(broker)];
  if (const auto it = cache.find(epic); it != cache.end()) return it->second;
  const InstrumentCostCategory category = classifyInstrument(broker, epic);
  if (cachedCount_ < kCategoryCacheCapacity) {
    cache.emplace(std::string(epic), category);
    ++cachedCount_;
  }
  return category;
}

SpreadBracket BrokerExecutionCostModel::resolveBaseSpreadBracket(SupportedBroker broker,
                                                                 InstrumentCostCategory category) {
  const bool ibkr = broker == SupportedBroker::interactiveBrokers;
  const bool ig = broker == SupportedBroker::igGroup;
  switch (category) {
    case Cat::cryptoBtc:
      return {0.1, 0.5};
    case Cat::cryptoEth:
      return {0.05, 0.25};
    case Cat::cryptoAltcoin:
      return {0.1, 0.8};
    case Cat::metalGold:
      return ibkr ? SpreadBracket{1.5, 3.0} : ig ? SpreadBracket{2.5, 4.5} : SpreadBracket{2.8, 5.2};
    case Cat::metalSilver:
      return {2.0, 4.5};
    case Cat::energyOil:
      return {2.5, 5.5};
    case Cat::indexUs500:
      return {0.4, 0.8};
    case Cat::indexUs30:
      return {1.5, 3.2};
    case Cat::indexNas100:
    case Cat::indexDax40:
      return {1.0, 2.2};
    case Cat::indexOther:
      return {1.5, 3.0};
    case Cat::equityUs:
      return {1.0, 3.0};
    case Cat::futuresIndex:
    case Cat::futuresStandard:
      return {0.25, 0.75};
    case Cat::forexMajorEurUsd:
      return ibkr ? SpreadBracket{0.1, 0.4} : ig ? SpreadBracket{0.7, 1.3} : SpreadBracket{0.9, 1.6};
    case Cat::forexMajorUsdJpy:
      return ibkr ? SpreadBracket{0.1, 0.4} : SpreadBracket{0.9, 1.6};
    case Cat::forexMajorGbpUsd:
      return ibkr ? SpreadBracket{0.2, 0.6} : ig ? SpreadBracket{1.0, 1.9} : SpreadBracket{1.3, 2.2};
    case Cat::forexMajorAudUsd:
    case Cat::forexMajorOther:
      return ibkr ? SpreadBracket{0.3, 0.7} : SpreadBracket{1.2, 2.2};
    case Cat::forexCross:
      return ibkr ? SpreadBracket{0.5, 1.2} : SpreadBracket{1.5, 2.8};
    case Cat::forexExotic:
      return ibkr ? SpreadBracket{2.5, 6.0} : SpreadBracket{4.0, 12.0};
    case Cat::generic:
      break;
  }
  return ibkr ? SpreadBracket{0.5, 1.5} : SpreadBracket{1.2, 2.5};
}

CommissionProfile BrokerExecutionCostModel::resolveCommissionProfile(SupportedBroker broker,
                                                                     InstrumentCostCategory category) {
  using B = SupportedBroker;
  switch (broker) {
    case B::interactiveBrokers:
      if (isForex(category)) return kIbkrForex;
      if (category == Cat::futuresIndex || category == Cat::futuresStandard) return kIbkrFutures;
      return kIbkrShares;
    case B::binance:
    case B::bybit:
    case B::okx:
    case B::deribit:
    case B::kucoin:
      return isCryptoFutures(broker) ? kCryptoTaker : kCryptoSpot;
    case B::igGroup:
      return category == Cat::equityUs || category == Cat::generic ? kIgEquity : kInSpread;
    case B::oanda:
    case B::saxoBank:
    case B::ctrader:
    case B::fxcm:
      return kInSpread;
    case B::coinbasePro:
    case B::kraken:
      return kProTaker;
    case B::alpaca:
    case B::tradier:
      return kZeroEquities;
    case B::tradovate:
    case B::rithmic:
    case B::cqg:
      return kExchangeFees;
    case B::zerodha:
      return kPerOrderCap;
    case B::futuMoomoo:
      return kFutuShares;
    case B::tinkoff:
      break;
  }
  return kTraderTariff;
}

FinancingRate financingRate(SupportedBroker broker, InstrumentCostCategory category, DealDirection direction) {
  using Kind = FinancingRate::Kind;
  if (isFutures(broker)) return {Kind::none, 0.0};
  if (isCrypto(category)) return {Kind::shareOfValuePerNight, 0.0003};
  if (category == Cat::equityUs) return {Kind::shareOfValuePerYear, 0.055};
  if (isIndex(category)) return {Kind::shareOfValuePerYear, 0.045};
  const bool buy = direction == DealDirection::BUY;
  if (category == Cat::metalGold || category == Cat::metalSilver) return {Kind::pipsPerNight, buy ? 1.2 : 0.6};
  if (category == Cat::forexMajorUsdJpy) return {Kind::pipsPerNight, buy ? -0.2 : 1.4};
  return {Kind::pipsPerNight, 0.5};
}

double BrokerExecutionCostModel::calculateDailySwapCost(SupportedBroker broker, InstrumentCostCategory category,
                                                        DealDirection direction, const DateTime& time, double pipSize,
                                                        double price, double quantity) const {
  const FinancingRate rate = financingRate(broker, category, direction);
  if (rate.kind == FinancingRate::Kind::none) return 0.0;
  // Wednesday's rollover carries the weekend.
  const double days = time.toUtc().weekday() == 3 ? 3.0 : 1.0;
  switch (rate.kind) {
    case FinancingRate::Kind::shareOfValuePerNight:
      return cents(notionalValue(quantity, price, pipSize) * rate.value * days);
    case FinancingRate::Kind::shareOfValuePerYear:
      return cents(notionalValue(quantity, price, pipSize) * rate.value / 365.0 * days);
    default:
      // A stake per pip earns or pays its quantity for every pip.
      return cents(rate.value * quantity * days);
  }
}

std::unique_ptr<ExecutionCostModel> BrokerExecutionCostModel::clone() const {
  return std::make_unique<BrokerExecutionCostModel>();
}

}  // namespace zedevid
