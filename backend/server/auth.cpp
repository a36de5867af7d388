// Auth: the hosted backend's auth interface (sign-up, tokens, the user, recovery, e-mail links,
// the OAuth stand-in and the admin's account deletion), one function per endpoint.

#include <algorithm>
#include <filesystem>

#include <openssl/sha.h>

#include "bounded_json.h"
#include "server.h"

namespace zedevid::backend {
namespace {

// Serves the /auth/v1 endpoints: handleAuth parses the body, finds the matching route, leases a
// database connection and hands them to an endpoint in an AuthCall. Endpoints run SQL through
// query(), which turns an outage into an exception that handleAuth answers with 503, while other
// SQL errors stay in the result. The sign-in paths and the recovery link end in sessionFor, which
// issues the token pair. Lasting state lives in the database; refused sign-ins are held in memory
// behind attemptsMutex_. An OAuth sign-in runs authorize, callback and then the pkce grant, joined
// by one flow_state row.
constexpr std::string_view kAdminUsersPrefix = "/auth/v1/admin/users/";
// The longest address and password the door lets in (a longer address is no address).
constexpr std::size_t kMaxEmail = 254;
constexpr std::size_t kMaxPassword = 1024;
// Addresses whose refused sign-ins are remembered; past this, the oldest are forgotten first.
constexpr std::size_t kMaxRememberedAddresses = 10000;

// The database could not answer: the request gets 503 and nothing is counted against the caller.
struct DatabaseUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Goes by PostgreSQL's SQLSTATE classes: 08 is a connection failure, 53 a lack of resources, 57P a
// server shutting down or not yet accepting connections. The P matters: 57014, a cancelled query,
// is in class 57 too but stays an ordinary error.
bool isOutage(const PgError& e) {
  return e.sqlState.rfind("08", 0) == 0 || e.sqlState.rfind("53", 0) == 0 || e.sqlState.rfind("57P", 0) == 0;
}

// Throws only for an outage. Any other SQL error comes back in the result, so a caller that
// depends on the statement must look at r.error before it reads the rows.
Rows query(PGconn* conn, const std::string& sql, const std::vector<std::string>& params = {}) {
  Rows r = runOwner(conn, sql, params);
  if (r.error && isOutage(*r.error)) throw DatabaseUnavailable(r.error->message);
  return r;
}

// Bytes from 0x80 up pass, so UTF-8 text is accepted. The cast is needed where char is signed:
// such bytes would be negative there and count as below 0x20.
bool hasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// The address as stored: lower case, with no control character; absent when it is no address.
std::optional<std::string> normaliseEmail(std::string email) {
  // The size is in bytes: 254 pass, 255 do not.
  if (email.size() > kMaxEmail || hasControl(email) || email.find('@') == std::string::npos) return std::nullopt;
  for (auto& ch : email) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return email;
}

// Checks only the upper bound and the characters; an empty password passes. The lower bound of 6
// is checked where a password is set, not at sign-in.
bool acceptablePassword(const std::string& password) {
  return password.size() <= kMaxPassword && !hasControl(password);
}

// Keeps the unreserved characters of a URL and writes every other byte as % and two hex digits. A
// ':' is 0x3A, so the high half gives '3', the low half 'A', and the result is "%3A". A multi-byte
// character is encoded byte by byte.
std::string percentEncodeAuth(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(digits[u >> 4]);
      out.push_back(digits[u & 0xF]);
    }
  }
  return out;
}

Response invalidJwt(const Request& req) {
  return jsonReply(req, 401, authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature"));
}

// Every sign-in counts, however soon after the last one. The session procedure the program calls
// next finds a session just started and does not count the same sign-in again.
void countSignIn(PGconn* conn, const std::string& userId) {
  // A failed count is logged and the sign-in goes on; only an outage, thrown by query(), stops it.
  const auto r = query(conn, R"(update public.app_users set login_count = login_count + 1,
      last_session_start_at = now(), last_open_connection_at = now() where id = $1::uuid)",
                       {userId});
  if (r.error) logLine("sign-in count failed: " + r.error->sqlState + " " + escapeForLog(r.error->message));
}

}  // namespace

// The program's own link scheme: the recovery mail's link opens the program.
constexpr std::string_view kProgramLinkScheme = "zedevid://";

