// The profile page on the offscreen platform over its controller on a loopback stand-in of the
// backend: the loading text, every value of the row in English, French and Russian, the picture,
// and a failure with its text and a retry that brings the row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <map>

#include "app/core/errors/exception_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/profile_controller.h"
#include "app/features/authentication/presentation/profile_screen.h"
#include "domain/core/json.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::Reply;

constexpr const char* kProfileScreenRows = "/rest/v1/app_users";
// The last part is the avatar_url of the row below, so the page has to build this path from the
// row.
constexpr const char* kProfileScreenPicture = "/storage/v1/object/avatars/user-1/avatar.jpg";

// The reply is a list with one row. Its values each exercise a display rule: a null phone becomes
// "Not provided", 1234 becomes "1,234", and 5400 seconds become "1 h 30 min".
std::string profileScreenRow() {
  return Json::array({Json{{"id", "user-1"},
                           {"first_name", "Ann"},
                           {"last_name", "Lee"},
                           {"email", "ann@example.test"},
                           {"phone_number", nullptr},
                           {"created_at", "2026-03-01T09:30:00Z"},
                           {"last_open_connection_at", "2026-12-17T08:05:00"},
                           {"login_count", 1234},
                           {"total_time_spent_seconds", 5400},
                           {"has_seen_walkthrough", false},
                           {"avatar_url", "avatars/user-1/avatar.jpg"}}})
      .dump();
}

