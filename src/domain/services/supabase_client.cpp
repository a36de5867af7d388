/*
 * Turns calls on a Supabase-style backend into HTTP requests and turns the replies into `Outcome`
 * values passed to callbacks. REST, function, storage and auth calls start from `baseRequest`,
 * which fills in the URL, timeouts and bearer token, and each family has its own mapping from
 * reply to result or `BackendException`. The current session is shared state: it supplies the
 * bearer token, is pushed to the realtime channels, and is reported to one observer on change.
 * Table streams combine both transports, with a REST fetch for the starting rows and a realtime
 * channel for the changes after it. Asynchronous work that can outlast the client holds a weak
 * pointer to `alive_` where it has to notice that the client is gone.
 */
#include "domain/services/supabase_client.h"

#include <stdexcept>
#include <algorithm>
#include <cmath>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/services/backend_exception.h"
#include "domain/services/http_transport.h"
#include "domain/services/network_thread.h"
#include "domain/services/realtime_client.h"
#include "domain/services/url.h"

namespace zedevid {
namespace {

// Reads a field leniently for error texts: absent, null or a non-object gives none, and a value of
// another kind becomes its JSON text. So `"code": 404` reads as "404" instead of throwing, and a
// caller may pass the null Json left by a body that did not parse.
std::optional<std::string> optionalText(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || object[key].is_null()) return std::nullopt;
  const Json& v = object[key];
  return v.is_string() ? v.get<std::string>() : encodeJson(v);
}

bool isSuccess(int status) { return status >= 200 && status < 300; }

// Wraps the exception in the `exception_ptr` form that `Outcome` carries, so failures reach
// callbacks as values and are not thrown through the event loop.
template <typename T>
Outcome<T> failed(BackendException e) {
  return Outcome<T>::failure(std::make_exception_ptr(std::move(e)));
}

std::string defaultRealtimeUrl(const std::string& url) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (startsWith(base, "https://")) {
    base = "wss://" + base.substr(8);
  } else if (startsWith(base, "http://")) {
    base = "ws://" + base.substr(7);
  }
  return base + "/realtime/v1/websocket";
}

// Maps a REST reply in three stages: transport failure, HTTP error status, then body. `now` is
// needed only to turn a Retry-After header into a duration.
Outcome<Json> restOutcome(const PostgrestRequest& request, Outcome<HttpResponse> reply, DateTime now) {
  if (!reply) return Outcome<Json>::failure(reply.error());
  const HttpResponse& r = reply.value();
  if (!isSuccess(r.status)) {
    PostgrestError error;
    try {
      const Json body = decodeJson(r.body);
      // A JSON error body without a message falls back to the whole body text, and the catch below
      // does the same for a body that is not JSON. An empty one is replaced by the status, such as
      // "HTTP status 502", so the error has a text to show.
      error.message = optionalText(body, "message").value_or(r.body);
      error.code = optionalText(body, "code");
      error.details = optionalText(body, "details");
      error.hint = optionalText(body, "hint");
    } catch (const FormatException&) {
      error.message = r.body.empty() ? "HTTP status " + std::to_string(r.status) : r.body;
    }
    std::optional<Duration> retryAfter;
    if (r.status == 429) {
      if (const auto header = r.header("retry-after")) retryAfter = parseRetryAfter(*header, now);
    }
    return failed<Json>(BackendException::rest(r.status, std::move(error), retryAfter));
  }
  Json result;
  // A success with an empty or blank body, as a write may return, is not decoded and yields a null
  // Json. Decoding it would report a valid reply as malformed.
  if (!trim(r.body).empty()) {
    try {
      result = decodeJson(r.body);
    } catch (const FormatException& e) {
      return failed<Json>(BackendException::invalidResponse(BackendService::rest, r.status, e.what()));
    }
  }
  // The request for at most one row may come back as an array, so the count is settled here. []
  // gives null, [row] gives the row itself, and two or more rows become a 406 error with the code
  // PostgREST uses for this case. A result that is not an array passes through as it is.
  if (request.expect() == PostgrestRequest::Expect::maybeSingle && result.is_array()) {
    if (result.empty()) return Outcome<Json>::success(Json());
    if (result.size() == 1) return Outcome<Json>::success(result[0]);
    PostgrestError error;
    error.message = "JSON object requested, multiple (or no) rows returned";
    error.code = "PGRST116";
    error.details = "Results contain " + std::to_string(result.size()) +
                    " rows, application/vnd.pgrst.object+json requires 1 row";
    return failed<Json>(BackendException::rest(406, std::move(error)));
  }
  return Outcome<Json>::success(std::move(result));
}

