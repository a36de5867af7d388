#pragma once

// The client of the hosted backend: REST rows and remote procedures, edge functions, file storage,
// the authentication session and realtime table streams. It owns the network thread; every
// completion runs on the event loop it was given, which must outlive it.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>
#include "domain/core/event_loop.h"
#include "domain/services/http_transport.h"
#include "domain/services/outcome.h"
#include "domain/services/postgrest_request.h"

namespace zedevid {

class NetworkThread;
class HttpTransport;
class RealtimeClient;

struct SupabaseClientOptions {
  std::string url;      // the project address, "https://<project>.example.co"
  std::string anonKey;  // the public key
  // The realtime address; by default the project address with ws(s) and "/realtime/v1/websocket".
  std::optional<std::string> realtimeUrl;
  Duration connectTimeout = seconds(10);
  Duration requestTimeout = seconds(30);
  Duration realtimeHeartbeat = seconds(25);
  Duration realtimeJoinTimeout = seconds(10);
  std::optional<std::string> caFile;
};

struct AuthUser {
  std::string id;
  std::optional<std::string> email;
  Json raw;  // the user object as the backend sent it
};

struct AuthSession {
  std::string accessToken;
  std::string refreshToken;
  std::string tokenType = "bearer";
  std::optional<DateTime> expiresAt;
  AuthUser user;

  bool isExpired(DateTime now) const { return expiresAt && !now.isBefore(*expiresAt); }
  // From the token endpoint's reply; an expiry given only as seconds from now counts from `now`.
  static AuthSession fromJson(const Json& json, DateTime now);
  // The token endpoint's shape with an absolute "expires_at", which `fromJson` reads back unchanged.
  Json toJson() const;
};

// The reply of a sign-up: a session when the backend confirms at once; only the user when it waits
// for the address to be confirmed.
struct SignUpResponse {
  std::optional<AuthSession> session;
  std::optional<AuthUser> user;
};

struct FunctionResponse {
  int status = 0;
  Json data;  // the decoded JSON reply, or the reply text
};

struct TableStreamOptions {
  std::string table;
  std::vector<std::string> primaryKey;
  std::optional<std::pair<std::string, bool>> order;  // column, ascending
  std::optional<std::int64_t> limit;
  // Applied by the backend, to the first fetch and to the changes: the order and the limit then
  // count only the matching rows.
  std::optional<std::pair<std::string, Json>> equals;
};

struct TableStreamEvents {
  // The whole current row list, after the first fetch and after every change.
  std::function<void(const std::vector<Json>& rows)> onRows;
  std::function<void(std::exception_ptr)> onError;
  std::function<void()> onDone;
};

// A running table stream; destroying it cancels it.
class TableStream {
 public:
  struct State;
  explicit TableStream(std::shared_ptr<State> state) : state_(std::move(state)) {}
  ~TableStream() { cancel(); }
  TableStream(const TableStream&) = delete;
  TableStream& operator=(const TableStream&) = delete;
  void cancel();

 private:
  std::shared_ptr<State> state_;
};

class SupabaseClient {
 public:
  SupabaseClient(EventLoop& loop, SupabaseClientOptions options);
  ~SupabaseClient();
  SupabaseClient(const SupabaseClient&) = delete;
  SupabaseClient& operator=(const SupabaseClient&) = delete;

  EventLoop& eventLoop() const { return loop_; }
  const SupabaseClientOptions& options() const { return options_; }

  // Runs a REST request: the decoded reply (a list of rows, one row, a scalar, or null), or a
  // `BackendException`.
  void execute(const PostgrestRequest& request, std::function<void(Outcome<Json>)> done);
  // `timeout`: for a function that waits on a slow service of its own; the client's otherwise.
  // `via`: a function that calls an outside service goes through the caller's requester (the
  // window's HTTP client, with its interceptors and breaker) rather than this client's transport.
  void invokeFunction(const std::string& name, const Json& body, std::function<void(Outcome<FunctionResponse>)> done,
                      std::optional<Duration> timeout = std::nullopt, HttpRequester* via = nullptr);
  // Stores `bytes` at `path` in `bucket`; completes with the key the storage service gives the file.
  void uploadBinary(const std::string& bucket, const std::string& path, std::string bytes,
                    std::function<void(Outcome<std::string>)> done,
                    const std::string& contentType = "application/octet-stream");
  // The bytes stored at `path` in `bucket`; a missing object fails with the storage service's error.
  void downloadBinary(const std::string& bucket, const std::string& path, std::function<void(Outcome<std::string>)> done);

