// The development backend server: on loopback, it speaks the hosted backend's row, auth, storage,
// realtime and edge-function interfaces over a local PostgreSQL. Every row request runs in its
// own transaction as the caller's role with the caller's token claims, so the database's row
// rules decide what each user may read and write.

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <sys/select.h>

#include <openssl/sha.h>

#include "database.h"
#include "jwt.h"
#include "rest_sql.h"

namespace zedevid::backend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr std::size_t kMaxBody = 8 * 1024 * 1024;
constexpr std::size_t kMaxAvatarBytes = 2 * 1024 * 1024;
constexpr std::size_t kMaxConnections = 128;
constexpr std::size_t kMaxRealtimeMessage = 64 * 1024;

struct Config {
  std::string host = "127.0.0.1";
  unsigned short port = 0;
  std::string db;
  std::string storage;
  std::string keysPath;
  std::string appUrl;
  std::string secret;
  bool confirmEmail = false;
  // The sign-in page that stands in for the OAuth providers; empty: OAuth is off.
  std::string oauthProviderUrl;
  bool allowRemote = false;
  std::int64_t tokenSeconds = 3600;
};

// Refused sign-ins of one address within the window before the next one is refused outright.
constexpr std::size_t kMaxFailedSignIns = 5;
constexpr std::int64_t kSignInWindowSeconds = 300;
// One recovery mail per address in this many seconds.
constexpr int kRecoveryMailSeconds = 60;

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string randomHex(std::size_t bytes) {
  static thread_local std::random_device device;
  std::string out;
  static constexpr char digits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes; ++i) {
    const auto v = static_cast<unsigned>(device()) & 0xFF;
    out.push_back(digits[v >> 4]);
    out.push_back(digits[v & 0xF]);
  }
  return out;
}

void logLine(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cerr << line << std::endl;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && i + 2 <= text.size() - 1 + 1) {
      const std::string hex(text.substr(i + 1, 2));
      char* end = nullptr;
      const long v = std::strtol(hex.c_str(), &end, 16);
      if (end == hex.c_str() + 2) {
        out.push_back(static_cast<char>(v));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
  }
  return out;
}

QueryParams parseQuery(std::string_view query) {
  QueryParams out;
  std::size_t start = 0;
  while (start <= query.size() && !query.empty()) {
    const auto amp = query.find('&', start);
    const auto part = query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    if (!part.empty()) {
      const auto eq = part.find('=');
      out.emplace_back(percentDecode(part.substr(0, eq), true),
                       eq == std::string_view::npos ? std::string() : percentDecode(part.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return out;
}

Response reply(const Request& req, http::status status, const std::string& body,
               const std::string& type = "application/json; charset=utf-8") {
  Response res{status, req.version()};
  res.set(http::field::server, "zedevid-dev-backend");
  if (!body.empty() || status != http::status::no_content) res.set(http::field::content_type, type);
  res.keep_alive(req.keep_alive());
  res.body() = body;
  res.prepare_payload();
  return res;
}

Response jsonReply(const Request& req, int status, const json& body) {
  return reply(req, static_cast<http::status>(status), body.dump());
}

// HTTP status of a database error, as the hosted row interface gives it.
int statusOfSqlState(const std::string& state, bool signedIn) {
  if (state == "23505" || state == "23503") return 409;
  if (state == "42501") return signedIn ? 403 : 401;
  if (state == "42883" || state == "42P01" || state == "P0002") return 404;
  if (state == "25006") return 405;
  if (state == "57014") return 500;
  if (state.rfind("08", 0) == 0 || state.rfind("53", 0) == 0) return 503;
  if (state.rfind("40", 0) == 0) return state == "40001" ? 409 : 500;
  if (state.rfind("XX", 0) == 0 || state.rfind("58", 0) == 0 || state.rfind("F0", 0) == 0) return 500;
  return 400;
}

json restError(const std::string& code, const std::string& message, const std::string& details = {},
               const std::string& hint = {}) {
  json body = json::object();
  body["code"] = code;
  body["details"] = details.empty() ? json() : json(details);
  body["hint"] = hint.empty() ? json() : json(hint);
  body["message"] = message;
  return body;
}

json authError(int status, const std::string& errorCode, const std::string& message) {
  return json{{"code", status}, {"error_code", errorCode}, {"msg", message}};
}

// ---------------------------------------------------------------------------------------------

class Server;

// One realtime socket: channels joined on it, each bound to a table and the token it joined with.
class RealtimeSession : public std::enable_shared_from_this<RealtimeSession> {
 public:
  struct Channel {
    std::string table;
    std::string joinRef;
    Caller caller;
  };

  RealtimeSession(Server& server, tcp::socket socket) : server_(server), ws_(std::move(socket)) {}

  void start(Request request);
  void send(std::string text) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      self->outbox_.push_back(std::move(text));
      if (self->outbox_.size() == 1) self->writeNext();
    });
  }
  // A snapshot of the channels of a table (topic and caller).
  std::vector<std::pair<std::string, Caller>> channelsOf(const std::string& table) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, Caller>> out;
    for (const auto& [topic, ch] : channels_) {
      if (ch.table == table) out.emplace_back(topic, ch.caller);
    }
    return out;
  }

 private:
  void readNext();
  void writeNext() {
    ws_.text(true);
    ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->outbox_.pop_front();
      if (!self->outbox_.empty()) self->writeNext();
    });
  }
  void onMessage(const std::string& text);
  void push(const std::string& topic, const std::string& event, const json& payload, const json& ref,
            const json& joinRef = json()) {
    json m{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
    if (!joinRef.is_null()) m["join_ref"] = joinRef;
    send(m.dump());
  }

  Server& server_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::mutex mutex_;
  std::map<std::string, Channel> channels_;
};

class Server {
 public:
  explicit Server(Config config)
      : config_(std::move(config)), pool_(config_.db, 8) {}

  Config& config() { return config_; }
  Pool& pool() { return pool_; }

  void loadSchema();
  void writeKeys();
  int run();

