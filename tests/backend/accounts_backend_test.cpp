// The account use cases against the development backend: sign-up with and without address
// confirmation, the failure mapping of sign-in, sign-up and recovery, recovery through the mailed
// link, password changes, sign-out and deletion with the local purge, and the profile row's rules.

#include <filesystem>

#include <gtest/gtest.h>

#include "app/features/authentication/data/app_user_repository.h"
#include "app/features/authentication/application/auth_service.h"
#include "app/features/authentication/application/profile_controller.h"
#include "app/core/preferences/secure_credential_store.h"
#include "app/core/session/session_keeper.h"
#include "app/core/device/device_info_service.h"
#include "backend_env.h"
#include "domain/storage/preferences_store.h"
#include "support/backend/dev_server_process.h"
#include "support/backend/pg_connection.h"
#include "domain/services/url.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::pgExec;
using testing::pgValue;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Gives the same package and device facts on any machine, so tests can compare stored rows with
// fixed text such as the device name test-box.
class FixedPlatform final : public DevicePlatform {
 public:
  PackageInfo packageInfo() override { return {"1.0.0", "7"}; }
  PlatformDeviceInfo deviceInfo() override { return {"test-box", "6.1.0", std::string("machine-guid-1")}; }
};

// The length of 8 is given explicitly, and 64 filler bytes follow, 72 in all. The signature is
// enough for the sign-up to accept it as a picture, though it holds no image.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, 'p');
constexpr const char* kPassword = "correct horse 1";

// The services of one window over a backend address, with an in-memory secret store and a
// preferences file of its own.
struct Accounts {
  // Members are built in the order of their declaration, not of this list. The preferences need
  // the file path, the device service needs the platform and preferences, and the service comes
  // after everything it is given.
  explicit Accounts(const SupabaseClientOptions& options)
      : harness(options),
        prefsFile(std::filesystem::temp_directory_path() /
                  ("zedevid-accounts-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".json")),
        prefs(prefsFile),
        device(platform, prefs),
        auth(harness.gateway, &device, nullptr),
        users(harness.gateway),
        service(auth, users, &device, &secrets, &prefs) {
    // Subscribes while the window is being built, so the list holds the first event as well. Tests
    // read its front for how a session began and its back for the latest change.
    auth.authStateChanges().subscribe([this](const AuthEvent& e) { events.push_back(e.change); });
  }
  // Removing a file that was never written is no error, so tests that store no preference need no
  // special case.
  ~Accounts() { std::filesystem::remove(prefsFile); }
  // Numbers the instances within one process. Together with the process id in the file name it
  // gives two Accounts of the same test separate preferences.
  static int& counter() {
    static int n = 0;
    return n;
  }

  // Turns a callback operation into a plain return value: it starts the operation, runs the
  // harness until the callback has filled the result, then moves the result out. The callback
  // writes to a local variable, so it must not come after this returns.
  template <typename T>
  Result<T> run(const std::function<void(std::function<void(Result<T>)>)>& start) {
    std::optional<Result<T>> out;
    start([&](Result<T> r) { out.emplace(std::move(r)); });
    harness.runToCompletion([&] { return out.has_value(); });
    // The harness can stop without an answer. That becomes an ordinary failure, so the test
    // reports it and does not read an empty optional.
    if (!out) return Result<T>::failure(UnknownException(std::string("never completed")));
    return std::move(*out);
  }
  Result<Unit> signIn(const std::string& email, const std::string& password) {
    return run<Unit>([&](auto done) { service.signIn(email, password, done); });
  }
  // The password comes last because most calls keep the default; a test of a weak one passes no
  // avatar first. The fixed names and phone number are the ones the profile tests expect to read
  // back.
  Result<SignUpOutcome> signUp(const std::string& email, const std::optional<std::string>& avatar = std::nullopt,
                               const std::string& password = kPassword) {
    return run<SignUpOutcome>(
        [&](auto done) { service.signUp(avatar, email, "Ann", "Lee", password, std::string("+15550100"), done); });
  }
  std::exception_ptr signOut() {
    // Two levels: the outer optional tells whether the callback came, and the inner pointer is
    // null on success. One pointer alone could not tell success from no answer.
    std::optional<std::exception_ptr> out;
    service.signOut([&](std::exception_ptr e) { out = e; });
    harness.runToCompletion([&] { return out.has_value(); });
    // A sign-out that never answers returns an error and not null, so a check for null fails as it
    // should.
    return out.value_or(std::make_exception_ptr(std::runtime_error("never completed")));
  }

  // Declared first and so destroyed last: the repositories and services below are built on its
  // gateway.
  testing::GatewayHarness harness;
  std::filesystem::path prefsFile;
  PreferencesStore prefs;
  FixedPlatform platform;
  DeviceInfoService device;
  MemoryCredentialStore secrets;
  AuthRepository auth;
  AppUserRepository users;
  AuthService service;
  std::vector<AuthChange> events;
};

// The type of a result's error, and of its cause when the error wraps one.
std::string typeOf(const AppExceptionPtr& error) {
  // A success carries no error, so a case that should have failed shows up as "none" in the
  // comparison and does not crash.
  if (!error) return "none";
  // The wrapper is tried first so that its cause is shown too: a wrapped AuthOperationException
  // reads "Localized(AuthOperationException)", and a wrapper without a cause "Localized(-)".
  if (const auto* wrapped = dynamic_cast<const LocalizedAppException*>(error.get())) {
    return "Localized(" + (wrapped->cause() ? wrapped->cause()->typeName() : std::string("-")) + ")";
  }
  return error->typeName();
}

class AccountsBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    // Skipping in SetUp keeps the test body from running, so the tests can use the backend without
    // checking for it again.
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
  }
  // A server over the same database whose sign-up waits for the address to be confirmed.
  std::unique_ptr<testing::DevServerProcess> confirmingServer(std::vector<std::string> extra = {}) {
    // The list is taken by value, so the flag is added to a copy and the caller's flags stay as
    // they were.
    extra.push_back("--confirm-email");
    auto p = std::make_unique<testing::DevServerProcess>(backend.server, backend.db, backend.dir + "/storage",
                                                         backend.secret(), extra);
    // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_FALSE(p->url().empty()) << "the second server did not start";
    return p;
  }
  SupabaseClientOptions optionsFor(const std::string& url) const {
    // Only the address differs from the main backend's options, so the keys are the same for both
    // servers.
    SupabaseClientOptions o = backend.options();
    o.url = url;
    return o;
  }
  std::string userIdOf(const std::string& email) const {
    // Gives empty text when no such user exists. Tests that build further queries on the id check
    // for that first, since an empty id would match no row and blur the cause.
    return pgValue(backend.db, "select id::text from auth.users where email = " + quoted(email)).value_or("");
  }

