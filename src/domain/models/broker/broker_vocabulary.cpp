#include "domain/models/broker/broker_vocabulary.h"

#include <cmath>

namespace zedevid {
namespace {

using BrokerVocabularyQ = DealQuantityType;
using D = DealDistanceUnitType;

BrokerVocabulary make(std::string quantityLabel, std::string unitSingular, std::string unitPlural, std::string costLabel,
                      std::string costHelp, std::optional<std::string> financingLabel, D distanceUnit,
                      std::string buyLabel, std::string sellLabel, std::string feesHelp, bool kid, bool overnight,
                      bool margin, std::vector<BrokerVocabularyQ> quantityTypes) {
  BrokerVocabulary v;
  v.quantityLabel = std::move(quantityLabel);
  v.unitSingular = std::move(unitSingular);
  v.unitPlural = std::move(unitPlural);
  v.costLabel = std::move(costLabel);
  v.costHelp = std::move(costHelp);
  v.financingLabel = std::move(financingLabel);
  v.distanceUnit = distanceUnit;
  v.buyLabel = std::move(buyLabel);
  v.sellLabel = std::move(sellLabel);
  v.feesHelp = std::move(feesHelp);
  v.hasKeyInformationDocument = kid;
  v.hasOvernightFinancing = overnight;
  v.isMarginProduct = margin;
  v.quantityTypes = std::move(quantityTypes);
  return v;
}

const BrokerVocabulary& cryptoSpot() {
  static const BrokerVocabulary v = make(
      "Coins / Tokens", "jeton", "jetons", "Valeur de l'ordre (Total)",
      "Montant total à régler en devise de cotation pour l'achat au comptant.", std::nullopt, D::price, "Acheter",
      "Vendre", "Frais de transaction Maker / Taker (généralement 0.10% ou moins).", false, false, false,
      {BrokerVocabularyQ::units, BrokerVocabularyQ::notional});
  return v;
}

const BrokerVocabulary& cryptoFutures() {
  static const BrokerVocabulary v = make(
      "Contracts / Coins", "contrat", "contrats", "Marge Initiale",
      "Collatéral bloqué pour ouvrir et maintenir cette position à effet de levier.", "Taux de financement (8h)",
      D::points, "Ouvrir Long", "Ouvrir Short", "Commission de contrat + Taux de financement périodique toutes les 8h.",
      false, true, true, {BrokerVocabularyQ::contracts, BrokerVocabularyQ::units});
  return v;
}

const BrokerVocabulary& equity() {
  static const BrokerVocabulary v =
      make("Shares (Actions)", "action", "actions", "Coût estimé (Notional)",
           "Montant total de l'investissement en actions à l'exécution.", std::nullopt, D::price, "Acheter", "Vendre",
           "Courtage par action ou 0$ commission selon le plan de compte.", false, false, false,
           {BrokerVocabularyQ::shares, BrokerVocabularyQ::notional});
  return v;
}

const BrokerVocabulary& futures() {
  static const BrokerVocabulary v = make(
      "Contracts (Contrats)", "contrat", "contrats", "Marge Intrajournalière / Initiale",
      "Marge de garantie exigée par la chambre de compensation (CME/ICE) pour 1 contrat.", std::nullopt, D::ticks,
      "Acheter", "Vendre", "Frais de clearing et commission par contrat exécuté (par côté/round-turn).", false, false,
      true, {BrokerVocabularyQ::contracts});
  return v;
}

const BrokerVocabulary& forex() {
  static const BrokerVocabulary v = make(
      "Lots", "lot", "lots", "Marge requise",
      "Marge de couverture obligatoire calculée selon l'effet de levier de la paire de devises.",
      "Swap Rollover (Overnight)", D::pips, "Acheter (Long)", "Vendre (Short)",
      "Spread interbancaire + Frais de swap au rollover de 17h EST.", false, true, true, {BrokerVocabularyQ::lots, BrokerVocabularyQ::units});
  return v;
}

const BrokerVocabulary& derivatives() {
  static const BrokerVocabulary v =
      make("Contracts / Size", "contrat", "contrats", "Marge requise",
           "Dépôt de garantie nécessaire pour couvrir l'exposition au contrat dérivé.",
           "Financement journalier (Overnight)", D::points, "Acheter", "Vendre",
           "Spread du marché + Frais d'emprunt journalier (taux interbancaire + 3%).", true, true, true,
           {BrokerVocabularyQ::contracts});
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

const std::string& quantityUnit(const BrokerVocabulary& vocabulary, double quantity) {
  return std::abs(quantity) <= 1.0 ? vocabulary.unitSingular : vocabulary.unitPlural;
}

}  // namespace zedevid
