// The listener, the routing of requests to the interfaces, the schema the row interface checks
// names against, and the keys the server signs.
#include <poll.h>
#include <sys/socket.h>

#include <sstream>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server.h"

namespace zedevid::backend {

// Reads the catalog into a local Schema and moves it into schema_ only after the last of its
// queries, so an exception on the way leaves the previous schema in place. run() calls it after
// loadVaultKey() and before the port opens.
void Server::loadSchema() {
  auto lease = pool_.acquire();
  PGconn* c = lease->get();
  Schema s;
  // Ordinary tables, views and partitioned tables, whose columns arrive in their declared order.
  // attnum > 0 leaves out PostgreSQL's system columns, and a dropped column keeps a row in
  // pg_attribute that must be skipped.
  auto cols = runOwner(c, R"(select c.relname, a.attname, format_type(a.atttypid, a.atttypmod)
      from pg_attribute a join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace
      where n.nspname = 'public' and c.relkind in ('r', 'v', 'p') and a.attnum > 0 and not a.attisdropped
      order by c.relname, a.attnum)");
  if (cols.error) throw std::runtime_error("cannot read the schema: " + cols.error->message);
  for (const auto& r : cols.rows) s.tables[*r[0]].push_back({*r[1], *r[2]});
  // Key columns come in the order of the index, not of the table: a primary key (b, a) is stored
  // as b, a.
  auto keys = runOwner(c, R"(select c.relname, a.attname from pg_index i
      join pg_class c on c.oid = i.indrelid join pg_namespace n on n.oid = c.relnamespace
      join pg_attribute a on a.attrelid = c.oid and a.attnum = any(i.indkey)
      where n.nspname = 'public' and i.indisprimary order by c.relname, array_position(i.indkey, a.attnum))");
  for (const auto& r : keys.rows) s.primaryKeys[*r[0]].push_back(*r[1]);
  // Only foreign keys of one column between two public tables. The length test makes conkey[1] and
  // confkey[1] the whole key. Each row reads: referencing table, its column, referenced table, its
  // column.
  auto rels = runOwner(c, R"(select cc.relname, ca.attname, pc.relname, pa.attname from pg_constraint k
      join pg_class cc on cc.oid = k.conrelid join pg_class pc on pc.oid = k.confrelid
      join pg_namespace cn on cn.oid = cc.relnamespace join pg_namespace pn on pn.oid = pc.relnamespace
      join pg_attribute ca on ca.attrelid = cc.oid and ca.attnum = k.conkey[1]
      join pg_attribute pa on pa.attrelid = pc.oid and pa.attnum = k.confkey[1]
      where k.contype = 'f' and cn.nspname = 'public' and pn.nspname = 'public' and array_length(k.conkey, 1) = 1)");
  for (const auto& r : rels.rows) s.relations.push_back({*r[0], *r[1], *r[2], *r[3]});
  // prokind 'f' leaves out procedures, aggregates and window functions. A function counts as
  // returning rows when its type is composite or when it declares TABLE columns (mode 't').
  // proargmodes is null when all arguments are plain inputs, hence the coalesce.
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
    // types lists input arguments only, while names also holds TABLE columns and is empty when
    // nothing is named, so types sets the count. For f(a int) returns table(x int, y int), names
    // is [a, x, y] and types is [integer]: one argument, a.
    for (std::size_t i = 0; i < types.size(); ++i) {
      f.argNames.push_back(i < names.size() ? names[i].get<std::string>() : "");
      f.argTypes.push_back(types[i].get<std::string>());
    }
    s.functions[f.name] = std::move(f);
  }
  schema_ = std::move(s);
  // One row per table and role for which a permissive SELECT or ALL policy has the bare condition
  // true.
  auto open = runOwner(c, R"(select p.tablename, r.role from pg_policies p cross join unnest(p.roles) r(role)
      where p.schemaname = 'public' and p.permissive = 'PERMISSIVE' and p.cmd in ('SELECT', 'ALL')
        and p.qual = 'true')");
  openReaders_.clear();
  for (const auto& r : open.rows) openReaders_[*r[0]].insert(*r[1]);
}

