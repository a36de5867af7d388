// The login screen's panels on the offscreen platform, without a backend: a submitted action ends
// in the controller's error state at once, which shows whether the panel sent it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/features/authentication/application/account_services.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/authentication/presentation/login_screen.h"
#include "app/core/widgets/qt_text.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

// Each member is built from the ones declared before it (loop, gateway, auth, accounts), so the
// order of the fields is part of how this works. Screens made here hold callbacks that capture
// this and use the state in accounts, so a test declares the fixture first and lets its screens go
// before it.
struct LoginScreenFixture {
  LoginScreenFixture() : gateway(loop), auth(gateway), accounts(auth, std::make_unique<MemoryCredentialStore>(), nullptr) {
    // Counts how often the controller goes into loading, which is how a test sees that a panel
    // sent an action rather than stopping at its own checks. It is set up in the constructor body,
    // when actions already holds 0.
    loading = accounts.screens().controller().state().listen([this](const auto& change) {
      if (change.second.isLoading()) ++actions;
    });
  }
  // Each call builds a new window that the caller owns, over the same accounts, so state kept
  // there carries over from one screen to the next. No view means no route word at all.
  std::unique_ptr<LoginScreen> screen(std::optional<std::string> view = std::nullopt, int width = 800,
                                      Language language = Language::en, bool hasBackend = true) {
    auto s = std::make_unique<LoginScreen>(
        accounts.screens(), std::move(view), [this](const std::string& url) { opened.push_back(url); },
        [this](const std::string& name) { routes.push_back(name); }, hasBackend);
    // The language and style are applied before the window is shown, and the style is passed by
    // address.
    s->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    s->resize(width, 900);
    s->show();
    s->activateWindow();
    // The focus checks need an active window. EXPECT is used because ASSERT returns without a
    // value, which does not compile in a function that returns a pointer.
    EXPECT_TRUE(QTest::qWaitForWindowActive(s.get()));
    return s;
  }

  ManualEventLoop loop;
  SupabaseService gateway;
  AuthRepository auth;
  AccountServices accounts;
  Subscription loading;
  // Sums over all the screens of one fixture, since they share one controller.
  int actions = 0;
  // Links and route changes are recorded here in call order instead of opening a browser or moving
  // between pages.
  std::vector<std::string> opened, routes;
};

// Returns null when no such field exists, which the sign-up test also uses to tell which step is
// showing.
QLineEdit* input(QWidget* root, const char* name) {
  auto* field = root->findChild<GlowTextField*>(QString::fromLatin1(name));
  return field ? field->input() : nullptr;
}
// Gives the error text, an empty string when no error shows, or "<no field>" when the name is not
// found, so a mistyped name cannot pass for a field without errors. Visibility is asked relative
// to the field, so it does not depend on the window being shown.
QString errorOf(QWidget* root, const char* name) {
  auto* field = root->findChild<GlowTextField*>(QString::fromLatin1(name));
  if (!field) return QStringLiteral("<no field>");
  auto* line = field->findChild<QLabel*>(QStringLiteral("fieldError"));
  return line && line->isVisibleTo(field) ? line->text() : QString();
}
// The events are processed after the click so that work it posted is done before the next check. A
// missing button ends only this helper, and the test goes on. A click can replace the panel, so
// callers ask for s->panel() again after following a link.
void click(QWidget* root, const char* name) {
  auto* button = root->findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
  QCoreApplication::processEvents();
}

TEST(LoginScreen, ThePanelFollowsTheRouteWordAndARecoveryEvent) {
  // "Recovery" with a capital still finds its panel, while the unknown "sign-up" falls back to the
  // sign-in, as no word does.
  const std::vector<std::pair<std::optional<std::string>, const char*>> cases{
      {std::nullopt, "loginPanel"},   {"signup", "signUpPanel"},       {"Recovery", "recoveryPanel"},
      {"update-password", "updatePasswordPanel"}, {"sign-up", "loginPanel"},
  };
  LoginScreenFixture f;
  for (const auto& [word, panel] : cases) {
    auto s = f.screen(word);
    EXPECT_EQ(s->panel()->objectName(), QString::fromLatin1(panel)) << word.value_or("<none>");
  }
  auto s = f.screen();
  // The screen is already open on the sign-in here, so the event itself has to change the panel
  // without a new route word.
  f.auth.authStateChanges().emit(AuthEvent{AuthChange::passwordRecovery, std::nullopt});
  QCoreApplication::processEvents();
  EXPECT_EQ(s->panel()->objectName(), QStringLiteral("updatePasswordPanel"));
  f.auth.authStateChanges().emit(AuthEvent{AuthChange::signedOut, std::nullopt});
}

