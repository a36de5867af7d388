#pragma once

// Entries that every window's container has: the platform pieces the window gives each container
// (its event loop, the backend gateway, the shared preferences) and the system's locale. The given
// ones throw when read from a container the window did not set up: that is a programming error.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/preferences/preferences.h"
#include "app/core/state/provider_container.h"

// Defines an entry whose value the window gives each container it builds.
#define ZEDEVID_WINDOW_GIVEN_PROVIDER(name, Type)                                                   \
  const Provider<Type*> name(                                                                       \
      #name, [](Ref&) -> Type* { throw std::logic_error(#name ": the window must provide it"); }, \
      Lifetime::keepAlive)

namespace zedevid {

class AppLifecycleNotifier;
class AppVersionGuard;
class ConnectivityController;
class SecurityGuard;
class UserSessionService;
class EventLoop;
class HttpService;
class SupabaseService;

// The window's event loop.
extern const Provider<EventLoop*> eventLoopProvider;
// The window's backend gateway (it reports "not configured" without a backend).
extern const Provider<SupabaseService*> supabaseServiceProvider;
// The program's version ("1.0.0+1").
extern const Provider<std::string> appVersionProvider;
// Opens a web page or a mail link with the desktop's programs (tests record them).
using UrlOpener = std::function<void(const std::string& url)>;
extern const Provider<UrlOpener> urlOpenerProvider;
// The window's core services.
extern const Provider<ConnectivityController*> connectivityControllerProvider;
extern const Provider<AppVersionGuard*> appVersionGuardProvider;
extern const Provider<SecurityGuard*> securityGuardProvider;
extern const Provider<UserSessionService*> userSessionServiceProvider;
// The program's lifecycle state, which the window sets first on each platform event.
extern const Provider<AppLifecycleNotifier*> appLifecycleProvider;
// The window's one client for outside services, with its interceptors and telemetry.
extern const Provider<HttpService*> httpServiceProvider;

// The program's preferences; each window's container is given the one shared instance.
extern const Provider<std::shared_ptr<Preferences>> preferencesProvider;

// The locale name of the system ("fr_FR.UTF-8"), from LC_ALL, LC_MESSAGES or LANG; absent when
// none is set.
extern const Provider<std::optional<std::string>> systemLocaleProvider;

}  // namespace zedevid