  // The caller of a token: absent with the failure reply when the token is refused.
  std::optional<Caller> callerOf(const std::string& token, std::string& failure, bool& expired) const {
    const JwtCheck check = verifyJwt(token, config_.secret, nowSeconds());
    if (check.status != JwtStatus::valid) {
      expired = check.status == JwtStatus::expired;
      failure = expired ? "Token has expired " + std::to_string(check.expiredForSeconds) + " seconds ago"
                        : "invalid JWT";
      return std::nullopt;
    }
    Caller c;
    c.claims = check.claims;
    c.role = check.claims.value("role", std::string("anon"));
    if (c.role != "anon" && c.role != "authenticated" && c.role != "service_role") {
      failure = "unknown role";
      return std::nullopt;
    }
    c.sub = check.claims.contains("sub") && check.claims["sub"].is_string() ? check.claims["sub"].get<std::string>() : "";
    return c;
  }

  void addRealtime(const std::shared_ptr<RealtimeSession>& s) {
    std::lock_guard lock(realtimeMutex_);
    std::erase_if(realtime_, [](const std::weak_ptr<RealtimeSession>& w) { return w.expired(); });
    realtime_.push_back(s);
  }

 private:
  void serveConnection(tcp::socket socket);
  Response handle(const Request& req, const std::string& path, const QueryParams& query);
  Response handleRest(const Request& req, const Caller& caller, const std::string& path, const QueryParams& query);
  Response handleAuth(const Request& req, const std::string& path, const QueryParams& query);
  Response handleStorage(const Request& req, const Caller& caller, const std::string& path);
  json sessionFor(PGconn* conn, const std::string& userId, const std::optional<std::string>& parent,
                  const std::optional<std::string>& sessionId);
  json userJson(PGconn* conn, const std::string& userId);
  void listen();

  Config config_;
  Pool pool_;
  Schema schema_;
  std::string anonKey_, serviceKey_;
  asio::io_context ioc_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> connections_{0};
  std::mutex realtimeMutex_;
  std::vector<std::weak_ptr<RealtimeSession>> realtime_;
  // Refused password sign-ins per address, as seconds; too many in a short while are refused.
  std::mutex attemptsMutex_;
  std::map<std::string, std::deque<std::int64_t>> failedSignIns_;

  friend class RealtimeSession;
};

// ---------------------------------------------------------------------------------------------

void Server::loadSchema() {
  auto lease = pool_.acquire();
  PGconn* c = lease->get();
  Schema s;
  auto cols = runOwner(c, R"(select c.relname, a.attname, format_type(a.atttypid, a.atttypmod)
      from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
      where n.nspname = 'public' and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and not a.attisdropped
      order by c.relname, a.attnum)");
  if (cols.error) throw std::runtime_error("cannot read the schema: " + cols.error->message);
  for (const auto& r : cols.rows) s.tables[*r[0]].push_back({*r[1], *r[2]});
  auto keys = runOwner(c, R"(select c.relname, a.attname from pg_index i
      join pg_class c on c.oid = i.indrelid join pg_namespace n on n.oid = c.relnamespace
      join pg_attribute a on a.attrelid = c.oid and a.attnum = any(i.indkey)
      where n.nspname = 'public' and i.indisprimary order by c.relname, array_position(i.indkey, a.attnum))");
  for (const auto& r : keys.rows) s.primaryKeys[*r[0]].push_back(*r[1]);
  auto rels = runOwner(c, R"(select cc.relname, ca.attname, pc.relname, pa.attname from pg_constraint k
      join pg_class cc on cc.oid = k.conrelid join pg_class pc on pc.oid = k.confrelid
      join pg_namespace cn on cn.oid = cc.relnamespace join pg_namespace pn on pn.oid = pc.relnamespace
      join pg_attribute ca on ca.attrelid = cc.oid and ca.attnum = k.conkey[1]
      join pg_attribute pa on pa.attrelid = pc.oid and pa.attnum = k.confkey[1]
      where k.contype = 'f' and cn.nspname = 'public' and pn.nspname = 'public' and array_length(k.conkey, 1) = 1)");
  for (const auto& r : rels.rows) s.relations.push_back({*r[0], *r[1], *r[2], *r[3]});
  auto fns = runOwner(c, R"(select p.proname, p.proretset, coalesce(t.typtype = 'c' or p.proargmodes::text like '%t%', false),
      p.prorettype = 'void'::regtype, array_to_json(coalesce(p.proargnames, '{}'))::text,
      array_to_json(array(select format_type(x, null) from unnest(p.proargtypes) x))::text
      from pg_proc p join pg_type t on t.oid = p.prorettype
      where p.pronamespace = 'public'::regnamespace and p.prokind = 'f')");
  for (const auto& r : fns.rows) {
    Function f;
    f.name = *r[0];
    f.returnsSet = *r[1] == "t";
    f.returnsRow = *r[2] == "t";
    f.returnsVoid = *r[3] == "t";
    const auto names = json::parse(*r[4]);
    const auto types = json::parse(*r[5]);
    for (std::size_t i = 0; i < types.size(); ++i) {
      f.argNames.push_back(i < names.size() ? names[i].get<std::string>() : "");
      f.argTypes.push_back(types[i].get<std::string>());
    }
    s.functions[f.name] = std::move(f);
  }
  schema_ = std::move(s);
}

void Server::writeKeys() {
  const std::int64_t iat = nowSeconds();
  const std::int64_t exp = iat + 10LL * 365 * 24 * 3600;
  anonKey_ = signJwt(json{{"iss", "zedevid-dev"}, {"role", "anon"}, {"iat", iat}, {"exp", exp}}, config_.secret);
  serviceKey_ = signJwt(json{{"iss", "zedevid-dev"}, {"role", "service_role"}, {"iat", iat}, {"exp", exp}}, config_.secret);
  if (config_.keysPath.empty()) return;
  const std::string tmp = config_.keysPath + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << "ANON_KEY=" << anonKey_ << "\nSERVICE_KEY=" << serviceKey_ << "\nPORT=" << config_.port << "\n";
  }
  std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::rename(tmp, config_.keysPath);
}