// Row order of a realtime table stream: by the order column, absent and null values last.
bool rowBefore(const Json& a, const Json& b, const std::string& column, bool ascending) {
  // A row that is not an object or lacks the column counts as null, so the comparison below has
  // only one kind of missing value to handle.
  const Json& va = a.is_object() && a.contains(column) ? a[column] : Json();
  const Json& vb = b.is_object() && b.contains(column) ? b[column] : Json();
  // Null goes last in both directions, so this test comes before `ascending` is looked at. Two
  // nulls compare as equal (false both ways), which `std::stable_sort` needs for a consistent
  // order. Values 2, null, 1 sort to 1, 2, null ascending and to 2, 1, null descending.
  if (va.is_null() || vb.is_null()) return !va.is_null() && vb.is_null();
  return ascending ? va < vb : vb < va;
}

// Rows match only when every key column is present in both and equal. An empty key list matches
// nothing; without that test the loop would not run and any two rows would count as the same.
bool sameKey(const Json& a, const Json& b, const std::vector<std::string>& primaryKey) {
  if (!a.is_object() || !b.is_object() || primaryKey.empty()) return false;
  for (const auto& k : primaryKey) {
    if (!a.contains(k) || !b.contains(k) || a[k] != b[k]) return false;
  }
  return true;
}

}  // namespace