  DevBackend backend;
};

TEST_F(AccountsBackend, SignUpThatConfirmsAtOnceWritesTheProfileAvatarAndDevice) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("signup");
  const auto result = a.signUp(email, kPng);
  ASSERT_TRUE(result) << typeOf(result.error());
  EXPECT_FALSE(result.value().needsEmailConfirmation);
  const std::string id = userIdOf(email);
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(a.auth.currentUserId(), id);
  EXPECT_EQ(pgValue(backend.db, "select first_name from app_users where id = " + quoted(id)), "Ann");
  // The row holds the path within the storage, which starts with the user's id, and not a full
  // address. The file check below looks for the same path under the storage directory.
  EXPECT_EQ(pgValue(backend.db, "select avatar_url from app_users where id = " + quoted(id)), "avatars/" + id + "/avatar.jpg");
  EXPECT_EQ(pgValue(backend.db, "select login_count::text from app_users where id = " + quoted(id)), "1");
  EXPECT_EQ(pgValue(backend.db, "select device_name from user_devices where user_id = " + quoted(id)), "test-box");
  EXPECT_TRUE(std::filesystem::exists(backend.dir + "/storage/avatars/" + id + "/avatar.jpg"));

  // A file that is not a picture is refused before any upload; the account is still made.
  Accounts b(backend.options());
  const std::string other = DevBackend::uniqueEmail("signup-text");
  ASSERT_TRUE(b.signUp(other, std::string("just some text")));
  EXPECT_EQ(pgValue(backend.db, "select avatar_url from app_users where id = " + quoted(userIdOf(other))), std::nullopt);
}

// Each password sign-in counts, however soon after the last; the session call the program makes
// right after it does not count it twice, and a refused password counts nothing.
TEST_F(AccountsBackend, EverySignInAddsOneToTheLoginCount) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("count");
  ASSERT_TRUE(a.signUp(email));
  const std::string id = userIdOf(email);
  // The query text is built once and run after each step, so every count comes from the database
  // and not from the client.
  const std::string count = "select login_count::text from app_users where id = " + quoted(id);
  EXPECT_EQ(pgValue(backend.db, count), "1") << "the sign-up signs in";
  a.signOut();
  ASSERT_TRUE(a.signIn(email, kPassword));
  EXPECT_EQ(pgValue(backend.db, count), "2");
  a.signOut();
  EXPECT_FALSE(a.signIn(email, "wrong password"));
  // The count was 2 before the refused attempt. Reaching exactly 3 here shows that the refusal
  // added nothing and that this sign-in added one.
  ASSERT_TRUE(a.signIn(email, kPassword));
  EXPECT_EQ(pgValue(backend.db, count), "3");
  // A resumed session within the half hour is the same session.
  std::optional<bool> resumed;
  // This callback carries no result, so a flag is all there is to wait for.
  a.service.onAppResumed([&] { resumed = true; });
  a.harness.runToCompletion([&] { return resumed.has_value(); });
  EXPECT_EQ(pgValue(backend.db, count), "3");
}

