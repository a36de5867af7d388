#pragma once

// The settings tab: appearance, language, trade notifications, the onboarding and data entries, the
// risk rules, the notification centre and the account's profile and sign-out, rendered from the
// user's settings; the tiles of other features (the AI keys, account deletion) are made by the
// window and placed here.

#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/screen.h"
#include "app/features/settings/application/settings_controller.h"
#include "app/routing/navigator.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace zedevid {

class SettingsTab : public Screen {
 public:
  // How long the failure of a change stays in view, as every floating message bar.
  static constexpr int kWriteErrorDisplayMs = 4000;
  // The pieces of other features the tab shows: the AI provider keys and the account deletion
  // tiles, and the account's sign-out confirmation (true, false, or none when dismissed).
  struct Tiles {
    std::function<QWidget*(QWidget* parent)> aiKeys;
    std::function<QWidget*(QWidget* parent)> deleteAccount;
    std::function<void(QWidget* host, const ScreenContext& context, std::function<void(std::optional<bool>)> answered)>
        confirmSignOut;
  };
  SettingsTab(SettingsController& controller, Navigator& navigator, Tiles tiles, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  bool whatsNewBadgeShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The failure of a change belongs to this page: it does not wait for the user's return.
  void hideEvent(QHideEvent* event) override;

 private:
  struct LeadRow {
    QPushButton* button;
    Tr title;
    Tr subtitle;
    bool external;
    IconShape (*icon)();
  };
  void render();
  void renderProfileTile();

  SettingsController& controller_;
  Navigator& navigator_;
  Tiles tiles_;
  Language language_ = Language::en;
  ScreenContext context_;
  Subscription subscription_;
  bool rendering_ = false;
  // The tiles of other screens that take the tab's context.
  std::vector<Screen*> tileScreens_;
  QLabel* title_;
  QLabel* message_;
  // The failure of the latest change, under the title; hidden after its display time, when the
  // page is left, or when the next change is made.
  QLabel* writeError_;
  QTimer* writeErrorTimer_;
  std::exception_ptr shownWriteError_;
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
  QPushButton* notificationCenter_;
  QPushButton* profile_;
  QLabel* profileAvatar_;
  QLabel* profileName_;
  QLabel* profileEmail_;
  QPushButton* logout_;
  QLabel* secretStore_;
  QLabel* footer_;
  std::vector<std::pair<QLabel*, Tr>> texts_;
};

}  // namespace zedevid