// Returns `wanted` unchanged when it is allowed and the program's own URL otherwise, so callers
// always get a usable target and no error. Control characters are refused first because the result
// ends up in a Location header or a mailed link.
std::string Server::allowedRedirect(const std::string& wanted, RedirectUse use) const {
  if (wanted.empty() || hasControl(wanted)) return config_.appUrl;
  auto under = [&](const std::string& base) {
    if (wanted.rfind(base, 0) != 0) return false;
    return wanted.size() == base.size() || base.back() == '/' || std::string_view("/?#").find(wanted[base.size()]) != std::string_view::npos;
  };
  if (under(config_.appUrl) || wanted.rfind(kProgramLinkScheme, 0) == 0) return wanted;
  // A recovery or confirmation link carries a session (or proves the address): any other local
  // process that listens on a port must not receive it.
  if (use == RedirectUse::emailLink) return config_.appUrl;
  // The loopback listener of the program's OAuth sign-in, on any port.
  for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
    const std::string base = host;
    if (wanted.rfind(base, 0) != 0) continue;
    const std::string rest = wanted.substr(base.size());
    if (rest.empty() || rest[0] == '/') return wanted;
    if (rest[0] == ':') {
      std::size_t i = 1;
      while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
      if (i > 1 && (i == rest.size() || rest[i] == '/' || rest[i] == '?' || rest[i] == '#')) return wanted;
    }
  }
  return config_.appUrl;
}

// A missing key and a value that is no string both read as empty, so callers cannot tell them from
// an empty string. contains() must come before body[key].
std::string AuthCall::text(const char* key) const {
  return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
}

// The first value wins when a key is repeated: "type=a&type=b" gives "a". A missing key reads as
// empty.
std::string AuthCall::param(const std::string& key) const {
  for (const auto& [k, v] : query) {
    if (k == key) return v;
  }
  return std::string();
}

// Strips the "Bearer " prefix, 7 characters and case-sensitive, and leaves the check to callerOf.
// A header without the prefix is passed on whole. The failure text and the expired flag are
// dropped here, so endpoints see only a caller or none.
std::optional<Caller> Server::bearerOf(const Request& req) const {
  std::string token(req[http::field::authorization]);
  if (token.rfind("Bearer ", 0) == 0) token = token.substr(7);
  std::string failure;
  bool expired = false;
  return callerOf(token, failure, expired);
}

// Returns null JSON when the row is missing or the query fails; authUser tests for that. The
// database builds the whole object as one text value, so column names and the names clients see
// are mapped in the SQL alone.
json Server::userJson(PGconn* conn, const std::string& userId) {
  auto r = query(conn, R"(select json_build_object('id', id, 'aud', aud, 'role', role, 'email', email,
      'email_confirmed_at', email_confirmed_at, 'confirmed_at', email_confirmed_at,
      'confirmation_sent_at', confirmation_sent_at, 'recovery_sent_at', recovery_sent_at,
      'last_sign_in_at', last_sign_in_at, 'app_metadata', raw_app_meta_data, 'user_metadata', raw_user_meta_data,
      'identities', '[]'::json, 'created_at', created_at, 'updated_at', updated_at)::text
      from auth.users where id = $1::uuid)",
                    {userId});
  if (r.error || r.rows.empty()) return json();
  return json::parse(*r.rows[0][0]);
}

