#pragma once

// The palette in force in a window: Razodido Rezera until the stored choice is read, then the
// stored one; a choice repaints every screen at once and is kept. A choice made in another window
// arrives through the shared preferences.

#include <cstdint>
#include <memory>

#include "app/core/state/provider_container.h"
#include "app/core/theme/app_theme_style.h"

namespace zedevid {

class Preferences;

class ThemeStyleNotifier : public Notifier<const AppThemeStyle*> {
 public:
  const AppThemeStyle* build(Ref& ref) override;
  void setStyle(ThemeStyleType type);

 private:
  void loadPersistedStyle();

  std::shared_ptr<Preferences> preferences_;
  std::uint64_t preferencesListener_ = 0;
};

extern const NotifierProvider<ThemeStyleNotifier> themeStyleProvider;

}  // namespace zedevid