TEST(LoginScreen, SignInChecksOnSubmitThenOnEveryEditAndEnterMovesOrSubmits) {
  LoginScreenFixture f;
  auto s = f.screen();
  QWidget* p = s->panel();
  click(p, "signIn");
  EXPECT_EQ(errorOf(p, "emailField"), QStringLiteral("Please enter a valid email address."));
  EXPECT_EQ(errorOf(p, "passwordField"), QStringLiteral("Password must be at least 6 characters long."));
  // Both fields failed the panel's own checks, so nothing reached the controller.
  EXPECT_EQ(f.actions, 0);
  // From now on each edit re-checks its field.
  QTest::keyClicks(input(p, "emailField"), QStringLiteral("  ann@example.com "));
  // The spaces around the address do not count against it.
  EXPECT_EQ(errorOf(p, "emailField"), QString());
  // Editing the email re-checks the email alone; the password keeps the error from the submit.
  EXPECT_FALSE(errorOf(p, "passwordField").isEmpty());

  // Focus is put on the email first, so that finding it on the password afterwards proves that
  // Enter moved it.
  input(p, "emailField")->setFocus();
  QTest::keyClick(input(p, "emailField"), Qt::Key_Return);
  EXPECT_TRUE(input(p, "passwordField")->hasFocus());
  // Five characters and a space: six as typed, accepted.
  QTest::keyClicks(input(p, "passwordField"), QStringLiteral("12345 "));
  QTest::keyClick(input(p, "passwordField"), Qt::Key_Return);
  // One action after two Enter keys: the one in the email field only moved the focus, and the one
  // in the password field submitted.
  EXPECT_EQ(f.actions, 1);
  // Without a backend the sign-in fails; the bar says so and the fields keep their text.
  EXPECT_TRUE(s->messageIsError());
  EXPECT_FALSE(s->messageText().isEmpty());
  EXPECT_EQ(input(p, "passwordField")->text(), QStringLiteral("12345 "));

  click(p, "registerLink");
  EXPECT_EQ(s->panel()->objectName(), QStringLiteral("signUpPanel"));
  click(s->panel(), "backToLogin");
  EXPECT_TRUE(input(s->panel(), "emailField")->text().isEmpty()) << "a new panel starts empty";
  click(s->panel(), "termsLink");
  // Comparing the whole list also shows that the link was opened exactly once.
  EXPECT_EQ(f.opened, (std::vector<std::string>{std::string(kLegalSite) + "/terms"}));
}

// An error bar is a floating message bar: it goes after its display time, with the panel it was
// about, and when the page is left; it never waits on another panel or page.
TEST(LoginScreen, AnErrorBarGoesAfterItsTimeWithItsPanelAndWithThePage) {
  LoginScreenFixture f;
  auto s = f.screen("signup");
  // Submitting the empty first step gives an error from the panel's own check, so no request is
  // involved. The ASSERTs leave only this lambda, not the test around it.
  const auto failNames = [&] {
    click(s->panel(), "nextButton");
    ASSERT_TRUE(s->messageIsError());
    ASSERT_EQ(s->messageText(), QStringLiteral("Please enter your first and last name."));
  };
  auto* timer = s->findChild<QTimer*>(QStringLiteral("messageBarTimer"));
  ASSERT_NE(timer, nullptr);

  failNames();
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), LoginScreen::kMessageDisplayMs);
  EXPECT_EQ(LoginScreen::kMessageDisplayMs, 4000);
  // Raising the timer's signal by name stands for the four seconds, so the test does not have to
  // wait for them.
  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));  // its display time is over
  EXPECT_TRUE(s->messageText().isEmpty());

  failNames();
  click(s->panel(), "backToLogin");
  EXPECT_EQ(s->panel()->objectName(), QStringLiteral("loginPanel"));
  EXPECT_TRUE(s->messageText().isEmpty()) << "the sign-up's error does not follow onto the sign-in";

  // Leaving the panel ended the last error, so the sign-up is opened again to raise a new one for
  // the hide and show below.
  click(s->panel(), "registerLink");
  failNames();
  s->hide();
  s->show();
  EXPECT_TRUE(s->messageText().isEmpty()) << "leaving the page ends the bar";
}