// Issues an access token and a refresh token for a user who must exist: value() on the null JSON
// of a missing user throws. A new sign-in passes no session id and gets a fresh one; a refresh
// passes the old id, so that revoking by session id reaches every token descended from the same
// sign-in.
json Server::sessionFor(PGconn* conn, const std::string& userId, const std::optional<std::string>& parent,
                        const std::optional<std::string>& sessionId, const std::string& method) {
  const json user = userJson(conn, userId);
  const std::string session = sessionId.value_or(
      *query(conn, "select gen_random_uuid()::text").rows.at(0).at(0));
  // The plain refresh token exists only here and in the reply; it cannot be read back from the
  // table later.
  const std::string refresh = randomHex(24);
  // Only the token's hash is kept (`parent` is one already): the table alone starts no session.
  query(conn, "insert into auth.refresh_tokens (token, user_id, session_id, parent) values ($1, $2::uuid, $3::uuid, $4)",
           {sha256Hex(refresh), userId, session, parent.value_or("")});
  query(conn, "update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId});
  const std::int64_t iat = nowSeconds();
  // With tokenSeconds at 3600 and iat at 1000, exp is 4600. The same exp goes into the claims and
  // into expires_at, so client and token agree.
  const std::int64_t exp = iat + config_.tokenSeconds;
  // The address and metadata are copied into the token at this moment; a later change to the user
  // shows only in tokens issued after it. The method in "amr" is what isRecoverySession reads, and
  // "session_id" is what authLogout and authUser use to tell this session from the others.
  json claims{{"aud", "authenticated"},
              {"exp", exp},
              {"iat", iat},
              {"iss", config_.appUrl + "/auth/v1"},
              {"sub", userId},
              {"email", user.value("email", json())},
              {"role", "authenticated"},
              {"app_metadata", user.value("app_metadata", json::object())},
              {"user_metadata", user.value("user_metadata", json::object())},
              {"session_id", session},
              {"amr", json::array({json{{"method", method}, {"timestamp", iat}}})}};
  return json{{"access_token", signJwt(claims, config_.secret)},
              {"token_type", "bearer"},
              {"expires_in", config_.tokenSeconds},
              {"expires_at", exp},
              {"refresh_token", refresh},
              {"user", user}};
}

// The flag marks a path that is matched as a prefix, because the user's id follows it; the others
// must match whole. The table is built once, on first use.
const std::vector<Server::AuthRoute>& Server::authRoutes() {
  static const std::vector<AuthRoute> routes{
      {http::verb::post, "/auth/v1/signup", false, &Server::authSignUp},
      {http::verb::post, "/auth/v1/token", false, &Server::authToken},
      {http::verb::get, "/auth/v1/user", false, &Server::authUser},
      {http::verb::put, "/auth/v1/user", false, &Server::authUser},
      {http::verb::post, "/auth/v1/logout", false, &Server::authLogout},
      {http::verb::post, "/auth/v1/recover", false, &Server::authRecover},
      {http::verb::get, "/auth/v1/verify", false, &Server::authVerify},
      {http::verb::get, "/auth/v1/authorize", false, &Server::authAuthorize},
      {http::verb::get, "/auth/v1/callback", false, &Server::authCallback},
      {http::verb::delete_, kAdminUsersPrefix, true, &Server::authAdminDeleteUser},
  };
  return routes;
}

// The body is checked before the route, so malformed JSON gets 400 even on an unknown path. A
// known path with the wrong verb falls through to 404. Inside this method the parameter `query`
// hides the helper function of that name.
Response Server::handleAuth(const Request& req, const std::string& path, const QueryParams& query) {
  json body = json::object();
  // No body counts as an empty object, which lets endpoints call text() without asking whether a
  // body came.
  if (!req.body().empty()) {
    try {
      body = parseClientJson(req.body());
    } catch (const JsonTooDeep&) {
      return jsonReply(req, 400, authError(400, "bad_json", "The request body is nested too deeply"));
    } catch (const std::exception&) {
      return jsonReply(req, 400, authError(400, "bad_json", "Could not parse request body as JSON"));
    }
  }
  if (!body.is_object()) return jsonReply(req, 400, authError(400, "bad_json", "The request body must be a JSON object"));
  for (const auto& route : authRoutes()) {
    if (route.method != req.method()) continue;
    if (!(route.prefix ? path.rfind(route.path, 0) == 0 : path == route.path)) continue;
    try {
      // The connection is leased only once a route has matched, so unknown paths and bad bodies
      // take none from the pool.
      auto lease = pool_.acquire();
      PGconn* conn = lease->get();
      // `conn` is read from the lease before the lease is moved into the call. The body is moved
      // as well, which is fine inside this loop because the next line returns.
      AuthCall call{req, path, query, pool_, std::move(lease), conn, std::move(body)};
      return (this->*route.endpoint)(call);
    } catch (const DatabaseUnavailable& e) {
      logLine("auth without a database: " + escapeForLog(e.what()));
      return jsonReply(req, 503, authError(503, "service_unavailable", "The database is unavailable; try again"));
    }
  }
  return jsonReply(req, 404, authError(404, "not_found", "Not found"));
}

// Creates the account, then either queues a confirmation mail and returns the bare user, or signs
// the user in at once, depending on confirmEmail. The cheap checks come before the hashing, so a
// refused request costs no hash.
Response Server::authSignUp(AuthCall& call) {
  const auto normalised = normaliseEmail(call.text("email"));
  const std::string password = call.text("password");
  if (!normalised) {
    return jsonReply(call.req, 400, authError(400, "validation_failed", "Unable to validate email address: invalid format"));
  }
  const std::string& email = *normalised;
  if (!acceptablePassword(password)) {
    return jsonReply(call.req, 400, authError(400, "validation_failed", "Password holds characters that are not allowed"));
  }
  if (password.size() < 6) {
    return jsonReply(call.req, 422, authError(422, "weak_password", "Password should be at least 6 characters."));
  }
  const json data = call.body.contains("data") && call.body["data"].is_object() ? call.body["data"] : json::object();
  const std::string token = randomHex(20);
  // The connection is given up while hashing runs, so this has to come before "begin": a
  // transaction belongs to one connection and could not span it.
  const std::string hashed = call.withoutConnection([&] { return hasher_.hash(password); });
  if (hashed.empty()) return jsonReply(call.req, 500, authError(500, "unexpected_failure", "Could not hash the password"));
  // The account and its confirmation mail appear together: a reader never sees one without the other.
  query(call.conn, "begin");
  // In 'auto' mode the address is confirmed now and no token is stored. In 'confirm' mode the
  // first case has no else and yields null, so the account stays unconfirmed, and the token is
  // kept for authVerify to match.
  auto r = query(call.conn, R"(insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at,
      confirmation_token, confirmation_sent_at)
      values (lower($1), $2, $3::jsonb, case when $4 = 'auto' then now() end,
              case when $4 = 'auto' then null else $5 end, case when $4 = 'auto' then null else now() end)
      returning id::text)",
                    {email, hashed, data.dump(), config_.confirmEmail ? "confirm" : "auto", token});
  if (r.error) {
    query(call.conn, "rollback");
    // 23505 is PostgreSQL's unique violation. Leaving the duplicate check to the insert means that
    // two sign-ups racing for one address cannot both succeed, as they could with a select
    // beforehand.
    if (r.error->sqlState == "23505") {
      return jsonReply(call.req, 422,
                       authError(422, "email_exists", "A user with this email address has already been registered"));
    }
    logLine("sign-up failed: " + r.error->sqlState + " " + r.error->message);
    return jsonReply(call.req, 500, authError(500, "unexpected_failure", "Database error saving new user"));
  }
  const std::string id = *r.rows[0][0];
  if (config_.confirmEmail) {
    // The body's redirect_to wins over the one in the query string. It passes allowedRedirect
    // before it goes into the mail.
    std::string redirect = call.text("redirect_to");
    if (redirect.empty()) redirect = call.param("redirect_to");
    const std::string link = config_.appUrl + "/auth/v1/verify?token=" + token + "&type=signup" +
                             (redirect.empty() ? "" : "&redirect_to=" + percentEncodeAuth(allowedRedirect(redirect, RedirectUse::emailLink)));
    const auto mailed =
        query(call.conn, "insert into auth.outbox (kind, email, link) values ('signup', lower($1), $2)", {email, link});
    if (mailed.error) {
      // Undoing the account along with the mail leaves the address free, so the user can simply
      // sign up again.
      query(call.conn, "rollback");
      logLine("sign-up mail failed: " + mailed.error->sqlState + " " + mailed.error->message);
      return jsonReply(call.req, 500, authError(500, "unexpected_failure", "Error sending confirmation mail"));
    }
    query(call.conn, "commit");
    return jsonReply(call.req, 200, userJson(call.conn, id));
  }
  // The commit comes first, so a failure in counting or in starting the session does not undo the
  // account.
  query(call.conn, "commit");
  countSignIn(call.conn, id);
  return jsonReply(call.req, 200, sessionFor(call.conn, id, std::nullopt, std::nullopt));
}