// Does not reject a reply: a missing access token reads as an empty string, and `requestSession`
// and `signUp` test for that before they store the session. `now` is the base for a relative
// expiry.
AuthSession AuthSession::fromJson(const Json& json, DateTime now) {
  // The reply is outside text: anything but an object, and fields of the wrong kind, read as absent.
  AuthSession s;
  if (!json.is_object()) return s;
  const auto text = [](const Json& object, const char* key) -> std::optional<std::string> {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  s.accessToken = text(json, "access_token").value_or("");
  s.refreshToken = text(json, "refresh_token").value_or("");
  s.tokenType = text(json, "token_type").value_or("bearer");
  // Expiries beyond the range of a time are cut to it before any conversion to an integer.
  constexpr double kMaxSeconds = static_cast<double>(DateTime::kMaxMillisecondsFromEpoch / 1000);
  // Gives a finite number within the range of a time, or none. The finiteness test comes first
  // because `std::clamp` would hand a NaN through, and converting that to an integer is undefined.
  const auto number = [&](const char* key) -> std::optional<double> {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v)) return std::nullopt;
    return std::clamp(v, -kMaxSeconds, kMaxSeconds);
  };
  // The absolute `expires_at` wins over the relative `expires_in`, since it does not depend on the
  // local clock or on how long the reply travelled. The multiplication is done before the cast, so
  // a fraction survives as milliseconds: 1700000000.5 gives 1700000000500.
  if (const auto at = number("expires_at")) {
    s.expiresAt = DateTime::fromMillisecondsSinceEpoch(static_cast<std::int64_t>(*at * 1000.0), true);
  } else if (const auto in = number("expires_in")) {
    // Whole seconds, as the reply gives them; the sum stays inside the range of a time.
    const std::int64_t limit = DateTime::kMaxMillisecondsFromEpoch / 1000;
    const std::int64_t nowSeconds = now.toUtc().millisecondsSinceEpoch() / 1000;
    // With the clock at second 1000 and `expires_in` 3600 this is 4600, and the next line adds
    // 4600 - 1000 = 3600 seconds to `now`. At the edge of the range the clamp shortens the added
    // span.
    const std::int64_t at = std::clamp(nowSeconds + static_cast<std::int64_t>(*in), -limit, limit);
    s.expiresAt = now.toUtc().add(seconds(at - nowSeconds));
  }
  if (const auto it = json.find("user"); it != json.end() && it->is_object()) {
    const Json& u = *it;
    s.user.id = text(u, "id").value_or("");
    s.user.email = optionalText(u, "email");
    s.user.raw = u;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Table streams: the first fetch over REST once the channel has joined, then every change applied
// to the list by primary key, ordered and cut to the limit again.

struct TableStream::State : std::enable_shared_from_this<TableStream::State> {
  // Not owned. It may be used only while `clientAlive` can be locked, because a stream can outlive
  // its client.
  SupabaseClient* client = nullptr;
  std::weak_ptr<int> clientAlive;
  TableStreamOptions options;
  TableStreamEvents events;
  std::optional<ChannelId> channel;
  // Becomes true once the first fetch has filled `rows`. Until then changes go to `buffered`,
  // since there is no list to apply them to.
  bool fetched = false;
  // Set once by a cancel, an error or a normal end. After that no handler of the stream is called,
  // even if a fetch reply or a change is still on its way.
  bool finished = false;
  std::vector<Json> rows;
  std::vector<RealtimeChange> buffered;

  void start() {
    // The channel's handlers hold the state weakly, so the realtime client does not keep a dropped
    // stream alive; a late event then finds nothing to lock.
    std::weak_ptr<State> weak = weak_from_this();
    RealtimeChannelEvents ev;
    ev.onJoined = [weak] {
      if (auto s = weak.lock()) s->fetch();
    };
    ev.onChange = [weak](const RealtimeChange& change) {
      if (auto s = weak.lock()) s->onChange(change);
    };
    ev.onError = [weak](std::exception_ptr e) {
      if (auto s = weak.lock()) {
        // The channel is already gone when it reports an error, so its id is forgotten first.
        // Otherwise `fail` would go through `leave` and unsubscribe a channel that no longer
        // exists.
        s->channel.reset();
        s->fail(e);
      }
    };
    ev.onClosed = [weak] {
      if (auto s = weak.lock()) {
        s->channel.reset();
        if (s->finished) return;
        s->finished = true;
        if (auto onDone = s->events.onDone) onDone();
      }
    };
    std::optional<std::string> filter;
    if (options.equals) {
      const Json& v = options.equals->second;
      // Strings go in bare and other values as their JSON text: column "room" with the string abc
      // gives "room=eq.abc", and with the number 7 gives "room=eq.7". Calling `dump` on a string
      // would put quotes into the filter.
      filter = options.equals->first + "=eq." + (v.is_string() ? v.get<std::string>() : v.dump());
    }
    channel = client->realtime_->subscribeTable(options.table, std::move(ev), std::move(filter));
  }

  // Runs from `onJoined`, not from `start`. Fetching before the join would lose the changes made
  // between the reply and the moment the channel begins to deliver. The request repeats the
  // channel's filter, so both sources cover the same rows.
  void fetch() {
    PostgrestRequest request = PostgrestRequest::select(options.table, "*");
    if (options.equals) request.eq(options.equals->first, options.equals->second);
    if (options.order) request.order(options.order->first, options.order->second);
    if (options.limit) request.limit(*options.limit);
    client->execute(request, [weak = weak_from_this()](Outcome<Json> result) {
      auto s = weak.lock();
      // The reply may arrive after the stream was cancelled or has failed. The check keeps it from
      // reaching a caller who has already been told of the end or asked for it.
      if (!s || s->finished) return;
      if (!result) return s->fail(result.error());
      const Json& body = result.value();
      s->rows.clear();
      if (body.is_array()) {
        for (const auto& row : body) s->rows.push_back(row);
      }
      s->fetched = true;
      // Changes that arrived during the fetch are replayed in order on top of the fetched rows.
      // One the server had already included does no harm: an INSERT whose key is present replaces
      // that row instead of adding a second. The list is sorted, cut and reported once, after all
      // of them.
      for (const auto& change : s->buffered) s->apply(change);
      s->buffered.clear();
      s->arrange();
      s->emit();
    });
  }

  void onChange(const RealtimeChange& change) {
    if (finished) return;
    if (!fetched) {
      buffered.push_back(change);
      return;
    }
    apply(change);
    arrange();
    emit();
  }

  // Applies one change by primary key and leaves order and limit to `arrange`, so several changes
  // can be applied before a single sort.
  void apply(const RealtimeChange& change) {
    const auto& pk = options.primaryKey;
    if (change.type == "DELETE") {
      // A delete carries its key in the old row, as the new one is empty.
      std::erase_if(rows, [&](const Json& r) { return sameKey(r, change.oldRecord, pk); });
      return;
    }
    if (change.type != "INSERT" && change.type != "UPDATE") return;
    // INSERT and UPDATE are treated alike: replace the row with the same key, or append it when
    // there is none. An update can therefore bring in a row that the list did not hold, for
    // instance one cut off earlier by the limit.
    for (auto& r : rows) {
      if (sameKey(r, change.record, pk)) {
        r = change.record;
        return;
      }
    }
    rows.push_back(change.record);
  }

  void arrange() {
    if (options.order) {
      // Named members, not structured bindings: clang 14 cannot capture bindings in a lambda.
      const std::string& column = options.order->first;
      const bool ascending = options.order->second;
      // Stable, so rows with equal order values keep their relative places from one report to the
      // next. The sort has to come before the cut below, which drops whatever stands at the end:
      // with limit 2 and ascending order, 5, 1, 3 becomes 1, 3.
      std::stable_sort(rows.begin(), rows.end(),
                       [&](const Json& a, const Json& b) { return rowBefore(a, b, column, ascending); });
    }
    if (options.limit && static_cast<std::int64_t>(rows.size()) > *options.limit) {
      // A negative limit counts as zero; cast directly to `size_t` it would ask for an enormous
      // list.
      rows.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, *options.limit)));
    }
  }

  void emit() {
    // The handler runs from a copy, so the function being executed does not depend on this state's
    // members if the handler cancels the stream.
    if (auto onRows = events.onRows) onRows(rows);
  }

  void fail(std::exception_ptr error) {
    if (finished) return;
    // The channel is left before the error is reported, so the caller's handler runs with the
    // subscription already ended and may open a new stream.
    leave();
    finished = true;
    if (auto onError = events.onError) onError(error);
  }

  void leave() {
    // The client destructor drops `alive_` before it takes down the realtime client, so a stream
    // that is cancelled during or after that does not touch `realtime_`. Resetting the id makes a
    // second call do nothing.
    if (channel && clientAlive.lock()) client->realtime_->unsubscribe(*channel);
    channel.reset();
  }
};