TEST_F(AccountsBackend, SignUpThatNeedsConfirmationWritesNothingUntilTheLinkIsOpened) {
  auto server = confirmingServer();
  Accounts a(optionsFor(server->url()));
  const std::string email = DevBackend::uniqueEmail("confirm");
  const auto result = a.signUp(email, kPng);
  ASSERT_TRUE(result) << typeOf(result.error());
  EXPECT_TRUE(result.value().needsEmailConfirmation);
  EXPECT_FALSE(a.auth.currentSession().has_value());
  const std::string id = userIdOf(email);
  // The user exists in the auth table before the address is confirmed, though the client has no
  // session yet.
  ASSERT_FALSE(id.empty());
  // The names came with the sign-up; nothing was written by the program.
  EXPECT_EQ(pgValue(backend.db, "select first_name from app_users where id = " + quoted(id)), "Ann");
  EXPECT_EQ(pgValue(backend.db, "select avatar_url from app_users where id = " + quoted(id)), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(backend.dir + "/storage/avatars/" + id));
  EXPECT_EQ(pgValue(backend.db, "select count(*)::text from user_devices where user_id = " + quoted(id)), "0");

  EXPECT_EQ(typeOf(a.signIn(email, kPassword).error()), "EmailNotConfirmedException");
  // The development backend keeps its mail in a table, so the test takes the link from there as a
  // user would from the letter.
  const auto link = pgValue(backend.db, "select link from auth.outbox where kind = 'signup' and email = " + quoted(email));
  ASSERT_TRUE(link.has_value());
  auto http = httplib::Client(server->url());
  // Only the part from "/auth/v1/" on is used, because the client is already bound to the second
  // server's address.
  const auto opened = http.Get(link->substr(link->find("/auth/v1/")));
  ASSERT_TRUE(opened);
  // The HTTP client does not follow redirects unless told to, so the answer seen here is the
  // confirmation's own redirect.
  EXPECT_EQ(opened->status, 303);
  EXPECT_TRUE(a.signIn(email, kPassword));
}

TEST_F(AccountsBackend, FailureMappingOfSignInSignUpAndRecovery) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("mapping");
  ASSERT_TRUE(a.signUp(email));
  a.signOut();
  auto confirming = confirmingServer();
  Accounts c(optionsFor(confirming->url()));
  const std::string unconfirmed = DevBackend::uniqueEmail("mapping-unconfirmed");
  ASSERT_TRUE(c.signUp(unconfirmed));
  // The rate limit case gets an address of its own, so its refused attempts do not disturb the
  // cases that use the first one.
  const std::string limited = DevBackend::uniqueEmail("mapping-limited");
  ASSERT_TRUE(a.signUp(limited));
  a.signOut();

  struct Case {
    const char* name;
    std::function<AppExceptionPtr()> run;
    const char* expected;
  };
  // The table only stores functions. Each runs when the loop below reaches it, in this order and
  // on the two shared windows, so a case must not rely on a state that an earlier one may have
  // changed.
  const std::vector<Case> cases{
      {"wrong password", [&] { return a.signIn(email, "wrong password").error(); }, "InvalidCredentialsException"},
      {"unknown address", [&] { return a.signIn(DevBackend::uniqueEmail("nobody"), kPassword).error(); },
       "InvalidCredentialsException"},
      {"unconfirmed address", [&] { return c.signIn(unconfirmed, kPassword).error(); }, "EmailNotConfirmedException"},
      {"rate limit after refused attempts",
       [&] {
         // Five wrong passwords, numbered 0 to 4, are refused first. The sixth attempt has the
         // right password and is still refused, so the limit is checked ahead of the password.
         for (int i = 0; i < 5; ++i) a.signIn(limited, "wrong " + std::to_string(i));
         return a.signIn(limited, kPassword).error();
       },
       "EmailRateLimitExceededException"},
      {"address already registered", [&] { return a.signUp(email).error(); }, "EmailAlreadyInUseException"},
      {"unknown error (a weak password)", [&] { return a.signUp(DevBackend::uniqueEmail("weak"), std::nullopt, "12345").error(); },
       "Localized(AuthOperationException)"},
      {"second recovery mail within the minute",
       [&] {
         // The first mail is only the set-up and its result is not looked at. The second request
         // follows at once and must meet the limit.
         a.run<Unit>([&](auto done) { a.service.resetPassword(email, done); });
         return a.run<Unit>([&](auto done) { a.service.resetPassword(email, done); }).error();
       },
       "EmailRateLimitExceededException"},
  };
  for (const auto& kase : cases) EXPECT_EQ(typeOf(kase.run()), kase.expected) << kase.name;

  // The unknown error carries the operation's own text.
  const auto weak = a.signUp(DevBackend::uniqueEmail("weak2"), std::nullopt, "12345").error();
  // The message sits on the wrapper, not on its cause, so the error is cast before the texts are
  // read. The resolver takes a language code and gives the text in that language.
  const auto* wrapped = dynamic_cast<const LocalizedAppException*>(weak.get());
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->resolver()("en"), "Failed to create account. Please try again.");
  EXPECT_EQ(wrapped->resolver()("ru"), "Не удалось создать аккаунт. Попробуйте снова.");
}