// The grant type is read from the query string, while the grants take their credentials from the
// body.
Response Server::authToken(AuthCall& call) {
  const std::string grant = call.param("grant_type");
  if (grant == "password") return authPasswordGrant(call);
  if (grant == "refresh_token") return authRefreshGrant(call);
  if (grant == "pkce") return authPkceGrant(call);
  return jsonReply(call.req, 400, authError(400, "unsupported_grant_type", "Unsupported grant type"));
}

Response Server::authPasswordGrant(AuthCall& call) {
  const auto normalised = normaliseEmail(call.text("email"));
  const std::string password = call.text("password");
  // What cannot be an address or a password is refused before it reaches the limiter or the database.
  if (!normalised || !acceptablePassword(password)) {
    return jsonReply(call.req, 400, authError(400, "invalid_credentials", "Invalid login credentials"));
  }
  const std::string& address = *normalised;
  // The time is taken once and handed to noteFailedSignIn, so a failure is dated to the start of
  // the attempt, not to the end of the hashing.
  const std::int64_t now = nowSeconds();
  {
    std::lock_guard lock(attemptsMutex_);
    // find() rather than [] keeps a mere lookup from adding an entry. Times are stored oldest
    // first, so trimming from the front leaves those inside the window. An attempt refused here is
    // not recorded itself, so the block ends as the old failures age out.
    if (const auto it = failedSignIns_.find(address); it != failedSignIns_.end()) {
      auto& recent = it->second;
      while (!recent.empty() && recent.front() < now - kSignInWindowSeconds) recent.pop_front();
      if (recent.size() >= kMaxFailedSignIns) {
        return jsonReply(call.req, 429, authError(429, "over_request_rate_limit", "Request rate limit reached"));
      }
    }
  }
  auto r = query(call.conn, R"(select id::text, email_confirmed_at is not null, coalesce(encrypted_password, '')
      from auth.users where email = $1)",
                 {address});
  // The hash is checked on the hashing threads, with no database connection held meanwhile.
  const std::string stored = !r.error && !r.rows.empty() && r.rows[0][2] ? *r.rows[0][2] : std::string();
  const bool match = call.withoutConnection([&] { return hasher_.verify(password, stored); });
  // An unknown address, a wrong password and an SQL error share one reply, which does not say
  // which it was. An outage never reaches this point: query() has thrown by then, and nothing is
  // noted against the address.
  if (r.error || r.rows.empty() || !match) {
    if (r.error) logLine("sign-in failed: " + r.error->sqlState + " " + escapeForLog(r.error->message));
    noteFailedSignIn(address, now);
    return jsonReply(call.req, 400, authError(400, "invalid_credentials", "Invalid login credentials"));
  }
  // Checked after the password, so only a caller who knows the password learns that the address is
  // unconfirmed. This refusal is not noted as a failed sign-in.
  if (*r.rows[0][1] != "t") return jsonReply(call.req, 400, authError(400, "email_not_confirmed", "Email not confirmed"));
  countSignIn(call.conn, *r.rows[0][0]);
  return jsonReply(call.req, 200, sessionFor(call.conn, *r.rows[0][0], std::nullopt, std::nullopt));
}

