// The shell's per-user services against the development backend with two users: sign-in with a
// password, the settings row, the risk policy and the notification centre. Nothing of one user
// reaches the other, and due times do not depend on the device's time zone.

#include <gtest/gtest.h>

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/settings/application/risk_policy.h"
#include "app/features/settings/application/user_settings.h"
#include "backend_env.h"
#include "support/backend/pg_connection.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// One signed-in user: a gateway of its own and the services over it.
struct User {
  // Creates the account and then signs in through a gateway of this user's own, so two users in
  // one test share no session. It returns once the sign-in has answered. A failure is recorded
  // with EXPECT, because the ASSERT macros return from the function and cannot be used in a
  // constructor.
  User(const DevBackend& backend, const std::string& who) {
    const Json account = backend.signUp(who);
    email = account["user"]["email"].get<std::string>();
    id = account["user"]["id"].get<std::string>();
    harness = backend.gateway();
    auth = std::make_unique<AuthRepository>(harness->gateway);
    // Starts as an error on purpose: null means success, so a callback that never came would
    // otherwise pass the check below.
    std::exception_ptr error = std::make_exception_ptr(std::runtime_error("no answer"));
    bool done = false;
    auth->signInWithPassword(email, "correct horse 1", [&](std::exception_ptr e) {
      error = e;
      done = true;
    });
    harness->runToCompletion([&] { return done; });
    EXPECT_EQ(error, nullptr) << errorText(error);
  }
  void wait(const std::function<bool()>& until) { harness->runToCompletion(until); }

  std::string email, id;
  // Declared before the repository that uses its gateway, so it is destroyed after it.
  std::unique_ptr<testing::GatewayHarness> harness;
  std::unique_ptr<AuthRepository> auth;
};

TEST(ShellBackend, SignInWithPasswordAndAWrongPassword) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  User ann(*loaded, "signin");
  EXPECT_EQ(ann.auth->currentUserId(), ann.id);
  EXPECT_FALSE(hasSeenWalkthrough(*ann.auth->currentUser()));

  // A second gateway that never signed in, so the missing user id at the end cannot be hidden by
  // Ann's session.
  auto other = loaded->gateway();
  AuthRepository auth(other->gateway);
  std::optional<std::exception_ptr> result;
  auth.signInWithPassword(ann.email, "wrong", [&](std::exception_ptr e) { result = e; });
  other->runToCompletion([&] { return result.has_value(); });
  ASSERT_TRUE(result.has_value());
  EXPECT_NE(*result, nullptr);
  EXPECT_FALSE(auth.currentUserId().has_value());
}