// Checks the key file, gives its key to the database sessions as a startup setting, then lets the
// database adopt it. Any failure throws, which ends run() before it listens. The options must be
// set before the acquire() that follows them.
void Server::loadVaultKey() {
  if (config_.vaultKeyPath.empty()) return;
  namespace fs = std::filesystem;
  // With an error_code, status() reports a missing file without throwing, so it ends in the same
  // message as a directory does. A symbolic link is followed: type and mode are those of its
  // target.
  std::error_code ec;
  const auto status = fs::status(config_.vaultKeyPath, ec);
  if (ec || !fs::is_regular_file(status)) throw std::runtime_error("cannot read the key file " + config_.vaultKeyPath);
  // A key others on the machine may read is no secret: refused, as ssh refuses such a private key.
  const auto others = fs::perms::group_all | fs::perms::others_all;
  // Any group or other bit refuses the file: 0640 fails on group read, while 0600 and 0400 pass.
  if ((status.permissions() & others) != fs::perms::none) {
    throw std::runtime_error("the key file " + config_.vaultKeyPath + " may be read by others (chmod 600 it)");
  }
  std::ifstream in(config_.vaultKeyPath);
  std::string key;
  // Only the first line counts. Trailing white space, such as the carriage return of a CRLF file,
  // is cut before the check.
  std::getline(in, key);
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
  // An empty file, or one that could not be opened, leaves key empty and is refused here too. The
  // digits-only rule also protects the startup options below, where a space would begin another
  // option.
  if (key.size() < 32 || !std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; })) {
    throw std::runtime_error("the key file " + config_.vaultKeyPath + " holds no key of at least 32 hex digits");
  }
  pool_.setStartupOptions("-c zedevid.vault_key=" + key);
  auto lease = pool_.acquire();
  // A database that kept its own key re-encrypts its stored credentials with this one and forgets it.
  const auto adopted = runOwner(lease->get(), "select zedevid_vault.adopt_key($1)", {key});
  if (adopted.error) throw std::runtime_error("cannot adopt the key file: " + adopted.error->message);
  if (!adopted.rows.empty() && adopted.rows[0][0] && *adopted.rows[0][0] != "0") {
    logLine("re-encrypted " + *adopted.rows[0][0] + " stored credentials with the key file's key");
  }
}

// Signs both keys with config_.secret, the same secret callerOf() verifies with. It must run after
// the port is bound, because the file records config_.port.
void Server::writeKeys() {
  const std::int64_t iat = nowSeconds();
  // Ten years of 365 days, 315,360,000 seconds, so leap days make it end slightly before the tenth
  // anniversary.
  const std::int64_t exp = iat + 10LL * 365 * 24 * 3600;
  anonKey_ = signJwt(json{{"iss", "zedevid-dev"}, {"role", "anon"}, {"iat", iat}, {"exp", exp}}, config_.secret);
  serviceKey_ = signJwt(json{{"iss", "zedevid-dev"}, {"role", "service_role"}, {"iat", iat}, {"exp", exp}}, config_.secret);
  if (config_.keysPath.empty()) return;
  const std::string tmp = config_.keysPath + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the file is renamed.
    std::ofstream out(tmp, std::ios::trunc);
    out << "ANON_KEY=" << anonKey_ << "\nSERVICE_KEY=" << serviceKey_ << "\nPORT=" << config_.port << "\n";
  }
  // The mode becomes 0600 before the rename, so the file takes its final name with that mode
  // already set. The rename replaces an earlier file in one step: a reader finds the old content
  // or the new, not half of it.
  std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::rename(tmp, config_.keysPath);
}

// On refusal, failure holds the text to report. expired is written only when verification fails,
// so the caller must set it to false beforehand.
std::optional<Caller> Server::callerOf(const std::string& token, std::string& failure, bool& expired) const {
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
  // A correct signature is not enough: a token that names another role is refused. One without a
  // role claim has become anon above.
  if (c.role != "anon" && c.role != "authenticated" && c.role != "service_role") {
    failure = "unknown role";
    return std::nullopt;
  }
  // The two keys of writeKeys() carry no sub, so their callers have an empty one. handleFunction()
  // relies on that to tell a signed-in user.
  c.sub = check.claims.contains("sub") && check.claims["sub"].is_string() ? check.claims["sub"].get<std::string>() : "";
  return c;
}

