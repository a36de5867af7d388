/*
 * Carries out the session life cycle against the backend client and announces each change of
 * session as an AuthEvent. Operations that need the backend check that the gateway is initialized,
 * send a request and finish in a callback. Sign-in and sign-up chain their extra steps as
 * continuations, so the caller hears back only after the device row and the visitor link have been
 * dealt with, and a failed device row is logged instead of failing the sign-in. The recovery flag
 * is shared by these paths and is set before the event goes out, so a listener that asks
 * isPasswordRecovery() sees the new value. Callbacks capture this, so the repository must outlive
 * its requests.
 */
#include "app/features/authentication/application/auth_repository.h"

#include <memory>

#include "app/core/device/device_info_service.h"
#include "app/features/authentication/data/device_token_repository.h"
#include "app/routing/location.h"
#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {
namespace {

constexpr const char* kAuthRepositoryTag = "AuthRepository";

// The pairs after `#` (or, failing that, after `?`) of an address.
std::map<std::string, std::string> linkParameters(const std::string& url) {
  std::map<std::string, std::string> out;
  auto at = url.find('#');
  if (at == std::string::npos) at = url.find('?');
  if (at == std::string::npos) return out;
  for (const auto& pair : split(url.substr(at + 1), "&")) {
    const auto eq = pair.find('=');
    // A piece without `=` is dropped. The cut is at the first `=`, so "a=b=c" gives the key "a"
    // and the value "b=c"; a repeated key keeps its last value.
    if (eq == std::string::npos) continue;
    out[percentDecode(pair.substr(0, eq), true)] = percentDecode(pair.substr(eq + 1), true);
  }
  return out;
}

// The backend answered the refresh and said no (a revoked or spent refresh token), as opposed to a
// refresh that never reached it.
bool isRefusedRefresh(const std::exception_ptr& error) {
  // Rethrowing is how the type held by an exception_ptr is examined. A null pointer is never
  // rethrown and falls through to false.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const BackendException& e) {
    // A missing status becomes 0 and so lies outside the 4xx range. Timeouts (408) and rate limits
    // (429) say nothing about the token and are left out as well: 400 gives true, while 429 and
    // 503 give false, and restoreSession then keeps the session.
    const int status = e.httpStatus().value_or(0);
    return e.service() == BackendService::auth && status >= 400 && status < 500 && status != 408 && status != 429;
  } catch (...) {
  }
  return false;
}

}  // namespace

// Everything but google comes out as "apple", so a provider added to the enum needs its own branch
// here.
std::string oauthProviderName(OAuthProvider provider) { return provider == OAuthProvider::google ? "google" : "apple"; }

std::optional<AuthSession> AuthRepository::currentSession() const {
  // Before the gateway is set up this reads as nobody signed in, so callers can ask at any time.
  if (!gateway_.isInitialized()) return std::nullopt;
  return gateway_.currentSession();
}

std::optional<AuthUser> AuthRepository::currentUser() const {
  const auto session = currentSession();
  if (!session) return std::nullopt;
  return session->user;
}

std::optional<std::string> AuthRepository::currentUserId() const {
  const auto user = currentUser();
  // An empty id counts as no user, so a caller that gets a value can use it as a row key without
  // checking it again.
  if (!user || user->id.empty()) return std::nullopt;
  return user->id;
}

// Obtains the gateway's own error by asking for the client and catching what that throws. `done`
// is called only from the catch block, so use this only where isInitialized() has just returned
// false.
void AuthRepository::failWithoutClient(const Done& done) {
  try {
    gateway_.client();
  } catch (...) {
    if (done) done(std::current_exception());
  }
}

void AuthRepository::logEvent(AnalyticsEventType type, Json metadata) {
  if (analytics_) analytics_->logEvent(type, AnalyticsFeature::auth, std::nullopt, std::move(metadata));
}

// `then` runs at once without analytics, otherwise when linkIdentity calls back, so the sign-in
// chains need no branch of their own.
void AuthRepository::linkVisitor(std::function<void()> then) {
  if (!analytics_) return then();
  analytics_->linkIdentity([then = std::move(then)] { then(); });
}

