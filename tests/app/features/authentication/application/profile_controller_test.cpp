// The profile page's controller on a loopback stand-in of the backend: the row of the signed-in
// user after a loading state, its picture after the row, each kind of failure as an error with its
// user text and a retry that recovers, and nothing (without a request) for a signed-out window.

#include "app/features/authentication/application/profile_controller.h"

#include <gtest/gtest.h>

#include "app/core/errors/exception_text.h"
#include "app/features/authentication/application/auth_repository.h"
#include "domain/core/json.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::Reply;

// Puts a ProfileController on a gateway whose requests go to a loopback backend, which answers
// each path from the replies queued for it. Replies are queued before the controller is built,
// because building it with a session present starts the load. The test then runs the loop until
// loading ends and compares the state with the recorded requests. A row that names a picture leads
// to a second request on the storage path; a row without one ends the load there.
constexpr const char* kProfileRowPath = "/rest/v1/app_users";
// The part after "object/" equals the avatar_url that profileRow writes, so the two strings have
// to change together; otherwise the queued picture would not be found.
constexpr const char* kProfilePicturePath = "/storage/v1/object/avatars/user-1/avatar.jpg";

std::string profileRow(bool withPicture) {
  // One timestamp ends in Z and the other has no zone, and the row has to read with both. Without
  // a picture the avatar_url key stays in the row with a null value.
  Json row{{"id", "user-1"},
           {"first_name", "Ann"},
           {"last_name", "Lee"},
           {"email", "ann@example.test"},
           {"phone_number", "+15550100"},
           {"created_at", "2026-03-01T09:30:00Z"},
           {"last_open_connection_at", "2026-12-17T08:00:00"},
           {"login_count", 7},
           {"total_time_spent_seconds", 5400},
           {"has_seen_walkthrough", true},
           {"avatar_url", withPicture ? Json("avatars/user-1/avatar.jpg") : Json()}};
  // The table endpoint answers with a list even for a single row; an empty list is how it says
  // that there is no row.
  return Json::array({row}).dump();
}

struct ProfileControllerFixture {
  explicit ProfileControllerFixture(bool signedIn = true) : harness(backend.url()) {
    if (signedIn) {
      AuthSession session;
      session.accessToken = "token";
      session.user.id = "user-1";
      harness.client->setSession(session);
    }
  }
  // Waits for both flags. The row is published while avatarLoading is still true, so waiting for
  // the user alone could stop between the row and its picture.
  void settle(ProfileController& controller) {
    harness.runToCompletion([&] { return !controller.state().user.isLoading() && !controller.state().avatarLoading; });
  }
  // Declared before the harness, which takes its address, and the harness before the two
  // repositories, which take its gateway.
  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  AppUserRepository users{harness.gateway};
};

TEST(ProfileController, LoadsTheSignedInUsersRowThenItsPicture) {
  ProfileControllerFixture f;
  f.backend.enqueue("GET", kProfileRowPath, Reply{200, profileRow(true)});
  // The eight signature bytes are passed with their length, and the whole string is later compared
  // with the avatar, so a changed or cut byte would show.
  const std::string picture = std::string("\x89PNG\r\n\x1A\n", 8) + "pixels";
  f.backend.enqueue("GET", kProfilePicturePath, Reply{200, picture, "image/png"});
  ProfileController controller(f.auth, f.users);
  std::vector<ProfileState> seen;
  // Added after construction, so the first loading state is not in the list and exactly two
  // entries are expected: the row, then the picture.
  const auto listener = controller.onChanged().listen([&](const ProfileState& s) { seen.push_back(s); });
  EXPECT_TRUE(controller.state().user.isLoading()) << "before the backend answers";
  f.settle(controller);

  const auto rows = f.backend.requestsTo("GET", kProfileRowPath);
  ASSERT_EQ(rows.size(), 1u);
  // The row is picked by a filter in the table API's "eq." form, and the limit of 1 keeps the
  // answer to a single row.
  EXPECT_EQ(rows.front().param("id"), std::optional<std::string>("eq.user-1"));
  EXPECT_EQ(rows.front().param("limit"), std::optional<std::string>("1"));
  // A pointer to an optional: a null pointer means there is no value at all, while an empty
  // optional behind a valid pointer is the signed-out answer. Both are checked before the double
  // dereference below.
  const auto* value = controller.state().user.valueOrNull();
  ASSERT_TRUE(value != nullptr && value->has_value());
  EXPECT_EQ(profileFullName(**value), "Ann Lee");
  EXPECT_EQ((*value)->loginCount, 7);
  EXPECT_EQ((*value)->totalTimeSpentSeconds, 5400);
  EXPECT_EQ(controller.state().avatar, picture);
  // The row shows first, without a picture; the picture follows it.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].avatar.has_value());
  EXPECT_TRUE(seen[0].avatarLoading);
  EXPECT_TRUE(seen[0].user.valueOrNull() != nullptr);
  EXPECT_FALSE(seen[1].avatarLoading);

  // A reload keeps the row and the picture on show until the new answer comes.
  f.backend.enqueue("GET", kProfileRowPath, Reply{200, profileRow(true)});
  f.backend.enqueue("GET", kProfilePicturePath, Reply{200, picture, "image/png"});
  controller.reload();
  // A reload over an existing value is a refresh: the old value stays readable while the new
  // request runs.
  EXPECT_TRUE(controller.state().user.isRefreshing());
  EXPECT_EQ(controller.state().avatar, picture);
  f.settle(controller);
  EXPECT_FALSE(controller.state().user.isLoading());
  // Two picture requests for two loads: a reload fetches the picture again even though the row
  // names the same one.
  EXPECT_EQ(f.backend.count("GET", kProfilePicturePath), 2u);
}