json Server::userJson(PGconn* conn, const std::string& userId) {
  auto r = runOwner(conn, R"(select json_build_object('id', id, 'aud', aud, 'role', role, 'email', email,
      'email_confirmed_at', email_confirmed_at, 'confirmed_at', email_confirmed_at,
      'confirmation_sent_at', confirmation_sent_at, 'recovery_sent_at', recovery_sent_at,
      'last_sign_in_at', last_sign_in_at, 'app_metadata', raw_app_meta_data, 'user_metadata', raw_user_meta_data,
      'identities', '[]'::json, 'created_at', created_at, 'updated_at', updated_at)::text
      from auth.users where id = $1::uuid)",
                    {userId});
  if (r.error || r.rows.empty()) return json();
  return json::parse(*r.rows[0][0]);
}

json Server::sessionFor(PGconn* conn, const std::string& userId, const std::optional<std::string>& parent,
                        const std::optional<std::string>& sessionId) {
  const json user = userJson(conn, userId);
  const std::string session = sessionId.value_or(
      *runOwner(conn, "select gen_random_uuid()::text").rows.at(0).at(0));
  const std::string refresh = randomHex(24);
  runOwner(conn, "insert into auth.refresh_tokens (token, user_id, session_id, parent) values ($1, $2::uuid, $3::uuid, $4)",
           {refresh, userId, session, parent.value_or("")});
  runOwner(conn, "update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId});
  const std::int64_t iat = nowSeconds();
  const std::int64_t exp = iat + config_.tokenSeconds;
  json claims{{"aud", "authenticated"},
              {"exp", exp},
              {"iat", iat},
              {"iss", config_.appUrl + "/auth/v1"},
              {"sub", userId},
              {"email", user.value("email", json())},
              {"role", "authenticated"},
              {"app_metadata", user.value("app_metadata", json::object())},
              {"user_metadata", user.value("user_metadata", json::object())},
              {"session_id", session}};
  return json{{"access_token", signJwt(claims, config_.secret)},
              {"token_type", "bearer"},
              {"expires_in", config_.tokenSeconds},
              {"expires_at", exp},
              {"refresh_token", refresh},
              {"user", user}};
}

// ---------------------------------------------------------------------------------------------
// Auth.

Response Server::handleAuth(const Request& req, const std::string& path, const QueryParams& query) {
  auto lease = pool_.acquire();
  PGconn* c = lease->get();
  json body = json::object();
  if (!req.body().empty()) {
    try {
      body = json::parse(req.body());
    } catch (const std::exception&) {
      return jsonReply(req, 400, authError(400, "bad_json", "Could not parse request body as JSON"));
    }
  }
  auto text = [&](const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
  };
  auto bearer = [&]() -> std::optional<Caller> {
    const auto h = req[http::field::authorization];
    std::string token(h);
    if (token.rfind("Bearer ", 0) == 0) token = token.substr(7);
    std::string failure;
    bool expired = false;
    return callerOf(token, failure, expired);
  };
  auto param = [&](const std::string& key) {
    for (const auto& [k, v] : query) {
      if (k == key) return v;
    }
    return std::string();
  };
  const auto method = req.method();

  if (path == "/auth/v1/signup" && method == http::verb::post) {
    const std::string email = text("email");
    const std::string password = text("password");
    if (email.find('@') == std::string::npos || email.size() > 254) {
      return jsonReply(req, 400, authError(400, "validation_failed", "Unable to validate email address: invalid format"));
    }
    if (password.size() < 6) {
      return jsonReply(req, 422, authError(422, "weak_password", "Password should be at least 6 characters."));
    }
    const json data = body.contains("data") && body["data"].is_object() ? body["data"] : json::object();
    const std::string token = randomHex(20);
    auto r = runOwner(c, R"(insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at,
        confirmation_token, confirmation_sent_at)
        values (lower($1), crypt($2, gen_salt('bf', 10)), $3::jsonb, case when $4 = 'auto' then now() end,
                case when $4 = 'auto' then null else $5 end, case when $4 = 'auto' then null else now() end)
        returning id::text)",
                      {email, password, data.dump(), config_.confirmEmail ? "confirm" : "auto", token});
    if (r.error) {
      if (r.error->sqlState == "23505") {
        return jsonReply(req, 422,
                         authError(422, "email_exists", "A user with this email address has already been registered"));
      }
      logLine("sign-up failed: " + r.error->sqlState + " " + r.error->message);
      return jsonReply(req, 500, authError(500, "unexpected_failure", "Database error saving new user"));
    }
    const std::string id = *r.rows[0][0];
    if (config_.confirmEmail) {
      std::string redirect = text("redirect_to");
      if (redirect.empty()) redirect = param("redirect_to");
      const std::string link = config_.appUrl + "/auth/v1/verify?token=" + token + "&type=signup" +
                               (redirect.empty() ? "" : "&redirect_to=" + redirect);
      runOwner(c, "insert into auth.outbox (kind, email, link) values ('signup', lower($1), $2)", {email, link});
      return jsonReply(req, 200, userJson(c, id));
    }
    return jsonReply(req, 200, sessionFor(c, id, std::nullopt, std::nullopt));
  }

  if (path == "/auth/v1/token" && method == http::verb::post) {
    const std::string grant = param("grant_type");
    if (grant == "password") {
      std::string address = text("email");
      for (auto& ch : address) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const std::int64_t now = nowSeconds();
      {
        std::lock_guard lock(attemptsMutex_);
        auto& recent = failedSignIns_[address];
        while (!recent.empty() && recent.front() < now - kSignInWindowSeconds) recent.pop_front();
        if (recent.size() >= kMaxFailedSignIns) {
          return jsonReply(req, 429, authError(429, "over_request_rate_limit", "Request rate limit reached"));
        }
      }
      auto r = runOwner(c, R"(select id::text, email_confirmed_at is not null from auth.users
          where email = lower($1) and encrypted_password = crypt($2, encrypted_password))",
                        {text("email"), text("password")});
      if (r.error || r.rows.empty()) {
        std::lock_guard lock(attemptsMutex_);
        failedSignIns_[address].push_back(now);
        return jsonReply(req, 400, authError(400, "invalid_credentials", "Invalid login credentials"));
      }
      if (*r.rows[0][1] != "t") return jsonReply(req, 400, authError(400, "email_not_confirmed", "Email not confirmed"));
      return jsonReply(req, 200, sessionFor(c, *r.rows[0][0], std::nullopt, std::nullopt));
    }
    if (grant == "refresh_token") {
      const std::string token = text("refresh_token");
      runOwner(c, "begin");
      auto r = runOwner(c, R"(update auth.refresh_tokens set revoked = true, updated_at = now()
          where token = $1 and not revoked returning user_id::text, session_id::text)",
                        {token});
      if (r.error || r.rows.empty()) {
        runOwner(c, "rollback");
        const auto used = runOwner(c, "select 1 from auth.refresh_tokens where token = $1", {token});
        if (!used.rows.empty()) {
          return jsonReply(req, 400, authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"));
        }
        return jsonReply(req, 400,
                         authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"));
      }
      json session = sessionFor(c, *r.rows[0][0], token, *r.rows[0][1]);
      runOwner(c, "commit");
      return jsonReply(req, 200, session);
    }
    if (grant == "pkce") {
      // The verifier's SHA-256, base64url without padding, must be the challenge of the flow.
      unsigned char digest[32];
      const std::string verifier = text("code_verifier");
      SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
      const std::string challenge = base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), 32));
      auto r = runOwner(c, R"(delete from auth.flow_state where auth_code = $1 and auth_code <> ''
          and code_challenge = $2 and user_id is not null and created_at > now() - interval '10 minutes'
          returning user_id::text)",
                        {text("auth_code"), challenge});
      if (r.error || r.rows.empty()) {
        return jsonReply(req, 400, authError(400, "bad_code_verifier", "code challenge does not match previously saved code verifier"));
      }
      return jsonReply(req, 200, sessionFor(c, *r.rows[0][0], std::nullopt, std::nullopt));
    }
    return jsonReply(req, 400, authError(400, "unsupported_grant_type", "Unsupported grant type"));
  }

  if (path == "/auth/v1/user" && (method == http::verb::get || method == http::verb::put)) {
    const auto caller = bearer();
    if (!caller || caller->sub.empty()) {
      return jsonReply(req, 401, authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature"));
    }
    if (method == http::verb::put) {
      if (body.contains("data") && body["data"].is_object()) {
        runOwner(c, R"(update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now()
            where id = $1::uuid)",
                 {caller->sub, body["data"].dump()});
      }
      if (!text("password").empty()) {
        if (text("password").size() < 6) {
          return jsonReply(req, 422, authError(422, "weak_password", "Password should be at least 6 characters."));
        }
        runOwner(c, R"(update auth.users set encrypted_password = crypt($2, gen_salt('bf', 10)), updated_at = now()
            where id = $1::uuid)",
                 {caller->sub, text("password")});
      }
      if (!text("email").empty()) {
        auto r = runOwner(c, "update auth.users set email = lower($2), updated_at = now() where id = $1::uuid",
                          {caller->sub, text("email")});
        if (r.error && r.error->sqlState == "23505") {
          return jsonReply(req, 422,
                           authError(422, "email_exists", "A user with this email address has already been registered"));
        }
      }
    }
    const json user = userJson(c, caller->sub);
    if (user.is_null()) return jsonReply(req, 404, authError(404, "user_not_found", "User not found"));
    return jsonReply(req, 200, user);
  }

  if (path == "/auth/v1/logout" && method == http::verb::post) {
    const auto caller = bearer();
    if (!caller || caller->sub.empty()) {
      return jsonReply(req, 401, authError(401, "bad_jwt", "invalid JWT: unable to parse or verify signature"));
    }
    if (param("scope") == "local" && caller->claims.contains("session_id")) {
      runOwner(c, "update auth.refresh_tokens set revoked = true where session_id = $1::uuid",
               {caller->claims["session_id"].get<std::string>()});
    } else {
      runOwner(c, "update auth.refresh_tokens set revoked = true where user_id = $1::uuid", {caller->sub});
    }
    return reply(req, http::status::no_content, "");
  }

  if (path == "/auth/v1/recover" && method == http::verb::post) {
    const std::string token = randomHex(20);
    std::string redirect = text("redirect_to");
    if (redirect.empty()) redirect = param("redirect_to");
    auto recent = runOwner(c, R"(select 1 from auth.users where email = lower($1)
        and recovery_sent_at > now() - make_interval(secs => $2::int))",
                           {text("email"), std::to_string(kRecoveryMailSeconds)});
    if (!recent.error && !recent.rows.empty()) {
      return jsonReply(req, 429, authError(429, "over_email_send_rate_limit", "Email rate limit exceeded"));
    }
    auto r = runOwner(c, R"(update auth.users set recovery_token = $2, recovery_sent_at = now()
        where email = lower($1) returning email)",
                      {text("email"), token});
    if (!r.error && !r.rows.empty()) {
      const std::string link = config_.appUrl + "/auth/v1/verify?token=" + token + "&type=recovery" +
                               (redirect.empty() ? "" : "&redirect_to=" + redirect);
      runOwner(c, "insert into auth.outbox (kind, email, link) values ('recovery', $1, $2)", {*r.rows[0][0], link});
    }
    return jsonReply(req, 200, json::object());
  }

  if (path == "/auth/v1/verify" && method == http::verb::get) {
    const std::string type = param("type");
    const std::string token = param("token");
    const std::string redirect = param("redirect_to").empty() ? config_.appUrl : param("redirect_to");
    Rows r;
    if (type == "signup") {
      r = runOwner(c, R"(update auth.users set email_confirmed_at = now(), confirmation_token = null
          where confirmation_token = $1 and confirmation_token <> '' returning id::text)",
                   {token});
    } else if (type == "recovery") {
      r = runOwner(c, R"(update auth.users set recovery_token = null
          where recovery_token = $1 and recovery_token <> '' and recovery_sent_at > now() - interval '1 hour'
          returning id::text)",
                   {token});
    }
    if (r.error || r.rows.empty()) {
      return jsonReply(req, 403, authError(403, "otp_expired", "Email link is invalid or has expired"));
    }
    std::string location = redirect;
    if (type == "recovery") {
      const json s = sessionFor(c, *r.rows[0][0], std::nullopt, std::nullopt);
      location += "#access_token=" + s["access_token"].get<std::string>() + "&refresh_token=" +
                  s["refresh_token"].get<std::string>() + "&expires_in=" + std::to_string(config_.tokenSeconds) +
                  "&token_type=bearer&type=recovery";
    }
    Response res = reply(req, http::status::see_other, "");
    res.set(http::field::location, location);
    return res;
  }

  if (path == "/auth/v1/authorize" && method == http::verb::get) {
    const std::string provider = param("provider");
    if (config_.oauthProviderUrl.empty() || (provider != "google" && provider != "apple")) {
      return jsonReply(req, 400, authError(400, "validation_failed", "Unsupported provider: provider is not enabled"));
    }
    if (param("code_challenge").empty() || (param("code_challenge_method") != "s256" && param("code_challenge_method") != "S256")) {
      return jsonReply(req, 400, authError(400, "validation_failed", "PKCE flow requires code_challenge"));
    }
    auto r = runOwner(c, R"(insert into auth.flow_state (provider, code_challenge, redirect_to)
        values ($1, $2, $3) returning id::text)",
                      {provider, param("code_challenge"), param("redirect_to").empty() ? config_.appUrl : param("redirect_to")});
    if (r.error) return jsonReply(req, 500, authError(500, "unexpected_failure", "Could not start the flow"));
    Response res = reply(req, http::status::see_other, "");
    res.set(http::field::location, config_.oauthProviderUrl + "?provider=" + provider + "&state=" + *r.rows[0][0] +
                                       "&redirect_uri=" + config_.appUrl + "/auth/v1/callback");
    return res;
  }

  if (path == "/auth/v1/callback" && method == http::verb::get) {
    // The stand-in provider names the account by its address where a real one hands a code over.
    const std::string email = param("email");
    auto flow = runOwner(c, "select provider, redirect_to from auth.flow_state where id::text = $1 and user_id is null",
                         {param("state")});
    if (flow.error || flow.rows.empty() || email.find('@') == std::string::npos) {
      return jsonReply(req, 400, authError(400, "bad_oauth_state", "OAuth state is invalid or has expired"));
    }
    const std::string provider = *flow.rows[0][0];
    const std::string redirect = *flow.rows[0][1];
    auto user = runOwner(c, R"(insert into auth.users (email, email_confirmed_at, raw_app_meta_data)
        values (lower($1), now(), jsonb_build_object('provider', $2::text, 'providers', jsonb_build_array($2::text)))
        on conflict (email) do update set updated_at = now() returning id::text)",
                         {email, provider});
    if (user.error || user.rows.empty()) return jsonReply(req, 500, authError(500, "unexpected_failure", "Database error"));
    const std::string code = randomHex(20);
    runOwner(c, "update auth.flow_state set user_id = $2::uuid, auth_code = $3 where id::text = $1",
             {param("state"), *user.rows[0][0], code});
    Response res = reply(req, http::status::see_other, "");
    res.set(http::field::location, redirect + (redirect.find('?') == std::string::npos ? "?" : "&") + "code=" + code);
    return res;
  }

  const std::string adminPrefix = "/auth/v1/admin/users/";
  if (path.rfind(adminPrefix, 0) == 0 && method == http::verb::delete_) {
    const auto caller = bearer();
    if (!caller || caller->role != "service_role") {
      return jsonReply(req, 403, authError(403, "not_admin", "User not allowed"));
    }
    auto r = runOwner(c, "delete from auth.users where id::text = $1 returning id::text", {path.substr(adminPrefix.size())});
    if (r.error || r.rows.empty()) return jsonReply(req, 404, authError(404, "user_not_found", "User not found"));
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(config_.storage) / "avatars" / *r.rows[0][0], ec);
    return jsonReply(req, 200, json::object());
  }
  return jsonReply(req, 404, authError(404, "not_found", "Not found"));
}