// Can be called repeatedly: the first call releases the state and later ones return at once.
// `finished` is set before leaving, so nothing that happens while unsubscribing reaches the
// handlers, and a pending fetch that still holds the state stops at its own check.
void TableStream::cancel() {
  if (!state_) return;
  state_->finished = true;
  state_->leave();
  state_.reset();
}

// ---------------------------------------------------------------------------------------------

SupabaseClient::SupabaseClient(EventLoop& loop, SupabaseClientOptions options)
    : loop_(loop), options_(std::move(options)), alive_(std::make_shared<int>(0)) {
  while (!options_.url.empty() && options_.url.back() == '/') options_.url.pop_back();
  // Created first because the HTTP transport and the realtime client are both built on it; the
  // destructor takes them down in the opposite order.
  network_ = std::make_unique<NetworkThread>();
  HttpTransportOptions httpOptions;
  httpOptions.caFile = options_.caFile;
  http_ = std::make_unique<HttpTransport>(*network_, loop_, httpOptions);
  RealtimeOptions rt;
  rt.url = options_.realtimeUrl.value_or(defaultRealtimeUrl(options_.url));
  rt.apiKey = options_.anonKey;
  rt.heartbeatInterval = options_.realtimeHeartbeat;
  rt.joinTimeout = options_.realtimeJoinTimeout;
  rt.handshakeTimeout = options_.connectTimeout;
  rt.caFile = options_.caFile;
  // The token is given as a function and not as a string, so a channel that joins later carries
  // the token current at that moment.
  realtime_ = std::make_unique<RealtimeClient>(*network_, loop_, rt, [this] { return bearerToken(); });
}

SupabaseClient::~SupabaseClient() {
  // Must come first: it makes every weak pointer to `alive_` expire, so callbacks and streams
  // triggered while the members below are destroyed see that the client is gone. The network
  // thread goes last, as the other two run on it.
  alive_.reset();
  realtime_.reset();
  http_.reset();
  network_.reset();
}

// Without a session, or with one whose access token is empty, requests go out under the anonymous
// key.
std::string SupabaseClient::bearerToken() const {
  return session_ && !session_->accessToken.empty() ? session_->accessToken : options_.anonKey;
}

HttpRequest SupabaseClient::baseRequest(const std::string& method, const std::string& path) const {
  HttpRequest r;
  r.method = method;
  r.url = options_.url + path;
  r.timeout = options_.requestTimeout;
  r.connectTimeout = options_.connectTimeout;
  r.headers.emplace_back("apikey", options_.anonKey);
  // Authorization has to stay the last header added here. The auth methods replace the token
  // through `headers.back()`, before they append any header of their own.
  r.headers.emplace_back("Authorization", "Bearer " + bearerToken());
  return r;
}

void SupabaseClient::execute(const PostgrestRequest& request, std::function<void(Outcome<Json>)> done) {
  HttpRequest r = baseRequest(request.method(), request.path());
  const std::string query = request.encodedQuery();
  if (!query.empty()) r.url += "?" + query;
  for (auto& h : request.headers()) r.headers.push_back(std::move(h));
  if (request.body()) r.body = *request.body();
  // The request is copied into the callback because `restOutcome` asks it how many rows were
  // expected. The clock is read when the reply arrives, which is the moment a Retry-After delay
  // counts from.
  http_->send(std::move(r), [this, request, done = std::move(done)](Outcome<HttpResponse> reply) {
    done(restOutcome(request, std::move(reply), loop_.now()));
  });
}

void SupabaseClient::invokeFunction(const std::string& name, const Json& body,
                                    std::function<void(Outcome<FunctionResponse>)> done, std::optional<Duration> timeout,
                                    HttpRequester* via) {
  HttpRequest r = baseRequest("POST", "/functions/v1/" + percentEncode(name));
  if (timeout) r.timeout = *timeout;
  r.headers.emplace_back("Content-Type", "application/json");
  // A null body is sent as {}, so the function receives a JSON object even when the caller has
  // nothing to pass.
  r.body = encodeJson(body.is_null() ? Json::object() : body);
  // `via` lets a caller send this one request through another requester; headers, timeouts and
  // reply handling stay the same.
  HttpRequester& requester = via != nullptr ? *via : static_cast<HttpRequester&>(*http_);
  requester.send(std::move(r), [done = std::move(done)](Outcome<HttpResponse> reply) {
    if (!reply) return done(Outcome<FunctionResponse>::failure(reply.error()));
    const HttpResponse& h = reply.value();
    if (!isSuccess(h.status)) return done(failed<FunctionResponse>(BackendException::function(h.status, h.body)));
    FunctionResponse out;
    out.status = h.status;
    const std::string type = toLowerAscii(h.header("content-type").value_or(""));
    // The content type decides the form of `data`. Any type containing "json", such as
    // "application/problem+json", is decoded, with an empty body as null; everything else is kept
    // as a JSON string holding the raw body. A body declared as JSON that does not parse is a
    // failure.
    if (contains(type, "json")) {
      try {
        out.data = trim(h.body).empty() ? Json() : decodeJson(h.body);
      } catch (const FormatException& e) {
        return done(failed<FunctionResponse>(BackendException::invalidResponse(BackendService::functions, h.status, e.what())));
      }
    } else {
      out.data = h.body;
    }
    done(Outcome<FunctionResponse>::success(std::move(out)));
  });
}

