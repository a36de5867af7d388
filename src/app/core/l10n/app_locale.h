#pragma once

// The language in force in a window: the user's stored choice, else the system's language when it
// is French or Russian, else English. A choice made in another window of the program arrives
// through the shared preferences and switches this window too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/l10n/app_localizations.h"
#include "app/core/state/provider_container.h"

namespace zedevid {

class Preferences;

class AppLocaleNotifier : public Notifier<std::string> {
 public:
  // The initial language; starts reading the stored choice without waiting for it.
  std::string build(Ref& ref) override;
  // Applies `code` ("fr", "ru", else "en") at once and stores it.
  void setLocale(std::string_view code);
  // Applies the stored choice once, unless a choice was made before.
  void loadPersistedLocale();

 private:
  std::shared_ptr<Preferences> preferences_;
  std::uint64_t preferencesListener_ = 0;
  bool hasExplicitLocale_ = false;
};

// The language code, "en", "fr" or "ru".
extern const NotifierProvider<AppLocaleNotifier> appLocaleProvider;
// The localisation object of the language in force.
extern const Provider<AppLocalizations> appLocalizationsProvider;

}  // namespace zedevid