// Writes this device's row and then continues with `then`, which also runs when there is no
// session, no device information, no usable device id or a failure. Callers put the rest of their
// work in it and must not expect to hear of an error.
void AuthRepository::trackDevice(const std::optional<AuthSession>& session, std::function<void()> then) {
  if (!session || !deviceInfo_) return then();
  try {
    const Json info = deviceInfo_->getDeviceInfo();
    // The id is half of the conflict key of the upsert below; without it a row could not be
    // matched to this device.
    if (!info.contains("device_id") || !info["device_id"].is_string()) return then();
    // A missing or non-text value becomes the fallback, or JSON null when there is none: an
    // os_version given as the number 14 is stored as null, and a missing platform as "Unknown".
    const auto text = [&](const char* key, const char* fallback) -> Json {
      if (info.contains(key) && info[key].is_string()) return info[key];
      return fallback ? Json(fallback) : Json();
    };
    Json row = Json::object();
    row["user_id"] = session->user.id;
    row["device_name"] = text("device_name", "Unknown");
    row["platform"] = text("platform", "Unknown");
    row["browser"] = text("browser", nullptr);
    row["os_version"] = text("os_version", nullptr);
    row["device_id"] = info["device_id"];
    row["last_active"] = DateTime::now().toLocal().toIso8601String();
    // The conflict columns make a second sign-in by the same user on the same device update the
    // existing row instead of adding another. The first lambda hands rows back unchanged, since
    // the answer is only checked for failure.
    gateway_.upsert<Json>([](const Json& r) { return r; }, "user_devices", row, "user_id,device_id",
                          [then](Outcome<std::vector<Json>> result) {
                            if (!result) AppLog::d("Failed to track device: " + errorText(result.error()), kAuthRepositoryTag);
                            then();
                          });
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to track device: ") + e.what(), kAuthRepositoryTag);
    then();
  }
}

// Best effort like trackDevice: `then` runs without a user or device information too, and an
// exception is only logged. `warning` is the start of that log line, which tells sign-out and
// account deletion apart.
void AuthRepository::clearPushToken(const std::string& warning, std::function<void()> then) {
  const auto user = currentUserId();
  if (!user || !deviceInfo_) return then();
  // The callback holds a shared pointer to the token repository, which keeps it alive until the
  // request has answered; a plain local object would be destroyed when this method returns.
  auto tokens = std::make_shared<DeviceTokenRepository>(gateway_, *deviceInfo_);
  try {
    tokens->clearToken(*user, [tokens, then] { then(); });
  } catch (const std::exception& e) {
    AppLog::w(warning + e.what(), kAuthRepositoryTag);
    then();
  }
}

void AuthRepository::signInWithPassword(const std::string& email, const std::string& password, Done done) {
  if (!gateway_.isInitialized()) return failWithoutClient(done);
  gateway_.client().signInWithPassword(email, password, [this, done](Outcome<AuthSession> result) {
    if (!result) {
      if (done) done(result.error());
      return;
    }
    // A password sign-in starts an ordinary session, so a recovery state left by an earlier link
    // must not survive it.
    recovery_ = false;
    const AuthSession session = result.value();
    // Listeners learn of the sign-in before the device row and visitor link are attempted, whereas
    // `done` waits for both.
    changes_.emit(AuthEvent{AuthChange::signedIn, session});
    trackDevice(session, [this, done] {
      linkVisitor([this, done] {
        // Personal data stays out of analytics: the method, not the address.
        logEvent(AnalyticsEventType::login, Json{{"method", "email"}});
        if (done) done(nullptr);
      });
    });
  });
}