// The order of the tests is the access rule: first the paths that need no key, then the API key,
// then the auth paths, and last the bearer token for everything else.
Response Server::handle(const Request& req, const std::string& path, const QueryParams& query) {
  if (path == "/health") return jsonReply(req, 200, json{{"status", "ok"}});
  // Pages that a browser opens: they carry no key.
  if (path.rfind("/auth/v1/verify", 0) == 0 || path == "/auth/v1/authorize" || path == "/auth/v1/callback") {
    return handleAuth(req, path, query);
  }
  // The public bucket's objects are read by plain links, without a key, as on the hosted backend.
  if (path.rfind("/storage/v1/object/public/", 0) == 0 &&
      (req.method() == http::verb::get || req.method() == http::verb::head)) {
    // The caller is empty because no token was read. Other methods on a public path go on to the
    // key and token checks and reach handleStorage() with a real caller.
    return handleStorage(req, Caller{}, path);
  }
  // The header wins; the first non-empty apikey parameter of the query is used only when the
  // header is absent or empty.
  std::string apikey(req["apikey"]);
  for (const auto& [k, v] : query) {
    if (apikey.empty() && k == "apikey") apikey = v;
  }
  std::string failure;
  bool expired = false;
  // The key is verified as a token, not compared with anonKey_ or serviceKey_, so keys from an
  // earlier start with the same secret still pass until they expire.
  if (apikey.empty() || !callerOf(apikey, failure, expired)) {
    return jsonReply(req, 401, json{{"message", "Invalid API key"}, {"hint", "Double check your Supabase `anon` or `service_role` API key."}});
  }
  // Must come before the bearer check: a client whose access token has expired still has to reach
  // the refresh grant.
  if (path.rfind("/auth/v1/", 0) == 0) return handleAuth(req, path, query);

  std::string token(req[http::field::authorization]);
  if (token.rfind("Bearer ", 0) == 0) token = token.substr(7);
  // Without a bearer token the API key speaks for the caller, so a client that is not signed in
  // acts with the key's role.
  if (token.empty()) token = apikey;
  const auto caller = callerOf(token, failure, expired);
  if (!caller) {
    // Storage reports a refused token in its own form with status 400, the other interfaces with
    // 401, where the code tells an expired token (PGRST303) from an invalid one (PGRST301).
    if (path.rfind("/storage/", 0) == 0) return storageError(req, 400, "InvalidJWT", expired ? "jwt expired" : failure);
    return jsonReply(req, 401, restError(expired ? "PGRST303" : "PGRST301", expired ? "JWT expired" : "JWT invalid"));
  }
  if (path.rfind("/rest/v1/", 0) == 0) return handleRest(req, *caller, path, query);
  if (path.rfind("/storage/v1/object/", 0) == 0) return handleStorage(req, *caller, path);
  if (path.rfind("/functions/v1/", 0) == 0) {
    // The rest of the path is the name as it stands: "/functions/v1/strategy-chat" gives
    // "strategy-chat", and with a slash at the end it would match no function.
    return handleFunction(req, *caller, path.substr(std::string("/functions/v1/").size()));
  }
  return jsonReply(req, 404, json{{"message", "Not found"}});
}

