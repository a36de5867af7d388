#pragma once

// The preferences of the program, shared by all its windows: the preferences file with change
// notification, so that a choice made in one window (language, palette) reaches every other.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "domain/storage/preferences_store.h"

namespace zedevid {

class Preferences {
 public:
  using Listener = std::function<void(const std::string& key)>;

  explicit Preferences(std::filesystem::path file);

  // Fails as the store fails (a value of another kind, an unwritable file).
  std::optional<std::string> getString(const std::string& key) const;
  // Tells every listener after the value is written; a failed write tells nobody.
  void setString(const std::string& key, const std::string& value);

  std::uint64_t addListener(Listener listener);
  void removeListener(std::uint64_t id);

  PreferencesStore& store() { return store_; }

 private:
  PreferencesStore store_;
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t lastListener_ = 0;
};

// Preference keys of the shell.
inline constexpr const char* kSelectedLocaleKey = "selected_locale";
inline constexpr const char* kSelectedThemeStyleKey = "selected_theme_style";

}  // namespace zedevid