void AuthRepository::signUpWithEmailAndPassword(const std::string& email, const std::string& password,
                                                const std::string& firstName, const std::string& lastName,
                                                const std::optional<std::string>& phoneNumber,
                                                Then<SignUpResponse> done) {
  if (!gateway_.isInitialized()) {
    return failWithoutClient([done](std::exception_ptr e) { done(Outcome<SignUpResponse>::failure(e)); });
  }
  Json data = Json::object();
  data["first_name"] = firstName;
  data["last_name"] = lastName;
  data["phone_number"] = phoneNumber ? Json(*phoneNumber) : Json();
  gateway_.client().signUp(email, password, data, [this, done](Outcome<SignUpResponse> result) {
    if (!result) return done(std::move(result));
    const SignUpResponse response = result.value();
    // There may be no session yet, as when the address still has to be confirmed. Then no event is
    // raised, trackDevice passes straight on, and the analytics event is logged with confirmed set
    // to false.
    if (response.session) {
      recovery_ = false;
      changes_.emit(AuthEvent{AuthChange::signedIn, response.session});
    }
    trackDevice(response.session, [this, done, response] {
      linkVisitor([this, done, response] {
        logEvent(AnalyticsEventType::signup, Json{{"confirmed", response.session.has_value()}});
        done(Outcome<SignUpResponse>::success(response));
      });
    });
  });
}

void AuthRepository::resetPasswordForEmail(const std::string& email, Done done) {
  if (!gateway_.isInitialized()) return failWithoutClient(done);
  gateway_.client().recoverPassword(email, "", [this, done](Outcome<bool> result) {
    if (!result) {
      if (done) done(result.error());
      return;
    }
    // The metadata is left empty, so the address that asked for the reset is not recorded.
    logEvent(AnalyticsEventType::passwordResetRequested, Json::object());
    if (done) done(nullptr);
  });
}

void AuthRepository::updatePassword(const std::string& password, const std::optional<std::string>& currentPassword,
                                    Then<AuthUser> done) {
  if (!gateway_.isInitialized()) {
    return failWithoutClient([done](std::exception_ptr e) { done(Outcome<AuthUser>::failure(e)); });
  }
  // The backend asks for the current password unless the session came from a recovery link.
  Json attributes{{"password", password}};
  if (currentPassword) attributes["current_password"] = *currentPassword;
  gateway_.client().updateUser(attributes, [this, done](Outcome<AuthUser> result) {
    // A failed update leaves the recovery flag set, so the user can try again without a current
    // password. The event carries the session read afresh from the gateway, since the result holds
    // only the user.
    if (result) {
      recovery_ = false;
      changes_.emit(AuthEvent{AuthChange::userUpdated, currentSession()});
    }
    done(std::move(result));
  });
}

void AuthRepository::verifyPassword(const std::string& password, std::function<void(bool)> done) {
  const auto user = currentUser();
  if (!user || !user->email || user->email->empty() || !gateway_.isInitialized()) return done(false);
  // The check is a real sign-in request, but it raises no event and leaves the recovery flag
  // alone. A network failure also gives false, so false does not prove that the password was
  // wrong.
  gateway_.client().signInWithPassword(*user->email, password, [done](Outcome<AuthSession> result) {
    // The failure's text only: the password never reaches a log line.
    if (!result) AppLog::d("verifyPassword failed for user: " + errorText(result.error()), kAuthRepositoryTag);
    done(result.ok() && !result.value().user.id.empty());
  });
}

void AuthRepository::signOut(Done done) {
  recovery_ = false;
  if (!gateway_.isInitialized()) {
    changes_.emit(AuthEvent{AuthChange::signedOut, std::nullopt});
    if (done) done(nullptr);
    return;
  }
  // The user id has to be read here, while the session still exists.
  if (const auto user = currentUserId()) logEvent(AnalyticsEventType::logout, Json{{"user_id", *user}});
  // Both requests take the session's token as they are sent; the local session ends at once, so
  // every listener sees the sign-out before the backend answers.
  clearPushToken("Failed to clear device token on logout: ", [] {});
  gateway_.client().signOut([done](Outcome<bool> result) {
    if (done) done(result.error());
  });
  changes_.emit(AuthEvent{AuthChange::signedOut, std::nullopt});
}

