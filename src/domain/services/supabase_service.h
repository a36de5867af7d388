#pragma once

// The one gateway between the application logic and the hosted backend. Callers name a table or one
// of its rows by path ("strategies", "strategies/<id>"), pass query options and a row mapper, and get
// their own records back on the event loop. One-shot operations are retried on transient network
// failures (a write only when the request certainly did not reach the server); a realtime stream
// reconnects by itself until it is cancelled.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/core/errors.h"
#include "domain/core/event_loop.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"
#include "domain/services/postgrest_request.h"
#include "domain/services/supabase_client.h"
#include "domain/services/supabase_query.h"

namespace zedevid {

inline constexpr std::string_view kSupabaseNotInitialized =
    "SupabaseRepository has not been initialized. Call init() or set client first.";
// The storage bucket of `uploadBinary` and `downloadBinary`.
inline constexpr std::string_view kSupabaseUploadBucket = "avatars";

// Where log lines go: the application's logger unless a test or tool supplies its own.
using LogSink = std::function<void(LogLevel level, std::string_view message, std::string_view tag,
                                   const std::optional<std::string>& error)>;
LogSink appLogSink();

struct SupabasePath {
  std::string table;
  std::optional<std::string> id;
};

// "/strategies/" → strategies; "strategies/abc" → strategies, abc; longer paths keep their last part
// (odd count) or last two parts (even count). An empty path fails with ArgumentError.
SupabasePath parseSupabasePath(std::string_view path);

struct SupabasePaths {
  static std::string strategyByMarket(const std::string& id) { return "strategies/" + id; }
};

class SupabaseRepository {
 public:
  void setClient(std::shared_ptr<SupabaseClient> client) { client_ = std::move(client); }
  bool hasClient() const { return client_ != nullptr; }
  // The client, or the StateError of an uninitialised repository.
  SupabaseClient& client() const;
  // The signed-in user; absent when signed out or without a client.
  std::optional<AuthUser> currentUser() const;

  PostgrestRequest select(const std::string& table, const std::string& columns) const;
  PostgrestRequest insert(const std::string& table, const Json& data) const;
  PostgrestRequest upsert(const std::string& table, const Json& data, const std::optional<std::string>& onConflict) const;
  PostgrestRequest update(const std::string& table, const Json& values) const;
  PostgrestRequest remove(const std::string& table) const;
  PostgrestRequest rpc(const std::string& function, const Json& params) const;
  void uploadBinary(std::string bytes, const std::string& path, std::function<void(Outcome<std::string>)> done) const;

 private:
  std::shared_ptr<SupabaseClient> client_;
};

// How a stream waits between connection attempts: the first `plainAttempts` in a row wait the
// plain pause (1 s after a normal end, 3 s after a failure); each later one doubles it, up to `cap`,
// and is shortened by a random share of at most `jitter`. A connection that has delivered rows for
// `stableAfter` starts the count again.
struct StreamBackoff {
  int plainAttempts = 5;
  Duration cap = seconds(60);
  double jitter = 0.5;
  Duration stableAfter = seconds(60);
  // Values in [0, 1); by default a generator seeded at random. Tests give a fixed sequence.
  std::function<double()> random;
};

template <typename T>
using RowMapper = std::function<T(const Json& row)>;
template <typename T>
using Completion = std::function<void(Outcome<T>)>;

// A running gateway stream; destroying it cancels it.
class StreamSubscription {
 public:
  struct State;
  StreamSubscription() = default;
  explicit StreamSubscription(std::shared_ptr<State> state) : state_(std::move(state)) {}
  StreamSubscription(StreamSubscription&&) noexcept = default;
  StreamSubscription& operator=(StreamSubscription&& other) noexcept;
  ~StreamSubscription() { cancel(); }
  void cancel();
  bool isActive() const;

 private:
  std::shared_ptr<State> state_;
};

class SupabaseService {
 public:
  // Retry pauses, reconnections and the clock run on `loop`, which must be the loop the client posts
  // its results to.
  explicit SupabaseService(EventLoop& loop, LogSink log = appLogSink());
  ~SupabaseService();
  SupabaseService(const SupabaseService&) = delete;
  SupabaseService& operator=(const SupabaseService&) = delete;

  void setClient(std::shared_ptr<SupabaseClient> client) { repository_.setClient(std::move(client)); }
  bool isInitialized() const { return repository_.hasClient(); }
  SupabaseClient& client() const { return repository_.client(); }
  std::optional<AuthSession> currentSession() const { return client().currentSession(); }
  SupabaseRepository& repository() { return repository_; }
  const SupabaseRepository& repository() const { return repository_; }
  EventLoop& eventLoop() const { return loop_; }
  // Without a random source, the current one is kept.
  void setStreamBackoff(StreamBackoff backoff);
  const StreamBackoff& streamBackoff() const { return backoff_; }

