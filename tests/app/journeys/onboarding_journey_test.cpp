// A new trader's onboarding against the development backend: the walkthrough on the first sign-in
// (both completion flags written), then at the home screen the release notes ("Got it, continue")
// and the main tour's question ("Maybe Later"); the sidebar's "Guided Tour" walks the eight entries,
// each lit around its own target, and "Finish" stores the tour as seen. A note that only the
// service role may write (a trader's write is refused) shows at the next start, and its route off
// the shell's list opens nothing but "Navigation route unavailable.".

#include <gtest/gtest.h>

#include <QLabel>
#include <cstdlib>
#include <QPushButton>
#include <QTest>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/guided_tour/presentation/guided_tour_overlay.h"
#include "app/features/guided_tour/presentation/tour_prompt.h"
#include "app/features/navigation/presentation/home_shell.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"
#include "app/features/walkthrough/presentation/walkthrough_screen.h"
#include "app/features/whats_new/data/whats_new_local_repository.h"
#include "app/features/whats_new/data/whats_new_remote_data_source.h"
#include "app/features/whats_new/presentation/whats_new_dialog.h"
#include "app/window/window_services.h"
#include "program_run.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::PgConnection;
using testing::ProgramRun;
using testing::rowsBecome;
using testing::TempFolder;

// The shown widget of that name and type (the screens carry no meta-object of their own).
template <typename T>
T* shownOf(QWidget& root, const char* name) {
  for (QWidget* widget : root.findChildren<QWidget*>(QString::fromLatin1(name))) {
    if (auto* typed = dynamic_cast<T*>(widget); typed != nullptr && widget->isVisible()) return typed;
  }
  return nullptr;
}

// With ZEDEVID_SCREENSHOT_DIR set, a picture of the widget for looking at.
void onboardingPicture(QWidget* widget, const char* name) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0' || widget == nullptr) return;
  QCoreApplication::processEvents();
  widget->grab().save(QString::fromUtf8(dir) + QStringLiteral("/onboarding-") + QString::fromLatin1(name) + QStringLiteral(".png"));
}

void clearNotes(const DevBackend& backend) {
  testing::pgExec(backend.db, "delete from public.system_configurations where key = $1", {kReleaseNotesConfigKey});
}

