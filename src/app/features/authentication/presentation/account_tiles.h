#pragma once

// The "Account & Session" rows of the settings: sign-out after a confirmation, and account
// deletion after a stronger one (the password of an e-mail account, a typed word for an account of
// an identity provider). The dialogs are layers of the window; the work is the account controller's.
// A short message bar tells of a deletion that went through.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/features/authentication/application/auth_controller.h"
#include "domain/services/supabase_service.h"
#include "app/core/widgets/screen.h"
#include "domain/core/subscription.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class DeleteAccountController;
class ModalOverlay;

// Asks whether to sign out: true ("Logout"), false ("Cancel"), none (a press outside).
ModalOverlay* showLogoutConfirmationDialog(QWidget* host, const ScreenContext& context,
                                           std::function<void(std::optional<bool>)> answered);

// A transient bar at the bottom of `host` on the primary colour; it goes after a few seconds.
QLabel* showMessageBar(QWidget* host, const ScreenContext& context, const QString& text);

struct DeleteAccountDeps {
  AuthController* controller = nullptr;
  std::function<std::optional<AuthUser>()> currentUser;
  // Streams whether the user has a runner online or paused, for the warning about live runners;
  // none leaves it out. The runners are a feature above this one, so their owner answers.
  using ActiveRunnersWatch = std::function<StreamSubscription(const std::string& userId, std::function<void(bool)> onData,
                                                              std::function<void(std::exception_ptr)> onError)>;
  ActiveRunnersWatch watchActiveRunners;
};

// The dialog's content; it answers true once the account is gone, false on "Cancel".
class DeleteAccountDialog : public QWidget {
 public:
  DeleteAccountDialog(DeleteAccountDeps deps, const ScreenContext& context, std::function<void(bool)> closed,
                      QWidget* parent);
  ~DeleteAccountDialog() override;
  bool requiresPassword() const { return requiresPassword_; }

 private:
  void submit();
  void render();
  void setActiveRunners(bool active);

  DeleteAccountDeps deps_;
  ScreenContext context_;
  std::function<void(bool)> closed_;
  bool requiresPassword_;
  std::unique_ptr<DeleteAccountController> controller_;
  Subscription stateListener_;
  struct RunnersStream;
  std::unique_ptr<RunnersStream> runnersSubscription_;
  QWidget* runnersWarning_;
  QLineEdit* input_;
  QPushButton* eye_ = nullptr;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* confirm_;
  QWidget* spinner_;
  bool answered_ = false;
};

ModalOverlay* showDeleteAccountDialog(QWidget* host, DeleteAccountDeps deps, const ScreenContext& context,
                                      std::function<void(bool)> closed);

// The row that opens the deletion dialog; after a deletion it shows the success bar while it is
// still on screen.
class DeleteAccountTile : public Screen {
 public:
  DeleteAccountTile(DeleteAccountDeps deps, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  ModalOverlay* dialog() const { return dialog_; }

 private:
  DeleteAccountDeps deps_;
  ScreenContext context_;
  QPushButton* button_;
  ModalOverlay* dialog_ = nullptr;
};

}  // namespace zedevid