// Runs on the connection's own thread, which stays occupied until the provider has answered or the
// call has failed.
Response Server::handleFunction(const Request& req, const Caller& caller, const std::string& name) {
  if (name != "strategy-chat") {
    return jsonReply(req, 503,
                     json{{"error", "function_not_configured"},
                          {"message", "The edge function \"" + name + "\" is not configured on the development backend"}});
  }
  if (req.method() != http::verb::post) return jsonReply(req, 405, json{{"error", "Use POST"}});
  // A signed-in user is required: the anon key and the service key are both turned away here.
  if (caller.role != "authenticated" || caller.sub.empty()) {
    return jsonReply(req, 401, json{{"error", "Sign in to use the AI copilot"}, {"code", "UNAUTHENTICATED"}});
  }
  FunctionAnswer refusal;
  const auto request = readChatRequest(req.body(), config_.ai, refusal);
  if (!request) return jsonReply(req, refusal.status, refusal.body);
  // Dereferenced without a test, so readChatRequest() must accept only providers that dialectOf()
  // knows.
  const AiDialect dialect = *dialectOf(request->provider);
  const auto base = config_.ai.baseUrls.find(request->provider);
  if (base == config_.ai.baseUrls.end() || base->second.empty()) {
    return jsonReply(req, 503, json{{"error", "The AI provider \"" + request->provider + "\" has no address on this backend"}});
  }
  const UpstreamResult result = postUpstream(buildUpstreamCall(*request, dialect, base->second), config_.ai);
  const FunctionAnswer answer = answerOf(result, dialect, request->apiKey);
  return jsonReply(req, answer.status, answer.body);
}

namespace {

// A request's body must arrive within this many seconds of its header; a kept-alive connection may
// wait idle for the second, a reply may take the third to leave.
constexpr int kBodySeconds = 60;
constexpr int kIdleSeconds = 60;
constexpr int kWriteSeconds = 30;
// In bytes, path and query together. It lies below the 64 KiB header limit, so a target of 20,000
// bytes still parses and gets the 414 reply.
constexpr std::size_t kMaxTarget = 16 * 1024;

using Clock = std::chrono::steady_clock;

// Waits until the socket is ready for `events` or `deadline` passes. The socket is non-blocking:
// Asio's blocking calls would wait without end, whatever time-out the socket carries.
bool waitReady(tcp::socket& socket, short events, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // The remainder is cut to whole milliseconds, so less than one millisecond counts as passed.
  if (left <= 0) return false;
  pollfd p{socket.native_handle(), events, 0};
  // One wait lasts at most 60,000 ms, which keeps the cast to int in range. A time-out (0) and an
  // error (-1) both count as not ready. A hang-up counts as ready, and the next read or write then
  // reports it.
  return ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000 * 60))) > 0;
}

// A header value the server writes: no control character may split or end the header.
bool headerValueIsClean(std::string_view value) {
  // The unsigned cast matters where char is signed: the bytes of UTF-8 text would be negative and
  // fall below 0x20. A tab passes, a carriage return or line feed does not.
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7F;
  });
}

// For connections that end with this reply. A malformed or oversized request leaves no parsed one
// to answer, so an empty HTTP/1.1 request stands in for it. The write's result is ignored because
// the callers close either way.
void writeRefusal(tcp::socket& socket, int status, const json& body) {
  Request head;
  head.version(11);
  Response res = jsonReply(head, status, body);
  res.keep_alive(false);
  writeReply(socket, res);
}

}  // namespace

bool writeReply(tcp::socket& socket, const Response& res) {
  std::ostringstream out;
  out << res;
  const std::string bytes = out.str();
  // One deadline for the whole reply: a client that reads a little at a time does not extend it.
  const auto deadline = Clock::now() + std::chrono::seconds(kWriteSeconds);
  beast::error_code ec;
  socket.non_blocking(true, ec);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const std::size_t n = socket.write_some(asio::buffer(bytes.data() + sent, bytes.size() - sent), ec);
    // A full send buffer is no failure. Of 100,000 bytes the socket may take 65,536; the loop
    // waits until it is writable and goes on from there with the other 34,464.
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      if (!waitReady(socket, POLLOUT, deadline)) return false;
      continue;
    }
    if (ec) return false;
    sent += n;
  }
  return true;
}

