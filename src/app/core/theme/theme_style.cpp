/*
 * Holds the palette in force and keeps it in step with the stored choice. `build` answers with the
 * default at once and posts the first read to the event loop; later reads follow from the
 * preferences listener.
 */
#include "app/core/theme/theme_style.h"

#include <exception>
#include <string>

#include "app/core/state/core_providers.h"
#include "domain/core/event_loop.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kThemeStyleTag = "ThemeProvider";
}

const AppThemeStyle* ThemeStyleNotifier::build(Ref& ref) {
  preferences_ = ref.read(preferencesProvider);
  preferencesListener_ = preferences_->addListener([this](const std::string& key) {
    if (key == kSelectedThemeStyleKey) loadPersistedStyle();
  });
  // Captures the preferences and the id by value, so removing the listener does not depend on the
  // notifier's members.
  ref.onDispose([preferences = preferences_, id = preferencesListener_] { preferences->removeListener(id); });
  if (auto* loop = ref.loop()) {
    loop->post([this, alive = aliveToken()] {
      // The notifier may be gone by the time the loop runs this task.
      if (!alive.expired()) loadPersistedStyle();
    });
  }
  return &obsidianHybridStyle();
}

void ThemeStyleNotifier::loadPersistedStyle() {
  // The fallback stands if reading throws, so the state is set either way.
  const AppThemeStyle* style = &obsidianHybridStyle();
  try {
    const auto stored = preferences_->getString(kSelectedThemeStyleKey);
    style = &themeStyleForStoredName(stored ? std::optional<std::string_view>(*stored) : std::nullopt);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to load persisted theme style: ") + e.what(), kThemeStyleTag);
  }
  setState(style);
}

void ThemeStyleNotifier::setStyle(ThemeStyleType type) {
  // Shown before it is stored, so a failed write still changes the palette and is only logged.
  setState(&themeStyleOf(type));
  try {
    preferences_->setString(kSelectedThemeStyleKey, std::string(themeStyleTypeName(type)));
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to persist theme style: ") + e.what(), kThemeStyleTag);
  }
}

const NotifierProvider<ThemeStyleNotifier> themeStyleProvider("themeStyleProvider", Lifetime::keepAlive);

}  // namespace zedevid