TEST(ShellBackend, SettingsRowsBelongToTheirUser) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  User ann(*loaded, "settings-a");
  User bob(*loaded, "settings-b");
  UserSettingsRepository annRepo(ann.harness->gateway), bobRepo(bob.harness->gateway);
  SettingsService annSettings(annRepo, *ann.auth, ann.harness->loop);
  // A value alone is not enough: the state can hold one while it is still loading, so both
  // conditions are awaited.
  ann.wait([&] { return annSettings.state().valueOrNull() && !annSettings.state().isLoading(); });
  ASSERT_TRUE(annSettings.state().valueOrNull() && annSettings.state().valueOrNull()->has_value());
  // The first star follows the pointer to the loaded value, the second opens the optional inside
  // it, which is empty when there is no settings row for the user.
  const UserSettingsModel& defaults = **annSettings.state().valueOrNull();
  EXPECT_EQ(defaults.userId, ann.id);
  EXPECT_EQ(defaults.locale, "en");
  EXPECT_TRUE(defaults.pushEnabled);
  EXPECT_EQ(defaults.tradeDurationAlertMinutes, 60);

  annSettings.togglePushNotifications(false);
  annSettings.updateTradeDurationAlertMinutes(240);
  // The loop has not run since the change, so this value can only come from the service's own
  // state.
  EXPECT_FALSE((*annSettings.state().valueOrNull())->pushEnabled) << "shown before the backend has it";
  // Read back through a fresh service: the row holds both changes.
  std::optional<Outcome<std::optional<UserSettingsModel>>> stored;
  // The two changes report no completion, so the row is fetched again, up to 50 times, until the
  // later one, 240, shows. If it never does, the last fetch remains and the checks below fail on
  // it.
  for (int attempt = 0; attempt < 50; ++attempt) {
    stored.reset();
    annRepo.fetchSettings(ann.id, [&](Outcome<std::optional<UserSettingsModel>> r) { stored.emplace(std::move(r)); });
    ann.wait([&] { return stored.has_value(); });
    if (stored->ok() && stored->value() && stored->value()->tradeDurationAlertMinutes == 240) break;
  }
  ASSERT_TRUE(stored && stored->ok() && stored->value());
  EXPECT_FALSE(stored->value()->pushEnabled);
  EXPECT_EQ(stored->value()->tradeDurationAlertMinutes, 240);

  // Bob sees his own defaults and cannot read Ann's row.
  SettingsService bobSettings(bobRepo, *bob.auth, bob.harness->loop);
  bob.wait([&] { return bobSettings.state().valueOrNull() && !bobSettings.state().isLoading(); });
  ASSERT_TRUE(bobSettings.state().valueOrNull()->has_value());
  EXPECT_TRUE((*bobSettings.state().valueOrNull())->pushEnabled);
  std::optional<Outcome<std::optional<UserSettingsModel>>> peek;
  bobRepo.fetchSettings(ann.id, [&](Outcome<std::optional<UserSettingsModel>> r) { peek.emplace(std::move(r)); });
  bob.wait([&] { return peek.has_value(); });
  // Asking for Ann's row succeeds with nothing in it: to Bob it looks like a row that does not
  // exist, not like a refusal.
  ASSERT_TRUE(peek->ok());
  EXPECT_FALSE(peek->value().has_value());

  // Signed out: the state is empty and a change writes nothing.
  ann.auth->signOut();
  // The outer value is present and the inner one empty: loaded, but with no settings. It must be
  // so at once, since the loop does not run after the sign-out.
  EXPECT_TRUE(annSettings.state().valueOrNull() && !annSettings.state().valueOrNull()->has_value());
  annSettings.togglePushNotifications(true);
  EXPECT_TRUE(annSettings.state().valueOrNull() && !annSettings.state().valueOrNull()->has_value());
}

TEST(ShellBackend, RiskPoliciesOfTwoNewUsersAreStoredApart) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  User ann(*loaded, "risk-a");
  User bob(*loaded, "risk-b");
  RiskPolicyRepository annRepo(ann.harness->gateway, ann.harness->loop), bobRepo(bob.harness->gateway, bob.harness->loop);
  RiskPolicyService annPolicy(annRepo, *ann.auth), bobPolicy(bobRepo, *bob.auth);
  ann.wait([&] { return annPolicy.policy() != nullptr; });
  bob.wait([&] { return bobPolicy.policy() != nullptr; });
  // An empty id marks the defaults of a user without a stored row; after the save below it must be
  // filled.
  EXPECT_TRUE(annPolicy.policy()->id.empty());
  EXPECT_EQ(annPolicy.policy()->maxOpenPositions, 5);

  // Both never stored a row: each save must make a row of its own.
  std::optional<std::exception_ptr> annSaved, bobSaved;
  RiskPolicyFormController annForm(annPolicy, *annPolicy.policy(), ann.harness->loop);
  // Positions are a whole number, so 7.6 is stored as 8; cutting it off would give 7. The reloaded
  // policy is checked for this further down.
  annForm.setPositions(7.6);
  annForm.setDrawdown(3.5);
  annForm.save();
  ann.wait([&] { return !annForm.state().isSaving; });
  EXPECT_TRUE(annForm.state().isSuccess) << annForm.state().errorMessage.value_or("");
  // Bob's change skips the form and goes straight to the service, starting from a copy of his
  // whole policy so that the other limits keep their values.
  UserRiskPolicy bobNext = *bobPolicy.policy();
  bobNext.maxLeverage = 20;
  bobPolicy.updatePolicy(bobNext, [&](std::exception_ptr e) { bobSaved = e; });
  bob.wait([&] { return bobSaved.has_value(); });
  EXPECT_EQ(*bobSaved, nullptr) << errorText(*bobSaved);

  // Both are read again from the backend, so the checks below look at what was stored and not at
  // what each service kept from its own save.
  annPolicy.reload();
  bobPolicy.reload();
  ann.wait([&] { return annPolicy.policy() != nullptr; });
  bob.wait([&] { return bobPolicy.policy() != nullptr; });
  EXPECT_EQ(annPolicy.policy()->maxOpenPositions, 8);
  EXPECT_DOUBLE_EQ(annPolicy.policy()->maxDailyDrawdownPercent, 3.5);
  // Ann never touched the leverage: 10 beside Bob's 20 shows that his save, the later one, did not
  // reach her row. The differing ids say the same of the rows themselves.
  EXPECT_DOUBLE_EQ(annPolicy.policy()->maxLeverage, 10.0);
  EXPECT_FALSE(annPolicy.policy()->id.empty());
  EXPECT_EQ(bobPolicy.policy()->maxOpenPositions, 5);
  EXPECT_DOUBLE_EQ(bobPolicy.policy()->maxLeverage, 20.0);
  EXPECT_NE(annPolicy.policy()->id, bobPolicy.policy()->id);
}