// A 2 by 2 PNG, so the page has a real picture to decode.
std::string profileScreenPng() {
  // PNG keeps colours exactly, so the test can later compare a pixel with pure red.
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The backend comes before the harness because its address is needed to build it. The controller
// starts out null: it reads the row as soon as it is made, so a test sets up the replies first and
// creates it afterwards.
struct ProfileScreenFixture {
  ProfileScreenFixture() : harness(backend.url()) {
    AuthSession session;
    session.accessToken = "token";
    // The same id as in the row and in the picture's path.
    session.user.id = "user-1";
    harness.client->setSession(session);
  }
  // Needs the controller to be set. It returns without waiting for a reply, so a caller can look
  // at the loading state before calling settle().
  std::unique_ptr<ProfileScreen> open(Language language) {
    auto screen = std::make_unique<ProfileScreen>(controller);
    screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    screen->resize(1000, 700);
    screen->show();
    return screen;
  }
  void settle() {
    // Waits for the picture as well as the row, since the picture's path is known only once the
    // row has arrived.
    harness.runToCompletion([&] { return !controller->state().user.isLoading() && !controller->state().avatarLoading; });
  }
  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  AppUserRepository users{harness.gateway};
  std::shared_ptr<ProfileController> controller;
};

QString profileScreenText(const ProfileScreen& screen, const char* name) {
  auto* label = screen.findChild<QLabel*>(QString::fromLatin1(name));
  // A missing label gives a text that no expected value matches, so the comparison fails with a
  // readable message instead of a crash.
  return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

TEST(ProfileScreen, ShowsEveryValueOfTheRowInEachLanguage) {
  ProfileScreenFixture f;
  // A handler answers every request for its path, which suits this test because the row is read
  // several times.
  f.backend.setHandler("GET", kProfileScreenRows, [](const auto&) { return Reply{200, profileScreenRow()}; });
  f.backend.setHandler("GET", kProfileScreenPicture, [png = profileScreenPng()](const auto&) { return Reply{200, png, "image/png"}; });
  f.controller = std::make_shared<ProfileController>(f.auth, f.users);
  auto first = f.open(Language::en);
  // Checked before settle(), while the reply is still outstanding.
  EXPECT_EQ(profileScreenText(*first, "profileMessage"), qs("Loading your profile…"));
  EXPECT_FALSE(first->findChild<QWidget*>(QStringLiteral("profileContent"))->isVisibleTo(first.get()));
  f.settle();
  first.reset();

  struct Case {
    Language language;
    // The keys are ordered by address and not by their letters. That is enough for walking through
    // the map, but a lookup by name would not be reliable.
    std::map<const char*, std::string> values;
  };
  const Case cases[] = {
      {Language::en,
       {{"profileTitle", "Profile"}, {"profileName", "Ann Lee"}, {"profileEmail", "ann@example.test"},
        {"profilePhone", "Not provided"}, {"profileMemberSince", "Mar 1, 2026"}, {"profileLastLogin", "Dec 17, 2026 8:05 AM"},
        {"profileLoginCount", "1,234"}, {"profileSessionTime", "1 h 30 min"}, {"profileWalkthrough", "Not yet"}}},
      {Language::fr,
       {{"profileTitle", "Profil"}, {"profilePhone", "Non renseigné"}, {"profileMemberSince", "1 mars 2026"},
        {"profileLastLogin", "17 déc. 2026, 08:05"}, {"profileSessionTime", "1 h 30 min"}, {"profileWalkthrough", "Pas encore"}}},
      {Language::ru,
       {{"profileTitle", "Профиль"}, {"profilePhone", "Не указан"}, {"profileSessionTime", "1 ч 30 мин"},
        {"profileWalkthrough", "Ещё нет"}}},
  };
  for (const Case& c : cases) {
    auto screen = f.open(c.language);
    f.settle();
    // Names the language in a failure through the translated title.
    SCOPED_TRACE(toStd(profileScreenText(*screen, "profileTitle")));
    EXPECT_TRUE(screen->findChild<QWidget*>(QStringLiteral("profileContent"))->isVisibleTo(screen.get()));
    EXPECT_FALSE(screen->findChild<QPushButton*>(QStringLiteral("profileRetry"))->isVisibleTo(screen.get()));
    for (const auto& [name, text] : c.values) EXPECT_EQ(toStd(profileScreenText(*screen, name)), text) << name;
    // The downloaded picture, drawn round: its centre is the picture's red.
    const QImage avatar = screen->findChild<QLabel*>(QStringLiteral("profileAvatar"))->pixmap().toImage();
    // The picture is 2 by 2 but drawn at 96 by 96, so the centre is at 48, 48 and the radius is
    // 48. The pixel at 1, 1 lies about 66 from the centre, well outside the circle, and has to be
    // transparent.
    ASSERT_EQ(avatar.size(), QSize(96, 96));
    EXPECT_EQ(QColor(avatar.pixel(48, 48)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(avatar.pixel(1, 1)), 0) << "outside the circle";
  }
  // The controller's first read, then one per opening.
  EXPECT_EQ(f.backend.count("GET", kProfileScreenRows), 5u) << "each opening reads the row again";
}

TEST(ProfileScreen, AFailureShowsItsTextAndTheRetryBringsTheRow) {
  ProfileScreenFixture f;
  // Queued replies are used up one per request: two refusals for the two reads at the start, then
  // the row for the retry. As both refusals are the same, it does not matter which read gets
  // which.
  f.backend.enqueue("GET", kProfileScreenRows, Reply{403, R"({"code":"42501","message":"permission denied for table app_users"})"});
  f.backend.enqueue("GET", kProfileScreenRows, Reply{403, R"({"code":"42501","message":"permission denied for table app_users"})"});
  f.backend.enqueue("GET", kProfileScreenRows, Reply{200, profileScreenRow()});
  f.backend.setHandler("GET", kProfileScreenPicture, [](const auto&) { return Reply{404, R"({"error":"not_found","message":"Object not found"})"}; });
  f.controller = std::make_shared<ProfileController>(f.auth, f.users);
  auto screen = f.open(Language::fr);
  // The controller's own read and the page's both take a refusal before the retry; on separate
  // connections the two can reach the server in either order, so wait for both.
  f.harness.runToCompletion([&] {
    // The error alone could come from the first refusal while the second read is still under way.
    // Its late failure could then mix with the retry.
    return f.controller->state().user.hasError() && f.backend.count("GET", kProfileScreenRows) == 2;
  });
  ASSERT_TRUE(f.controller->state().user.hasError());
  // The user text of the failure, in the page's language (core/errors words it).
  const std::string shown = getExceptionString(f.controller->state().user.errorOrNull(), Language::fr);
  EXPECT_EQ(toStd(profileScreenText(*screen, "profileMessage")), shown);
  // The expected text comes from the same function the page's wording is checked against, so this
  // rules out that both are merely the general text given for no exception.
  EXPECT_NE(shown, getExceptionString(std::exception_ptr(), Language::fr)) << "not the fallback text";
  auto* retry = screen->findChild<QPushButton*>(QStringLiteral("profileRetry"));
  ASSERT_TRUE(retry->isVisibleTo(screen.get()));
  EXPECT_EQ(retry->text(), qs("Réessayer"));
  EXPECT_FALSE(screen->findChild<QWidget*>(QStringLiteral("profileContent"))->isVisibleTo(screen.get()));

  QTest::mouseClick(retry, Qt::LeftButton);
  // The picture answers 404 here, so this wait also depends on a failed download ending
  // avatarLoading.
  f.settle();
  EXPECT_FALSE(retry->isVisibleTo(screen.get()));
  EXPECT_EQ(profileScreenText(*screen, "profileName"), QStringLiteral("Ann Lee"));
  // No picture on the server: the initials on the palette's primary colour.
  const QImage avatar = screen->findChild<QLabel*>(QStringLiteral("profileAvatar"))->pixmap().toImage();
  // The point 48, 8 is 40 above the centre: inside the circle of radius 48, but clear of the
  // initials in the middle, so it shows the plain background.
  EXPECT_EQ(QColor(avatar.pixel(48, 8)), QColor::fromRgba(obsidianHybridStyle().primary));
}

}  // namespace
}  // namespace zedevid
