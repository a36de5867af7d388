#pragma once

// The localisation object of one language: the few messages that are members of the text sets.
// Screens give their own texts in the three languages (`Tr`) and pick them by `language()`.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"

namespace zedevid {


class AppLocalizations {
 public:
  explicit AppLocalizations(Language language) : language_(language) {}

  Language language() const { return language_; }
  bool operator==(const AppLocalizations&) const = default;
  // "en", "fr" or "ru".
  std::string_view localeName() const { return languageCode(language_); }

  std::string rulesCount(std::int64_t count) const;
  std::string backtesterInstrumentsConfiguredCount(std::int64_t count) const;
  // The count in the compact format of the language (1.5K).
  std::string networkUnmonitoredPositionsBadge(std::int64_t count) const;
  std::string runnerStrategyShortName(std::string_view id) const;
  std::string runnerPingFailed(std::string_view error) const;
  std::string runnerPongReceived(std::int64_t latencyMs) const;
  std::string runnerApiAccessToken(std::string_view name) const;
  std::string runnerSyncConfigFailed(std::string_view error) const;
  std::string runnerLaunchInvisibleDeploymentButton() const;
  std::string runnerSelectCloudHost() const;
  std::string runnerNodeActiveDesc() const;
  std::string runnerNodeActive247() const;
  std::string runnerNodeDisconnected() const;
  std::string runnerNodeDisconnectedDesc() const;
  std::string runnerVpsOfflineHeartbeatWarning() const;
  std::string runnerAutomatedDeployInProgress() const;
  std::string runnerHetznerOffers() const;
  std::string runnerDigitalOceanOffers() const;
  std::string runnerCustomVpsDesc() const;
  std::string runnerGenerateTokenInstruction() const;
  std::string runnerCloudApiTokenHint() const;
  std::string runnerReconfigure() const;
  std::string runnerVpsDefaultError() const;
  std::string runnerSyncConfigSent() const;

 private:
  Language language_;
};

// The object of a language code; fails for codes other than "en", "fr" and "ru" with a text that
// begins "AppLocalizations.delegate failed to load unsupported locale".
AppLocalizations lookupAppLocalizations(std::string_view languageCode);
bool isSupportedLanguageCode(std::string_view languageCode);

// The English object, for places outside any localisation scope.
const AppLocalizations& fallbackLocalizations();

}  // namespace zedevid

namespace zedevid {

enum class AssetClass;
// The name of an asset class of community strategies in the language.
std::string localizedAssetClassName(AssetClass assetClass, Language language);

}  // namespace zedevid