// ---------------------------------------------------------------------------------------------
// Rows and procedures.

Response Server::handleRest(const Request& req, const Caller& caller, const std::string& path, const QueryParams& query) {
  const std::string rest = path.substr(std::string("/rest/v1/").size());
  const bool single = std::string(req[http::field::accept]).find("application/vnd.pgrst.object+json") != std::string::npos;
  const std::string prefer(req["Prefer"]);
  const bool representation = prefer.find("return=representation") != std::string::npos;
  const bool signedIn = caller.role != "anon";
  Statement st;
  bool isRpc = false;
  bool isWrite = false;
  std::string rpcName;
  try {
    if (rest.rfind("rpc/", 0) == 0) {
      if (req.method() != http::verb::post) throw RequestError(405, "PGRST101", "Only POST calls procedures here");
      isRpc = true;
      rpcName = rest.substr(4);
      st = buildRpcStatement(schema_, rpcName, req.body());
    } else {
      RowRequest r;
      r.method = std::string(req.method_string());
      r.table = rest;
      r.query = query;
      r.body = req.body();
      r.upsert = prefer.find("resolution=merge-duplicates") != std::string::npos;
      r.ignoreDuplicates = prefer.find("resolution=ignore-duplicates") != std::string::npos;
      r.readBack = representation || single;
      isWrite = r.method != "GET";
      st = buildRowStatement(schema_, r);
    }
  } catch (const RequestError& e) {
    return jsonReply(req, e.status, restError(e.code, e.what(), e.details, e.hint));
  }

  auto lease = pool_.acquire();
  std::optional<int> rowCount;
  const auto outcome = runAs(lease->get(), caller, st.sql, st.params, [&](const std::optional<std::string>& value) {
    if (!single || isRpc) return true;
    const json rows = value ? json::parse(*value) : json::array();
    rowCount = static_cast<int>(rows.size());
    return rows.size() == 1;
  });
  if (outcome.error) {
    const auto& e = *outcome.error;
    return jsonReply(req, statusOfSqlState(e.sqlState, signedIn), restError(e.sqlState, e.message, e.details, e.hint));
  }
  if (rowCount && *rowCount != 1) {
    return jsonReply(req, 406,
                     restError("PGRST116", "JSON object requested, multiple (or no) rows returned",
                               "The result contains " + std::to_string(*rowCount) + " rows"));
  }
  if (isRpc) {
    if (rpcName == "delete_user_account" && !caller.sub.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(config_.storage) / "avatars" / caller.sub, ec);
    }
    if (!outcome.value) return reply(req, http::status::no_content, "");
    return reply(req, http::status::ok, *outcome.value);
  }
  std::string body = outcome.value.value_or("[]");
  if (single) body = json::parse(body)[0].dump();
  if (isWrite && !representation) {
    return reply(req, req.method() == http::verb::post ? http::status::created : http::status::no_content, "");
  }
  return reply(req, req.method() == http::verb::post ? http::status::created : http::status::ok, body);
}

