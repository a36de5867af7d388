#pragma once

// The login route's screen: the panel of the current view (sign-in, two-step sign-up, recovery,
// new password) over the form backdrop, and at 1024 or more of width the branding panel on the
// left three fifths. Panels are rebuilt on every change of view, so typed input does not outlive
// its panel; everything shared (view, step, picture, busy markers) lives in `AuthScreensState`.
// The panels only check input and call the controller; what they show follows its state.

#include <QFrame>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/features/authentication/application/auth_controller.h"
#include "app/core/widgets/screen.h"
#include "domain/core/subscription.h"

class QLabel;
class QToolButton;
class QHBoxLayout;

class QTimer;

namespace zedevid {

// A text input in a glowing frame: error, focused and idle looks; a password input has an eye
// button that never takes the focus. The error line shows only a non-empty message.
class GlowTextField : public QFrame {
 public:
  using Validator = std::function<std::optional<std::string>(const std::string&)>;
  // `inputName`: the object name of the text input itself.
  GlowTextField(const QString& name, bool obscure, QWidget* parent = nullptr, const QString& inputName = QString());

  QLineEdit* input() const { return input_; }
  std::string text() const;
  void setHint(const QString& hint) { input_->setPlaceholderText(hint); }
  void setValidator(Validator validator) { validator_ = std::move(validator); }
  // Runs the validator; true when the text passes. Without a validator the field always passes.
  bool validate();
  void clearError();
  // The error look (also for an empty message) or none.
  const std::optional<std::string>& error() const { return error_; }
  bool isObscured() const { return input_->echoMode() == QLineEdit::Password; }
  QToolButton* eyeButton() const { return eye_; }
  void setStyle(const AppThemeStyle* style);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showError(const std::optional<std::string>& message);

  QLineEdit* input_;
  QToolButton* eye_ = nullptr;
  QLabel* errorLine_;
  QWidget* box_;
  Validator validator_;
  std::optional<std::string> error_;
  const AppThemeStyle* style_ = nullptr;
};

class LoginScreen : public Screen {
 public:
  // A floating message bar stays this long; an error bar also goes with the panel it belongs to.
  static constexpr int kMessageDisplayMs = 4000;
  // `openUrl` opens the legal pages in the system browser; `goTo` follows a route by name.
  LoginScreen(AuthScreensState& state, std::optional<std::string> view, std::function<void(const std::string&)> openUrl,
              std::function<void(const std::string&)> goTo, bool hasBackend = true, QWidget* parent = nullptr);
  ~LoginScreen() override;
  void applyContext(const ScreenContext& context) override;
  // The appearance and language choices below the form, so they can be made before signing in.
  void addChoices(Screen* choices);

  // The panel shown now (object name "loginPanel", "signUpPanel", "recoveryPanel", "updatePasswordPanel").
  QWidget* panel() const { return panel_; }
  bool brandingShown() const;
  // The text of the floating message bar and whether it is an error; empty when none is shown.
  QString messageText() const;
  bool messageIsError() const { return messageError_; }
  // A floating message bar over the form (the window's link handler reports through it too).
  void showMessage(const std::string& text, bool error);
  // Whether the backend answers now: the branding's status line says so (never "active" without one).
  void setLinkOnline(bool online);
  // `follow` calls its listener with the link's state now and at each change, until the returned
  // subscription ends; the page keeps it.
  void followLink(const std::function<Subscription(std::function<void(bool)>)>& follow);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class Panel;
  class LoginPanel;
  class SignUpPanel;
  class RecoveryPanel;
  class UpdatePasswordPanel;
  friend class Panel;

  void showView(AuthView view);
  void layoutForWidth();
  // Over the top of the form, in no layout: showing it moves nothing under the pointer.
  void placeMessage();
  bool isDesktop() const { return width() >= 1024; }

  AuthScreensState& state_;
  std::function<void(const std::string&)> openUrl_;
  std::function<void(const std::string&)> goTo_;
  bool hasBackend_;
  ScreenContext context_;
  QWidget* branding_;
  QWidget* formSide_;
  QWidget* formScroll_ = nullptr;
  Screen* choices_ = nullptr;
  QWidget* panel_ = nullptr;
  Panel* current_ = nullptr;
  QLabel* message_;
  QTimer* messageTimer_;
  bool messageError_ = false;
  Subscription viewListener_, recoveryListener_, controllerListener_, linkListener_;
};

// The product web site of the legal pages.
inline constexpr const char* kLegalSite = "https://zedevid.example";

}  // namespace zedevid