TEST_F(AccountsBackend, RecoveryThroughTheMailedLinkSetsANewPassword) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("recovery");
  ASSERT_TRUE(a.signUp(email));
  // Signed in normally, a new password needs the current one.
  EXPECT_EQ(typeOf(a.run<Unit>([&](auto done) { a.service.updatePassword("new secret 2", std::nullopt, done); }).error()),
            "WrongPasswordException");
  EXPECT_EQ(typeOf(a.run<Unit>([&](auto done) { a.service.updatePassword("new secret 2", "not it", done); }).error()),
            "WrongPasswordException");
  a.signOut();

  ASSERT_TRUE(a.run<Unit>([&](auto done) { a.service.resetPassword(email, done); }));
  // Sorting by id downwards with a limit of one takes the newest mail, should the address have had
  // more than one.
  const auto link = pgValue(backend.db, "select link from auth.outbox where kind = 'recovery' and email = " + quoted(email) +
                                           " order by id desc limit 1");
  ASSERT_TRUE(link.has_value());
  auto http = backend.http();
  // This link starts with the backend's own address, so cutting off that many characters leaves
  // the path and query.
  const auto opened = http.Get(link->substr(backend.url.size()));
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->status, 303);
  // The redirect is read and not followed: its address is what the system would hand to the
  // program.
  const std::string redirect = opened->get_header_value("Location");

  // The program's link handler takes the redirect: a recovery session.
  std::optional<std::exception_ptr> handled;
  // The return value tells at once that the link was taken, while the outcome arrives later
  // through the callback. Both have to be checked.
  ASSERT_TRUE(a.auth.handleAuthRedirect(redirect, [&](std::exception_ptr e) { handled = e; }));
  a.harness.runToCompletion([&] { return handled.has_value(); });
  // A null pointer inside the filled optional means success; the error text is printed only when
  // it is not null.
  ASSERT_EQ(*handled, nullptr) << errorText(*handled);
  EXPECT_TRUE(a.auth.isPasswordRecovery());
  EXPECT_EQ(a.events.back(), AuthChange::passwordRecovery);
  EXPECT_EQ(a.auth.currentUserId(), userIdOf(email));

  // Spaces belong to the password: it is stored as typed.
  const std::string fresh = " fresh secret 3 ";
  // No current password is given, just as in the refused call near the start. It is accepted now
  // because the session came from a recovery link.
  ASSERT_TRUE(a.run<Unit>([&](auto done) { a.service.updatePassword(fresh, std::nullopt, done); }));
  // The recovery state ends with the change, so a further change without the current password is
  // no longer covered by it.
  EXPECT_FALSE(a.auth.isPasswordRecovery());
  a.signOut();
  EXPECT_EQ(typeOf(a.signIn(email, kPassword).error()), "InvalidCredentialsException");
  // The same words without the outer spaces must fail. If the password were trimmed on its way,
  // this sign-in would succeed.
  EXPECT_EQ(typeOf(a.signIn(email, "fresh secret 3").error()), "InvalidCredentialsException");
  EXPECT_TRUE(a.signIn(email, fresh));
  // A used link does not open again.
  const auto again = http.Get(link->substr(backend.url.size()));
  ASSERT_TRUE(again);
  // The first opening gave 303; the second gives 403, as the link works once.
  EXPECT_EQ(again->status, 403);
}

TEST_F(AccountsBackend, MailLinksOpenThroughTheProgramsLinkHandler) {
  auto server = confirmingServer();
  Accounts a(optionsFor(server->url()));
  // Adapts openAuthLink to run(): the Outcome it reports is turned into a Result, with the error
  // kept as text. The inner function copies the completion, since it can be called after the outer
  // one has returned.
  const auto open = [&](const std::string& link) {
    return a.run<AuthLinkOutcome>([&](auto done) {
      a.auth.openAuthLink(link, [done](Outcome<AuthLinkOutcome> r) {
        done(r ? Result<AuthLinkOutcome>::success(r.value())
               : Result<AuthLinkOutcome>::failure(UnknownException(errorText(r.error()))));
      });
    });
  };
  const std::string email = DevBackend::uniqueEmail("links");
  ASSERT_TRUE(a.signUp(email));
  const auto confirm = pgValue(backend.db, "select link from auth.outbox where kind = 'signup' and email = " + quoted(email));
  ASSERT_TRUE(confirm.has_value());
  // The confirmation link itself, as pasted from the mail, with the white space a copy brings.
  std::string pasted = "  " + server->url() + confirm->substr(confirm->find("/auth/v1/")) + "\n";
  const auto confirmed = open(pasted);
  ASSERT_TRUE(confirmed) << confirmed.error()->toString();
  EXPECT_EQ(confirmed.value(), AuthLinkOutcome::emailConfirmed);
  // Opening the link confirms the address but signs nobody in; the password is still needed on the
  // next line.
  EXPECT_FALSE(a.auth.currentSession().has_value());
  EXPECT_TRUE(a.signIn(email, kPassword));
  a.signOut();
  EXPECT_FALSE(open(pasted)) << "a spent link";

  ASSERT_TRUE(a.run<Unit>([&](auto done) { a.service.resetPassword(email, done); }));
  const auto recovery = pgValue(backend.db, "select link from auth.outbox where kind = 'recovery' and email = " +
                                               quoted(email) + " order by id desc limit 1");
  ASSERT_TRUE(recovery.has_value());
  // Unlike a confirmation, a recovery link does open a session, so the user id is known right
  // after it.
  const auto recovered = open(server->url() + recovery->substr(recovery->find("/auth/v1/")));
  ASSERT_TRUE(recovered) << recovered.error()->toString();
  EXPECT_EQ(recovered.value(), AuthLinkOutcome::passwordRecovery);
  EXPECT_TRUE(a.auth.isPasswordRecovery());
  EXPECT_EQ(a.auth.currentUserId(), userIdOf(email));

  // Links of any other address are never fetched.
  for (const std::string& foreign : {std::string("http://127.0.0.1:9/auth/v1/verify?token=x&type=recovery"),
                                     server->url() + "/rest/v1/app_users?select=*", std::string("not a link")}) {
    // The three links fail for different reasons: another port, the right server but a path
    // outside the auth ones, and text that is no address.
    EXPECT_FALSE(open(foreign)) << foreign;
  }
}

