#include "domain/models/broker/broker_vocabulary.h"

#include <cmath>

namespace zedevid {
namespace {

using BrokerVocabularyQ = DealQuantityType;
using D = DealDistanceUnitType;

using VocabularyText = LocalText;

BrokerVocabulary make(VocabularyText quantityLabel, VocabularyText unitSingular, VocabularyText unitPlural,
                      VocabularyText costLabel, VocabularyText costHelp, std::optional<VocabularyText> financingLabel,
                      D distanceUnit, VocabularyText buyLabel, VocabularyText sellLabel, VocabularyText feesHelp, bool kid,
                      bool overnight, bool margin, std::vector<BrokerVocabularyQ> quantityTypes) {
  BrokerVocabulary v;
  v.quantityLabel = quantityLabel;
  v.unitSingular = unitSingular;
  v.unitPlural = unitPlural;
  v.costLabel = costLabel;
  v.costHelp = costHelp;
  v.financingLabel = financingLabel;
  v.distanceUnit = distanceUnit;
  v.buyLabel = buyLabel;
  v.sellLabel = sellLabel;
  v.feesHelp = feesHelp;
  v.hasKeyInformationDocument = kid;
  v.hasOvernightFinancing = overnight;
  v.isMarginProduct = margin;
  v.quantityTypes = std::move(quantityTypes);
  return v;
}

constexpr VocabularyText kVocabularyBuy{"Buy", "Acheter", "Купить"};
constexpr VocabularyText kVocabularySell{"Sell", "Vendre", "Продать"};
constexpr VocabularyText kVocabularyContract{"contract", "contrat", "контракт"};
constexpr VocabularyText kVocabularyContracts{"contracts", "contrats", "контракты"};
constexpr VocabularyText kVocabularyRequiredMargin{"Required margin", "Marge requise", "Требуемая маржа"};

const BrokerVocabulary& cryptoSpot() {
  static const BrokerVocabulary v = make(
      {"Coins / Tokens", "Pièces / Jetons", "Монеты / Токены"}, {"token", "jeton", "токен"},
      {"tokens", "jetons", "токены"}, {"Order value (Total)", "Valeur de l'ordre (Total)", "Стоимость ордера (итого)"},
      {"Total amount to settle in the quote currency for the spot purchase.",
       "Montant total à régler en devise de cotation pour l'achat au comptant.",
       "Полная сумма к оплате в валюте котировки при спотовой покупке."},
      std::nullopt, D::price, kVocabularyBuy, kVocabularySell,
      {"Maker / Taker trading fees (usually 0.10% or less).",
       "Frais de transaction Maker / Taker (généralement 0.10% ou moins).",
       "Торговые комиссии мейкера / тейкера (обычно 0,10% или меньше)."},
      false, false, false, {BrokerVocabularyQ::units, BrokerVocabularyQ::notional});
  return v;
}

const BrokerVocabulary& cryptoFutures() {
  static const BrokerVocabulary v = make(
      {"Contracts / Coins", "Contrats / Pièces", "Контракты / Монеты"}, kVocabularyContract, kVocabularyContracts,
      {"Initial margin", "Marge Initiale", "Начальная маржа"},
      {"Collateral locked to open and hold this leveraged position.",
       "Collatéral bloqué pour ouvrir et maintenir cette position à effet de levier.",
       "Залог, блокируемый для открытия и удержания этой позиции с плечом."},
      VocabularyText{"Funding rate (8h)", "Taux de financement (8h)", "Ставка финансирования (8 ч)"}, D::points,
      {"Open Long", "Ouvrir Long", "Открыть лонг"}, {"Open Short", "Ouvrir Short", "Открыть шорт"},
      {"Contract fee + periodic funding rate every 8h.",
       "Commission de contrat + Taux de financement périodique toutes les 8h.",
       "Комиссия за контракт + периодическая ставка финансирования каждые 8 ч."},
      false, true, true, {BrokerVocabularyQ::contracts, BrokerVocabularyQ::units});
  return v;
}

const BrokerVocabulary& equity() {
  static const BrokerVocabulary v = make(
      {"Shares", "Actions", "Акции"}, {"share", "action", "акция"}, {"shares", "actions", "акции"},
      {"Estimated cost (Notional)", "Coût estimé (Notionnel)", "Расчётная стоимость (номинал)"},
      {"Total amount invested in shares at execution.", "Montant total de l'investissement en actions à l'exécution.",
       "Общая сумма вложения в акции при исполнении."},
      std::nullopt, D::price, kVocabularyBuy, kVocabularySell,
      {"Per-share brokerage or $0 commission depending on the account plan.",
       "Courtage par action ou 0$ commission selon le plan de compte.",
       "Брокерская комиссия за акцию или $0 комиссии в зависимости от тарифа счёта."},
      false, false, false, {BrokerVocabularyQ::shares, BrokerVocabularyQ::notional});
  return v;
}

const BrokerVocabulary& futures() {
  static const BrokerVocabulary v = make(
      {"Contracts", "Contrats", "Контракты"}, kVocabularyContract, kVocabularyContracts,
      {"Intraday / initial margin", "Marge Intrajournalière / Initiale", "Внутридневная / начальная маржа"},
      {"Margin required by the clearing house (CME/ICE) for 1 contract.",
       "Marge de garantie exigée par la chambre de compensation (CME/ICE) pour 1 contrat.",
       "Гарантийное обеспечение, которое клиринговая палата (CME/ICE) требует за 1 контракт."},
      std::nullopt, D::ticks, kVocabularyBuy, kVocabularySell,
      {"Clearing fees and commission per executed contract (per side/round-turn).",
       "Frais de clearing et commission par contrat exécuté (par côté/round-turn).",
       "Клиринговые сборы и комиссия за исполненный контракт (за сторону / полный оборот)."},
      false, false, true, {BrokerVocabularyQ::contracts});
  return v;
}

const BrokerVocabulary& forex() {
  static const BrokerVocabulary v = make(
      {"Lots", "Lots", "Лоты"}, {"lot", "lot", "лот"}, {"lots", "lots", "лоты"}, kVocabularyRequiredMargin,
      {"Mandatory margin computed from the leverage of the currency pair.",
       "Marge de couverture obligatoire calculée selon l'effet de levier de la paire de devises.",
       "Обязательная маржа, рассчитанная по кредитному плечу валютной пары."},
      VocabularyText{"Swap rollover (overnight)", "Swap Rollover (Overnight)", "Своп при переносе (овернайт)"}, D::pips,
      {"Buy (Long)", "Acheter (Long)", "Купить (лонг)"}, {"Sell (Short)", "Vendre (Short)", "Продать (шорт)"},
      {"Interbank spread + swap fees at the 5 pm EST rollover.",
       "Spread interbancaire + Frais de swap au rollover de 17h EST.",
       "Межбанковский спред + своп при переносе позиции в 17:00 EST."},
      false, true, true, {BrokerVocabularyQ::lots, BrokerVocabularyQ::units});
  return v;
}

const BrokerVocabulary& derivatives() {
  static const BrokerVocabulary v = make(
      {"Contracts / Size", "Contrats / Taille", "Контракты / Объём"}, kVocabularyContract, kVocabularyContracts, kVocabularyRequiredMargin,
      {"Deposit needed to cover the exposure of the derivative contract.",
       "Dépôt de garantie nécessaire pour couvrir l'exposition au contrat dérivé.",
       "Залог, необходимый для покрытия позиции по производному контракту."},
      VocabularyText{"Daily financing (overnight)", "Financement journalier (Overnight)", "Ежедневное финансирование (овернайт)"},
      D::points, kVocabularyBuy, kVocabularySell,
      {"Market spread + daily borrowing fee (interbank rate + 3%).",
       "Spread du marché + Frais d'emprunt journalier (taux interbancaire + 3%).",
       "Рыночный спред + ежедневная плата за заём (межбанковская ставка + 3%)."},
      true, true, true, {BrokerVocabularyQ::contracts});
  return v;
}

}  // namespace

const BrokerVocabulary& BrokerVocabulary::forBroker(SupportedBroker broker) {
  switch (tradingType(broker)) {
    case BrokerTradingType::cryptoSpot: return cryptoSpot();
    case BrokerTradingType::cryptoFutures: return cryptoFutures();
    case BrokerTradingType::equity: return equity();
    case BrokerTradingType::futures: return futures();
    case BrokerTradingType::forex: return forex();
    case BrokerTradingType::cfd:
    case BrokerTradingType::multiAsset: break;
  }
  return derivatives();
}

const LocalText& quantityUnit(const BrokerVocabulary& vocabulary, double quantity) {
  return std::abs(quantity) <= 1.0 ? vocabulary.unitSingular : vocabulary.unitPlural;
}

}  // namespace zedevid