  std::optional<AuthSession> currentSession() const { return session_; }
  std::optional<AuthUser> currentUser() const;
  // Installs a session (after sign-in) and pushes its token to the realtime channels.
  void setSession(AuthSession session);
  void clearSession();
  // Told of every change of the session (installed, refreshed, its user updated, cleared: null),
  // so that the program can keep it between runs.
  void setSessionObserver(std::function<void(const AuthSession*)> observer) { sessionObserver_ = std::move(observer); }
  // Signs in with e-mail and password and installs the session; a refused sign-in fails with the
  // server's auth error.
  void signInWithPassword(const std::string& email, const std::string& password,
                          std::function<void(Outcome<AuthSession>)> done);
  // Creates an account with user metadata `data`; installs the session when the reply has one.
  void signUp(const std::string& email, const std::string& password, const Json& data,
              std::function<void(Outcome<SignUpResponse>)> done);
  // Asks the backend to mail a recovery link; `redirectTo` empty means the backend's default.
  void recoverPassword(const std::string& email, const std::string& redirectTo,
                       std::function<void(Outcome<bool>)> done);
  // Changes the signed-in user ("password", "data", "email") and answers the new user record.
  void updateUser(const Json& attributes, std::function<void(Outcome<AuthUser>)> done);
  // Ends the session at the backend. The local session goes first, whatever the backend answers.
  void signOut(std::function<void(Outcome<bool>)> done);
  // Installs the session of a link's tokens after reading its user from the backend.
  void setSessionFromTokens(const std::string& accessToken, const std::string& refreshToken,
                            std::optional<std::int64_t> expiresIn, std::function<void(Outcome<AuthSession>)> done);
  // Follows a confirmation or recovery link of this backend's mail ("<url>/auth/v1/verify?..."), but
  // not its redirect: answers the address the backend sends the browser on to (for a recovery link
  // it carries the session). A link to any other address is refused unsent.
  void followVerifyLink(const std::string& link, std::function<void(Outcome<std::string>)> done);
  // Trades an authorisation code and its verifier (PKCE) for a session, and installs it.
  void exchangeCodeForSession(const std::string& code, const std::string& verifier,
                              std::function<void(Outcome<AuthSession>)> done);
  // Exchanges the refresh token for a new session; concurrent calls share one request.
  void refreshSession(std::function<void(Outcome<AuthSession>)> done);

  std::unique_ptr<TableStream> streamTable(TableStreamOptions options, TableStreamEvents events);

  // Fails everything in flight and everything later with "Client is already closed".
  void close();
  bool isClosed() const { return closed_; }

 private:
  static std::optional<std::string> storageObjectPath(const std::string& bucket, const std::string& path);
  HttpRequest baseRequest(const std::string& method, const std::string& path) const;
  std::string bearerToken() const;
  void finishRefresh(Outcome<AuthSession> outcome);
  // Sends an auth request and hands its decoded body on; an error reply becomes the auth failure.
  void sendAuth(HttpRequest request, std::function<void(Outcome<Json> body, int status)> done);
  // `userChangesAtSend`: for a refresh, the count of user updates when it was sent; a user updated
  // while it was on the way is kept instead of the reply's older copy.
  void requestSession(const std::string& grant, const Json& body, std::function<void(Outcome<AuthSession>)> done,
                      std::optional<std::uint64_t> userChangesAtSend = std::nullopt);

  EventLoop& loop_;
  SupabaseClientOptions options_;
  std::unique_ptr<NetworkThread> network_;
  std::unique_ptr<HttpTransport> http_;
  std::unique_ptr<RealtimeClient> realtime_;
  void sessionChanged();

  std::optional<AuthSession> session_;
  std::function<void(const AuthSession*)> sessionObserver_;
  std::vector<std::function<void(Outcome<AuthSession>)>> refreshWaiters_;
  std::uint64_t userChanges_ = 0;
  bool closed_ = false;
  std::shared_ptr<int> alive_;

  friend struct TableStream::State;
};

}  // namespace zedevid