// The bar floats over the top of the form: the fields and buttons under the pointer stay where
// they were while an error or a notice shows and after it goes, on a narrow and a wide window.
TEST(LoginScreen, AMessageBarMovesNothingOfTheForm) {
  LoginScreenFixture f;
  // The branding panel shows from 1024 pixels up, so 800 and 1280 cover both layouts.
  for (const int width : {800, 1280}) {
    auto s = f.screen(std::nullopt, width);
    QCoreApplication::processEvents();
    // Gives a widget's rectangle in the window's coordinates, so a shift of any parent in between
    // shows up too. A missing widget gives an empty rectangle.
    const auto where = [&](const char* name) {
      QWidget* w = s->panel()->findChild<QWidget*>(QString::fromLatin1(name));
      return w != nullptr ? QRect(w->mapTo(s.get(), QPoint(0, 0)), w->size()) : QRect();
    };
    const QRect email = where("emailField"), signIn = where("signIn");
    // Without this check a field that was never found would compare equal to itself below, empty
    // against empty, and the test would pass without measuring anything.
    ASSERT_TRUE(email.isValid() && signIn.isValid()) << width;
    // The notice is shown while the error bar is still up, so replacing one message by another is
    // covered as well.
    for (const bool error : {true, false}) {
      s->showMessage("A message long enough to take two lines on the narrow window, and more", error);
      QCoreApplication::processEvents();
      auto* bar = s->findChild<QLabel*>(QStringLiteral("messageBar"));
      ASSERT_TRUE(bar != nullptr && bar->isVisible()) << width;
      EXPECT_GT(bar->height(), 0);
      EXPECT_EQ(where("emailField"), email) << width << (error ? " error" : " notice");
      EXPECT_EQ(where("signIn"), signIn) << width << (error ? " error" : " notice");
      // Over the form's side, not over the branding panel.
      const QRect onScreen(bar->mapTo(s.get(), QPoint(0, 0)), bar->size());
      EXPECT_LE(onScreen.right(), s->width());
      // Together with the next check this means the bar spans at least the full width of the email
      // field.
      EXPECT_LE(onScreen.left(), email.left()) << "the bar lies over the form";
      EXPECT_GE(onScreen.right(), email.right()) << "the bar lies over the form";
    }
    auto* timer = s->findChild<QTimer*>(QStringLiteral("messageBarTimer"));
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    QCoreApplication::processEvents();
    EXPECT_EQ(where("emailField"), email) << width << " after the bar";
  }
}

TEST(LoginScreen, SignUpKeepsItsDataAcrossTheStepsAndChecksInOrder) {
  LoginScreenFixture f;
  auto s = f.screen("signup");
  QWidget* p = s->panel();
  // Three spaces count as no first name, even though the last name is filled in.
  QTest::keyClicks(input(p, "firstNameField"), QStringLiteral("   "));
  QTest::keyClicks(input(p, "lastNameField"), QStringLiteral("Lee"));
  click(p, "nextButton");
  EXPECT_EQ(s->messageText(), QStringLiteral("Please enter your first and last name."));
  ASSERT_NE(input(p, "firstNameField"), nullptr) << "still at the first step";
  input(p, "firstNameField")->setText(QStringLiteral("Ann"));
  input(p, "lastNameField")->setFocus();
  QTest::keyClick(input(p, "lastNameField"), Qt::Key_Return);
  ASSERT_NE(input(p, "emailField"), nullptr) << "Enter in the last name moves on";
  QTest::keyClicks(input(p, "emailField"), QStringLiteral(" ann@example.com"));
  QTest::keyClicks(input(p, "sign_up_password_field"), QStringLiteral("secret1"));
  // The trailing space is deliberate: the two passwords differ by it alone.
  QTest::keyClicks(input(p, "sign_up_confirm_password_field"), QStringLiteral("secret1 "));

  click(p, "createAccountButton");
  // Two things are wrong at this point, the empty phone and the differing passwords. The empty
  // field is reported first, and the mismatch only once the phone is filled.
  EXPECT_EQ(s->messageText(), QStringLiteral("Please fill in all fields.")) << "the phone was never edited";
  QTest::keyClicks(p->findChild<QLineEdit*>(QStringLiteral("phoneField")), QStringLiteral("5550100200"));
  click(p, "createAccountButton");
  EXPECT_EQ(s->messageText(), QStringLiteral("Passwords do not match.")) << "a trailing space differs";
  // Both presses of the button stopped at the panel's checks.
  EXPECT_EQ(f.actions, 0);

  // The panel object stays the same across the steps, so p remains usable, but the fields are
  // looked up again after each move.
  click(p, "backButton");
  EXPECT_EQ(input(p, "firstNameField")->text(), QStringLiteral("Ann"));
  EXPECT_EQ(input(p, "lastNameField")->text(), QStringLiteral("Lee"));
  click(p, "nextButton");
  // The address comes back as typed, with its leading space, so it is not trimmed when it is
  // stored between the steps.
  EXPECT_EQ(input(p, "emailField")->text(), QStringLiteral(" ann@example.com"));
  EXPECT_EQ(input(p, "sign_up_password_field")->text(), QStringLiteral("secret1"));
  input(p, "sign_up_confirm_password_field")->setText(QStringLiteral("secret1"));
  QTest::keyClicks(p->findChild<QLineEdit*>(QStringLiteral("phoneField")), QStringLiteral("1"));
  click(p, "createAccountButton");
  // This is the first press that passes every check: names, email and phone are filled and both
  // passwords are "secret1".
  EXPECT_EQ(f.actions, 1);
  EXPECT_TRUE(s->messageIsError()) << "no backend: the request fails";
  // The step is kept in the state of accounts.screens(), not in the panel, so it is set back by
  // hand.
  f.accounts.screens().signUpStep().set(0);
}

