#pragma once

// The settings tab: appearance, language, trade notifications, the onboarding and data entries, the
// risk rules and the account's sign-out, rendered from the user's settings; the tiles of other
// features (the AI keys, account deletion) are made by the window and placed here.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/screen.h"
#include "app/features/settings/application/user_settings.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace zedevid {

class SettingsTab : public Screen {
 public:
  struct Actions {
    std::function<void(const std::string& location)> push;
    std::function<void(const std::string& location)> go;
    std::function<void(const std::string& url)> openExternal;
    std::function<void(int styleIndex)> setThemeStyle;  // 0 obsidian, 1 classic
    std::function<int()> themeStyle;
    std::function<void(const std::string& code)> setLocale;
    std::function<std::string()> locale;
    // Asks over `host` whether to sign out (the account's dialog): true, false, or none (dismissed).
    std::function<void(QWidget* host, const ScreenContext& context, std::function<void(std::optional<bool>)> answered)>
        confirmSignOut;
    // Runs once the user confirmed the sign-out.
    std::function<void()> signOut;
    std::function<std::string()> versionText;
    // The onboarding's release notes (opened as the user's choice) and tours.
    std::function<void()> openWhatsNew;
    std::function<bool()> hasUnreadWhatsNew;
    std::function<void()> startMainTour;
    std::function<void()> startStrategyTour;
    // Tiles that other screens own: the AI provider keys, and account deletion below the logout.
    std::function<QWidget*(QWidget* parent)> aiKeysTile;
    std::function<QWidget*(QWidget* parent)> deleteAccountTile;
  };
  SettingsTab(SettingsService& service, Actions actions, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  bool whatsNewBadgeShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct LeadRow {
    QPushButton* button;
    Tr title;
    Tr subtitle;
    bool external;
    IconShape (*icon)();
  };
  void render();

  SettingsService& service_;
  Actions actions_;
  Language language_ = Language::en;
  ScreenContext context_;
  Subscription subscription_;
  bool rendering_ = false;
  // The tiles of other screens that take the tab's context.
  std::vector<Screen*> tiles_;
  QLabel* title_;
  QLabel* message_;
  QWidget* list_;
  QComboBox* themeMode_;
  QComboBox* themeStyle_;
  QComboBox* language_box_;
  QCheckBox* push_;
  QCheckBox* opened_;
  QCheckBox* closed_;
  QCheckBox* duration_;
  QWidget* thresholdRow_;
  QComboBox* threshold_;
  QPushButton* risk_;
  QPushButton* whatsNew_;
  std::vector<LeadRow> rows_;
  QPushButton* logout_;
  QLabel* footer_;
  std::vector<std::pair<QLabel*, Tr>> texts_;
};

}  // namespace zedevid