TEST_F(AccountsBackend, AKeptSessionIsRestoredRefreshedOrDroppedWhenRevoked) {
  const std::string email = DevBackend::uniqueEmail("kept");
  // Lives outside the block below, so it plays the part of the system's secret store that outlasts
  // one run of the program.
  MemoryCredentialStore kept;
  std::string userId;
  {
    Accounts a(backend.options());
    SessionKeeper keeper(kept);
    // Attached before the sign-up, so that the keeper is there when the session appears.
    keeper.attach(a.harness.gateway.client());
    ASSERT_TRUE(a.signUp(email));
    userId = userIdOf(email);
    ASSERT_TRUE(kept.read(SessionKeeper::kKey).has_value()) << "a sign-in is kept";
    // Detaching leaves the stored entry in place, which the second run depends on. It has to
    // happen while the client still exists, before the block ends.
    keeper.detach(a.harness.gateway.client());
  }
  // The next run: the kept session signs the user in without a password.
  Accounts b(backend.options());
  SessionKeeper keeper(kept);
  // Reads the entry before the keeper is attached to the new client, as a starting program would.
  auto session = keeper.stored(DateTime::now());
  ASSERT_TRUE(session.has_value());
  keeper.attach(b.harness.gateway.client());
  std::optional<std::exception_ptr> restored;
  b.auth.restoreSession(*session, [&](std::exception_ptr e) { restored = e; });
  b.harness.runToCompletion([&] { return restored.has_value(); });
  EXPECT_EQ(*restored, nullptr);
  EXPECT_EQ(b.auth.currentUserId(), userId);
  // The first event of this window is the restored session, not a sign-in. Code that counts or
  // greets sign-ins can tell the two apart.
  EXPECT_EQ(b.events.front(), AuthChange::initialSession);

  // An expired one is refreshed first, and the new tokens are kept.
  AuthSession expired = *session;
  // Ten seconds in the past by the clock the client goes by. Only the expiry is altered; the
  // refresh token is still the good one.
  expired.expiresAt = b.harness.loop.now().add(seconds(-10));  // the harness runs on its own clock
  restored.reset();
  b.auth.restoreSession(expired, [&](std::exception_ptr e) { restored = e; });
  b.harness.runToCompletion([&] { return restored.has_value(); });
  EXPECT_EQ(*restored, nullptr);
  EXPECT_EQ(b.events.back(), AuthChange::tokenRefreshed);
  const auto refreshed = keeper.stored(DateTime::now());
  ASSERT_TRUE(refreshed.has_value());
  // The refresh token is replaced on each refresh, so the store must hold the new one or the next
  // start would fail.
  EXPECT_NE(refreshed->refreshToken, session->refreshToken);

  // The old refresh token is spent: restoring it again is refused, which signs out and forgets it.
  restored.reset();
  // This copy still carries the first refresh token, which the refresh above has used up.
  b.auth.restoreSession(expired, [&](std::exception_ptr e) { restored = e; });
  b.harness.runToCompletion([&] { return restored.has_value(); });
  EXPECT_NE(*restored, nullptr);
  EXPECT_EQ(b.events.back(), AuthChange::signedOut);
  EXPECT_FALSE(b.auth.currentSession().has_value());
  // Signing out clears the store too. Otherwise each later start would try the same refused
  // session again.
  EXPECT_FALSE(kept.read(SessionKeeper::kKey).has_value());

  // An entry that is not a session is dropped.
  kept.write(SessionKeeper::kKey, "{\"access_token\": 3}");
  EXPECT_FALSE(keeper.stored(DateTime::now()).has_value());
  // Reading a bad entry also removes it, so it is not met again at the next start.
  EXPECT_FALSE(kept.read(SessionKeeper::kKey).has_value());
  keeper.detach(b.harness.gateway.client());
}

