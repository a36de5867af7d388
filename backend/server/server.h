#pragma once

// The development backend server: on loopback, it speaks the hosted backend's row, auth, storage,
// realtime and edge-function interfaces over a local PostgreSQL. Every row request runs in its
// own transaction as the caller's role with the caller's token claims, so the database's row
// rules decide what each user may read and write.
//
// One file per interface: auth.cpp, rows.cpp, storage.cpp, realtime.cpp; server.cpp holds the
// listener, the routing and the schema; http_util.cpp the small HTTP and JSON helpers.

// Boost.Asio 1.74 uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "jwt.h"
#include "multipart.h"
#include "password_hasher.h"
#include "realtime_bindings.h"
#include "rest_sql.h"
#include "strategy_chat.h"

namespace zedevid::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using nlohmann::json;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

inline constexpr std::size_t kMaxBody = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxAvatarBytes = 2 * 1024 * 1024;
// Open connections (requests and realtime sockets), in all and from one address, unless the server's
// options say otherwise. Every client on this machine shares the loopback address: a dozen program
// windows (each with its streams, realtime socket and kept-alive requests) passed 128. At either cap
// the oldest connection still waiting for a request header is closed to make room.
inline constexpr std::size_t kMaxConnections = 2048;
inline constexpr std::size_t kMaxConnectionsPerAddress = 1024;
// A connection's request header must be complete within this many seconds of the connection (or,
// on a kept-alive one, of the request's first byte).
inline constexpr int kRequestHeaderSeconds = 5;
inline constexpr std::size_t kMaxRealtimeMessage = 64 * 1024;
inline constexpr std::size_t kMaxChannelsPerSocket = 100;
inline constexpr std::size_t kMaxChannelsPerUser = 500;
// Messages waiting for one realtime socket before it is closed as not reading.
inline constexpr std::size_t kMaxRealtimeOutbox = 2000;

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
  std::size_t maxConnections = kMaxConnections;
  std::size_t maxConnectionsPerAddress = kMaxConnectionsPerAddress;
  // The file that holds the key of the stored broker and AI keys (hex, mode 0600); empty: none, and
  // storing a credential fails.
  std::string vaultKeyPath;
  // The AI providers the "strategy-chat" function forwards to.
  AiSettings ai = AiSettings::defaults();
};

// Refused sign-ins of one address within the window before the next one is refused outright.
inline constexpr std::size_t kMaxFailedSignIns = 5;
inline constexpr std::int64_t kSignInWindowSeconds = 300;
// One recovery mail per address in this many seconds.
inline constexpr int kRecoveryMailSeconds = 60;

std::int64_t nowSeconds();
std::string randomHex(std::size_t bytes);
// SHA-256 of `text`, as lowercase hex.
std::string sha256Hex(std::string_view text);
void logLine(const std::string& line);
std::string percentDecode(std::string_view text, bool plusIsSpace);
QueryParams parseQuery(std::string_view query);
Response reply(const Request& req, http::status status, const std::string& body,
               const std::string& type = "application/json; charset=utf-8");
// The body as JSON; text that is not UTF-8 (a client's bytes echoed in a message) is replaced.
Response jsonReply(const Request& req, int status, const json& body);
// HTTP status of a database error, as the hosted row interface gives it.
int statusOfSqlState(const std::string& state, bool signedIn);
json restError(const std::string& code, const std::string& message, const std::string& details = {},
               const std::string& hint = {});
json authError(int status, const std::string& errorCode, const std::string& message);
Response storageError(const Request& req, int status, const std::string& error, const std::string& message);
// Writes a whole reply to a non-blocking socket within a bounded time; false when it could not.
bool writeReply(tcp::socket& socket, const Response& res);
// `text` with control characters and backslashes written as \xNN, for one log line.
std::string escapeForLog(std::string_view text);

class Server;

// A connection's place among the server's open connections. While it waits for a request header it
// may be closed by the server to make room for a new one.
class ConnectionSlot {
 public:
  virtual ~ConnectionSlot() = default;
  // Whether the connection now waits for a request header (and may be closed for room) or not.
  virtual void setWaiting(bool waiting) = 0;
};

