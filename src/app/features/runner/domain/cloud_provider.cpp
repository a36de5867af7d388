/*
 * Maps a provider value to the fixed ids, names, regions, links and translated texts that belong
 * to it. Each switch on the provider names the two hosts and lets custom break out to the return
 * below it, so a value outside the enumeration gets the custom answer as well. The translated
 * texts go through one language helper, and the provisioning steps reuse the region label.
 * cloudProviderFromId reads back what cloudProviderId writes, so those two must be changed
 * together. The only state is the region tables, built on first use and constant afterwards.
 */
#include "app/features/runner/domain/cloud_provider.h"

#include <algorithm>
#include <cctype>

namespace zedevid {

namespace {

// The texts are passed in the order English, French, Russian; as all three have the same type, a
// swapped pair compiles and shows the wrong language. English also serves a language value that
// has no case here.
std::string pick(Language language, std::string en, std::string fr, std::string ru) {
  switch (language) {
    case Language::fr: return fr;
    case Language::ru: return ru;
    case Language::en: break;
  }
  return en;
}

}  // namespace

// These strings are compared letter for letter, after lower-casing, in cloudProviderFromId. An id
// changed only here would read back as custom, and ids stored earlier would no longer match.
std::string_view cloudProviderId(CloudProvider provider) {
  switch (provider) {
    case CloudProvider::digitalOcean: return "digitalocean";
    case CloudProvider::hetzner: return "hetzner";
    case CloudProvider::custom: break;
  }
  return "custom";
}

// Differs from the id only in the capital O of "digitalOcean". cloudProviderFromId lower-cases its
// input, so this form reads back to the same provider too.
std::string_view cloudProviderName(CloudProvider provider) {
  switch (provider) {
    case CloudProvider::digitalOcean: return "digitalOcean";
    case CloudProvider::hetzner: return "hetzner";
    case CloudProvider::custom: break;
  }
  return "custom";
}

// For display only, as it does not read back: "Hetzner Cloud" becomes "hetzner cloud" in
// cloudProviderFromId, matches neither host and yields custom.
std::string_view cloudProviderDisplayName(CloudProvider provider) {
  switch (provider) {
    case CloudProvider::digitalOcean: return "DigitalOcean";
    case CloudProvider::hetzner: return "Hetzner Cloud";
    case CloudProvider::custom: break;
  }
  return "your server";
}

CloudProvider cloudProviderFromId(std::string_view id) {
  std::string lower(id);
  // std::tolower is undefined for negative values, so each character is taken as unsigned char
  // first; a UTF-8 byte above 127 could otherwise be negative. Blanks are not trimmed: "Hetzner"
  // is recognised, " hetzner" is custom.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "digitalocean") return CloudProvider::digitalOcean;
  if (lower == "hetzner") return CloudProvider::hetzner;
  return CloudProvider::custom;
}

// The tables are function-level statics, so the returned reference stays valid until the program
// ends and repeated calls copy nothing. Entries are filled by position (id, countryCode, flag,
// area, city, latencyHint); all six are strings, so the compiler does not notice two exchanged
// columns.
const std::vector<CloudRegion>& cloudRegions(CloudProvider provider) {
  static const std::vector<CloudRegion> digitalOcean{
      {"fra1", "FR", "🇫🇷", "France & Western Europe", "Paris / Frankfurt Hub", "< 8ms"},
      {"lon1", "GB", "🇬🇧", "United Kingdom", "London", "< 5ms"},
      {"nyc3", "US", "🇺🇸", "United States (East)", "New York", "< 4ms"},
      {"sfo3", "US", "🇺🇸", "United States (West)", "San Francisco", "< 6ms"},
      {"tor1", "CA", "🇨🇦", "Canada", "Toronto", "< 7ms"},
      {"ams3", "NL", "🇳🇱", "Netherlands & Benelux", "Amsterdam", "< 6ms"},
      {"sgp1", "SG", "🇸🇬", "Singapore & Asia-Pacific", "Singapore", "< 5ms"},
      {"syd1", "AU", "🇦🇺", "Australia & Oceania", "Sydney", "< 8ms"},
      {"blr1", "IN", "🇮🇳", "India", "Bangalore", "< 10ms"},
  };
  static const std::vector<CloudRegion> hetzner{
      {"fsn1", "FR", "🇫🇷", "France & Western Europe", "Falkenstein / Frankfurt", "< 10ms"},
      {"nbg1", "DE", "🇩🇪", "Germany", "Nuremberg", "< 5ms"},
      {"hel1", "FI", "🇫🇮", "Northern Europe", "Helsinki", "< 12ms"},
      {"ash", "US", "🇺🇸", "United States (East)", "Ashburn, VA", "< 5ms"},
      {"hil", "US", "🇺🇸", "United States (West)", "Hillsboro, OR", "< 8ms"},
      {"sin", "SG", "🇸🇬", "Singapore & Asia-Pacific", "Singapore", "< 5ms"},
  };
  // One placeholder entry keeps this list from being empty, so a caller may take the first region
  // of any provider without a check.
  static const std::vector<CloudRegion> custom{{"custom", "CUSTOM", "🌐", "Dedicated Server", "Custom IP", "Direct"}};
  switch (provider) {
    case CloudProvider::digitalOcean: return digitalOcean;
    case CloudProvider::hetzner: return hetzner;
    case CloudProvider::custom: break;
  }
  return custom;
}

// For the nyc3 entry this gives the flag, then "New York (nyc3)". The id in brackets keeps regions
// apart whose city texts are equal.
std::string cloudRegionText(const CloudRegion& region) { return region.flag + " " + region.city + " (" + region.id + ")"; }

std::string localizedOfferBadge(CloudProvider provider, Language language) {
  switch (provider) {
    case CloudProvider::digitalOcean:
      return pick(language, "🌟 $200 Free Credits (60 days)", "🌟 200 $ de crédits gratuits (60 jours)",
                  "🌟 $200 бесплатных кредитов (60 дней)");
    case CloudProvider::hetzner:
      return pick(language, "⚡ 20€ Free Credits (~4 months)", "⚡ 20 € de crédits gratuits (~4 mois)",
                  "⚡ 20€ бесплатных кредитов (~4 месяца)");
    case CloudProvider::custom: break;
  }
  return pick(language, "🔒 Any Host", "🔒 N'importe quel hébergeur", "🔒 Любой хостинг");
}

std::string localizedOfferDescription(CloudProvider provider, Language language) {
  switch (provider) {
    case CloudProvider::digitalOcean:
      return pick(language, "$200 of credits for 60 days when you sign up through our partner link.",
                  "200 $ de crédits pendant 60 jours en vous inscrivant via notre lien partenaire.",
                  "$200 кредитов на 60 дней при регистрации по нашей партнерской ссылке.");
    case CloudProvider::hetzner:
      return pick(language, "High-performance servers hosted in Germany & Finland.",
                  "Serveurs haute performance hébergés en Allemagne & en Finlande.",
                  "Высокопроизводительные серверы в Германии и Финляндии.");
    case CloudProvider::custom: break;
  }
  return pick(language, "Use your own VPS (OVH, Contabo, Infomaniak, etc.).",
              "Utilisez votre propre VPS (OVH, Contabo, Infomaniak, etc.).",
              "Используйте собственный VPS (OVH, Contabo, Infomaniak и др.).");
}

// This label is a text of its own, not taken from the cloudRegions table, so reordering or editing
// that table leaves it unchanged.
std::string localizedRegionLabel(CloudProvider provider, Language language) {
  switch (provider) {
    case CloudProvider::digitalOcean:
      return pick(language, "Frankfurt (Low Latency)", "Francfort (faible latence)", "Франкфурт (Низкая задержка)");
    case CloudProvider::hetzner:
      return pick(language, "Falkenstein / Frankfurt", "Falkenstein / Francfort", "Фалькенштайн / Франкфурт");
    case CloudProvider::custom: break;
  }
  return pick(language, "Custom", "Personnalisé", "Пользовательский");
}

// Steps carry no id, and their titles change with the language, so a step is identified by its
// position alone. Inserting or moving one shifts the index of those after it. Each call returns a
// fresh list, so a caller can advance the states of its own copy.
std::vector<ProvisioningStepItem> buildProvisioningSteps(CloudProvider provider, Language language) {
  const std::string label = localizedRegionLabel(provider, language);
  // In the second title the translated part ends with the opening bracket, and the label and
  // closing bracket are appended for all languages alike. Hetzner in French gives "Création du
  // serveur sécurisé dédié (Falkenstein / Francfort)". A new translation must keep that open
  // bracket at its end.
  return {
      {pick(language, "Account & free credits validation", "Validation du compte & crédits gratuits",
            "Проверка аккаунта и бесплатных кредитов"),
       pick(language, "Verifying API access with the cloud partner.", "Vérification de l'accès API auprès du partenaire cloud.",
            "Проверка доступа к API у облачного партнера."),
       ProvisioningStepState::pending},
      {pick(language, "Creating dedicated secure server (", "Création du serveur sécurisé dédié (",
            "Создание выделенного защищенного сервера (") +
           label + ")",
       pick(language, "Provisioning machine and configuring firewall.",
            "Provisionnement de la machine et configuration du pare-feu.", "Развертывание машины и настройка брандмауэра."),
       ProvisioningStepState::pending},
      {pick(language, "Deploying autonomous trading container", "Déploiement du conteneur de trading autonome",
            "Развертывание автономного торгового контейнера"),
       pick(language, "Initializing Docker, log rotation, and the owner-only environment file (0600).",
            "Initialisation de Docker, de la rotation des journaux et du fichier d'environnement réservé au propriétaire (0600).",
            "Инициализация Docker, ротации логов и файла окружения с доступом только для владельца (0600)."),
       ProvisioningStepState::pending},
      {pick(language, "Real-time connection & latency measurement", "Connexion en temps réel & mesure de la latence",
            "Подключение в реальном времени и замер задержки"),
       pick(language, "Receiving the runner's first heartbeat.", "Réception du premier heartbeat du runner.",
            "Получение первого сигнала heartbeat от раннера."),
       ProvisioningStepState::pending},
  };
}

// An empty result means there is no page to open, so a caller has to test for it before using the
// text as a link.
std::string defaultPartnerUrl(CloudProvider provider) {
  switch (provider) {
    case CloudProvider::digitalOcean: return "https://cloud.digitalocean.com/registrations/new";
    case CloudProvider::hetzner: return "https://accounts.hetzner.com/signUp";
    case CloudProvider::custom: break;
  }
  return "";
}

}  // namespace zedevid