  template <typename T>
  void select(RowMapper<T> mapper, const std::string& path, const std::string& columns,
              const std::optional<SupabaseQuery>& query, Completion<std::vector<T>> done) {
    runMapped<T>(path, Operation::read, [this, path, columns, query] { return buildSelect(path, columns, query); },
                 std::move(mapper), std::move(done));
  }
  template <typename T>
  void select(RowMapper<T> mapper, const std::string& path, const SupabaseQuery& query, Completion<std::vector<T>> done) {
    select<T>(std::move(mapper), path, "*", query, std::move(done));
  }
  template <typename T>
  void select(RowMapper<T> mapper, const std::string& path, Completion<std::vector<T>> done) {
    select<T>(std::move(mapper), path, "*", std::nullopt, std::move(done));
  }

  // `data` is one row map or a list of them.
  template <typename T>
  void insert(RowMapper<T> mapper, const std::string& path, const Json& data, Completion<std::vector<T>> done) {
    runMapped<T>(path, Operation::write, [this, path, data] { return buildInsert(path, data); }, std::move(mapper),
                 std::move(done));
  }

  // An insert into a table the caller may write but not read (the logs): the rows are not asked
  // back, so the answer holds none.
  void insertWithoutReadBack(const std::string& path, const Json& data, Completion<std::vector<Json>> done) {
    runMapped<Json>(path, Operation::write, [this, path, data] { return buildInsert(path, data, false); },
                    [](const Json& row) { return row; }, std::move(done));
  }

  template <typename T>
  void upsert(RowMapper<T> mapper, const std::string& path, const Json& data,
              const std::optional<std::string>& onConflict, Completion<std::vector<T>> done) {
    runMapped<T>(path, Operation::idempotentWrite, [this, path, data, onConflict] { return buildUpsert(path, data, onConflict); },
                 std::move(mapper), std::move(done));
  }

  // Refused without a row id in the path and without any filter.
  template <typename T>
  void update(RowMapper<T> mapper, const std::string& path, const Json& values,
              const std::optional<SupabaseQuery>& query, Completion<std::vector<T>> done) {
    runMapped<T>(path, Operation::write, [this, path, values, query] { return buildUpdate(path, values, query); },
                 std::move(mapper), std::move(done));
  }

  // The delete operation. Refused without a row id in the path and without any filter.
  template <typename T>
  void remove(RowMapper<T> mapper, const std::string& path, const std::optional<SupabaseQuery>& query,
              Completion<std::vector<T>> done) {
    runMapped<T>(path, Operation::write, [this, path, query] { return buildDelete(path, query); }, std::move(mapper),
                 std::move(done));
  }

  template <typename T>
  void rpc(RowMapper<T> mapper, const std::string& function, const Json& params, Completion<std::vector<T>> done) {
    runMapped<T>("RPC: " + function, Operation::write, [this, function, params] { return buildRpc(function, params); },
                 std::move(mapper), std::move(done));
  }

  // The function's result as one value of T (Json, or a type that Json converts to).
  template <typename T>
  void rpcScalar(const std::string& function, const Json& params, Completion<T> done) {
    auto out = std::make_shared<std::optional<T>>();
    runWithRetry(
        "RPC Scalar: " + function, Operation::write,
        [this, function, params, out](std::function<void(std::exception_ptr)> finished) {
          execute([this, function, params] { return buildRpc(function, params); },
                  [out, finished](Outcome<Json> result) {
                    if (!result) return finished(result.error());
                    try {
                      if constexpr (std::is_same_v<T, Json>) {
                        *out = result.value();
                      } else {
                        *out = result.value().template get<T>();
                      }
                    } catch (...) {
                      return finished(std::current_exception());
                    }
                    finished(nullptr);
                  });
        },
        [out, done](std::exception_ptr error) {
          if (error) return done(Outcome<T>::failure(error));
          done(Outcome<T>::success(std::move(**out)));
        });
  }

  // `via`: the requester of a function that calls an outside service (see `SupabaseClient`).
  void invokeFunction(const std::string& name, const Json& body, Completion<FunctionResponse> done,
                      std::optional<Duration> timeout = std::nullopt, HttpRequester* via = nullptr);
  // Stores the bytes in the "avatars" bucket; no retry and no logging of its own.
  void uploadBinary(std::string bytes, const std::string& storagePath, Completion<std::string> done);
  // The bytes of an object in the "avatars" bucket; retried as a read. A missing object fails with
  // the storage service's not-found error.
  void downloadBinary(const std::string& storagePath, Completion<std::string> done);