// One realtime socket: channels joined on it, each bound to a table and the token it joined with.
class RealtimeSession : public std::enable_shared_from_this<RealtimeSession> {
 public:
  // The caller a channel joined as, with the text that tells callers apart (role and claims):
  // made once at join, shared by every change routed to the channel.
  struct ChannelCaller : Caller {
    explicit ChannelCaller(const Caller& c) : Caller(c), key(c.role + "\n" + c.claims.dump()) {}
    std::string key;
  };
  struct Channel {
    std::vector<ChangeBinding> bindings;
    std::string joinRef;
    std::shared_ptr<const ChannelCaller> caller;
    std::optional<std::int64_t> expiresAt;  // the token's expiry: the channel closes then
  };
  // A channel with bindings of one table, as the listener routes a change of that table.
  struct TableChannel {
    std::string topic;
    std::shared_ptr<const ChannelCaller> caller;
    std::vector<ChangeBinding> bindings;  // those of the table only
  };

  // `slot` holds the socket's place among the server's connections while the session lives.
  RealtimeSession(Server& server, tcp::socket socket, std::shared_ptr<ConnectionSlot> slot)
      : server_(server), ws_(std::move(socket)), slot_(std::move(slot)) {}
  ~RealtimeSession();
  RealtimeSession(const RealtimeSession&) = delete;
  RealtimeSession& operator=(const RealtimeSession&) = delete;

  void start(Request request);
  void send(std::string text);
  // Several messages in order, handed to the socket at once.
  void sendAll(std::vector<std::string> texts);
  // A snapshot of the channels with bindings of `table`; channels whose token has expired are closed
  // on the way.
  std::vector<TableChannel> channelsOf(const std::string& table);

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
  void closeExpired(const std::string& topic, const std::string& joinRef);
  void push(const std::string& topic, const std::string& event, const json& payload, const json& ref,
            const json& joinRef = json()) {
    json m{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
    if (!joinRef.is_null()) m["join_ref"] = joinRef;
    // What a client sent may come back in a reply: bytes that are not UTF-8 are replaced.
    send(m.dump(-1, ' ', false, json::error_handler_t::replace));
  }

  Server& server_;
  websocket::stream<tcp::socket> ws_;
  std::shared_ptr<ConnectionSlot> slot_;
  std::string apikey_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;  // on the socket's strand only
  bool closing_ = false;
  std::mutex mutex_;
  std::map<std::string, Channel> channels_;
};

// One auth request as its endpoint sees it: the parsed body and the query.
struct AuthCall {
  const Request& req;
  const std::string& path;
  const QueryParams& query;
  Pool& pool;
  std::unique_ptr<Pool::Lease> lease;
  PGconn* conn;
  json body;

  // A string field of the body; empty when absent or not a string.
  std::string text(const char* key) const;
  // A query parameter; empty when absent.
  std::string param(const std::string& key) const;
  // Gives the connection back while `work` runs (password hashing) and takes one again after, so that
  // a burst of sign-ins does not hold every connection the row requests need.
  template <typename Work>
  auto withoutConnection(Work work) {
    lease.reset();
    conn = nullptr;
    struct Retake {
      AuthCall& call;
      ~Retake() {
        call.lease = call.pool.acquire();
        call.conn = call.lease->get();
      }
    } retake{*this};
    return work();
  }
};

class Server {
 public:
  explicit Server(Config config) : config_(std::move(config)), pool_(config_.db, 8) {}

  Config& config() { return config_; }
  Pool& pool() { return pool_; }

  void loadSchema();
  void writeKeys();
  int run();

  // The caller of a token: absent with the failure reply when the token is refused.
  std::optional<Caller> callerOf(const std::string& token, std::string& failure, bool& expired) const;

  // The sessions with a channel on a table, as a change of that table looks for them: its work is
  // that of the sessions that watch the table, not of every socket.
  void watchTable(const std::string& table, const std::shared_ptr<RealtimeSession>& s) {
    std::lock_guard lock(realtimeMutex_);
    watchers_[table][s.get()] = s;
  }
  void forgetSession(const RealtimeSession* s) {
    std::lock_guard lock(realtimeMutex_);
    for (auto it = watchers_.begin(); it != watchers_.end();) {
      it->second.erase(s);
      it = it->second.empty() ? watchers_.erase(it) : std::next(it);
    }
  }

 private:
  using AuthEndpoint = Response (Server::*)(AuthCall& call);
  struct AuthRoute {
    http::verb method;
    std::string_view path;
    bool prefix;  // the path is a prefix (the rest names the object)
    AuthEndpoint endpoint;
  };
  static const std::vector<AuthRoute>& authRoutes();

