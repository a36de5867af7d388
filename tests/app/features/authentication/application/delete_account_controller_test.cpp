// The deletion dialog's state: the local checks never reach the account service, an accepted input
// goes on trimmed, and the failure shows as its message. Without a backend client nobody is signed
// in, so every accepted attempt ends in the service's "no user" failure, which is what the
// operational reports are checked with.

#include "app/features/authentication/application/delete_account_controller.h"

#include <gtest/gtest.h>

#include "app/features/authentication/application/account_services.h"
#include "app/core/errors/exception_text.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

// Drives DeleteAccountController in two settings: over this fixture, whose gateway has no client,
// and over a fake backend that answers through handlers. The controller under test is handed the
// AuthController that the account services give out, and the fixture counts that controller's
// loading states. A count of zero therefore means that the local checks stopped the attempt, and
// one means that the service was asked. The backend test instead looks at recorded requests and at
// the reports sent to the operational reporter. The last test covers the two plain functions
// behind the dialog: upper-casing, and the choice between password and word.
struct DeleteAccountControllerFixture {
  DeleteAccountControllerFixture() : gateway(loop), auth(gateway), accounts(auth, std::make_unique<MemoryCredentialStore>(), nullptr) {
    accounts.screens().controller().setOperationalReporter(
        [this](const std::string& action, const std::string& error) { reports.emplace_back(action, error); });
    // change.second is the new state, so each switch into loading adds one and the failure that
    // follows adds nothing. The subscription is kept in a member, since it has to last as long as
    // the fixture counts.
    loading = accounts.screens().controller().state().listen([this](const auto& change) {
      if (change.second.isLoading()) ++calls;
    });
  }
  // Members are built in the order they are declared, and the chain depends on it: the gateway
  // takes the loop, the repository takes the gateway, and the services take the repository. Moving
  // one above what it takes would hand over an unbuilt object.
  ManualEventLoop loop;
  SupabaseService gateway;
  AuthRepository auth;
  AccountServices accounts;
  Subscription loading;
  int calls = 0;
  std::vector<std::pair<std::string, std::string>> reports;
};

TEST(DeleteAccountController, LocalChecksByLanguageAndAccountKind) {
  struct Case {
    Language language;
    bool requiresPassword;
    std::string input;
    std::optional<std::string> message;  // none: the input passes and the service is called
  };
  const std::string noUser = getExceptionString(UserNotFoundException(), Language::en);
  // Case and outer blanks do not matter for the word: "  delete " passes in English. "DELETE!"
  // fails on its extra sign, and "DELETE" fails in French and Russian because each language has
  // its own word. A password of blanks only counts as empty.
  const Case cases[] = {
      {Language::en, true, "", "Enter your password to confirm"},
      {Language::en, true, " \t ", "Enter your password to confirm"},
      {Language::en, true, "  secret  ", std::nullopt},
      {Language::en, false, "  delete ", std::nullopt},
      {Language::en, false, "DELETE!", "Confirmation phrase does not match."},
      {Language::fr, false, "DELETE", "La phrase de confirmation ne correspond pas."},
      {Language::fr, false, "supprimer", std::nullopt},
      {Language::ru, false, "удалить", std::nullopt},
      {Language::ru, false, "DELETE", "Фраза подтверждения не совпадает."},
      {Language::ru, true, "", "Введите Ваш пароль для подтверждения"},
  };
  for (const Case& c : cases) {
    DeleteAccountControllerFixture f;
    DeleteAccountController controller(f.accounts.screens().controller());
    std::vector<DeleteAccountState> seen;
    // Subscribed before the attempt, so both the loading state and the result are caught. The
    // starting state is not recorded: a refused input leaves exactly one entry.
    const Subscription seeing = controller.state().listen([&](const auto& change) { seen.push_back(change.second); });
    controller.deleteAccount(c.input, c.requiresPassword, deleteConfirmationWord(c.language),
                             DeleteAccountController::messagesFor(c.language), c.language);
    const std::string label = c.input + (c.requiresPassword ? " (password)" : " (word)");
    if (c.message) {
      EXPECT_EQ(f.calls, 0) << label;
      // The size is asserted, not just expected, because the next line indexes the list.
      ASSERT_EQ(seen.size(), 1u) << label;
      EXPECT_EQ(seen[0], (DeleteAccountState{false, c.message, false})) << label << " never loads";
    } else {
      // The loop is not run here, yet both changes have arrived: with nobody signed in, the
      // failure comes back within the deleteAccount call. First comes loading with the message
      // cleared, then the service's failure in the dialog's language.
      EXPECT_EQ(f.calls, 1) << label;
      ASSERT_EQ(seen.size(), 2u) << label;
      EXPECT_TRUE(seen[0].isLoading) << label;
      EXPECT_FALSE(seen[0].errorMessage.has_value()) << label << " clears the message";
      EXPECT_EQ(seen[1], (DeleteAccountState{false, getExceptionString(UserNotFoundException(), c.language), false}))
          << label;
    }
  }
}

TEST(DeleteAccountController, AMessageStaysUntilAnAttemptPassesTheChecks) {
  DeleteAccountControllerFixture f;
  DeleteAccountController controller(f.accounts.screens().controller());
  const auto messages = DeleteAccountController::messagesFor(Language::en);
  controller.deleteAccount("", true, "DELETE", messages, Language::en);
  // The same refusal twice: the second one must leave the message in place, not clear it or toggle
  // it.
  controller.deleteAccount("", true, "DELETE", messages, Language::en);
  EXPECT_EQ(controller.state().value().errorMessage, messages.emptyPassword);
  controller.deleteAccount("pw", true, "DELETE", messages, Language::en);
  // "pw" passes the check, so the old message gives way to the service's failure. The account
  // still does not count as deleted.
  EXPECT_NE(controller.state().value().errorMessage, messages.emptyPassword);
  EXPECT_FALSE(controller.state().value().isDeleted);
}