TEST(LoginScreen, NewPasswordRulesAndCancelLeavesTheRecovery) {
  LoginScreenFixture f;
  auto s = f.screen("update-password");
  QWidget* p = s->panel();
  click(p, "updatePasswordButton");
  EXPECT_EQ(errorOf(p, "newPasswordField"), QStringLiteral("Please enter a new password."));
  // With both fields empty the confirmation asks for a password too, rather than reporting a
  // mismatch or nothing.
  EXPECT_EQ(errorOf(p, "confirmField"), QStringLiteral("Please enter a new password."));
  QTest::keyClicks(input(p, "newPasswordField"), QStringLiteral("12345"));
  EXPECT_EQ(errorOf(p, "newPasswordField"), QStringLiteral("Password must be at least 6 characters long."));
  // Typing adds to the text already there, so "12345" becomes "123456" and reaches the minimum of
  // six.
  QTest::keyClicks(input(p, "newPasswordField"), QStringLiteral("6"));
  QTest::keyClicks(input(p, "confirmField"), QStringLiteral("123456 "));
  // "123456 " differs from "123456" by its last space; the confirmation is compared untrimmed.
  EXPECT_EQ(errorOf(p, "confirmField"), QStringLiteral("Passwords do not match."));
  EXPECT_EQ(f.actions, 0);
  click(p, "cancelRecovery");
  EXPECT_EQ(s->panel()->objectName(), QStringLiteral("loginPanel"));
  // Cancelling changes the panel and also reports the route, once, so that the address can follow
  // the page.
  EXPECT_EQ(f.routes, (std::vector<std::string>{"login"}));
}

// The branding card's status line does not claim a live link the program does not have.
TEST(LoginScreen, TheBrandingStatusSaysWhenThereIsNoBackend) {
  LoginScreenFixture f;
  struct Case {
    bool hasBackend;
    Language language;
    const char* status;
  };
  for (const Case& c : {Case{true, Language::en, "● NEURAL LINK: ACTIVE"}, Case{false, Language::en, "● NEURAL LINK: OFFLINE"},
                        Case{false, Language::fr, "● LIAISON NEURONALE : HORS LIGNE"}, Case{false, Language::ru, "● НЕЙРОСВЯЗЬ: НЕТ СВЯЗИ"}}) {
    // At 1280 pixels the branding panel is shown, so the visibility of the latency label depends
    // on hasBackend alone.
    auto s = f.screen(std::nullopt, 1280, c.language, c.hasBackend);
    // The expected texts hold a bullet and Cyrillic letters, so they are read as UTF-8; Latin-1
    // would garble them.
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("statusLine"))->text(), QString::fromUtf8(c.status));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("latency"))->isVisibleTo(s.get()), c.hasBackend) << c.status;
  }
}