  // A place among the open connections for `socket` from `address`; when the caps are reached, the
  // oldest connection waiting for a request header is closed for it. Null when none can be freed.
  std::shared_ptr<ConnectionSlot> takeConnectionSlot(const std::string& address, int socket);
  void serveConnection(tcp::socket socket, std::shared_ptr<ConnectionSlot> slot);
  // Gives up one place of `address` (slotsMutex_ held).
  void releasePlace(const std::string& address);
  // Reads the key file and hands the key to the database connections (adopting it on the way).
  void loadVaultKey();
  Response handle(const Request& req, const std::string& path, const QueryParams& query);
  Response handleRest(const Request& req, const Caller& caller, const std::string& path, const QueryParams& query);
  Response handleAuth(const Request& req, const std::string& path, const QueryParams& query);
  Response handleStorage(const Request& req, const Caller& caller, const std::string& path);
  Response handleFunction(const Request& req, const Caller& caller, const std::string& name);

  // Auth endpoints, one per route of authRoutes().
  Response authSignUp(AuthCall& call);
  Response authToken(AuthCall& call);
  Response authPasswordGrant(AuthCall& call);
  Response authRefreshGrant(AuthCall& call);
  Response authPkceGrant(AuthCall& call);
  Response authUser(AuthCall& call);
  Response authLogout(AuthCall& call);
  Response authRecover(AuthCall& call);
  Response authVerify(AuthCall& call);
  Response authAuthorize(AuthCall& call);
  Response authCallback(AuthCall& call);
  Response authAdminDeleteUser(AuthCall& call);
  // The caller of the request's bearer token.
  std::optional<Caller> bearerOf(const Request& req) const;

  // A new session of `userId`; `method` is how it was proven ("password", "recovery", ...).
  json sessionFor(PGconn* conn, const std::string& userId, const std::optional<std::string>& parent,
                  const std::optional<std::string>& sessionId, const std::string& method = "password");
  bool isRecoverySession(const Caller& caller) const;
  // Where a redirect may lead: the links of mails (recovery, confirmation) and the OAuth sign-in,
  // whose program listens on a loopback port of its own.
  enum class RedirectUse { emailLink, oauthListener };
  // `wanted` when it is the program's address or its link scheme (or, for the OAuth sign-in, a
  // loopback page); else the program's address.
  std::string allowedRedirect(const std::string& wanted, RedirectUse use) const;
  void noteFailedSignIn(const std::string& address, std::int64_t now);
  json userJson(PGconn* conn, const std::string& userId);
  void listen();
  // Passes one change announcement to the channels that may see it.
  void announce(const std::string& text);
  bool seesDeletion(const std::string& table, const std::optional<std::string>& owner, bool published,
                    const Caller& caller) const;
  // Why the filter values of `bindings` cannot be read as their columns' types; none when they can.
  std::optional<std::string> filterValueProblem(const Caller& caller, const std::vector<ChangeBinding>& bindings);
  // Channels per user across all sockets; false when the user holds the most allowed.
  bool claimUserChannel(const std::string& sub);
  void releaseUserChannel(const std::string& sub);
  std::optional<std::int64_t> expiryOf(const Caller& caller) const;

  Config config_;
  Pool pool_;
  PasswordHasher hasher_;
  std::atomic<std::int64_t> lastBindingId_{0};
  Schema schema_;
  std::string anonKey_, serviceKey_;
  asio::io_context ioc_;
  std::atomic<bool> stopping_{false};
  struct OpenConnection {
    std::string address;
    int socket = -1;
    bool waiting = true;
    bool served = false;             // it has sent a whole request header
    std::uint64_t waitingSince = 0;  // a sequence number: the smallest waited longest
  };
  class Slot;
  std::mutex slotsMutex_;
  std::size_t connections_ = 0;
  std::uint64_t lastConnectionId_ = 0;
  std::uint64_t waitSequence_ = 0;
  std::map<std::uint64_t, OpenConnection> open_;
  std::map<std::string, std::size_t> connectionsByAddress_;
  // Per table, the roles whose read rule admits every row (they see owner-less deletions).
  std::map<std::string, std::set<std::string>> openReaders_;
  std::mutex channelCountMutex_;
  std::map<std::string, std::size_t> channelsByUser_;
  std::mutex realtimeMutex_;
  std::map<std::string, std::map<const RealtimeSession*, std::weak_ptr<RealtimeSession>>> watchers_;
  // Refused password sign-ins per address, as seconds; too many in a short while are refused.
  std::mutex attemptsMutex_;
  std::map<std::string, std::deque<std::int64_t>> failedSignIns_;

  friend class RealtimeSession;
};

}  // namespace zedevid::backend
