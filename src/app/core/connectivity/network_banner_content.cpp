/*
 * Turns a connectivity state into the texts and flags that the banner, the diagnostics sheet and
 * failed requests show. The functions keep no state of their own: results follow from the
 * arguments, and the diagnostics also read the service's public fields at the moment of the call.
 * Most texts come from a temporary Tr holding the English, French and Russian wording, which is
 * asked for one language. The banner and the sheet use the same badge text for unmonitored
 * positions but show it under different conditions.
 */
#include "app/core/connectivity/network_banner_content.h"

#include "app/core/errors/exception_text.h"
#include "app/core/l10n/app_localizations.h"
#include "domain/services/backend_exception.h"

namespace zedevid {

// Starts from a default, invisible content and lets the switch fill in tone, message and actions
// for the status. Only the connected case returns early, so every status that leaves the switch by
// a break is made visible below it.
BannerContent bannerContentFor(const ConnectivityState& state, Language language) {
  BannerContent c;
  switch (state.status) {
    case ConnectionStatus::connected: return c;
    case ConnectionStatus::reconnecting:
      c.tone = BannerTone::warning;
      c.flapping = state.isFlapping;
      c.message = state.isFlapping
                      ? Tr{"Unstable network — Rapid fluctuations detected...",
                           "Réseau instable — Fluctuations rapides détectées...",
                           "Нестабильная сеть — Обнаружены частые сбои..."}.str(language)
                      : Tr{"Network connection interrupted — Reconnecting...",
                           "Connexion réseau interrompue — Reconnexion en cours...",
                           "Сетевое соединение разорвано — Переподключение..."}.str(language);
      c.showActions = true;
      break;
    case ConnectionStatus::offline:
      c.tone = BannerTone::error;
      c.message = state.isServerUnreachable
                      ? Tr{"Server unreachable — Internet connection OK, retrying...",
                           "Serveur injoignable — Connexion Internet OK, nouvelle tentative...",
                           "Сервер недоступен — Интернет работает, повторная попытка..."}.str(language)
                      : Tr{"Offline mode — No Internet connection", "Mode hors ligne — Aucune connexion Internet",
                           "Автономный режим — Нет подключения к интернету"}.str(language);
      c.showActions = true;
      break;
    // The actions stay off here: the connection is back, so there is nothing to retry or check.
    case ConnectionStatus::reconnected:
      c.tone = BannerTone::success;
      c.message = Tr{"Connection restored", "Connexion rétablie", "Соединение восстановлено"}.str(language);
      break;
  }
  c.visible = true;
  // The badge belongs to the two states in which the connection is down. With 2 unmonitored
  // positions it appears while offline or reconnecting, but not on the "Connection restored"
  // banner, even if the count has not yet gone back to 0.
  if (state.unmonitoredPositionsCount >= 1 &&
      (state.status == ConnectionStatus::offline || state.status == ConnectionStatus::reconnecting)) {
    c.positionsBadge = AppLocalizations(language).networkUnmonitoredPositionsBadge(state.unmonitoredPositionsCount);
  }
  return c;
}

std::string BannerTexts::checkStatus(Language language) {
  return Tr{"Check Status", "Vérifier l'état", "Проверить статус"}.str(language);
}

std::string BannerTexts::retry(Language language) { return Tr{"Retry", "Réessayer", "Повторить"}.str(language); }

std::string connectionAwareErrorText(const std::exception_ptr& error, const std::optional<ConnectivityState>& connection,
                                     Language language) {
  // Stays false for a null error, for exceptions of other types and for backend errors that are
  // not transient; those get the general text.
  bool unreached = false;
  try {
    // Rethrowing is how the type behind an exception_ptr is found out. The null check matters,
    // because rethrowing a null pointer is undefined behaviour. The catch-all below keeps the
    // rethrown exception from leaving this function.
    if (error) std::rethrow_exception(error);
  } catch (const BackendException& e) {
    unreached = e.isTransient();
  } catch (...) {
  }
  if (!unreached) return getExceptionString(error, language);
  // Offline alone is not enough, since that status also covers a server that fails while the
  // internet works. Without a known connection state the text blames the server: a transient error
  // with no state gives "The server cannot be reached."
  const bool internetGone = connection && connection->status == ConnectionStatus::offline && !connection->isServerUnreachable;
  if (internetGone) return Tr{"No internet connection", "Aucune connexion Internet", "Нет подключения к интернету"}.str(language);
  return Tr{"The server cannot be reached.", "Le serveur est injoignable.", "Сервер недоступен."}.str(language);
}

std::string interfaceLabel(NetworkInterfaceKind kind) {
  switch (kind) {
    case NetworkInterfaceKind::bluetooth: return "Bluetooth";
    case NetworkInterfaceKind::wifi: return "Wi-Fi";
    case NetworkInterfaceKind::ethernet: return "Ethernet";
    case NetworkInterfaceKind::mobile: return "Cellular (4G/5G)";
    case NetworkInterfaceKind::none: return "None";
    case NetworkInterfaceKind::vpn: return "VPN";
    case NetworkInterfaceKind::satellite: return "Satellite";
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumerators a label. With no default case, compilers can warn when a new enumerator is not
    // handled.
    case NetworkInterfaceKind::other: break;
  }
  return "Other";
}

DiagnosticsContent diagnosticsContentFor(const ConnectivityState& state, const NetworkConnectivityService& service,
                                         bool streamsHealthy, DateTime now, Language language) {
  DiagnosticsContent d;
  // Reconnecting and reconnected both fall through to the warning tone; success is kept for the
  // settled connected status.
  d.dot = state.status == ConnectionStatus::connected ? BannerTone::success
          : state.status == ConnectionStatus::offline ? BannerTone::error
                                                      : BannerTone::warning;
  d.title = Tr{"Connection Diagnostics", "Diagnostics de connexion", "Диагностика подключения"}.str(language);
  // Joins the labels in list order: wifi and vpn become "Wi-Fi, VPN". An empty list leaves the
  // string empty, and the row then says "None", the same as a list holding just the none kind.
  std::string interfaces;
  for (const auto kind : service.lastInterfaces) {
    if (!interfaces.empty()) interfaces += ", ";
    interfaces += interfaceLabel(kind);
  }
  d.rows.push_back({Tr{"Physical Interface", "Interface physique", "Физический интерфейс"}.str(language),
                    interfaces.empty() ? "None" : interfaces});
  d.rows.push_back({Tr{"Internet Route", "Route Internet", "Маршрут в интернет"}.str(language),
                    service.isInternetReachable
                        ? Tr{"Reachable", "Accessible", "Доступен"}.str(language)
                        : Tr{"Unreachable (Check Portal/Wi-Fi)", "Inaccessible (vérifiez le portail / Wi-Fi)",
                             "Недоступен (проверьте авторизацию/Wi-Fi)"}.str(language)});
  d.rows.push_back({Tr{"Active Market Streams", "Flux de marché actifs", "Активные рыночные потоки"}.str(language),
                    std::string(streamsHealthy ? "Healthy" : "Reconnecting") +
                        " (Attempts: " + std::to_string(state.reconnectAttempts) + ")"});
  // The difference is counted in microseconds and the integer division drops the fraction, so
  // 2,900,000 reads "2s ago". The optional is tested before it is dereferenced, because no packet
  // may have arrived yet.
  d.rows.push_back({Tr{"Last Data Packet", "Dernier paquet de données", "Последний пакет данных"}.str(language),
                    state.lastDataReceivedAt
                        ? std::to_string(now.difference(*state.lastDataReceivedAt).count() / 1'000'000) + "s ago"
                        : "None"});
  // This row exists only during flapping, so the sheet has four or five rows and their number must
  // not be assumed.
  if (state.isFlapping) d.rows.push_back({"Stability / Jitter", "Flapping / Rapid Fluctuation"});
  // Unlike the banner's badge, this depends on the count alone. The three exposure fields are set
  // together or all left empty, so a caller may test one of them to decide on the whole panel.
  if (state.unmonitoredPositionsCount > 0) {
    d.exposureHeading = Tr{"Open Positions & Exposure Risk", "Positions ouvertes & Risque d'exposition",
                           "Открытые позиции и риск экспозиции"}.str(language);
    d.exposureBadge = AppLocalizations(language).networkUnmonitoredPositionsBadge(state.unmonitoredPositionsCount);
    d.exposureText =
        Tr{"Server-side Stop-Loss & Take-Profit resting orders at the broker remain active. Live price trailing and "
           "manual trade management are paused.",
           "Les ordres passifs Stop Loss & Take Profit côté serveur chez le courtier restent actifs. Le suivi de prix "
           "en temps réel et la gestion manuelle des trades sont mis en pause.",
           "Серверные стоп-лосс и тейк-профит ордера на стороне брокера остаются активными. Трейлинг цены в реальном "
           "времени и ручное управление сделками приостановлены."}
            .str(language);
  }
  d.forceReconnect = Tr{"Force Reconnect Now", "Forcer la reconnexion maintenant", "Принудительно переподключиться"}.str(language);
  d.exportLog = Tr{"Export Incident Audit Log", "Exporter le journal d'audit des incidents",
                   "Экспортировать журнал инцидентов"}.str(language);
  d.exportDone = Tr{"Incident audit log copied to clipboard for broker dispute / IT audit.",
                    "Journal d'audit des incidents copié dans le presse-papiers pour litige courtier / audit informatique.",
                    "Журнал аудита инцидентов скопирован в буфер обмена для споров с брокером / IT-аудита."}.str(language);
  return d;
}

}  // namespace zedevid