TEST_F(AccountsBackend, SignOutRemovesOnlyThatAccountsSecretsEvenWhenTheBackendRefuses) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("signout");
  ASSERT_TRUE(a.signUp(email));
  const std::string id = *a.auth.currentUserId();
  // The key is made from the user id and the name. Two owners with the same name give two entries,
  // which shows whether the purge goes by owner.
  a.secrets.write(userSecretKey(id, "ov_broker_binance"), "key-1");
  a.secrets.write(userSecretKey("someone-else", "ov_broker_binance"), "key-2");
  // A session whose token the backend no longer accepts: the logout is refused.
  AuthSession broken = *a.auth.currentSession();
  // Both tokens are replaced, so the client cannot recover by refreshing and then sign out
  // normally.
  broken.accessToken = "not-a-token";
  broken.refreshToken = "not-a-refresh-token";
  a.harness.client->setSession(broken);
  // The refusal is reported to the caller, yet the checks below find the session and secrets gone:
  // the local clean-up does not depend on the backend's answer.
  EXPECT_NE(a.signOut(), nullptr);
  EXPECT_FALSE(a.auth.currentSession().has_value());
  EXPECT_EQ(a.events.back(), AuthChange::signedOut);
  EXPECT_EQ(a.secrets.read(userSecretKey(id, "ov_broker_binance")), std::nullopt);
  EXPECT_EQ(a.secrets.read(userSecretKey("someone-else", "ov_broker_binance")), "key-2");
}

TEST_F(AccountsBackend, DeletionNeedsTheRightPasswordThenPurgesRowsAndCredentials) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("delete");
  ASSERT_TRUE(a.signUp(email, kPng));
  const std::string id = *a.auth.currentUserId();
  a.secrets.write(userSecretKey(id, "ai_key_openai"), "sk-1");
  // Credentials under the different names the preferences may hold, all of which must go with the
  // account. The three written after this loop belong to the installation and its look, and must
  // stay.
  for (const char* key : {"ai_key_openai", "ov_broker_bybit_demo", "ov_cloud_token_drive", "ov_active_ai_provider",
                          "gemini_api_key", "gemini_api_key_cache", "fcm_token"}) {
    a.prefs.setString(key, "secret");
  }
  a.prefs.setString("ov_visitor_id", "visitor-1");
  a.prefs.setString("selected_locale", "ru");
  a.prefs.setString("selected_theme_style", "dark");

  // No password, blanks only and a wrong one must all give the same error, and none of them may
  // start the deletion.
  for (const std::optional<std::string>& wrong : {std::optional<std::string>(), std::optional<std::string>("   "),
                                                   std::optional<std::string>("wrong password")}) {
    EXPECT_EQ(typeOf(a.run<Unit>([&](auto done) { a.service.deleteAccount(wrong, done); }).error()),
              "WrongPasswordException");
  }
  // Checked after all three refusals: the row is still there and the user is still signed in.
  EXPECT_EQ(pgValue(backend.db, "select count(*)::text from app_users where id = " + quoted(id)), "1");
  EXPECT_EQ(a.auth.currentUserId(), id);

  const auto deleted = a.run<Unit>([&](auto done) { a.service.deleteAccount(std::string(kPassword), done); });
  ASSERT_TRUE(deleted) << typeOf(deleted.error());
  EXPECT_FALSE(a.auth.currentSession().has_value());
  // Each entry holds the table and its id column together, so the text completes to "select
  // count(*)::text from user_devices where user_id = '…'".
  for (const char* table : {"app_users where id", "user_devices where user_id"}) {
    EXPECT_EQ(pgValue(backend.db, std::string("select count(*)::text from ") + table + " = " + quoted(id)), "0") << table;
  }
  EXPECT_EQ(pgValue(backend.db, "select count(*)::text from auth.users where id = " + quoted(id)), "0");
  // The whole store is compared, which works because this test wrote a secret for the deleted user
  // only.
  EXPECT_TRUE(a.secrets.keys().empty());
  for (const char* key : {"ai_key_openai", "ov_broker_bybit_demo", "ov_cloud_token_drive", "ov_active_ai_provider",
                          "gemini_api_key", "gemini_api_key_cache", "fcm_token"}) {
    EXPECT_FALSE(a.prefs.containsKey(key)) << key;
  }
  EXPECT_EQ(a.prefs.getString("ov_visitor_id"), "visitor-1");
  EXPECT_EQ(a.prefs.getString("selected_locale"), "ru");
  EXPECT_EQ(a.prefs.getString("selected_theme_style"), "dark");
}