// "/<bucket>/<path>" with each segment encoded on its own, or none when a segment is "." or ".."
// (or nothing is left), so a caller's path stays inside the bucket.
std::optional<std::string> SupabaseClient::storageObjectPath(const std::string& bucket, const std::string& path) {
  std::string encoded;
  for (const auto& segment : split(path, "/")) {
    // Leading, trailing and doubled slashes leave empty segments, which are dropped: "/a//b.txt"
    // in bucket "docs" gives "/docs/a/b.txt". A path of slashes alone leaves nothing and is
    // refused below.
    if (segment.empty()) continue;
    if (segment == "." || segment == "..") return std::nullopt;
    encoded += '/';
    encoded += percentEncode(segment);
  }
  if (encoded.empty()) return std::nullopt;
  return "/" + percentEncode(bucket) + encoded;
}

void SupabaseClient::uploadBinary(const std::string& bucket, const std::string& path, std::string bytes,
                                  std::function<void(Outcome<std::string>)> done, const std::string& contentType) {
  const auto object = storageObjectPath(bucket, path);
  if (!object) {
    // The failure is posted to the loop, so `done` does not run inside the caller's own call, just
    // as with a real reply. The weak pointer drops it if the client is destroyed before the loop
    // gets there.
    loop_.post([done = std::move(done), path, alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) done(Outcome<std::string>::failure(std::make_exception_ptr(ArgumentError("Invalid storage path: " + path))));
    });
    return;
  }
  HttpRequest r = baseRequest("POST", "/storage/v1/object" + *object);
  r.headers.emplace_back("Content-Type", contentType);
  // Tells the storage service not to overwrite: uploading to a path that already exists comes back
  // as an error.
  r.headers.emplace_back("x-upsert", "false");
  r.body = std::move(bytes);
  http_->send(std::move(r), [done = std::move(done)](Outcome<HttpResponse> reply) {
    if (!reply) return done(Outcome<std::string>::failure(reply.error()));
    const HttpResponse& h = reply.value();
    Json body;
    try {
      body = trim(h.body).empty() ? Json() : decodeJson(h.body);
    } catch (const FormatException&) {
      // An unreadable body is not an error by itself. With a failed status its raw text becomes
      // the message, and with a success status the missing "Key" below is reported as an invalid
      // response.
      body = Json();
    }
    if (!isSuccess(h.status)) {
      return done(failed<std::string>(BackendException::storage(
          h.status, optionalText(body, "message").value_or(h.body), optionalText(body, "error"))));
    }
    if (!body.is_object() || !body.contains("Key") || !body["Key"].is_string()) {
      return done(failed<std::string>(
          BackendException::invalidResponse(BackendService::storage, h.status, "upload reply without a key")));
    }
    done(Outcome<std::string>::success(body["Key"].get<std::string>()));
  });
}

void SupabaseClient::downloadBinary(const std::string& bucket, const std::string& path,
                                    std::function<void(Outcome<std::string>)> done) {
  const auto object = storageObjectPath(bucket, path);
  if (!object) {
    loop_.post([done = std::move(done), path, alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) done(Outcome<std::string>::failure(std::make_exception_ptr(ArgumentError("Invalid storage path: " + path))));
    });
    return;
  }
  http_->send(baseRequest("GET", "/storage/v1/object" + *object), [done = std::move(done)](Outcome<HttpResponse> reply) {
    if (!reply) return done(Outcome<std::string>::failure(reply.error()));
    const HttpResponse& h = reply.value();
    if (!isSuccess(h.status)) {
      // The body is decoded only on failure. On success it is the file's content and is handed
      // over byte for byte, even if it happens to be JSON.
      Json body;
      try {
        body = trim(h.body).empty() ? Json() : decodeJson(h.body);
      } catch (const FormatException&) {
        body = Json();
      }
      return done(failed<std::string>(BackendException::storage(
          h.status, optionalText(body, "message").value_or(h.body), optionalText(body, "error"))));
    }
    done(Outcome<std::string>::success(h.body));
  });
}

std::optional<AuthUser> SupabaseClient::currentUser() const {
  if (!session_) return std::nullopt;
  return session_->user;
}