TEST(ShellBackend, NotificationsAreListedForTheirUserWhenDue) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  User ann(*loaded, "notes-a");
  User bob(*loaded, "notes-b");
  // Due times are compared with the server's rows, so the repositories read a clock at the real time.
  ManualEventLoop clock(DateTime::now());
  NotificationRepository annRepo(ann.harness->gateway, clock), bobRepo(bob.harness->gateway, clock);
  std::optional<std::exception_ptr> created;
  annRepo.createNotification("Risk Circuit Breaker Tripped: test", ann.id, [&](std::exception_ptr e) { created = e; });
  ann.wait([&] { return created.has_value(); });
  ASSERT_EQ(*created, nullptr) << errorText(*created);
  // A row due in three hours, and one for Bob.
  testing::pgExec(loaded->db, "insert into public.notifications (user_id, title, body, scheduled_send) values ('" + ann.id +
                    "', 'Later', 'not yet', now() + interval '3 hours'), ('" + bob.id + "', 'Hello', 'for bob', now() - interval '1 minute')");

  // East of UTC a local time without its zone would read as three hours ahead or more.
  const testing::ScopedTimeZone tokyo("Asia/Tokyo");
  // The services are created after the zone is set, so their queries run under it. Tokyo is nine
  // hours ahead: at 12:00 UTC the local time is 21:00, and sent without its zone it would pass for
  // 21:00 UTC, making the row due at 15:00 appear in Ann's list.
  NotificationService annCentre(annRepo, *ann.auth), bobCentre(bobRepo, *bob.auth);
  ann.wait([&] { return !annCentre.state().isLoading() && !annCentre.unreadCount().isLoading(); });
  bob.wait([&] { return !bobCentre.state().isLoading() && !bobCentre.unreadCount().isLoading(); });
  ASSERT_FALSE(annCentre.state().hasError()) << errorText(annCentre.state().errorOrNull());
  const auto& annList = *annCentre.state().valueOrNull();
  // Ann has two rows by now, so a size of 1 shows that the one due in three hours is held back;
  // the unread count leaves it out as well.
  ASSERT_EQ(annList.size(), 1u);
  // The test passed only the message; the title and the "danger" type were added when the
  // notification was created.
  EXPECT_EQ(annList[0].title, kRiskAlertTitle);
  EXPECT_EQ(annList[0].body, "Risk Circuit Breaker Tripped: test");
  EXPECT_EQ(annList[0].type, "danger");
  EXPECT_EQ(*annCentre.unreadCount().valueOrNull(), 1);
  ASSERT_EQ(bobCentre.state().valueOrNull()->size(), 1u);
  EXPECT_EQ(bobCentre.state().valueOrNull()->at(0).body, "for bob");

  annCentre.markAllAsRead();
  // The loop has not run yet, so the list is marked before the backend has answered; the unread
  // count is waited for separately.
  EXPECT_TRUE(annCentre.state().valueOrNull()->at(0).isRead) << "at once";
  ann.wait([&] { return annCentre.unreadCount().valueOrNull() && *annCentre.unreadCount().valueOrNull() == 0; });
  // Without a refresh this would only compare the count Bob loaded before Ann marked her rows.
  bobCentre.refreshUnreadCount();
  bob.wait([&] { return !bobCentre.unreadCount().isLoading(); });
  EXPECT_EQ(*bobCentre.unreadCount().valueOrNull(), 1) << "Ann's marking leaves Bob's rows alone";

  ann.auth->signOut();
  // Signing out empties the list and the count without another turn of the loop, so the next user
  // cannot see what was left.
  EXPECT_TRUE(annCentre.state().valueOrNull()->empty());
  EXPECT_EQ(*annCentre.unreadCount().valueOrNull(), 0);
}

}  // namespace
}  // namespace zedevid