// ---------------------------------------------------------------------------------------------
// Storage: the avatars bucket on disk. A user writes only below a folder named by their id.

std::optional<std::string> sniffImage(const std::string& bytes) {
  auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xff\xd8\xff")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  if (bytes.size() >= 12 && starts("RIFF") && bytes.compare(8, 4, "WEBP") == 0) return "image/webp";
  return std::nullopt;
}

bool validSegment(const std::string& s) {
  if (s.empty() || s == "." || s == ".." || s.size() > 200) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
  });
}

Response storageError(const Request& req, int status, const std::string& error, const std::string& message) {
  return jsonReply(req, status, json{{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

Response Server::handleStorage(const Request& req, const Caller& caller, const std::string& path) {
  const bool isPublicRead = path.rfind("/storage/v1/object/public/", 0) == 0;
  std::string rest = path.substr(isPublicRead ? std::string("/storage/v1/object/public/").size()
                                              : std::string("/storage/v1/object/").size());
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const auto slash = rest.find('/', start);
    std::string seg = percentDecode(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start), false);
    if (!seg.empty()) segments.push_back(seg);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (segments.size() < 2 || segments[0] != "avatars") {
    return storageError(req, 404, "Bucket not found", "Bucket not found");
  }
  for (const auto& s : segments) {
    if (!validSegment(s)) return storageError(req, 400, "InvalidKey", "Invalid key");
  }
  std::filesystem::path file = std::filesystem::path(config_.storage);
  std::string key;
  for (const auto& s : segments) {
    file /= s;
    key += (key.empty() ? "" : "/") + s;
  }
  if (isPublicRead || req.method() == http::verb::get) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return storageError(req, 404, "not_found", "Object not found");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return reply(req, http::status::ok, bytes, sniffImage(bytes).value_or("application/octet-stream"));
  }
  if (req.method() != http::verb::post && req.method() != http::verb::put) {
    return storageError(req, 405, "method_not_allowed", "Method not allowed");
  }
  if (caller.role != "authenticated" || caller.sub.empty()) {
    return storageError(req, 403, "Unauthorized", "new row violates row-level security policy");
  }
  if (segments.size() < 3 || segments[1] != caller.sub) {
    return storageError(req, 403, "Unauthorized", "new row violates row-level security policy");
  }
  const std::string& bytes = req.body();
  if (bytes.size() > kMaxAvatarBytes) {
    return storageError(req, 413, "Payload too large", "The object exceeded the maximum allowed size");
  }
  std::string declared(req[http::field::content_type]);
  declared = declared.substr(0, declared.find(';'));
  const auto sniffed = sniffImage(bytes);
  // A generic type is judged by the bytes; a declared image type must match them.
  if (!sniffed || (declared != "application/octet-stream" && !declared.empty() && declared != *sniffed)) {
    return storageError(req, 415, "invalid_mime_type",
                        "mime type " + (declared.empty() ? std::string("unknown") : declared) + " is not supported");
  }
  const bool upsert = std::string(req["x-upsert"]) == "true";
  std::error_code ec;
  if (!upsert && std::filesystem::exists(file, ec)) {
    return storageError(req, 409, "Duplicate", "The resource already exists");
  }
  std::filesystem::create_directories(file.parent_path(), ec);
  const auto tmp = file.string() + ".part" + randomHex(4);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return storageError(req, 500, "internal", "Could not store the object");
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) return storageError(req, 500, "internal", "Could not store the object");
  return jsonReply(req, 200, json{{"Key", key}, {"Id", randomHex(16)}});
}

// ---------------------------------------------------------------------------------------------

Response Server::handle(const Request& req, const std::string& path, const QueryParams& query) {
  if (path == "/health") return jsonReply(req, 200, json{{"status", "ok"}});
  // Pages that a browser opens: they carry no key.
  if (path.rfind("/auth/v1/verify", 0) == 0 || path == "/auth/v1/authorize" || path == "/auth/v1/callback") {
    return handleAuth(req, path, query);
  }
  std::string apikey(req["apikey"]);
  for (const auto& [k, v] : query) {
    if (apikey.empty() && k == "apikey") apikey = v;
  }
  std::string failure;
  bool expired = false;
  if (apikey.empty() || !callerOf(apikey, failure, expired)) {
    return jsonReply(req, 401, json{{"message", "Invalid API key"}, {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
  }
  if (path.rfind("/auth/v1/", 0) == 0) return handleAuth(req, path, query);

  std::string token(req[http::field::authorization]);
  if (token.rfind("Bearer ", 0) == 0) token = token.substr(7);
  if (token.empty()) token = apikey;
  const auto caller = callerOf(token, failure, expired);
  if (!caller) {
    if (path.rfind("/storage/", 0) == 0) return storageError(req, 400, "InvalidJWT", expired ? "jwt expired" : failure);
    return jsonReply(req, 401, restError(expired ? "PGRST303" : "PGRST301", expired ? "JWT expired" : "JWT invalid"));
  }
  if (path.rfind("/rest/v1/", 0) == 0) return handleRest(req, *caller, path, query);
  if (path.rfind("/storage/v1/object/", 0) == 0) return handleStorage(req, *caller, path);
  if (path.rfind("/functions/v1/", 0) == 0) {
    const std::string name = path.substr(std::string("/functions/v1/").size());
    return jsonReply(req, 503,
                     json{{"error", "function_not_configured"},
                          {"message", "The edge function \"" + name +
                                          "\" is not configured on the development backend: no AI provider is set up"}});
  }
  return jsonReply(req, 404, json{{"message", "Not found"}});
}

void Server::serveConnection(tcp::socket socket) {
  beast::flat_buffer buffer;
  beast::error_code ec;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBody);
    parser.header_limit(32 * 1024);
    http::read(socket, buffer, parser, ec);
    if (ec == http::error::body_limit) {
      Request head;
      head.version(11);
      Response res = jsonReply(head, 413, restError("PGRST413", "Payload too large"));
      res.keep_alive(false);
      http::write(socket, res, ec);
      break;
    }
    if (ec) break;
    Request req = parser.release();
    const std::string target(req.target());
    const auto q = target.find('?');
    const std::string path = percentDecode(target.substr(0, q), false);
    const QueryParams query = q == std::string::npos ? QueryParams{} : parseQuery(std::string_view(target).substr(q + 1));
    if (websocket::is_upgrade(req)) {
      if (path != "/realtime/v1/websocket") break;
      auto session = std::make_shared<RealtimeSession>(*this, std::move(socket));
      addRealtime(session);
      session->start(std::move(req));
      return;
    }
    const auto started = std::chrono::steady_clock::now();
    Response res;
    try {
      res = handle(req, path, query);
    } catch (const std::exception& e) {
      res = jsonReply(req, 500, restError("XX000", "Internal server error"));
      logLine(std::string("internal error: ") + e.what());
    }
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    // The path only: queries carry filter values and the headers carry tokens.
    logLine(std::string(req.method_string()) + " " + path + " " + std::to_string(res.result_int()) + " " +
            std::to_string(ms) + "us");
    http::write(socket, res, ec);
    if (ec || !res.keep_alive()) break;
  }
  socket.shutdown(tcp::socket::shutdown_send, ec);
}

// ---------------------------------------------------------------------------------------------
// Realtime.

void RealtimeSession::start(Request request) {
  ws_.read_message_max(kMaxRealtimeMessage);
  const std::string target(request.target());
  const auto q = target.find('?');
  const QueryParams query = q == std::string::npos ? QueryParams{} : parseQuery(std::string_view(target).substr(q + 1));
  std::string apikey;
  for (const auto& [k, v] : query) {
    if (k == "apikey") apikey = v;
  }
  std::string failure;
  bool expired = false;
  if (!server_.callerOf(apikey, failure, expired)) {
    beast::error_code ec;
    Response res = jsonReply(request, 401, json{{"message", "Invalid API key"}});
    res.keep_alive(false);
    http::write(ws_.next_layer(), res, ec);
    return;
  }
  asio::post(ws_.get_executor(), [self = shared_from_this(), request = std::move(request)]() mutable {
    auto req = std::make_shared<Request>(std::move(request));
    self->ws_.async_accept(*req, [self, req](beast::error_code ec) {
      if (!ec) self->readNext();
    });
  });
}

void RealtimeSession::readNext() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;
    const std::string text = beast::buffers_to_string(self->buffer_.data());
    self->buffer_.consume(self->buffer_.size());
    self->onMessage(text);
    self->readNext();
  });
}