TEST(ProfileController, EachFailureShowsAsAnErrorAndARetryRecovers) {
  struct Case {
    const char* what;
    Reply reply;
    std::string text;  // the user text of the error, in English
  };
  // Three ways to fail: a refused status, a 200 whose row cannot be read, and a 200 with an empty
  // list. The last one is an error here because a session exists, unlike the signed-out case,
  // which is an empty value.
  const Case cases[] = {
      {"a refused read", Reply{403, R"({"code":"42501","message":"permission denied for table app_users"})"},
       "Permission denied"},
      {"a row that does not read", Reply{200, R"([{"id":"user-1","created_at":"not a date"}])"},
       "\"created_at\" is not a time"},
      {"no row for the account", Reply{200, "[]"}, "User not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileControllerFixture f;
    f.backend.enqueue("GET", kProfileRowPath, c.reply);
    ProfileController controller(f.auth, f.users);
    // Waiting for the user is enough, as none of these replies leads to a picture request.
    f.harness.runToCompletion([&] { return !controller.state().user.isLoading(); });
    ASSERT_TRUE(controller.state().user.hasError());
    EXPECT_EQ(getExceptionString(controller.state().user.errorOrNull(), Language::en), c.text);

    f.backend.enqueue("GET", kProfileRowPath, Reply{200, profileRow(false)});
    controller.reload();
    EXPECT_TRUE(controller.state().user.isLoading());
    f.harness.runToCompletion([&] { return !controller.state().user.isLoading(); });
    ASSERT_FALSE(controller.state().user.hasError());
    ASSERT_TRUE(controller.state().user.valueOrNull()->has_value());
    EXPECT_EQ((*controller.state().user.valueOrNull())->email, std::optional<std::string>("ann@example.test"));
    // One request for the failed load and one for the reload: the controller does not retry by
    // itself.
    EXPECT_EQ(f.backend.count("GET", kProfileRowPath), 2u);
    EXPECT_EQ(f.backend.count("GET", kProfilePicturePath), 0u) << "a row without a picture fetches none";
  }
}

TEST(ProfileController, AMissingPictureLeavesTheRowAndSignedOutShowsNothing) {
  ProfileControllerFixture f;
  f.backend.enqueue("GET", kProfileRowPath, Reply{200, profileRow(true)});
  f.backend.enqueue("GET", kProfilePicturePath, Reply{404, R"({"statusCode":"404","error":"not_found","message":"Object not found"})"});
  ProfileController controller(f.auth, f.users);
  f.settle(controller);
  ASSERT_TRUE(controller.state().user.valueOrNull() != nullptr && controller.state().user.valueOrNull()->has_value());
  EXPECT_FALSE(controller.state().avatar.has_value()) << "the initials stand in";

  // Signing out clears the profile at once and asks nothing more.
  const std::size_t sent = f.backend.count("GET", kProfileRowPath);
  f.auth.signOut();
  // Checked without running the loop, so the profile must already be empty when signOut returns.
  ASSERT_TRUE(controller.state().user.valueOrNull() != nullptr);
  EXPECT_FALSE(controller.state().user.valueOrNull()->has_value());
  EXPECT_FALSE(controller.state().avatar.has_value());
  EXPECT_EQ(f.backend.count("GET", kProfileRowPath), sent);

  // A second fixture with a backend of its own, so the empty request list below speaks for the
  // signed-out controller alone.
  ProfileControllerFixture signedOut(false);
  ProfileController nobody(signedOut.auth, signedOut.users);
  ASSERT_TRUE(nobody.state().user.valueOrNull() != nullptr);
  EXPECT_FALSE(nobody.state().user.valueOrNull()->has_value());
  EXPECT_TRUE(signedOut.backend.requests().empty());
}

}  // namespace
}  // namespace zedevid