// Writes the field names that `AuthSession::fromJson` reads, so a stored session can be read back.
// The expiry is kept in whole seconds: 1700000000500 ms is written as 1700000000.
Json AuthSession::toJson() const {
  Json json = Json::object();
  json["access_token"] = accessToken;
  json["refresh_token"] = refreshToken;
  json["token_type"] = tokenType;
  if (expiresAt) json["expires_at"] = expiresAt->toUtc().millisecondsSinceEpoch() / 1000;
  // Starts from the user as the server sent it, so fields this class does not model are kept, then
  // lays the modelled ones over it.
  Json u = user.raw.is_object() ? user.raw : Json::object();
  u["id"] = user.id;
  if (user.email) u["email"] = *user.email;
  json["user"] = std::move(u);
  return json;
}

// The session is stored before anyone hears of it, so an observer that sends a request at once
// already uses the new token. Joined channels get the token before the observer runs.
void SupabaseClient::setSession(AuthSession session) {
  session_ = std::move(session);
  realtime_->setAuth(session_->accessToken);
  sessionChanged();
}

void SupabaseClient::clearSession() {
  const bool had = session_.has_value();
  session_.reset();
  // Joined channels are put back on the anonymous key even if there was no session, but the
  // observer hears only of a real change from signed in to signed out.
  realtime_->setAuth(options_.anonKey);
  if (had) sessionChanged();
}

void SupabaseClient::sessionChanged() {
  // The observer gets a pointer into `session_`, or null when signed out. It has to copy what it
  // wants to keep, because the next session change overwrites or destroys the object.
  if (sessionObserver_) sessionObserver_(session_ ? &*session_ : nullptr);
}

void SupabaseClient::signInWithPassword(const std::string& email, const std::string& password,
                                        std::function<void(Outcome<AuthSession>)> done) {
  requestSession("password", Json{{"email", email}, {"password", password}}, std::move(done));
}

// Common path of the auth calls: decodes the body and maps error statuses. `done` also receives
// the HTTP status, or 0 when there was no reply at all. Because a reply is dropped once the client
// is gone, callers can capture `this` in their `done`.
void SupabaseClient::sendAuth(HttpRequest r, std::function<void(Outcome<Json>, int)> done) {
  http_->send(std::move(r), [done = std::move(done), alive = std::weak_ptr<int>(alive_)](Outcome<HttpResponse> reply) {
    if (!alive.lock()) return;
    if (!reply) return done(Outcome<Json>::failure(reply.error()), 0);
    const HttpResponse& h = reply.value();
    Json json;
    try {
      if (!trim(h.body).empty()) json = decodeJson(h.body);
    } catch (const FormatException& e) {
      // Malformed JSON is a failure of its own only under a success status. Under an error status
      // `json` stays null and the code below falls back to the raw body as the message.
      if (isSuccess(h.status)) {
        return done(failed<Json>(BackendException::invalidResponse(BackendService::auth, h.status, e.what())), h.status);
      }
    }
    if (!isSuccess(h.status)) {
      AuthError e;
      // Auth errors come in several shapes, so the message is taken from the first field present,
      // in the order msg, error_description, message, and finally the raw body. The code likewise
      // prefers `error_code` to `error`.
      e.message = optionalText(json, "msg")
                      .value_or(optionalText(json, "error_description")
                                    .value_or(optionalText(json, "message").value_or(h.body)));
      e.statusCode = std::to_string(h.status);
      auto code = optionalText(json, "error_code");
      if (!code) code = optionalText(json, "error");
      return done(failed<Json>(BackendException::auth(h.status, std::move(e), code)), h.status);
    }
    done(Outcome<Json>::success(std::move(json)), h.status);
  });
}

// Exchanges a password, a code or a refresh token for a session and makes it current.
// `userChangesAtSend` is the value of `userChanges_` when the request left; only a refresh passes
// it, since the other grants may sign in somebody else.
void SupabaseClient::requestSession(const std::string& grant, const Json& body,
                                    std::function<void(Outcome<AuthSession>)> done,
                                    std::optional<std::uint64_t> userChangesAtSend) {
  HttpRequest r = baseRequest("POST", "/auth/v1/token?grant_type=" + grant);
  // Replaces the bearer token while Authorization is still the last header. Asking for a session
  // must not depend on the old session's token, which may have expired.
  r.headers.back().second = "Bearer " + options_.anonKey;
  r.headers.emplace_back("Content-Type", "application/json");
  r.body = encodeJson(body);
  sendAuth(std::move(r), [this, userChangesAtSend, done = std::move(done)](Outcome<Json> reply, int status) {
    if (!reply) return done(Outcome<AuthSession>::failure(reply.error()));
    AuthSession s = AuthSession::fromJson(reply.value(), loop_.now());
    if (s.accessToken.empty()) {
      return done(failed<AuthSession>(
          BackendException::invalidResponse(BackendService::auth, status, "session reply without an access token")));
    }
    // The server read the user before an update that answered first: its copy is older.
    if (userChangesAtSend && *userChangesAtSend != userChanges_ && session_ && session_->user.id == s.user.id) {
      s.user = session_->user;
    }
    // Stored before `done` is called, so the caller's next request already carries the new token.
    // A copy is stored, and the caller receives its own.
    setSession(s);
    done(Outcome<AuthSession>::success(std::move(s)));
  });
}