// Records one failure and keeps the map within its limit. The map is shared between requests, so
// the lock is held throughout.
void Server::noteFailedSignIn(const std::string& address, std::int64_t now) {
  std::lock_guard lock(attemptsMutex_);
  // The sweep runs only when the map is full. It drops entries whose newest failure has left the
  // window, and the empty ones that trimming in authPasswordGrant leaves behind; the search below
  // calls back() on every entry and needs them gone.
  if (failedSignIns_.size() >= kMaxRememberedAddresses) {
    std::erase_if(failedSignIns_, [&](const auto& entry) {
      return entry.second.empty() || entry.second.back() < now - kSignInWindowSeconds;
    });
  }
  // An address already in the map needs no room. For a new one with 10000 live entries, one is
  // erased, leaving 9999, and the insert below brings the count back to 10000.
  if (failedSignIns_.size() >= kMaxRememberedAddresses && !failedSignIns_.count(address)) {
    // Still full of live entries: the one whose last refusal is oldest goes.
    auto oldest = failedSignIns_.begin();
    for (auto it = failedSignIns_.begin(); it != failedSignIns_.end(); ++it) {
      if (it->second.back() < oldest->second.back()) oldest = it;
    }
    failedSignIns_.erase(oldest);
  }
  auto& recent = failedSignIns_[address];
  // Only the newest kMaxFailedSignIns times are kept; the limiter needs no more to decide.
  recent.push_back(now);
  while (recent.size() > kMaxFailedSignIns) recent.pop_front();
}

// Trades a refresh token for a new pair, once. Spending the old token and storing the new one
// share a transaction, so the client is not left with the old one spent and no successor stored.
Response Server::authRefreshGrant(AuthCall& call) {
  // Tokens are looked up by their hash, as they are stored.
  const std::string token = sha256Hex(call.text("refresh_token"));
  query(call.conn, "begin");
  // The user's row is locked before the token's, in the order an account deletion takes them; the other order
  // deadlocks a refresh against a deletion of the same account.
  query(call.conn, R"(select 1 from auth.users where id = (select user_id from auth.refresh_tokens where token = $1)
      for no key update)",
        {token});
  // The `not revoked` condition makes this update the claim on the token: of two requests that
  // send the same one, a single request gets a row back.
  auto r = query(call.conn, R"(update auth.refresh_tokens set revoked = true, updated_at = now()
      where token = $1 and not revoked returning user_id::text, session_id::text)",
                    {token});
  if (r.error || r.rows.empty()) {
    // The transaction ends before the reuse check, so the revocation of the session below commits
    // on its own and is not rolled back with the failed refresh.
    query(call.conn, "rollback");
    // The token matched no unrevoked row, so a row found now means it was known and is spent; no
    // row means it was never issued or is gone.
    const auto used = query(call.conn, "select session_id::text from auth.refresh_tokens where token = $1", {token});
    if (!used.rows.empty()) {
      // A spent token used again was copied: the whole session it belongs to ends.
      if (used.rows[0][0]) {
        query(call.conn, "update auth.refresh_tokens set revoked = true, updated_at = now() where session_id = $1::uuid",
              {*used.rows[0][0]});
      }
      return jsonReply(call.req, 400, authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"));
    }
    return jsonReply(call.req, 400,
                     authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"));
  }
  // `token` is already the hash, as sessionFor expects of a parent, and the old session id carries
  // over.
  json session = sessionFor(call.conn, *r.rows[0][0], token, *r.rows[0][1]);
  query(call.conn, "commit");
  return jsonReply(call.req, 200, session);
}

Response Server::authPkceGrant(AuthCall& call) {
  // The verifier's SHA-256, base64url without padding, must be the challenge of the flow.
  unsigned char digest[32];
  const std::string verifier = call.text("code_verifier");
  // The digest is 32 raw bytes, which base64url without padding writes as 43 characters. The
  // challenge sent to authAuthorize must have exactly this form to match.
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  const std::string challenge = base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), 32));
  // Deleting the row and reading the user in one statement makes the code work once, even for two
  // requests at the same moment. A wrong verifier deletes nothing. The row must have been
  // completed by authCallback, which sets user_id, and the ten minutes run from the row's
  // creation, so they include the time spent at the provider.
  auto r = query(call.conn, R"(delete from auth.flow_state where auth_code = $1 and auth_code <> ''
      and code_challenge = $2 and user_id is not null and created_at > now() - interval '10 minutes'
      returning user_id::text)",
                    {call.text("auth_code"), challenge});
  if (r.error || r.rows.empty()) {
    return jsonReply(call.req, 400, authError(400, "bad_code_verifier", "code challenge does not match previously saved code verifier"));
  }
  countSignIn(call.conn, *r.rows[0][0]);
  return jsonReply(call.req, 200, sessionFor(call.conn, *r.rows[0][0], std::nullopt, std::nullopt));
}