void RealtimeSession::onMessage(const std::string& text) {
  json m;
  try {
    m = json::parse(text);
  } catch (const std::exception&) {
    return;
  }
  if (!m.is_object()) return;
  const std::string topic = m.value("topic", "");
  const std::string event = m.value("event", "");
  const json ref = m.value("ref", json());
  const json joinRef = m.value("join_ref", json());
  const json payload = m.value("payload", json::object());
  if (topic == "phoenix" && event == "heartbeat") {
    push("phoenix", "phx_reply", json{{"status", "ok"}, {"response", json::object()}}, ref);
    return;
  }
  if (event == "phx_join") {
    const std::string token = payload.is_object() ? payload.value("access_token", "") : "";
    std::string failure;
    bool expired = false;
    const auto caller = server_.callerOf(token, failure, expired);
    if (!caller) {
      push(topic, "phx_reply",
           json{{"status", "error"}, {"response", {{"reason", "InvalidJWTToken: " + failure}}}}, ref, joinRef);
      return;
    }
    json changes = json::array();
    std::string table;
    if (payload.contains("config") && payload["config"].contains("postgres_changes")) {
      for (const auto& c : payload["config"]["postgres_changes"]) {
        table = c.value("table", "");
        changes.push_back(json{{"id", std::hash<std::string>{}(topic + table) % 100000000},
                               {"event", c.value("event", "*")},
                               {"schema", c.value("schema", "public")},
                               {"table", table}});
      }
    }
    if (!table.empty() && !server_.schema_.tables.count(table)) {
      push(topic, "phx_reply", json{{"status", "error"}, {"response", {{"reason", "Unknown table " + table}}}}, ref, joinRef);
      return;
    }
    {
      std::lock_guard lock(mutex_);
      channels_[topic] = Channel{table, joinRef.is_string() ? joinRef.get<std::string>() : "", *caller};
    }
    push(topic, "phx_reply", json{{"status", "ok"}, {"response", {{"postgres_changes", changes}}}}, ref, joinRef);
    return;
  }
  if (event == "access_token") {
    std::string failure;
    bool expired = false;
    const auto caller = server_.callerOf(payload.value("access_token", ""), failure, expired);
    std::lock_guard lock(mutex_);
    const auto it = channels_.find(topic);
    if (it == channels_.end()) return;
    if (caller) {
      it->second.caller = *caller;
    } else {
      channels_.erase(it);
      push(topic, "system", json{{"status", "error"}, {"message", "InvalidJWTToken: " + failure}}, json(), joinRef);
    }
    return;
  }
  if (event == "phx_leave") {
    {
      std::lock_guard lock(mutex_);
      channels_.erase(topic);
    }
    push(topic, "phx_reply", json{{"status", "ok"}, {"response", json::object()}}, ref, joinRef);
    push(topic, "phx_close", json::object(), ref, joinRef);
  }
}

