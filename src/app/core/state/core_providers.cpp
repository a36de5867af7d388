/*
 * Defines entries whose builds throw std::logic_error unless an override passed to the container's
 * constructor replaces them, and the locale entry, which computes its own value from the
 * environment. A thrown error is stored in the entry, so later reads rethrow it without running
 * the build again until the entry is invalidated. All are keepAlive, so losing the last listener
 * does not dispose them.
 */
#include "app/core/state/core_providers.h"

#include <cstdlib>
#include <stdexcept>

namespace zedevid {

ZEDEVID_WINDOW_GIVEN_PROVIDER(eventLoopProvider, EventLoop);
ZEDEVID_WINDOW_GIVEN_PROVIDER(supabaseServiceProvider, SupabaseService);
const Provider<std::string> appVersionProvider(
    "appVersionProvider", [](Ref&) -> std::string { throw std::logic_error("appVersionProvider: the window must provide it"); },
    Lifetime::keepAlive);
const Provider<UrlOpener> urlOpenerProvider(
    "urlOpenerProvider", [](Ref&) -> UrlOpener { throw std::logic_error("urlOpenerProvider: the window must provide it"); },
    Lifetime::keepAlive);
ZEDEVID_WINDOW_GIVEN_PROVIDER(connectivityControllerProvider, ConnectivityController);
ZEDEVID_WINDOW_GIVEN_PROVIDER(appVersionGuardProvider, AppVersionGuard);
ZEDEVID_WINDOW_GIVEN_PROVIDER(securityGuardProvider, SecurityGuard);
ZEDEVID_WINDOW_GIVEN_PROVIDER(userSessionServiceProvider, UserSessionService);
ZEDEVID_WINDOW_GIVEN_PROVIDER(httpServiceProvider, HttpService);
ZEDEVID_WINDOW_GIVEN_PROVIDER(appLifecycleProvider, AppLifecycleNotifier);

const Provider<std::shared_ptr<Preferences>> preferencesProvider(
    "preferencesProvider",
    [](Ref&) -> std::shared_ptr<Preferences> {
      throw std::logic_error("preferencesProvider has no store: the window must provide one");
    },
    Lifetime::keepAlive);

const Provider<std::optional<std::string>> systemLocaleProvider(
    "systemLocaleProvider",
    [](Ref&) -> std::optional<std::string> {
      // The first non-empty variable wins: with LC_ALL empty, LC_MESSAGES unset and LANG
      // "fr_FR.UTF-8", the result is "fr_FR.UTF-8".
      for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return std::string(value);
      }
      return std::nullopt;
    },
    Lifetime::keepAlive);

}  // namespace zedevid