// Serves both GET and PUT: a PUT applies its changes first, and both end by returning the user as
// stored. A change of "data" alone needs just the bearer token.
Response Server::authUser(AuthCall& call) {
  const auto caller = bearerOf(call.req);
  if (!caller || caller->sub.empty()) return invalidJwt(call.req);
  if (call.req.method() == http::verb::put) {
    const std::string password = call.text("password");
    const std::string email = call.text("email");
    if (!password.empty() || !email.empty()) {
      // A password or address change needs the current password, or the session a recovery link gave.
      if (!isRecoverySession(*caller)) {
        const std::string current = call.text("current_password");
        if (current.empty()) {
          return jsonReply(call.req, 400,
                           authError(400, "current_password_required", "Current password required when setting new password."));
        }
        auto same = query(call.conn, "select coalesce(encrypted_password, '') from auth.users where id = $1::uuid",
                          {caller->sub});
        const std::string stored = !same.error && !same.rows.empty() && same.rows[0][0] ? *same.rows[0][0] : "";
        if (!call.withoutConnection([&] { return hasher_.verify(current, stored); })) {
          return jsonReply(call.req, 400, authError(400, "current_password_mismatch", "Current password is incorrect."));
        }
      }
      // The new password and the new address are both checked before either is written, so a
      // malformed address does not leave the password changed.
      if (!password.empty()) {
        if (!acceptablePassword(password)) {
          return jsonReply(call.req, 400, authError(400, "validation_failed", "Password holds characters that are not allowed"));
        }
        if (password.size() < 6) {
          return jsonReply(call.req, 422, authError(422, "weak_password", "Password should be at least 6 characters."));
        }
      }
      std::optional<std::string> address;
      if (!email.empty()) {
        address = normaliseEmail(email);
        if (!address) {
          return jsonReply(call.req, 400, authError(400, "validation_failed", "Unable to validate email address: invalid format"));
        }
      }
      if (!password.empty()) {
        const std::string hashed = call.withoutConnection([&] { return hasher_.hash(password); });
        if (hashed.empty()) return jsonReply(call.req, 500, authError(500, "unexpected_failure", "Could not hash the password"));
        query(call.conn, "update auth.users set encrypted_password = $2, updated_at = now() where id = $1::uuid",
              {caller->sub, hashed});
      }
      if (address) {
        auto r = query(call.conn, "update auth.users set email = $2, updated_at = now() where id = $1::uuid",
                       {caller->sub, *address});
        if (r.error && r.error->sqlState == "23505") {
          return jsonReply(call.req, 422,
                           authError(422, "email_exists", "A user with this email address has already been registered"));
        }
      }
      // The other sessions held the old secret: their refresh tokens end.
      const std::string session = caller->claims.value("session_id", std::string());
      // `is distinct from` treats null as a value. A token without a session id gives '', which
      // nullif turns into null, and every row that has a session id then differs from it and is
      // revoked; with `<>` the comparison would be null and match nothing.
      query(call.conn, R"(update auth.refresh_tokens set revoked = true, updated_at = now()
          where user_id = $1::uuid and not revoked and session_id::text is distinct from nullif($2, ''))",
            {caller->sub, session});
    }
    if (call.body.contains("data") && call.body["data"].is_object()) {
      // The jsonb || merges top-level keys only: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}. A
      // nested object is replaced whole, and a key sent as null is stored as null, not removed.
      query(call.conn, R"(update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now()
          where id = $1::uuid)",
            {caller->sub, call.body["data"].dump()});
    }
  }
  const json user = userJson(call.conn, caller->sub);
  // A token can outlive its account, for instance after authAdminDeleteUser, so a valid caller may
  // have no row.
  if (user.is_null()) return jsonReply(call.req, 404, authError(404, "user_not_found", "User not found"));
  return jsonReply(call.req, 200, user);
}

// Looks in "amr", the list of sign-in methods that sessionFor writes, for the mark authVerify
// gives a recovery link's session. A missing or malformed claim counts as no recovery, so the
// current password is then required.
bool Server::isRecoverySession(const Caller& caller) const {
  const auto it = caller.claims.find("amr");
  if (it == caller.claims.end() || !it->is_array()) return false;
  return std::any_of(it->begin(), it->end(), [](const json& m) {
    return m.is_object() && m.contains("method") && m["method"] == "recovery";
  });
}

Response Server::authLogout(AuthCall& call) {
  const auto caller = bearerOf(call.req);
  if (!caller || caller->sub.empty()) return invalidJwt(call.req);
  // Only scope=local with a session id in the token ends a single session; any other scope, or a
  // token without that id, ends all of the user's sessions. The id is compared as text, so a
  // malformed one matches nothing instead of failing a uuid cast.
  if (call.param("scope") == "local" && caller->claims.contains("session_id")) {
    query(call.conn, "update auth.refresh_tokens set revoked = true where session_id::text = $1",
             {caller->claims.value("session_id", std::string())});
  } else {
    query(call.conn, "update auth.refresh_tokens set revoked = true where user_id = $1::uuid", {caller->sub});
  }
  return reply(call.req, http::status::no_content, "");
}

