// The copilot tab of the strategy hub against the development backend: switching the AI's pace off
// and moving the wake-up slider write the AI manager of each running strategy that has one (a
// paused strategy and one without a manager stay as they are) and say how many were written.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "app/features/dashboard/presentation/dashboard_copilot_tab.h"
#include "program_run.h"

namespace zedevid {
namespace copilot_resources_journey_test {
namespace {

using testing::DevBackend;

// Two writes in sequence, first the pace switch and then the slider. After each, the stored rows
// are compared, then the controls are checked against what was stored. The second half relies on
// the first: the pace must still read "false" after the schedule is written.
TEST(CopilotResourcesJourney, PaceAndScheduleWriteEveryRunningManagerAndSayHowMany) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("copilot-resources", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  // The provider and the prompt are there so that a write replacing the whole object, instead of
  // one key, would be noticed.
  const std::string manager = R"({"is_enabled": true, "provider": "gpt-4o", "schedule_cron": "0 0 * * *",
                                  "is_ai_pace_enabled": true, "system_prompt": "watch the spread"})";
  // withManager changes the statement and its parameters together: $4 appears only when a fourth
  // value is bound. The result is the new id, or an empty string if none came back.
  auto insert = [&](const char* name, const char* status, bool withManager) {
    return db.value(std::string("insert into public.strategies (author_id, name, status, ai_manager) values ($1, $2, $3, ") +
                        (withManager ? "$4::jsonb" : "null") + ") returning id",
                    withManager ? std::vector<std::string>{userId, name, status, manager}
                                : std::vector<std::string>{userId, name, status})
        .value_or("");
  };
  const std::string managed = insert("Managed", "running", true);
  const std::string bare = insert("Bare", "running", false);
  const std::string paused = insert("Paused", "paused", true);
  auto field = [&](const std::string& id, const char* key) {
    return db.value(std::string("select coalesce(ai_manager->>'") + key + "', '<none>') from public.strategies where id = $1", {id})
        .value_or("");
  };

  testing::TempFolder folder("zedevid-copilot-resources");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::ProgramRun run(*loaded, preferences);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  run.window().router().go("/strategy-hub?mode=copilot");
  DashboardCopilotTab* tab = nullptr;
  QCheckBox* pace = nullptr;
  // Waits for both running strategies, Managed and Bare, since a click before they are loaded
  // could not give the expected counts. Paused is not among them.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        tab = testing::screenIn<DashboardCopilotTab>(run.window().router().currentPage());
        pace = tab != nullptr ? tab->findChild<QCheckBox*>(QStringLiteral("copilotPace")) : nullptr;
        return pace != nullptr && pace->isVisible() && tab->resources().running().size() == 2;
      },
      20000));
  auto* message = tab->findChild<QLabel*>(QStringLiteral("copilotMessage"));
  // Managed is the 1 written, Bare the 1 left alone, and Paused is in neither number.
  const QString written = QStringLiteral("Copilot configuration updated for 1 of 2 running strategies (1 without an AI manager left alone)");

  // On whichever strategy comes first: Managed stores true, and without a manager the switch shows
  // on. The click therefore turns it off.
  ASSERT_TRUE(pace->isChecked());
  QTest::mouseClick(pace, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return message->isVisible() && message->text() == written; }, 20000))
      << toStd(message->text());
  EXPECT_EQ(field(managed, "is_ai_pace_enabled"), "false");
  EXPECT_EQ(field(managed, "schedule_cron"), "0 0 * * *");
  EXPECT_EQ(field(managed, "system_prompt"), "watch the spread");
  EXPECT_EQ(field(bare, "is_ai_pace_enabled"), "<none>");
  EXPECT_EQ(field(paused, "is_ai_pace_enabled"), "true");
  // The controls show the first running strategy's profile, and the list comes in the database's
  // order: the one without a manager may come first, and then they show on and the middle.
  auto firstIsManaged = [&] {
    const auto& running = tab->resources().running();
    return !running.empty() && running.front().aiManager() != nullptr;
  };
  // With Managed first the switch must be off, as just stored; with Bare first it must be on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pace->isEnabled() && pace->isChecked() == !firstIsManaged(); }, 20000))
      << "the switch shows what is stored";

  // The second write reports the same text, so without clearing it the next wait would pass at
  // once on the old message.
  message->clear();
  auto* frequency = tab->findChild<QSlider*>(QStringLiteral("copilotFrequency"));
  ASSERT_NE(frequency, nullptr);
  // Pressing, moving and releasing imitates a drag, and the release raises the slider's released
  // signal.
  frequency->setSliderDown(true);
  frequency->setValue(90);
  frequency->setSliderDown(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return message->text() == written; }, 20000)) << toStd(message->text());
  EXPECT_EQ(field(managed, "schedule_cron"), "*/5 * * * *");
  EXPECT_EQ(field(managed, "is_ai_pace_enabled"), "false");
  EXPECT_EQ(field(paused, "schedule_cron"), "0 0 * * *");
  ASSERT_TRUE(QTest::qWaitFor([&] { return frequency->isEnabled() && frequency->value() == (firstIsManaged() ? 100 : 50); }, 20000))
      << "the slider shows the stored schedule";
}

}  // namespace
}  // namespace copilot_resources_journey_test
}  // namespace zedevid