std::string escapeForLog(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped too, so the output is unambiguous: a line feed becomes \x0a, while
    // a client that sends those four characters is logged as \x5cx0a. Bytes from 0x80 up pass
    // unchanged.
    if (u < 0x20 || u == 0x7F || c == '\\') {
      out += "\\x";
      out.push_back(digits[u >> 4]);
      out.push_back(digits[u & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Refers to its entry by id and looks it up under the lock each time, because takeConnectionSlot()
// may have erased it. Ids come from a rising counter, so a stale one finds nothing. The destructor
// takes slotsMutex_, so the last reference must not be dropped while that is held.
class Server::Slot : public ConnectionSlot {
 public:
  Slot(Server& server, std::uint64_t id) : server_(server), id_(id) {}
  ~Slot() override {
    std::lock_guard lock(server_.slotsMutex_);
    const auto it = server_.open_.find(id_);
    // A connection closed for room has given its place up already.
    if (it == server_.open_.end()) return;
    // Before the erase, since the address is passed by reference into the entry.
    server_.releasePlace(it->second.address);
    server_.open_.erase(it);
  }
  void setWaiting(bool waiting) override {
    std::lock_guard lock(server_.slotsMutex_);
    const auto it = server_.open_.find(id_);
    // A repeated call changes nothing, so a connection keeps its place in the queue. A new entry
    // already waits, so its first setWaiting(true) has no effect and its wait counts from
    // acceptance.
    if (it == server_.open_.end() || it->second.waiting == waiting) return;
    it->second.waiting = waiting;
    if (waiting) it->second.waitingSince = ++server_.waitSequence_;
    else it->second.served = true;
  }

 private:
  Server& server_;
  std::uint64_t id_;
};

// Lowers both counts but leaves open_ to its callers, which erase the entry right after. An
// address at zero is dropped, so the map holds only addresses with open connections.
void Server::releasePlace(const std::string& address) {
  --connections_;
  const auto it = connectionsByAddress_.find(address);
  if (it != connectionsByAddress_.end() && --it->second == 0) connectionsByAddress_.erase(it);
}

std::shared_ptr<ConnectionSlot> Server::takeConnectionSlot(const std::string& address, int socket) {
  std::lock_guard lock(slotsMutex_);
  auto full = [&] {
    const auto mine = connectionsByAddress_.find(address);
    return connections_ >= config_.maxConnections ||
           (mine != connectionsByAddress_.end() && mine->second >= config_.maxConnectionsPerAddress);
  };
  // May take two passes. With the server full and this address at its own cap, the first may close
  // another address's connection; the second then closes one of this address.
  while (full()) {
    // The connection that has waited longest for a request header goes (of the whole server when
    // the server is full, else of this address); one that never sent a request before a kept-alive one.
    const bool serverFull = connections_ >= config_.maxConnections;
    auto oldest = open_.end();
    for (auto it = open_.begin(); it != open_.end(); ++it) {
      if (!it->second.waiting || (!serverFull && it->second.address != address)) continue;
      // Pairs compare served first, and false sorts before true: a connection that never sent a
      // header, waiting since 9, goes before a served one waiting since 3.
      if (oldest == open_.end() ||
          std::pair(it->second.served, it->second.waitingSince) < std::pair(oldest->second.served, oldest->second.waitingSince)) {
        oldest = it;
      }
    }
    // Every candidate is busy with a request or a realtime session; run() then closes the new
    // socket without a reply.
    if (oldest == open_.end()) return nullptr;
    // Its thread sees the end of the stream and ends; the place is free at once.
    ::shutdown(oldest->second.socket, SHUT_RDWR);
    releasePlace(oldest->second.address);
    open_.erase(oldest);
  }
  ++connectionsByAddress_[address];
  ++connections_;
  const std::uint64_t id = ++lastConnectionId_;
  open_[id] = OpenConnection{address, socket, true, false, ++waitSequence_};
  return std::make_shared<Slot>(*this, id);
}

// One pass of the loop per request. It ends by break, which shuts down the sending side, or by
// handing socket and slot to a RealtimeSession.
void Server::serveConnection(tcp::socket socket, std::shared_ptr<ConnectionSlot> slot) {
  // The place goes before the socket closes: the server closes waiting connections by their
  // descriptor, which must not be a later connection's by then.
  struct Release {
    // A reference, not a copy: once the slot has moved to a realtime session this pointer is null
    // and the reset frees nothing. Locals are destroyed before the socket parameter, which gives
    // the order described above.
    std::shared_ptr<ConnectionSlot>& slot;
    ~Release() { slot.reset(); }
  } release{slot};
  // Outlives the single request: bytes of the next request that arrived with this one stay here
  // for the next pass.
  beast::flat_buffer buffer;
  beast::error_code ec;
  socket.non_blocking(true, ec);
  bool first = true;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBody);
    parser.header_limit(64 * 1024);
    // The first request's header is due within a few seconds of the connection; a kept-alive
    // connection may wait idle longer, and then has as long for the header from its first byte.
    bool begun = buffer.size() > 0 || first;
    auto deadline = Clock::now() + std::chrono::seconds(begun ? kRequestHeaderSeconds : kIdleSeconds);
    first = false;
    bool headerDone = false;
    slot->setWaiting(true);
    while (!parser.is_done()) {
      http::read_some(socket, buffer, parser, ec);
      // The first byte of a request on an idle connection replaces the 60 seconds of idling with
      // the 5 seconds for a header.
      if (!begun && (parser.got_some() || buffer.size() > 0)) {
        begun = true;
        deadline = Clock::now() + std::chrono::seconds(kRequestHeaderSeconds);
      }
      // From here the connection can no longer be closed to make room. The body's 60 seconds start
      // once and are not renewed by later reads.
      if (!headerDone && parser.is_header_done()) {
        headerDone = true;
        slot->setWaiting(false);
        deadline = Clock::now() + std::chrono::seconds(kBodySeconds);
      }
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        // Cleared because would_block only means no data yet; left in place it would look like a
        // failed read after the loop.
        ec = {};
        if (!waitReady(socket, POLLIN, deadline)) {
          ec = asio::error::timed_out;
          break;
        }
        continue;
      }
      if (ec) break;
    }
    // The rest of the body is still unread in the stream, so no further request could be read from
    // this connection.
    if (ec == http::error::body_limit) {
      writeRefusal(socket, 413, restError("PGRST413", "Payload too large"));
      break;
    }
    if (ec == http::error::header_limit) {
      writeRefusal(socket, 431, restError("PGRST431", "Request header fields too large"));
      break;
    }
    if (ec) {
      // Only bytes that do not parse get a 400. A client that left, reset the connection or ran
      // out of time gets no reply.
      if (begun && ec != http::error::end_of_stream && ec != asio::error::eof && ec != asio::error::timed_out &&
          ec != asio::error::connection_reset) {
        writeRefusal(socket, 400, restError("PGRST000", "Malformed request"));
      }
      break;
    }
    Request req = parser.release();
    const std::string target(req.target());
    if (target.size() > kMaxTarget) {
      writeRefusal(socket, 414, restError("PGRST414", "Request target too long"));
      break;
    }
    // Split before decoding, so an encoded question mark stays in the path: "/a%3Fb?x=1" gives
    // path "/a?b" and query x=1.
    const auto q = target.find('?');
    const std::string rawPath = target.substr(0, q);
    const std::string path = percentDecode(rawPath, false);
    const QueryParams query = q == std::string::npos ? QueryParams{} : parseQuery(std::string_view(target).substr(q + 1));
    slot->setWaiting(false);
    if (websocket::is_upgrade(req)) {
      if (path != "/realtime/v1/websocket") {
        writeRefusal(socket, 400, restError("PGRST000", "Upgrade is only offered on /realtime/v1/websocket"));
        break;
      }
      auto session = std::make_shared<RealtimeSession>(*this, std::move(socket), std::move(slot));
      session->start(std::move(req));
      // Returns rather than breaks: the socket has been moved away, and the shutdown below must
      // not touch it.
      return;
    }
    const auto handled = std::chrono::steady_clock::now();
    Response res;
    try {
      res = handle(req, path, query);
    } catch (const std::exception& e) {
      // The client gets a fixed text; the exception's own message goes to the log only.
      res = jsonReply(req, 500, restError("XX000", "Internal server error"));
      logLine(std::string("internal error: ") + escapeForLog(e.what()));
    }
    for (const auto& field : res) {
      if (!headerValueIsClean(std::string_view(field.value().data(), field.value().size()))) {
        logLine("refused a reply header with a control character on " + escapeForLog(rawPath));
        // Replacing res invalidates the loop's iterators, so the break must follow at once.
        res = jsonReply(req, 500, restError("XX000", "Internal server error"));
        break;
      }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - handled).count();
    // The path only, as sent: queries carry filter values and the headers carry tokens.
    logLine(std::string(req.method_string()) + " " + escapeForLog(rawPath) + " " + std::to_string(res.result_int()) +
            " " + std::to_string(ms) + "us");
    // After a failed write part of the reply may have gone out, so the connection cannot carry
    // another one.
    if (!writeReply(socket, res) || !res.keep_alive()) break;
  }
  socket.shutdown(tcp::socket::shutdown_send, ec);
}

// Returns 2 for a refused address and otherwise loops on accept; a failure in the key file, the
// schema or the bind leaves it as an exception. The host must be a literal address, since
// make_address() resolves no names.
int Server::run() {
  const auto address = asio::ip::make_address(config_.host);
  if (!address.is_loopback() && !config_.allowRemote) {
    logLine("refusing to listen on " + config_.host + ": not a loopback address (pass --allow-remote to permit it)");
    return 2;
  }
  loadVaultKey();
  loadSchema();
  tcp::acceptor acceptor(ioc_, tcp::endpoint(address, config_.port));
  // With port 0 the system picks a free one, so the real number is known only after the bind. The
  // app address and the key file below depend on it.
  config_.port = acceptor.local_endpoint().port();
  // Links point at the port actually bound (a free one when asked for port 0).
  if (config_.appUrl.empty()) config_.appUrl = "http://" + config_.host + ":" + std::to_string(config_.port);
  writeKeys();
  // Without the guard ioc_.run() would return as soon as no handler is pending, for instance
  // before the first realtime socket exists.
  auto work = asio::make_work_guard(ioc_);
  std::thread io([this] {
    // A handler that throws ends its own work, never the loop every realtime socket runs on.
    for (;;) {
      // After an exception run() may be called again without a restart of the context; handlers
      // still queued are kept.
      try {
        ioc_.run();
        return;
      } catch (const std::exception& e) {
        logLine(std::string("realtime handler failed: ") + escapeForLog(e.what()));
      }
    }
  });
  std::thread listener([this] {
    for (;;) {
      try {
        listen();
        return;
      } catch (const std::exception& e) {
        logLine(std::string("change listener restarts after: ") + escapeForLog(e.what()));
      }
    }
  });
  logLine("listening on http://" + config_.host + ":" + std::to_string(acceptor.local_endpoint().port()) +
          (config_.confirmEmail ? " (sign-up needs e-mail confirmation)" : " (sign-up confirms at once)"));
  for (;;) {
    beast::error_code ec;
    // Tied to ioc_ although requests use it synchronously, because a realtime session later runs
    // its asynchronous reads and writes on the io thread.
    tcp::socket socket(ioc_);
    acceptor.accept(socket, ec);
    if (ec) continue;
    // A realtime socket gets many small messages in a row that its client never answers: held back
    // for the client's delayed acknowledgement, each would wait up to 40 ms.
    socket.set_option(tcp::no_delay(true), ec);
    // Fails when the peer is already gone; the connection then gets no slot and is closed like one
    // without room.
    const auto peer = socket.remote_endpoint(ec);
    auto slot = ec ? nullptr : takeConnectionSlot(peer.address().to_string(), socket.native_handle());
    if (!slot) {
      socket.close(ec);
      continue;
    }
    try {
      std::thread([this, s = std::move(socket), slot = std::move(slot)]() mutable {
        // Whatever one connection's request does, it ends that connection only.
        try {
          serveConnection(std::move(s), std::move(slot));
        } catch (const std::exception& e) {
          logLine(std::string("connection ended by an error: ") + escapeForLog(e.what()));
        } catch (...) {
          logLine("connection ended by an unknown error");
        }
      }).detach();
    } catch (const std::system_error& e) {
      // The closure that held the socket and the slot is destroyed when the thread cannot start,
      // so the connection closes and its place is given back; the server goes on accepting.
      logLine(std::string("cannot start a connection thread: ") + e.what());
    }
  }
}

}  // namespace zedevid::backend