// Stores a fresh recovery token and queues its mail. There is one token per user, so a new request
// makes the previous link useless.
Response Server::authRecover(AuthCall& call) {
  const std::string token = randomHex(20);
  std::string redirect = call.text("redirect_to");
  if (redirect.empty()) redirect = call.param("redirect_to");
  const auto address = normaliseEmail(call.text("email"));
  if (!address) {
    return jsonReply(call.req, 400, authError(400, "validation_failed", "Unable to validate email address: invalid format"));
  }
  // recovery_sent_at does two jobs: here it spaces out the mails to one address, and in authVerify
  // it dates the link.
  auto recent = query(call.conn, R"(select 1 from auth.users where email = $1
      and recovery_sent_at > now() - make_interval(secs => $2::int))",
                         {*address, std::to_string(kRecoveryMailSeconds)});
  if (!recent.error && !recent.rows.empty()) {
    return jsonReply(call.req, 429, authError(429, "over_email_send_rate_limit", "Email rate limit exceeded"));
  }
  auto r = query(call.conn, R"(update auth.users set recovery_token = $2, recovery_sent_at = now()
      where email = $1 returning email)",
                    {*address, token});
  // An address without an account updates no row and queues no mail; the reply is then the same
  // empty object.
  if (!r.error && !r.rows.empty()) {
    const std::string link = config_.appUrl + "/auth/v1/verify?token=" + token + "&type=recovery" +
                             (redirect.empty() ? "" : "&redirect_to=" + percentEncodeAuth(allowedRedirect(redirect, RedirectUse::emailLink)));
    query(call.conn, "insert into auth.outbox (kind, email, link) values ('recovery', $1, $2)", {*r.rows[0][0], link});
  }
  return jsonReply(call.req, 200, json::object());
}

// Redeems a mailed link. Each update clears the token it matches, so a link works once. Any other
// type runs no query, leaves `r` empty and is refused like an expired link.
Response Server::authVerify(AuthCall& call) {
  const std::string type = call.param("type");
  const std::string token = call.param("token");
  // Filtered again although the mail's link was filtered when made, because this parameter arrives
  // with the request and can differ from what was mailed.
  const std::string redirect = allowedRedirect(call.param("redirect_to"), RedirectUse::emailLink);
  Rows r;
  if (type == "signup") {
    r = query(call.conn, R"(update auth.users set email_confirmed_at = now(), confirmation_token = null
        where confirmation_token = $1 and confirmation_token <> '' returning id::text)",
                 {token});
  } else if (type == "recovery") {
    r = query(call.conn, R"(update auth.users set recovery_token = null
        where recovery_token = $1 and recovery_token <> '' and recovery_sent_at > now() - interval '1 hour'
        returning id::text)",
                 {token});
  }
  if (r.error || r.rows.empty()) {
    return jsonReply(call.req, 403, authError(403, "otp_expired", "Email link is invalid or has expired"));
  }
  std::string location = redirect;
  if (type == "recovery") {
    // The "recovery" method goes into the token's "amr" claim, which lets authUser set a new
    // password without the current one.
    const json s = sessionFor(call.conn, *r.rows[0][0], std::nullopt, std::nullopt, "recovery");
    // The tokens travel in the fragment, after '#', which a browser keeps to itself and does not
    // send to the server of the target page.
    location += "#access_token=" + s["access_token"].get<std::string>() + "&refresh_token=" +
                s["refresh_token"].get<std::string>() + "&expires_in=" + std::to_string(config_.tokenSeconds) +
                "&token_type=bearer&type=recovery";
  }
  Response res = reply(call.req, http::status::see_other, "");
  res.set(http::field::location, location);
  return res;
}

// Opens an OAuth flow: stores the challenge and the return address, then sends the browser to the
// provider with the row's id as `state`, by which authCallback finds the row again.
Response Server::authAuthorize(AuthCall& call) {
  const std::string provider = call.param("provider");
  if (config_.oauthProviderUrl.empty() || (provider != "google" && provider != "apple")) {
    return jsonReply(call.req, 400, authError(400, "validation_failed", "Unsupported provider: provider is not enabled"));
  }
  const std::string method = call.param("code_challenge_method");
  // Only the SHA-256 method is accepted, since authPkceGrant hashes the verifier in every case; a
  // plain challenge could not match there.
  if (call.param("code_challenge").empty() || hasControl(call.param("code_challenge")) ||
      (method != "s256" && method != "S256")) {
    return jsonReply(call.req, 400, authError(400, "validation_failed", "PKCE flow requires code_challenge"));
  }
  // The return address is filtered before it is stored, because authCallback redirects to the
  // stored value without checking it again.
  auto r = query(call.conn, R"(insert into auth.flow_state (provider, code_challenge, redirect_to)
      values ($1, $2, $3) returning id::text)",
                    {provider, call.param("code_challenge"), allowedRedirect(call.param("redirect_to"), RedirectUse::oauthListener)});
  if (r.error) return jsonReply(call.req, 500, authError(500, "unexpected_failure", "Could not start the flow"));
  Response res = reply(call.req, http::status::see_other, "");
  res.set(http::field::location, config_.oauthProviderUrl + "?provider=" + provider + "&state=" + *r.rows[0][0] +
                                     "&redirect_uri=" + config_.appUrl + "/auth/v1/callback");
  return res;
}