TEST(OnboardingJourney, WalkthroughNotesAndTourForANewTraderThenANoteTheServiceWrote) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  clearNotes(*loaded);
  const Json account = loaded->signUp("onboarding");
  const std::string email = account["user"]["email"].get<std::string>();
  const std::string id = account["user"]["id"].get<std::string>();
  const std::string token = account["access_token"].get<std::string>();
  auto db = std::make_unique<PgConnection>(loaded->db);

  // Only the service role writes the release notes: the trader's insert is refused and stores nothing.
  // The note of a version: the program shows the note of its own version.
  const auto noteFor = [](const std::string& version) {
    return Json::array({Json{{"version", version},
                                      {"title", "Service note"},
                                      {"subtitle", "Written by the service"},
                                      {"items", Json::array({Json{{"id", "service-item"},
                                                                  {"tag", "fix"},
                                                                  {"title", "Off-list route"},
                                                                  {"description", "Tries to open the sign-in page."},
                                                                  {"actionRoute", "/login"},
                                                                  {"actionLabel", "Open"}}})}}});
  };
  const auto rowFor = [&](const std::string& version) {
    return Json{{"key", kReleaseNotesConfigKey}, {"value", noteFor(version)}, {"description", "release notes"}};
  };
  {
    auto http = loaded->http();
    auto refused =
        http.Post("/rest/v1/system_configurations", loaded->headers(token), rowFor("1.0.0").dump(), "application/json");
    ASSERT_TRUE(refused);
    EXPECT_GE(refused->status, 400) << refused->body;
    EXPECT_TRUE(rowsBecome(*db, "select count(*) from public.system_configurations where key = $1",
                           {kReleaseNotesConfigKey}, {{"0"}}));
  }

  TempFolder folder("zedevid-onboarding");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  std::string running;
  {
    ProgramRun run(*loaded, preferences);
    const std::string full = run.window().services().startup().appVersion;
    running = full.substr(0, full.find('+'));
    run.signIn(email);
    ASSERT_TRUE(testing::reaches(run, "/walkthrough")) << run.window().router().location();
    QWidget& window = run.window().window();
    auto* walkthrough = shownOf<WalkthroughScreen>(window, "walkthroughScreen");
    ASSERT_NE(walkthrough, nullptr);
    testing::languagePictures(run, "walkthrough-1");
    for (int step = 0; step < 3; ++step) {
      QTest::keyClick(walkthrough, Qt::Key_Right);
      testing::languagePictures(run, step == 0 ? "walkthrough-2" : step == 1 ? "walkthrough-3" : "walkthrough-4");
    }
    EXPECT_EQ(run.window().container().read(walkthroughStepProvider), 3);
    testing::clickNamed(window, "walkthroughPrimary");
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    EXPECT_TRUE(rowsBecome(*db, "select raw_user_meta_data ->> 'has_seen_walkthrough' from auth.users where id = $1", {id},
                           {{"true"}}));
    EXPECT_TRUE(rowsBecome(*db, "select has_seen_walkthrough, walkthrough_completed_at is not null from public.app_users where id = $1",
                           {id}, {{"t", "t"}}));

    // The release notes first; the tour's question only once they are closed.
    WhatsNewDialog* notes = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (notes = shownOf<WhatsNewDialog>(window, "whatsNewDialog")) != nullptr; }, 20000));
    EXPECT_EQ(shownOf<GuidedTourPromptDialog>(window, "tourPrompt"), nullptr);
    onboardingPicture(notes, "whats-new");
    QTest::mouseClick(notes->findChild<QPushButton*>(QStringLiteral("whatsNewGotIt")), Qt::LeftButton);
    EXPECT_EQ(preferences->getString(WhatsNewLocalRepository::kLastSeenKey), running);
    GuidedTourPromptDialog* prompt = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (prompt = shownOf<GuidedTourPromptDialog>(window, "tourPrompt")) != nullptr; }, 20000));
    EXPECT_EQ(prompt->dismissButton()->text(), QStringLiteral("Maybe Later"));
    onboardingPicture(prompt, "tour-prompt");
    QTest::mouseClick(prompt->dismissButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preferences->store().getBool(kSeenMainTourKey) == true; }, 20000));
    auto& tours = run.window().container().notifier(guidedTourControllerProvider);
    EXPECT_FALSE(tours.state().isActive);

    // Taken later from the sidebar; its end is seen to store the flag again.
    preferences->store().setBool(kSeenMainTourKey, false);
    HomeShell* shell = run.window().shell();
    ASSERT_NE(shell, nullptr);
    QTest::mouseClick(shell->findChild<QPushButton*>(QStringLiteral("sidebarGuidedTour")), Qt::LeftButton);
    ASSERT_TRUE(tours.state().isActive);
    auto* overlay = window.findChild<GuidedTourOverlay*>(QStringLiteral("guidedTourOverlay"));
    ASSERT_NE(overlay, nullptr);
    const std::vector<std::string> targets = {"nav_dashboard", "nav_strategy_hub", "nav_backtester", "nav_portfolio",
                                              "nav_vps",       "nav_connect_broker", "nav_whats_new", "nav_settings"};
    ASSERT_EQ(tours.state().steps.size(), 8u);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      const auto step = tours.state().currentStep();
      ASSERT_TRUE(step) << i;
      EXPECT_EQ(step->targetId, targets[i]);
      QWidget* target = findTourTarget(overlay->parentWidget(), targets[i]);
      ASSERT_NE(target, nullptr) << targets[i];
      const SpotlightInsets in = step->spotlightInsets;
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            const QRectF bounds(QPointF(target->mapTo(overlay->parentWidget(), QPoint(0, 0))), QSizeF(target->size()));
            return overlay->isVisible() && target->width() > 150 &&
                   overlay->spotlight() == bounds.adjusted(-in.left, -in.top, in.right, in.bottom);
          },
          20000))
          << targets[i] << " is lit";
      if (i == 1 || i == 5) testing::languagePictures(run, i == 1 ? "tour-step-2" : "tour-step-6");
      auto* next = overlay->card()->findChild<QPushButton*>(QStringLiteral("tourNext"));
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(next->text(), i + 1 == targets.size() ? QStringLiteral("Finish") : QStringLiteral("Next"));
      QTest::mouseClick(next, Qt::LeftButton);
    }
    EXPECT_FALSE(tours.state().isActive);
    EXPECT_EQ(preferences->store().getBool(kSeenMainTourKey), true) << "Finish stores the flag";
    // The notes as the sidebar opens them, in the window's language.
    testing::dialogPictures(run, "whats-new", [&]() -> QWidget* {
      HomeShell* now = run.window().shell();
      if (now == nullptr) return nullptr;
      QTest::mouseClick(now->findChild<QPushButton*>(QStringLiteral("sidebarWhatsNew")), Qt::LeftButton);
      WhatsNewDialog* d = nullptr;
      return QTest::qWaitFor([&] { return (d = shownOf<WhatsNewDialog>(window, "whatsNewDialog")) != nullptr; }, 20000) ? d : nullptr;
    });

    // Replayed from the settings: it opens at its first step again, and Escape (not the window's
    // back key) skips it, stores it once more and returns to the settings.
    const std::string firstDone =
        db->value("select walkthrough_completed_at::text from public.app_users where id = $1", {id}).value_or("");
    ASSERT_NE(run.settingsTab(), nullptr);
    testing::clickNamed(window, "walkthroughRow");
    ASSERT_TRUE(testing::reaches(run, "/walkthrough"));
    auto* replay = shownOf<WalkthroughScreen>(window, "walkthroughScreen");
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(run.window().container().read(walkthroughStepProvider), 0);
    replay->setFocus();
    // Through the window, as the keyboard sends it, so the window's shortcuts see it first.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(testing::reaches(run, "/settings")) << run.window().router().location();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return db->value("select walkthrough_completed_at::text from public.app_users where id = $1", {id}).value_or("") !=
                 firstDone;
        },
        20000))
        << "a new completion time";
  }

  // The service role publishes the note of this version; the next start merges it in place of the
  // built-in one.
  {
    auto http = loaded->http();
    auto written = http.Post("/rest/v1/system_configurations", loaded->headers(loaded->serviceKey),
                             rowFor(running).dump(), "application/json");
    ASSERT_TRUE(written);
    EXPECT_LT(written->status, 300) << written->body;
  }
  {
    ProgramRun run(*loaded, preferences);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().shell() != nullptr; }, 20000)) << run.window().router().location();
    QWidget& window = run.window().window();
    auto& notes = run.window().container().notifier(whatsNewControllerProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes.state().activeReleaseNote.title() == "Service note"; }, 20000));
    EXPECT_EQ(shownOf<WhatsNewDialog>(window, "whatsNewDialog"), nullptr) << "this version was acknowledged";
    const std::string location = run.window().router().location();
    QTest::mouseClick(run.window().shell()->findChild<QPushButton*>(QStringLiteral("sidebarWhatsNew")), Qt::LeftButton);
    WhatsNewDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownOf<WhatsNewDialog>(window, "whatsNewDialog")) != nullptr; }, 20000));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("whatsNewVersion"))->text(), qs("v" + running));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("releaseNoteTitle"))->text(), QStringLiteral("Off-list route"));
    onboardingPicture(dialog, "service-note");
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("releaseNoteAction")), Qt::LeftButton);
    QLabel* message = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (message = window.findChild<QLabel*>(QStringLiteral("whatsNewRouteUnavailable"))) != nullptr; }, 20000));
    EXPECT_EQ(message->text(), QStringLiteral("Navigation route unavailable."));
    onboardingPicture(&window, "route-unavailable");
    EXPECT_EQ(run.window().router().location(), location) << "the location stays";
    EXPECT_EQ(shownOf<WhatsNewDialog>(window, "whatsNewDialog"), nullptr);
  }
  clearNotes(*loaded);
}

}  // namespace
}  // namespace zedevid
