#pragma once

// The screens of the shell: the three gate screens that replace the routed application, the
// sign-in and walkthrough pages (stand-ins until the account and onboarding screens come), the
// empty pages of branches whose screens come later, the settings tab, the risk settings and the
// notification centre. Each renders a service's state and sends the user's choices back to it.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/guards/app_guards.h"
#include "app/l10n/language.h"
#include "app/settings/risk_policy.h"
#include "app/ui/screen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace zedevid {

struct IconShape;

class AuthRepository;
class NotificationService;
class SettingsService;

enum class GateScreenKind { forceUpdate, accountSuspended, maintenance };

// A plain page with a large icon, a title and a text; the force-update page also compares the
// versions and offers "Update Now".
class GateScreen : public Screen {
 public:
  GateScreen(GateScreenKind kind, AppVersionGuardState version, std::function<void(const std::string&)> openUrl,
             QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  GateScreenKind kind() const { return kind_; }

 private:
  GateScreenKind kind_;
  AppVersionGuardState version_;
  std::function<void(const std::string&)> openUrl_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* text_;
  QLabel* versions_ = nullptr;
  QPushButton* update_ = nullptr;
};

// An empty page with the branch's title, until the branch's own screen comes.
class TitledPage : public Screen {
 public:
  TitledPage(Tr title, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  Tr title_;
  QLabel* label_;
};

// E-mail and password sign-in; says when the window runs without a backend.
class SignInPage : public Screen {
 public:
  SignInPage(AuthRepository& auth, bool hasBackend, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  // The appearance and language choices, below the form; the page passes its context on.
  void addChoices(Screen* choices);

 private:
  void submit();

  AuthRepository& auth_;
  bool hasBackend_;
  Language language_ = Language::en;
  QLabel* title_;
  QLabel* notice_;
  QLineEdit* email_;
  QLineEdit* password_;
  QPushButton* signIn_;
  QLabel* error_;
  Screen* choices_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class WalkthroughPage : public Screen {
 public:
  WalkthroughPage(std::function<void()> done, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;

 private:
  QLabel* title_;
  QPushButton* continue_;
};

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
  ~SettingsTab() override;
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
  std::uint64_t subscription_ = 0;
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

class RiskSettingsScreen : public Screen {
 public:
  RiskSettingsScreen(RiskPolicyService& service, EventLoop& loop, QWidget* parent = nullptr);
  ~RiskSettingsScreen() override;
  void applyContext(const ScreenContext& context) override;

 private:
  void rebuildForm();
  void render();

  RiskPolicyService& service_;
  EventLoop& loop_;
  Language language_ = Language::en;
  std::uint64_t subscription_ = 0, formSubscription_ = 0;
  std::unique_ptr<RiskPolicyFormController> form_;
  std::optional<UserRiskPolicy> shown_;
  RiskPolicyFormData lastForm_;
  QLabel* title_;
  QLabel* message_;
  QWidget* formArea_;
  QSlider* drawdown_;
  QSlider* positions_;
  QSlider* leverage_;
  QLabel* drawdownValue_;
  QLabel* positionsValue_;
  QLabel* leverageValue_;
  QPushButton* save_;
  QLabel* outcome_;
};

class NotificationCenterScreen : public Screen {
 public:
  explicit NotificationCenterScreen(NotificationService& service, QWidget* parent = nullptr);
  ~NotificationCenterScreen() override;
  void applyContext(const ScreenContext& context) override;

 private:
  void render();

  NotificationService& service_;
  Language language_ = Language::en;
  const AppThemeStyle* style_ = nullptr;
  std::uint64_t subscription_ = 0;
  QLabel* title_;
  QPushButton* markAll_;
  QLabel* empty_;
  QLabel* emptyIcon_;
  QListWidget* list_;
};

}  // namespace zedevid