// Reads change announcements and passes each to every channel of its table whose caller may see
// the row: the row is read again with that caller's rights.
void Server::listen() {
  PGconn* conn = PQconnectdb(pool_.conninfo().c_str());
  Result(PQexec(conn, "listen zedevid_changes"));
  while (!stopping_) {
    if (PQstatus(conn) != CONNECTION_OK) {
      PQreset(conn);
      Result(PQexec(conn, "listen zedevid_changes"));
    }
    const int fd = PQsocket(conn);
    fd_set set;
    FD_ZERO(&set);
    if (fd >= 0) FD_SET(fd, &set);
    timeval timeout{0, 200000};
    select(fd + 1, &set, nullptr, nullptr, &timeout);
    PQconsumeInput(conn);
    while (PGnotify* n = PQnotifies(conn)) {
      json change;
      try {
        change = json::parse(n->extra);
      } catch (const std::exception&) {
      }
      PQfreemem(n);
      if (!change.is_object()) continue;
      const std::string table = change.value("table", "");
      const std::string type = change.value("type", "");
      const json key = change.value("key", json::object());
      std::vector<std::shared_ptr<RealtimeSession>> sessions;
      {
        std::lock_guard lock(realtimeMutex_);
        for (const auto& w : realtime_) {
          if (auto s = w.lock()) sessions.push_back(s);
        }
      }
      for (const auto& s : sessions) {
        for (const auto& [topic, caller] : s->channelsOf(table)) {
          json record = json::object();
          json old = json::object();
          if (type == "DELETE") {
            const std::string owner = change.value("owner", "");
            if (!owner.empty() && owner != caller.sub && caller.role != "service_role") continue;
            old = key;
          } else {
            std::string sql = "select row_to_json(t) from public." + quoteName(table) + " t where ";
            std::vector<std::string> params;
            for (const auto& [column, value] : key.items()) {
              sql += (params.empty() ? "" : " and ") + std::string("t.") + quoteName(column) + "::text = $" +
                     std::to_string(params.size() + 1);
              params.push_back(value.is_string() ? value.get<std::string>() : value.dump());
            }
            auto lease = pool_.acquire();
            const auto row = runAs(lease->get(), caller, sql, params);
            if (row.error || !row.value) continue;
            record = json::parse(*row.value);
            if (type == "UPDATE") old = key;
          }
          json data{{"schema", "public"},
                    {"table", table},
                    {"commit_timestamp", change.value("commit_timestamp", json())},
                    {"type", type},
                    {"record", record},
                    {"old_record", old},
                    {"columns", json::array()},
                    {"errors", json()}};
          json message{{"topic", topic},
                       {"event", "postgres_changes"},
                       {"payload", {{"ids", json::array()}, {"data", data}}},
                       {"ref", json()}};
          s->send(message.dump());
        }
      }
    }
  }
  PQfinish(conn);
}