namespace {
AuthUser userFromJson(const Json& u) {
  AuthUser user;
  if (!u.is_object()) return user;
  if (const auto it = u.find("id"); it != u.end() && it->is_string()) user.id = it->get<std::string>();
  user.email = optionalText(u, "email");
  user.raw = u;
  return user;
}
}  // namespace

void SupabaseClient::signUp(const std::string& email, const std::string& password, const Json& data,
                            std::function<void(Outcome<SignUpResponse>)> done) {
  HttpRequest r = baseRequest("POST", "/auth/v1/signup");
  r.headers.back().second = "Bearer " + options_.anonKey;
  r.headers.emplace_back("Content-Type", "application/json");
  Json body = Json::object();
  body["email"] = email;
  body["password"] = password;
  body["data"] = data.is_object() ? data : Json::object();
  r.body = encodeJson(body);
  sendAuth(std::move(r), [this, done = std::move(done)](Outcome<Json> reply, int status) {
    if (!reply) return done(Outcome<SignUpResponse>::failure(reply.error()));
    const Json& json = reply.value();
    SignUpResponse out;
    // The server answers in one of two forms: a full session, which signs the user in here, or the
    // bare user when no session is granted yet, for example until the address is confirmed. In the
    // second form `out.session` stays empty and the current session is untouched.
    if (json.is_object() && json.contains("access_token")) {
      AuthSession s = AuthSession::fromJson(json, loop_.now());
      if (s.accessToken.empty()) {
        return done(failed<SignUpResponse>(
            BackendException::invalidResponse(BackendService::auth, status, "session reply without an access token")));
      }
      setSession(s);
      out.user = s.user;
      out.session = std::move(s);
    } else if (json.is_object() && json.contains("id")) {
      out.user = userFromJson(json);
    }
    done(Outcome<SignUpResponse>::success(std::move(out)));
  });
}

void SupabaseClient::recoverPassword(const std::string& email, const std::string& redirectTo,
                                     std::function<void(Outcome<bool>)> done) {
  HttpRequest r = baseRequest("POST", "/auth/v1/recover");
  r.headers.back().second = "Bearer " + options_.anonKey;
  r.headers.emplace_back("Content-Type", "application/json");
  Json body = Json::object();
  body["email"] = email;
  if (!redirectTo.empty()) body["redirect_to"] = redirectTo;
  r.body = encodeJson(body);
  sendAuth(std::move(r), [done = std::move(done)](Outcome<Json> reply, int) {
    if (!reply) return done(Outcome<bool>::failure(reply.error()));
    done(Outcome<bool>::success(true));
  });
}

// Sent with the session's own token, which `baseRequest` has put in, since that token tells the
// server which user to change.
void SupabaseClient::updateUser(const Json& attributes, std::function<void(Outcome<AuthUser>)> done) {
  HttpRequest r = baseRequest("PUT", "/auth/v1/user");
  r.headers.emplace_back("Content-Type", "application/json");
  r.body = encodeJson(attributes.is_object() ? attributes : Json::object());
  sendAuth(std::move(r), [this, done = std::move(done)](Outcome<Json> reply, int) {
    if (!reply) return done(Outcome<AuthUser>::failure(reply.error()));
    AuthUser user = userFromJson(reply.value());
    // The user may have signed out or changed while the request was under way, so the reply is
    // stored only if it belongs to the user still signed in. The counter tells a refresh in flight
    // that its copy of the user is older. `done` gets the result either way.
    if (session_ && session_->user.id == user.id) {
      session_->user = user;
      ++userChanges_;
      sessionChanged();
    }
    done(Outcome<AuthUser>::success(std::move(user)));
  });
}

void SupabaseClient::signOut(std::function<void(Outcome<bool>)> done) {
  if (!session_) {
    loop_.post([done = std::move(done), alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) done(Outcome<bool>::success(true));
    });
    return;
  }
  // Built before the session is cleared, because `baseRequest` reads the token from it and the
  // server needs that token to know which session to end. Local sign-out does not wait for the
  // reply, so it holds even if `done` later reports a failure.
  HttpRequest r = baseRequest("POST", "/auth/v1/logout?scope=local");
  clearSession();
  sendAuth(std::move(r), [done = std::move(done)](Outcome<Json> reply, int) {
    if (!reply) return done(Outcome<bool>::failure(reply.error()));
    done(Outcome<bool>::success(true));
  });
}