TEST_F(AccountsBackend, ProfileRowsKeepServerColumnsAndCountOnTheServer) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("profile");
  ASSERT_TRUE(a.signUp(email));
  const std::string id = *a.auth.currentUserId();

  // The outer optional tells that the answer came, the inner one whether there is a row. A missing
  // row would otherwise look like a request still under way.
  std::optional<std::optional<AppUserModel>> row;
  a.users.fetchUser(id, [&](std::optional<AppUserModel> m) { row = std::move(m); });
  a.harness.runToCompletion([&] { return row.has_value(); });
  ASSERT_TRUE(row && *row);
  EXPECT_TRUE((*row)->hasTimezoneColumn);
  EXPECT_EQ((*row)->loginCount, 1);
  EXPECT_EQ((*row)->email, email);

  // The client's write of server-owned columns changes nothing of them.
  auto h = a.harness.await<std::vector<Json>>([&](auto done) {
    // The request names one column the user may change and four the server owns. It succeeds as a
    // whole, so the refusal of the four can be seen only by reading the row.
    a.harness.gateway.update<Json>([](const Json& r) { return r; }, "app_users",
                                   Json{{"first_name", "Annie"}, {"login_count", 999}, {"is_suspended", true},
                                        {"total_time_spent_seconds", 5}, {"email", "x@example.test"}},
                                   SupabaseQuery().withFilter(QueryFilter("id", FilterType::equals, id)), done);
  });
  ASSERT_TRUE(h) << errorText(h.error());
  // Joins the columns into one text so that a single comparison covers them: the new name, then
  // count 1, not suspended (f), 0 seconds and the old address.
  EXPECT_EQ(pgValue(backend.db, "select concat_ws(',', first_name, login_count, is_suspended, total_time_spent_seconds, "
                                "email) from app_users where id = " + quoted(id)),
            "Annie,1,f,0," + email);

  // The session end adds the seconds since the opening time on the server. Two minutes pass on the
  // client's clock and on the server's record (the server counts no more time than has passed).
  pgExec(backend.db, "update app_users set last_session_start_at = last_session_start_at - interval '120 seconds' where id = " +
                         quoted(id));
  // The client's clock is moved ahead by the same 120 seconds as the server's record was moved
  // back, so both sides agree on the length of the session.
  a.users.setClock([] { return DateTime::now().add(seconds(120)); });
  bool ended = false;
  a.users.updateSessionEnd(id, [&] { ended = true; });
  a.harness.runToCompletion([&] { return ended; });
  const auto spent = std::stoll(pgValue(backend.db, "select total_time_spent_seconds::text from app_users where id = " + quoted(id)).value_or("0"));
  // About 120 seconds are expected. One less leaves room for rounding, and up to five more for the
  // time the test itself takes.
  EXPECT_GE(spent, 119);
  EXPECT_LE(spent, 125);

  // Favourites: adding twice writes once; another user's row is out of reach.
  for (int i = 0; i < 2; ++i) {
    // Declared inside the loop, so the second round waits for its own answer and not for the first
    // one's.
    std::optional<std::exception_ptr> done;
    a.users.toggleFavoriteIndicator(id, "RSI", true, [&](std::exception_ptr e) { done = e; });
    a.harness.runToCompletion([&] { return done.has_value(); });
    EXPECT_EQ(*done, nullptr);
  }
  // A second copy in the list would read "RSI,RSI" here.
  EXPECT_EQ(pgValue(backend.db, "select array_to_string(favorite_indicators, ',') from app_users where id = " + quoted(id)), "RSI");
}

// The profile page's controller over what a sign-up wrote: the names, address and phone of step
// two, the counters of the first session and the uploaded picture, then nothing once signed out.
TEST_F(AccountsBackend, TheProfileControllerReadsTheRowAndPictureOfASignUp) {
  Accounts a(backend.options());
  const std::string email = DevBackend::uniqueEmail("profile-page");
  ASSERT_TRUE(a.signUp(email, kPng));
  const std::string id = *a.auth.currentUserId();
  ProfileController controller(a.auth, a.users);
  // Read before the loop has been turned: the controller starts loading when it is built and has
  // no answer yet.
  EXPECT_TRUE(controller.state().user.isLoading());
  // The picture is the last thing waited for. A failed row ends the wait as well, so a failure is
  // reported below and does not run into the harness's limit.
  a.harness.runToCompletion([&] { return controller.state().avatar.has_value() || controller.state().user.hasError(); });
  // A null pointer means no value so far, while an empty optional behind it means there is no
  // profile. Both are ruled out before the double dereference below.
  const auto* value = controller.state().user.valueOrNull();
  ASSERT_TRUE(value != nullptr && value->has_value()) << errorText(controller.state().user.errorOrNull());
  const AppUserModel& user = **value;
  EXPECT_EQ(user.id, id);
  EXPECT_EQ(profileFullName(user), "Ann Lee");
  EXPECT_EQ(user.email, email);
  EXPECT_EQ(user.phoneNumber, std::optional<std::string>("+15550100"));
  EXPECT_EQ(user.loginCount, 1);
  EXPECT_EQ(user.avatarUrl, "avatars/" + id + "/avatar.jpg");
  EXPECT_FALSE(user.hasSeenWalkthrough);
  // Both sides are brought to UTC and cut to whole seconds: the first 19 characters are
  // YYYY-MM-DDTHH:MM:SS, which leaves out the fraction.
  EXPECT_EQ(pgValue(backend.db, "select to_char(created_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS') from app_users "
                                "where id = " + quoted(id)),
            user.createdAt.toUtc().toIso8601String().substr(0, 19));
  EXPECT_EQ(controller.state().avatar, kPng) << "the picture the sign-up uploaded";

  ASSERT_EQ(a.signOut(), nullptr);
  // After the sign-out the state is a loaded value without a profile, neither loading nor an
  // error.
  ASSERT_TRUE(controller.state().user.valueOrNull() != nullptr);
  EXPECT_FALSE(controller.state().user.valueOrNull()->has_value()) << "signed out: no profile";
  EXPECT_FALSE(controller.state().avatar.has_value());
}

}  // namespace
}  // namespace zedevid

