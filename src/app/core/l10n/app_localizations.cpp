#include "app/core/l10n/app_localizations.h"

#include <stdexcept>

namespace zedevid {

namespace {

constexpr CountingTr kRulesCount{"1 rule", " rules", "1 règle", " règles", " правило", " правила", " правил"};
constexpr CountingTr kInstrumentsConfigured{"1 Instrument Configured",
                                            " Instruments Configured",
                                            "1 instrument configuré",
                                            " instruments configurés",
                                            " настроенный инструмент",
                                            " настроенных инструмента",
                                            " настроенных инструментов"};
constexpr CountingTr kPositionsAtRisk{"1 position at risk",   " positions at risk",   "1 position à risque",
                                      " positions à risque",  " позиция в зоне риска", " позиции в зоне риска",
                                      " позиций в зоне риска"};

std::string join(const Tr& head, Language language, std::string_view tail) {
  return head.str(language) + std::string(tail);
}

}  // namespace

std::string AppLocalizations::rulesCount(std::int64_t count) const {
  return kRulesCount.format(language_, count, std::to_string(count));
}

std::string AppLocalizations::backtesterInstrumentsConfiguredCount(std::int64_t count) const {
  return kInstrumentsConfigured.format(language_, count, std::to_string(count));
}

std::string AppLocalizations::networkUnmonitoredPositionsBadge(std::int64_t count) const {
  return kPositionsAtRisk.format(language_, count, formatCompact(language_, count));
}

std::string AppLocalizations::runnerStrategyShortName(std::string_view id) const {
  return join({"Strategy #", "Stratégie #", "Стратегия #"}, language_, id);
}

std::string AppLocalizations::runnerPingFailed(std::string_view error) const {
  return join({"Ping test failed: ", "Le test de ping a échoué : ", "Тест связи (Ping) не удался: "}, language_, error);
}

std::string AppLocalizations::runnerPongReceived(std::int64_t latencyMs) const {
  const Tr head{"Pong received! Measured latency: ", "Pong reçu ! Latence mesurée : ",
                "Ответ Pong получен! Измеренная задержка: "};
  const Tr unit{" ms", " ms", " мс"};
  return head.str(language_) + std::to_string(latencyMs) + unit.str(language_);
}

std::string AppLocalizations::runnerApiAccessToken(std::string_view name) const {
  return join({"API Access Token ", "Jeton d'accès API ", "API-токен доступа "}, language_, name);
}

std::string AppLocalizations::runnerSyncConfigFailed(std::string_view error) const {
  return join({"Failed to synchronize: ", "Échec de la synchronisation : ", "Не удалось синхронизировать: "}, language_,
              error);
}

std::string AppLocalizations::runnerLaunchInvisibleDeploymentButton() const {
  return Tr{"Launch 1-Click Invisible Deployment (Automated)", "Lancer le déploiement invisible en 1 clic (automatisé)",
            "Запустить фоновое развертывание в 1 клик (автоматически)"}
      .str(language_);
}

std::string AppLocalizations::runnerSelectCloudHost() const {
  return Tr{"Select your Cloud Host", "Sélectionnez votre hébergeur Cloud", "Выберите облачного провайдера"}.str(language_);
}

std::string AppLocalizations::runnerNodeActiveDesc() const {
  return Tr{"Autonomous non-custodial execution on your secure VPS",
            "Exécution autonome non dépositaire sur votre VPS sécurisé",
            "Автономное non-custodial исполнение на Вашем защищенном VPS"}
      .str(language_);
}

std::string AppLocalizations::runnerNodeActive247() const {
  return Tr{"24/7 Active Trading Node", "Nœud de trading actif 24/7", "Активная торговая нода 24/7"}.str(language_);
}

std::string AppLocalizations::runnerNodeDisconnected() const {
  return Tr{"Node Disconnected", "Nœud déconnecté", "Нода отключена"}.str(language_);
}

std::string AppLocalizations::runnerNodeDisconnectedDesc() const {
  return Tr{"The server is not responding to heartbeats", "Le serveur ne répond pas aux heartbeats",
            "Сервер не отвечает на сигналы heartbeat"}
      .str(language_);
}

std::string AppLocalizations::runnerVpsOfflineHeartbeatWarning() const {
  return Tr{"No recent heartbeat received (> 90s). Check server status or restart container.",
            "Aucun heartbeat récent reçu (> 90 s). Vérifiez l'état du serveur ou redémarrez le conteneur.",
            "Свежие сигналы heartbeat не поступали (> 90 с). Проверьте статус сервера или перезапустите контейнер."}
      .str(language_);
}

std::string AppLocalizations::runnerAutomatedDeployInProgress() const {
  return Tr{"Automated Deployment in Progress", "Déploiement automatisé en cours",
            "Выполняется автоматическое развертывание"}
      .str(language_);
}

std::string AppLocalizations::runnerHetznerOffers() const {
  return Tr{"20€ free (~4 months)", "20 € offerts (~4 mois)", "20€ бесплатно (~4 месяца)"}.str(language_);
}

std::string AppLocalizations::runnerDigitalOceanOffers() const {
  return Tr{"$200 free (60 days)", "200 $ offerts (60 jours)", "$200 бесплатно (60 дней)"}.str(language_);
}

std::string AppLocalizations::runnerCustomVpsDesc() const {
  return Tr{"Use your own VPS (OVH, Contabo, Infomaniak, etc.).",
            "Utilisez votre propre VPS (OVH, Contabo, Infomaniak, etc.).",
            "Используйте собственный VPS (OVH, Contabo, Infomaniak и др.)."}
      .str(language_);
}

std::string AppLocalizations::runnerGenerateTokenInstruction() const {
  return Tr{"Generate your token in the 'API' tab of your cloud provider (Read & Write permissions required).",
            "Générez votre jeton dans l'onglet 'API' de votre fournisseur cloud (autorisations Lecture & Écriture "
            "requises).",
            "Сгенерируйте токен на вкладке «API» Вашего облачного провайдера (требуются права на чтение и запись)."}
      .str(language_);
}

std::string AppLocalizations::runnerCloudApiTokenHint() const {
  // The beginnings of a DigitalOcean and of a Hetzner token, the same in every language.
  return "dop_v1_... / hcloud_...";
}

std::string AppLocalizations::runnerReconfigure() const {
  return Tr{"Reconfigure", "Reconfigurer", "Перенастроить"}.str(language_);
}

std::string AppLocalizations::runnerVpsDefaultError() const {
  return Tr{"An error occurred during execution on your VPS.", "Une erreur est survenue lors de l'exécution sur votre VPS.",
            "Произошла ошибка при исполнении на Вашем VPS."}
      .str(language_);
}

std::string AppLocalizations::runnerSyncConfigSent() const {
  return Tr{"Parameters and indicators synchronization sent.", "Synchronisation des paramètres et indicateurs envoyée.",
            "Синхронизация параметров и индикаторов отправлена."}
      .str(language_);
}

bool isSupportedLanguageCode(std::string_view languageCode) {
  return languageCode == "en" || languageCode == "fr" || languageCode == "ru";
}

AppLocalizations lookupAppLocalizations(std::string_view languageCode) {
  if (!isSupportedLanguageCode(languageCode)) {
    throw std::invalid_argument("AppLocalizations.delegate failed to load unsupported locale \"" +
                                std::string(languageCode) +
                                "\"");
  }
  return AppLocalizations(languageFromCode(languageCode));
}

const AppLocalizations& fallbackLocalizations() {
  static const AppLocalizations english(Language::en);
  return english;
}

}  // namespace zedevid

#include "domain/models/community/strategy_classification.h"

namespace zedevid {

std::string localizedAssetClassName(AssetClass assetClass, Language language) {
  switch (assetClass) {
    case AssetClass::crypto:
      return Tr{"Crypto", "Crypto", "Криптовалюты"}.str(language);
    case AssetClass::gold:
      return Tr{"Gold", "Or", "Золото"}.str(language);
    case AssetClass::forex:
      break;
  }
  return Tr{"Forex", "Forex", "Форекс"}.str(language);
}

}  // namespace zedevid