Response Server::authCallback(AuthCall& call) {
  // The stand-in provider names the account by its address (and its own subject, when it gives
  // one) where a real one hands a code over.
  const auto email = normaliseEmail(call.param("email"));
  // `user_id is null` selects flows not yet completed; the update at the end sets it, so one state
  // cannot be completed twice. Comparing the id as text makes a malformed state find no row rather
  // than fail a cast.
  auto flow = query(call.conn, "select provider, redirect_to from auth.flow_state where id::text = $1 and user_id is null",
                    {call.param("state")});
  if (flow.error || flow.rows.empty() || !email) {
    return jsonReply(call.req, 400, authError(400, "bad_oauth_state", "OAuth state is invalid or has expired"));
  }
  const std::string provider = *flow.rows[0][0];
  const std::string redirect = *flow.rows[0][1];
  const std::string subject = call.param("sub").empty() ? *email : call.param("sub");
  if (hasControl(subject) || subject.size() > 255) {
    return jsonReply(call.req, 400, authError(400, "bad_oauth_callback", "The provider's subject is invalid"));
  }
  auto redirectWith = [&](const std::string& parameters) {
    Response res = reply(call.req, http::status::see_other, "");
    // Extends a query string the address already has: "/cb" becomes "/cb?code=...", while
    // "/cb?x=1" becomes "/cb?x=1&code=...".
    res.set(http::field::location, redirect + (redirect.find('?') == std::string::npos ? "?" : "&") + parameters);
    return res;
  };
  // An identity signs in to the account that linked it; a new one gets a new account. An address
  // that already has an account is never taken over by a provider's word alone.
  auto linked = query(call.conn, "select user_id::text from auth.identities where provider = $1 and provider_id = $2",
                      {provider, subject});
  std::string userId;
  if (!linked.error && !linked.rows.empty()) {
    userId = *linked.rows[0][0];
  } else {
    // One statement creates the account and its identity, so neither is stored without the other.
    // If the address is taken, the conflict clause leaves `u` empty, the outer insert has nothing
    // to select, and no row comes back, which the next check treats as a refusal.
    auto created = query(call.conn, R"(with u as (
          insert into auth.users (email, email_confirmed_at, raw_app_meta_data)
          values ($1, now(), jsonb_build_object('provider', $2::text, 'providers', jsonb_build_array($2::text)))
          on conflict (email) do nothing returning id)
        insert into auth.identities (provider, provider_id, user_id, email)
        select $2, $3, id, $1 from u returning user_id::text)",
                         {*email, provider, subject});
    if (created.error || created.rows.empty()) {
      return redirectWith("error=access_denied&error_description=" +
                          percentEncodeAuth("An account with this e-mail address exists; sign in with its password"));
    }
    userId = *created.rows[0][0];
  }
  // The browser gets a short-lived code, not the tokens. Only a client that holds the verifier
  // behind the stored challenge can exchange it in authPkceGrant.
  const std::string code = randomHex(20);
  query(call.conn, "update auth.flow_state set user_id = $2::uuid, auth_code = $3 where id::text = $1",
        {call.param("state"), userId, code});
  return redirectWith("code=" + code);
}

// Needs a token with the service_role role; an ordinary user's token gets 403, even for that
// user's own account.
Response Server::authAdminDeleteUser(AuthCall& call) {
  const auto caller = bearerOf(call.req);
  if (!caller || caller->role != "service_role") {
    return jsonReply(call.req, 403, authError(403, "not_admin", "User not allowed"));
  }
  // The id is whatever follows the prefix in the path. It is compared as text, so anything that is
  // not a stored id gives 404 and not a cast error.
  auto r = query(call.conn, "delete from auth.users where id::text = $1 returning id::text", {call.path.substr(kAdminUsersPrefix.size())});
  if (r.error || r.rows.empty()) return jsonReply(call.req, 404, authError(404, "user_not_found", "User not found"));
  std::error_code ec;
  // The folder name comes from the id the database returned, not from the request path, so a path
  // such as ".." cannot steer the deletion elsewhere. The error code overload does not throw on a
  // file error: the account is already gone, and the reply is still 200.
  std::filesystem::remove_all(std::filesystem::path(config_.storage) / "avatars" / *r.rows[0][0], ec);
  return jsonReply(call.req, 200, json::object());
}

}  // namespace zedevid::backend
