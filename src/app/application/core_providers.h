#pragma once

// Entries that every window's container has: the shared preferences and the system's locale.

#include <memory>
#include <optional>
#include <string>

#include "app/application/preferences.h"
#include "app/state/provider_container.h"

namespace zedevid {

// The program's preferences; each window's container is given the one shared instance.
extern const Provider<std::shared_ptr<Preferences>> preferencesProvider;

// The locale name of the system ("fr_FR.UTF-8"), from LC_ALL, LC_MESSAGES or LANG; absent when
// none is set.
extern const Provider<std::optional<std::string>> systemLocaleProvider;

}  // namespace zedevid