void AuthRepository::deleteAccount(Done done) {
  if (!gateway_.isInitialized()) return failWithoutClient(done);
  if (const auto user = currentUserId()) logEvent(AnalyticsEventType::accountDeleted, Json{{"user_id", *user}});
  // Unlike signOut, each step waits for the one before: the push token is cleared while the
  // account still exists, then the procedure runs, and only its success leads to the logout and
  // the signedOut event.
  clearPushToken("Failed to clear device token on deleteAccount: ", [this, done] {
    gateway_.rpcScalar<Json>("delete_user_account", Json::object(), [this, done](Outcome<Json> result) {
      if (!result) {
        if (done) done(result.error());
        return;
      }
      // The account is gone; the server may refuse the logout of its last token, which changes nothing.
      gateway_.client().signOut([this, done](Outcome<bool>) {
        recovery_ = false;
        changes_.emit(AuthEvent{AuthChange::signedOut, std::nullopt});
        if (done) done(nullptr);
      });
    });
  });
}

// The return value tells whether `done` will be used: on false it has not been and will not be
// called, and openAuthLink relies on that to answer exactly once.
bool AuthRepository::handleAuthRedirect(const std::string& url, Done done) {
  const auto values = linkParameters(url);
  const auto access = values.find("access_token");
  if (access == values.end() || access->second.empty() || !gateway_.isInitialized()) return false;
  const auto refresh = values.find("refresh_token");
  std::optional<std::int64_t> expiresIn;
  if (const auto in = values.find("expires_in"); in != values.end()) {
    // A lifetime that is not a number or is out of range leaves expiresIn empty, so the link is
    // still accepted without it.
    try {
      expiresIn = std::stoll(in->second);
    } catch (const std::exception&) {
    }
  }
  const auto type = values.find("type");
  const bool recovery = type != values.end() && type->second == "recovery";
  gateway_.client().setSessionFromTokens(
      access->second, refresh == values.end() ? "" : refresh->second, expiresIn,
      [this, recovery, done](Outcome<AuthSession> result) {
        if (!result) {
          if (done) done(result.error());
          return;
        }
        // Assigned either way, so an ordinary link also clears a recovery state left by an earlier
        // one.
        recovery_ = recovery;
        changes_.emit(AuthEvent{recovery ? AuthChange::passwordRecovery : AuthChange::signedIn, result.value()});
        if (done) done(nullptr);
      });
  return true;
}

void AuthRepository::openAuthLink(const std::string& link, Then<AuthLinkOutcome> done) {
  const auto fail = [done](std::exception_ptr e) { done(Outcome<AuthLinkOutcome>::failure(std::move(e))); };
  if (!gateway_.isInitialized()) return failWithoutClient(fail);
  const std::string text(trim(link));
  const auto redirected = [this, done, fail](const std::string& address) {
    const auto parameters = linkParameters(address);
    const auto type = parameters.find("type");
    const bool recovery = type != parameters.end() && type->second == "recovery";
    const bool carried = handleAuthRedirect(address, [done, fail, recovery](std::exception_ptr error) {
      if (error) return fail(error);
      done(Outcome<AuthLinkOutcome>::success(recovery ? AuthLinkOutcome::passwordRecovery : AuthLinkOutcome::signedIn));
    });
    if (!carried) done(Outcome<AuthLinkOutcome>::success(AuthLinkOutcome::emailConfirmed));
  };
  // An address that already holds a token is the end of the redirect and is used as it stands;
  // another link is followed first, and the address it leads to takes the same path.
  if (linkParameters(text).count("access_token") != 0) return redirected(text);
  gateway_.client().followVerifyLink(text, [redirected, fail](Outcome<std::string> result) {
    if (!result) return fail(result.error());
    redirected(result.value());
  });
}

void AuthRepository::adoptSession(const AuthSession& session) {
  recovery_ = false;
  changes_.emit(AuthEvent{AuthChange::signedIn, session});
  // The device row and visitor link run in the background; nothing is reported to the caller, and
  // no login event is logged.
  trackDevice(session, [this] { linkVisitor([] {}); });
}