#include "app/features/authentication/application/oauth_loopback.h"

namespace zedevid {
namespace {

// The desktop OAuth sign-in end to end: the backend's authorise address sends the browser to a
// stand-in provider page on loopback, which names the account; the backend's callback sends it on
// to the program's one-shot listener with a code, which only the holder of the verifier can trade.
TEST_F(AccountsBackend, OAuthThroughTheStandInProviderPageAndTheLoopbackListener) {
  const std::string email = DevBackend::uniqueEmail("oauth");
  httplib::Server page;
  // Stands for the provider's consent page. It sends the browser straight back and returns the
  // state unchanged, which ties the answer to the request; the address in the query says who
  // signed in.
  page.Get("/authorize", [&](const httplib::Request& req, httplib::Response& res) {
    res.status = 303;
    res.set_header("Location", req.get_param_value("redirect_uri") + "?state=" + req.get_param_value("state") +
                                   "&email=" + email);
  });
  // The port is bound before the thread starts, so its number is known and connections can be made
  // even if the thread is slow to begin.
  const int port = page.bind_to_any_port("127.0.0.1");
  // Listening blocks until the page is stopped, so it needs a thread of its own.
  std::thread serving([&] { page.listen_after_bind(); });
  auto server = std::make_unique<testing::DevServerProcess>(
      backend.server, backend.db, backend.dir + "/storage", backend.secret(),
      std::vector<std::string>{"--oauth-provider-url", "http://127.0.0.1:" + std::to_string(port) + "/authorize"});
  ASSERT_FALSE(server->url().empty());

  Accounts a(optionsFor(server->url()));
  std::string opened;
  // The "browser": follows every redirect, across hosts, to the listener's page.
  LoopbackOAuthSignIn oauth(a.auth, a.harness.loop, server->url(), [&](const std::string& url) {
    opened = url;
    std::string next = url;
    // At most five requests, so redirects that go round in a circle end with false and do not hang
    // the test.
    for (int hop = 0; hop < 5; ++hop) {
      const auto parts = parseUrl(next);
      if (!parts) return false;
      // A new client for each hop, because the chain moves between servers on different ports.
      httplib::Client c(parts->scheme + "://" + parts->host + ":" + parts->port);
      const auto res = c.Get(parts->target);
      if (!res) return false;
      // Any answer other than a redirect ends the chain, and only 200 counts as a page that
      // opened.
      if (res->status != 303 && res->status != 302) return res->status == 200;
      next = res->get_header_value("Location");
    }
    return false;
  });
  std::optional<std::exception_ptr> finished;
  // Set before the start, since the browser function walks the whole chain before it returns.
  oauth.setOnFinished([&](std::exception_ptr e) { finished = e; });
  std::optional<Result<bool>> started;
  oauth.start(OAuthProvider::google, [&](Result<bool> r) { started.emplace(std::move(r)); });
  // The start has reported by the time the call returns, so no loop is run here. Three things are
  // checked in turn: that it answered, that it did not fail, and that the answer was true.
  ASSERT_TRUE(started && *started && started->value());
  EXPECT_NE(opened.find("code_challenge="), std::string::npos);
  // The sign-in itself is finished on the loop: the code brought by the redirect still has to be
  // traded for a session.
  a.harness.runToCompletion([&] { return finished.has_value(); });
  ASSERT_TRUE(finished.has_value());
  EXPECT_EQ(*finished, nullptr) << errorText(*finished);
  ASSERT_TRUE(a.auth.currentUser().has_value());
  EXPECT_EQ(a.auth.currentUser()->email, email);
  EXPECT_EQ(signInProvider(*a.auth.currentUser()), "google");
  EXPECT_EQ(a.events.back(), AuthChange::signedIn);

  // A code without its verifier is refused.
  std::optional<Outcome<AuthSession>> stolen;
  a.harness.client->exchangeCodeForSession("0123456789abcdef", "not-the-verifier",
                                           [&](Outcome<AuthSession> r) { stolen.emplace(std::move(r)); });
  a.harness.runToCompletion([&] { return stolen.has_value(); });
  // Neither the code nor the verifier belongs to a sign-in that was started, so the exchange must
  // end in an error.
  EXPECT_FALSE(stolen->ok());

  // A Google account is deleted without a password.
  ASSERT_TRUE(a.run<Unit>([&](auto done) { a.service.deleteAccount(std::nullopt, done); }));
  // Stopping makes the listening call return. Only then can the join finish, and a thread has to
  // be joined before its object is destroyed.
  page.stop();
  serving.join();
}

TEST(Pkce, ChallengeOfTheReferenceVerifier) {
  // The worked example of RFC 7636, appendix B.
  EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const PkcePair pair = makePkcePair();
  // 43 characters is the shortest verifier RFC 7636 allows, so a shorter one could be refused by a
  // server that keeps to it.
  EXPECT_EQ(pair.verifier.size(), 43u);
  // The pair is random, so its challenge is checked against the function that the worked example
  // has just confirmed.
  EXPECT_EQ(pair.challenge, pkceChallenge(pair.verifier));
}

}  // namespace
}  // namespace zedevid