void SupabaseClient::followVerifyLink(const std::string& link, std::function<void(Outcome<std::string>)> done) {
  const std::string prefix = options_.url + "/auth/v1/verify?";
  // Accepts only links that start with this backend's verify address and have something after it.
  // Blanks, line breaks and fragments are refused because the rest of the link goes unchanged into
  // a request URL.
  const bool ours = link.size() > prefix.size() && link.compare(0, prefix.size(), prefix) == 0 &&
                    link.find_first_of(" \r\n\t#") == std::string::npos;
  if (!ours) {
    loop_.post([done = std::move(done), alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) done(Outcome<std::string>::failure(std::make_exception_ptr(std::invalid_argument("not a link of this backend's mail"))));
    });
    return;
  }
  HttpRequest r = baseRequest("GET", link.substr(options_.url.size()));
  r.headers.back().second = "Bearer " + options_.anonKey;
  http_->send(std::move(r), [done = std::move(done), alive = std::weak_ptr<int>(alive_)](Outcome<HttpResponse> reply) {
    if (!alive.lock()) return;
    if (!reply) return done(Outcome<std::string>::failure(reply.error()));
    const HttpResponse& h = reply.value();
    // The expected answer is a redirect, and its target is the result; it is returned to the
    // caller and not requested here. Any other status, even 200, and a redirect without a location
    // end as an auth error below.
    if (h.status >= 300 && h.status < 400) {
      if (const auto location = h.header("location")) return done(Outcome<std::string>::success(*location));
    }
    AuthError e;
    Json json;
    try {
      json = decodeJson(h.body);
    } catch (const FormatException&) {
    }
    e.message = optionalText(json, "msg").value_or(optionalText(json, "message").value_or(h.body));
    e.statusCode = std::to_string(h.status);
    auto code = optionalText(json, "error_code");
    done(failed<std::string>(BackendException::auth(h.status, std::move(e), code)));
  });
}

// Adopts tokens obtained elsewhere by asking the server for their user, with the given token as
// bearer. The current session is replaced only after the server has accepted the token.
void SupabaseClient::setSessionFromTokens(const std::string& accessToken, const std::string& refreshToken,
                                          std::optional<std::int64_t> expiresIn,
                                          std::function<void(Outcome<AuthSession>)> done) {
  HttpRequest r = baseRequest("GET", "/auth/v1/user");
  r.headers.back().second = "Bearer " + accessToken;
  sendAuth(std::move(r), [this, accessToken, refreshToken, expiresIn, done = std::move(done)](Outcome<Json> reply, int) {
    if (!reply) return done(Outcome<AuthSession>::failure(reply.error()));
    // Puts the parts into the shape of a token reply, so `fromJson` applies the same checks and
    // expiry arithmetic as for a sign-in. `expires_in` counts from the arrival of this reply.
    Json json{{"access_token", accessToken}, {"refresh_token", refreshToken}, {"user", reply.value()}};
    if (expiresIn) json["expires_in"] = *expiresIn;
    AuthSession s = AuthSession::fromJson(json, loop_.now());
    setSession(s);
    done(Outcome<AuthSession>::success(std::move(s)));
  });
}

void SupabaseClient::exchangeCodeForSession(const std::string& code, const std::string& verifier,
                                            std::function<void(Outcome<AuthSession>)> done) {
  requestSession("pkce", Json{{"auth_code", code}, {"code_verifier", verifier}}, std::move(done));
}

void SupabaseClient::refreshSession(std::function<void(Outcome<AuthSession>)> done) {
  if (!session_ || session_->refreshToken.empty()) {
    AuthError e;
    e.message = "Auth session missing!";
    loop_.post([done = std::move(done), e, alive = std::weak_ptr<int>(alive_)] {
      if (alive.lock()) done(failed<AuthSession>(BackendException::auth(0, e)));
    });
    return;
  }
  // Concurrent calls share one request: the first sends it and the others only queue their
  // callbacks. Sending the same refresh token twice could fail, as the server may replace it on
  // first use.
  refreshWaiters_.push_back(std::move(done));
  if (refreshWaiters_.size() > 1) return;
  requestSession("refresh_token", Json{{"refresh_token", session_->refreshToken}},
                 [this](Outcome<AuthSession> outcome) { finishRefresh(std::move(outcome)); }, userChanges_);
}

void SupabaseClient::finishRefresh(Outcome<AuthSession> outcome) {
  // The list is emptied before the callbacks run, so one that calls `refreshSession` again starts
  // a new request instead of joining the finished one, and the loop does not walk a list that is
  // growing.
  auto waiters = std::move(refreshWaiters_);
  refreshWaiters_.clear();
  for (auto& w : waiters) w(outcome);
}

std::unique_ptr<TableStream> SupabaseClient::streamTable(TableStreamOptions options, TableStreamEvents events) {
  // The state has to be owned by a `shared_ptr` before `start`, which takes weak pointers to
  // itself, and all its fields have to be set by then because `start` reads the client and
  // options.
  auto state = std::make_shared<TableStream::State>();
  state->client = this;
  state->clientAlive = alive_;
  state->options = std::move(options);
  state->events = std::move(events);
  state->start();
  return std::make_unique<TableStream>(state);
}

// Ends both transports but keeps the objects until the destructor, so members that use them still
// find them there. A second call returns at once.
void SupabaseClient::close() {
  if (closed_) return;
  closed_ = true;
  http_->close();
  realtime_->close();
}

}  // namespace zedevid