TEST(LoginScreen, TheBrandingStatusFollowsTheLinkToTheBackend) {
  LoginScreenFixture f;
  auto s = f.screen(std::nullopt, 1280, Language::fr, true);
  std::function<void(bool)> link;
  // The screen hands over its listener, and the test keeps it in link to play the server's part.
  // The first call comes from inside followLink, so the status must already be right when that
  // returns.
  s->followLink([&link](std::function<void(bool)> listener) {
    link = std::move(listener);
    link(false);  // the server does not answer when the page opens
    return Subscription();
  });
  auto* status = s->findChild<QLabel*>(QStringLiteral("statusLine"));
  auto* latency = s->findChild<QLabel*>(QStringLiteral("latency"));
  EXPECT_EQ(status->text(), QString::fromUtf8("● LIAISON NEURONALE : HORS LIGNE"));
  EXPECT_FALSE(latency->isVisibleTo(s.get()));
  link(true);
  EXPECT_EQ(status->text(), QString::fromUtf8("● LIAISON NEURONALE : ACTIVE"));
  EXPECT_TRUE(latency->isVisibleTo(s.get()));
  link(false);
  EXPECT_EQ(status->text(), QString::fromUtf8("● LIAISON NEURONALE : HORS LIGNE"));
  // A program without a backend never says the link is active.
  auto bare = f.screen(std::nullopt, 1280, Language::en, false);
  // Having no backend wins over the reported link: even a direct call with true leaves the status
  // offline.
  bare->setLinkOnline(true);
  EXPECT_EQ(bare->findChild<QLabel*>(QStringLiteral("statusLine"))->text(), QStringLiteral("● NEURAL LINK: OFFLINE"));
}

TEST(LoginScreen, WideWindowsShowTheBrandingPanelAndTheTitle) {
  LoginScreenFixture f;
  // The limit is tested on both sides: 1024 is wide and 1023 is not.
  for (const auto& [width, wide] : std::vector<std::pair<int, bool>>{{1280, true}, {1024, true}, {1023, false}, {700, false}}) {
    auto s = f.screen(std::nullopt, width, Language::ru);
    EXPECT_EQ(s->brandingShown(), wide) << width;
    auto* title = s->panel()->findChild<QLabel*>(QStringLiteral("panelTitle"));
    auto* logo = s->panel()->findChild<QLabel*>(QStringLiteral("logoBlock"));
    EXPECT_EQ(title->isVisibleTo(s.get()), wide) << width;
    // The logo takes the title's place on narrow windows, so exactly one of the two shows.
    EXPECT_EQ(logo->isVisibleTo(s.get()), !wide) << width;
    // The title's text is set even where the label is hidden.
    EXPECT_EQ(title->text(), QStringLiteral("Вход в терминал"));
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Pictures of the panels for people to look at: saved only when ZEDEVID_SCREENSHOT_DIR names a folder.
TEST(LoginScreen, PicturesOfThePanels) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // An empty value counts as unset, and the skip leaves the test here. The folder has to exist
  // already, because save() does not create it and would return false.
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "ZEDEVID_SCREENSHOT_DIR is not set";
  LoginScreenFixture f;
  for (const auto& [language, code] : std::vector<std::pair<Language, const char*>>{{Language::en, "en"}, {Language::ru, "ru"}}) {
    for (const char* view : {"login", "signup", "recovery", "update-password"}) {
      auto s = f.screen(std::string(view), 1280, language);
      s->resize(1280, 860);
      // The new size has to be laid out before the window is grabbed.
      QCoreApplication::processEvents();
      // Submitting the empty sign-in puts its field errors into the picture.
      if (std::string(view) == "login") click(s->panel(), "signIn");
      EXPECT_TRUE(s->grab().save(QStringLiteral("%1/login-%2-%3.png").arg(qs(folder), qs(view), qs(code))));
    }
    auto narrow = f.screen(std::string("signup"), 700, language);
    narrow->resize(700, 860);
    QCoreApplication::processEvents();
    EXPECT_TRUE(narrow->grab().save(QStringLiteral("%1/login-narrow-signup-%2.png").arg(qs(folder), qs(code))));
    auto message = f.screen(std::nullopt, 1280, language);
    message->resize(1280, 720);
    // The message is set directly, so the bar can be pictured without a server's answer.
    message->showMessage("Invalid login credentials", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(message->grab().save(QStringLiteral("%1/login-message-%2.png").arg(qs(folder), qs(code))));
  }
}

}  // namespace
}  // namespace zedevid