// Over a stand-in backend that refuses: the password check, the deletion procedure and the logout.
TEST(DeleteAccountController, RefusalsOtherThanAWrongPasswordAreReportedWithoutThePassword) {
  // The backend comes first because the harness needs its address.
  testing::FakeBackend backend;
  testing::GatewayHarness harness(backend.url());
  AuthSession session;
  session.accessToken = "token";
  // The provider in the raw metadata is kept in step with the flag passed by hand below: email
  // goes with true, google with false.
  session.user = AuthUser{"user-1", "ann@example.test", Json{{"app_metadata", {{"provider", "email"}}}}};
  harness.client->setSession(session);
  AuthRepository auth(harness.gateway);
  AccountServices accounts(auth, std::make_unique<MemoryCredentialStore>(), nullptr);
  AuthController& controller = accounts.screens().controller();
  std::vector<std::pair<std::string, std::string>> reports;
  controller.setOperationalReporter(
      [&](const std::string& action, const std::string& error) { reports.emplace_back(action, error); });
  // The token endpoint serves as the password check. A 400 with invalid_grant is the answer that
  // has to turn into the wrong-password message.
  backend.setHandler("POST", "/auth/v1/token", [](const testing::RecordedRequest&) {
    return testing::Reply{400, R"({"error":"invalid_grant","error_description":"Invalid login credentials"})"};
  });
  // The first attempt must not get this far; only the second one, which has no password to check,
  // meets this 500.
  backend.setHandler("POST", "/rest/v1/rpc/delete_user_account", [](const testing::RecordedRequest&) {
    return testing::Reply{500, R"({"message":"procedure failed"})"};
  });
  backend.setHandler("POST", "/auth/v1/logout",
                     [](const testing::RecordedRequest&) { return testing::Reply{500, R"({"message":"down"})"}; });

  DeleteAccountController dialog(controller);
  const auto messages = DeleteAccountController::messagesFor(Language::en);
  dialog.deleteAccount("hunter2-very-secret", true, "DELETE", messages, Language::en);
  // deleteAccount has already switched to loading when it returns, so this condition cannot hold
  // before the backend has answered.
  harness.runToCompletion([&] { return !dialog.state().value().isLoading; });
  EXPECT_EQ(dialog.state().value().errorMessage, messages.wrongPassword);
  EXPECT_TRUE(reports.empty()) << "a wrong password is the user's slip";
  EXPECT_EQ(backend.count("POST", "/rest/v1/rpc/delete_user_account"), 0u) << "nothing deleted";

  // An identity-provider account skips the check and meets the refused procedure.
  session.user.raw = Json{{"app_metadata", {{"provider", "google"}}}};
  harness.client->setSession(session);
  dialog.deleteAccount("delete", false, "DELETE", messages, Language::en);
  harness.runToCompletion([&] { return !dialog.state().value().isLoading; });
  // Exactly one report, since the wrong password before it added none; reports[0] is therefore the
  // refused procedure.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "delete_account");
  EXPECT_FALSE(dialog.state().value().isDeleted);
  EXPECT_TRUE(dialog.state().value().errorMessage.has_value());

  controller.signOut();
  // Waits for the report itself, because the refused logout reaches the reporter only after its
  // reply has been handled.
  harness.runToCompletion([&] { return reports.size() == 2; });
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].first, "sign_out");
  EXPECT_TRUE(controller.state().value().hasError());
  // The typed password starts with an unusual word, so finding that word in a report can only mean
  // that the password leaked into it.
  for (const auto& [action, error] : reports) EXPECT_EQ(error.find("hunter2"), std::string::npos) << action;
}

TEST(DeleteAccountText, UpperCaseAndWhoMustGiveAPassword) {
  // Covers more than the three confirmation words: ё and é must get their capitals too, while
  // digits, the hyphen, the space and ß go through unchanged, so "a1-ß" becomes "A1-ß".
  const std::pair<const char*, const char*> upper[] = {
      {"delete", "DELETE"}, {"supprimer", "SUPPRIMER"}, {"удалить", "УДАЛИТЬ"}, {"ёж é", "ЁЖ É"}, {"a1-ß", "A1-ß"}};
  for (const auto& [in, out] : upper) EXPECT_EQ(toUpperLatinCyrillic(in), out) << in;

  const auto user = [](Json raw) { return std::optional<AuthUser>(AuthUser{"u1", "a@b.co", std::move(raw)}); };
  // The password is the fallback: no user, or a user whose metadata names no provider, is asked
  // for one just like an email account. The google and apple accounts are let off.
  EXPECT_TRUE(deletionRequiresPassword(std::nullopt));
  EXPECT_TRUE(deletionRequiresPassword(user(Json::object())));
  EXPECT_TRUE(deletionRequiresPassword(user(Json{{"app_metadata", {{"provider", "email"}}}})));
  EXPECT_FALSE(deletionRequiresPassword(user(Json{{"app_metadata", {{"provider", "google"}}}})));
  EXPECT_FALSE(deletionRequiresPassword(user(Json{{"app_metadata", {{"provider", "apple"}}}})));
}

}  // namespace
}  // namespace zedevid