  // Every change of the table delivers the rows that pass the query's filters, mapped. Fails
  // (`onError`) and ends only without a client or with a path that cannot be read; every other
  // failure reconnects.
  template <typename T>
  [[nodiscard]] StreamSubscription stream(RowMapper<T> mapper, const std::string& path, std::vector<std::string> primaryKey,
                            const std::optional<SupabaseQuery>& query, std::function<void(std::vector<T>)> onData,
                            std::function<void(std::exception_ptr)> onError = nullptr) {
    return streamRows(
        path, std::move(primaryKey), query,
        [this, mapper, onData](const std::vector<Json>& rows) {
          std::vector<T> mapped;
          mapped.reserve(rows.size());
          for (const auto& row : rows) {
            try {
              mapped.push_back(mapper(row));
            } catch (const std::exception& e) {
              logMappingFailure(true, e, row);
              throw;
            }
          }
          onData(std::move(mapped));
        },
        std::move(onError));
  }

  // Result mapping: a list maps row by row, one row map gives a list of one, anything else an empty
  // list. A failing row is logged by its keys, never its values, and the failure passed on.
  template <typename T>
  std::vector<T> processResult(const RowMapper<T>& mapper, const Json& result) const {
    std::vector<T> out;
    if (result.is_array()) {
      out.reserve(result.size());
      for (const auto& row : result) {
        try {
          out.push_back(mapper(row));
        } catch (const std::exception& e) {
          logMappingFailure(true, e, row);
          throw;
        }
      }
    } else if (result.is_object()) {
      try {
        out.push_back(mapper(result));
      } catch (const std::exception& e) {
        logMappingFailure(false, e, result);
        throw;
      }
    }
    return out;
  }

 private:
  friend struct StreamSubscription::State;
  enum class Operation { read, idempotentWrite, write };
  using Attempt = std::function<void(std::function<void(std::exception_ptr)> finished)>;

  template <typename T>
  void runMapped(std::string label, Operation operation, std::function<PostgrestRequest()> build, RowMapper<T> mapper,
                 Completion<std::vector<T>> done) {
    auto out = std::make_shared<std::vector<T>>();
    runWithRetry(
        std::move(label), operation,
        [this, build, mapper, out](std::function<void(std::exception_ptr)> finished) {
          execute(build, [this, alive = std::weak_ptr<int>(alive_), mapper, out, finished](Outcome<Json> result) {
            // The client may outlive the gateway; mapping logs through it.
            if (!alive.lock()) return;
            if (!result) return finished(result.error());
            try {
              *out = processResult(mapper, result.value());
            } catch (...) {
              return finished(std::current_exception());
            }
            finished(nullptr);
          });
        },
        [out, done](std::exception_ptr error) {
          if (error) return done(Outcome<std::vector<T>>::failure(error));
          done(Outcome<std::vector<T>>::success(std::move(*out)));
        });
  }

  PostgrestRequest buildSelect(const std::string& path, const std::string& columns,
                               const std::optional<SupabaseQuery>& query) const;
  PostgrestRequest buildInsert(const std::string& path, const Json& data, bool readBack = true) const;
  PostgrestRequest buildUpsert(const std::string& path, const Json& data, const std::optional<std::string>& onConflict) const;
  PostgrestRequest buildUpdate(const std::string& path, const Json& values, const std::optional<SupabaseQuery>& query) const;
  PostgrestRequest buildDelete(const std::string& path, const std::optional<SupabaseQuery>& query) const;
  PostgrestRequest buildRpc(const std::string& function, const Json& params) const;

  // Builds the request (a failure to build completes with that failure) and runs it.
  void execute(const std::function<PostgrestRequest()>& build, std::function<void(Outcome<Json>)> done);
  struct RetryState;
  void runWithRetry(std::string label, Operation operation, Attempt attempt, std::function<void(std::exception_ptr)> done);
  void attemptOnce(const std::shared_ptr<RetryState>& state);
  bool refreshAndRunAgain(const std::shared_ptr<RetryState>& state, const std::exception_ptr& error);
  void logError(const std::string& label, const std::exception_ptr& error) const;
  void logMappingFailure(bool inList, const std::exception& error, const Json& row) const;
  StreamSubscription streamRows(const std::string& path, std::vector<std::string> primaryKey,
                                const std::optional<SupabaseQuery>& query,
                                std::function<void(const std::vector<Json>&)> deliver,
                                std::function<void(std::exception_ptr)> onError);
  void post(Task task);
  void log(LogLevel level, std::string_view message, std::string_view tag,
           const std::optional<std::string>& error = std::nullopt) const;

  EventLoop& loop_;
  LogSink log_;
  SupabaseRepository repository_;
  StreamBackoff backoff_;
  std::shared_ptr<int> alive_;
};

}  // namespace zedevid