int Server::run() {
  const auto address = asio::ip::make_address(config_.host);
  if (!address.is_loopback() && !config_.allowRemote) {
    logLine("refusing to listen on " + config_.host + ": not a loopback address (pass --allow-remote to permit it)");
    return 2;
  }
  loadSchema();
  tcp::acceptor acceptor(ioc_, tcp::endpoint(address, config_.port));
  config_.port = acceptor.local_endpoint().port();
  // Links point at the port actually bound (a free one when asked for port 0).
  if (config_.appUrl.empty()) config_.appUrl = "http://" + config_.host + ":" + std::to_string(config_.port);
  writeKeys();
  auto work = asio::make_work_guard(ioc_);
  std::thread io([this] { ioc_.run(); });
  std::thread listener([this] { listen(); });
  logLine("listening on http://" + config_.host + ":" + std::to_string(acceptor.local_endpoint().port()) +
          (config_.confirmEmail ? " (sign-up needs e-mail confirmation)" : " (sign-up confirms at once)"));
  for (;;) {
    beast::error_code ec;
    tcp::socket socket(ioc_);
    acceptor.accept(socket, ec);
    if (ec) continue;
    if (connections_ >= kMaxConnections) {
      socket.close(ec);
      continue;
    }
    ++connections_;
    std::thread([this, s = std::move(socket)]() mutable {
      serveConnection(std::move(s));
      --connections_;
    }).detach();
  }
}

}  // namespace
}  // namespace zedevid::backend

int main(int argc, char** argv) {
  using zedevid::backend::Config;
  Config config;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "missing value after " << a << "\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--host") config.host = next();
    else if (a == "--port") config.port = static_cast<unsigned short>(std::stoi(next()));
    else if (a == "--db") config.db = next();
    else if (a == "--storage") config.storage = next();
    else if (a == "--keys") config.keysPath = next();
    else if (a == "--app-url") config.appUrl = next();
    else if (a == "--token-seconds") config.tokenSeconds = std::stoll(next());
    else if (a == "--confirm-email") config.confirmEmail = true;
    else if (a == "--oauth-provider-url") config.oauthProviderUrl = next();
    else if (a == "--allow-remote") config.allowRemote = true;
    else {
      std::cerr << "unknown option " << a << "\n";
      return 2;
    }
  }
  // The secret comes from the environment so that it never shows in the process list.
  if (const char* secret = std::getenv("ZEDEVID_JWT_SECRET")) config.secret = secret;
  if (config.secret.size() < 32) {
    std::cerr << "ZEDEVID_JWT_SECRET must hold at least 32 characters\n";
    return 2;
  }
  if (config.db.empty() || config.storage.empty()) {
    std::cerr << "usage: zedevid_backend_server --db CONNINFO --storage DIR [--port N] [--keys FILE] [--app-url URL]\n";
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  try {
    zedevid::backend::Server server(config);
    return server.run();
  } catch (const std::exception& e) {
    std::cerr << "backend server failed: " << e.what() << "\n";
    return 1;
  }
}