void AuthRepository::restoreSession(const AuthSession& session, Done done) {
  // An incomplete session is ignored and reported without an error, so starting with nothing
  // usable is not a failure.
  if (!gateway_.isInitialized() || session.accessToken.empty() || session.user.id.empty()) {
    if (done) done(nullptr);
    return;
  }
  SupabaseClient& client = gateway_.client();
  recovery_ = false;
  // The client gets the session before the event is raised, so a listener can send requests with
  // it straight away.
  client.setSession(session);
  changes_.emit(AuthEvent{AuthChange::initialSession, session});
  // A minute of margin, so the first requests do not race the expiry.
  if (!session.isExpired(client.eventLoop().now().add(seconds(60)))) {
    if (done) done(nullptr);
    return;
  }
  client.refreshSession([this, done](Outcome<AuthSession> result) {
    if (result) {
      changes_.emit(AuthEvent{AuthChange::tokenRefreshed, result.value()});
      if (done) done(nullptr);
      return;
    }
    if (isRefusedRefresh(result.error())) {
      AppLog::i("The kept session was refused by the backend; signing out", kAuthRepositoryTag);
      gateway_.client().clearSession();
      changes_.emit(AuthEvent{AuthChange::signedOut, std::nullopt});
    } else {
      AppLog::w("Could not refresh the kept session: " + errorText(result.error()), kAuthRepositoryTag);
    }
    // The caller gets the error in both cases; whether the user is still signed in depends on the
    // branch above.
    if (done) done(result.error());
  });
}

void AuthRepository::markWalkthroughCompleted(Then<AuthUser> done) {
  if (!gateway_.isInitialized()) {
    return failWithoutClient([done](std::exception_ptr e) { done(Outcome<AuthUser>::failure(e)); });
  }
  SupabaseClient& client = gateway_.client();
  // Taken once, so the local copy and the backend hold the same time.
  const std::string at = client.eventLoop().now().toUtc().toIso8601String();
  // The session's own copy first, so that a program closed before the backend answers does not
  // show the walkthrough again from its kept session.
  if (auto session = client.currentSession()) {
    Json& raw = session->user.raw;
    // Indexing by key throws on JSON that is neither an object nor null, so each level is made an
    // object first. A missing user_metadata is created as null by the lookup and then replaced.
    if (!raw.is_object()) raw = Json::object();
    if (!raw["user_metadata"].is_object()) raw["user_metadata"] = Json::object();
    raw["user_metadata"]["has_seen_walkthrough"] = true;
    raw["user_metadata"]["walkthrough_completed_at"] = at;
    client.setSession(*session);
  }
  client.updateUser(Json{{"data", Json{{"has_seen_walkthrough", true}, {"walkthrough_completed_at", at}}}},
                    [this, done](Outcome<AuthUser> result) {
                      // The event waits for the backend's success, while the local mark set above
                      // stays even if the request fails.
                      if (result) changes_.emit(AuthEvent{AuthChange::userUpdated, currentSession()});
                      done(std::move(result));
                    });
}

bool hasSeenWalkthrough(const AuthUser& user) {
  // Yields either true or nothing, never false, because the callers below test only whether there
  // is a value. A boolean false in the user metadata therefore does not end the search: with
  // "true" in the application metadata the result is still true.
  const auto says = [](const Json& metadata) -> std::optional<bool> {
    if (!metadata.is_object()) return std::nullopt;
    const auto found = metadata.find("has_seen_walkthrough");
    if (found == metadata.end()) return std::nullopt;
    if (found->is_boolean()) return found->get<bool>() ? std::optional<bool>(true) : std::nullopt;
    if (found->is_string() && found->get<std::string>() == "true") return true;
    return std::nullopt;
  };
  if (!user.raw.is_object()) return false;
  if (const auto meta = user.raw.find("user_metadata"); meta != user.raw.end()) {
    if (says(*meta)) return true;
  }
  if (const auto meta = user.raw.find("app_metadata"); meta != user.raw.end()) {
    if (says(*meta)) return true;
  }
  return false;
}

std::string signInProvider(const AuthUser& user) {
  if (user.raw.is_object()) {
    if (const auto meta = user.raw.find("app_metadata"); meta != user.raw.end() && meta->is_object()) {
      if (const auto p = meta->find("provider"); p != meta->end() && p->is_string()) return p->get<std::string>();
    }
  }
  // This fallback matters to AuthService::deleteAccount, which asks for the password when the
  // provider is "email".
  return "email";
}

}  // namespace zedevid
