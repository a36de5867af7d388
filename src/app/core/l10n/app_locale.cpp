#include "app/core/l10n/app_locale.h"

#include <exception>

#include "app/core/state/core_providers.h"
#include "domain/core/event_loop.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kAppLocaleTag = "LocaleProvider";
}

std::string AppLocaleNotifier::build(Ref& ref) {
  preferences_ = ref.read(preferencesProvider);
  // Another window's choice: the shared store tells every window.
  preferencesListener_ = preferences_->addListener([this](const std::string& key) {
    if (key != kSelectedLocaleKey) return;
    try {
      const auto stored = preferences_->getString(kSelectedLocaleKey);
      if (!stored || stored->empty()) return;
      hasExplicitLocale_ = true;
      const auto code = normalizeLanguageCode(*stored);
      if (!hasState() || state() != code) setState(code);
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to load persisted locale: ") + e.what(), kAppLocaleTag);
    }
  });
  ref.onDispose([preferences = preferences_, id = preferencesListener_] { preferences->removeListener(id); });

  if (auto* loop = ref.loop()) {
    loop->post([this, alive = aliveToken()] {
      if (!alive.expired()) loadPersistedLocale();
    });
  }
  return std::string(languageCode(initialLanguage(ref.read(systemLocaleProvider))));
}

void AppLocaleNotifier::loadPersistedLocale() {
  try {
    const auto stored = preferences_->getString(kSelectedLocaleKey);
    if (hasExplicitLocale_ || !stored || stored->empty()) return;
    hasExplicitLocale_ = true;
    const auto code = normalizeLanguageCode(*stored);
    if (state() != code) setState(code);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to load persisted locale: ") + e.what(), kAppLocaleTag);
  }
}

void AppLocaleNotifier::setLocale(std::string_view code) {
  hasExplicitLocale_ = true;
  const auto normalized = normalizeLanguageCode(code);
  setState(normalized);
  try {
    preferences_->setString(kSelectedLocaleKey, normalized);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to persist locale: ") + e.what(), kAppLocaleTag);
  }
}

const NotifierProvider<AppLocaleNotifier> appLocaleProvider("appLocaleProvider", Lifetime::keepAlive);

const Provider<AppLocalizations> appLocalizationsProvider(
    "appLocalizationsProvider", [](Ref& ref) { return lookupAppLocalizations(ref.watch(appLocaleProvider)); },
    Lifetime::keepAlive);

}  // namespace zedevid
