/*
 * Turns the raw inputs of a start into values the program can run with: version text, environment
 * settings, a visitor id, parsed arguments and a backend client. Problems are handed back as a
 * failed outcome, a fallback value or a status, mostly with a log entry. Connecting is a race
 * between a timeout and a probe request, in which the first to finish reports the result and the
 * other is ignored.
 */
#include "app/window/startup.h"

#include "app/features/authentication/domain/auth_validators.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/core/preferences/preferences.h"
#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"
#include "domain/services/supabase_client.h"

namespace zedevid {

namespace {
constexpr std::string_view kStartupTag = "Main";
}

// Version "1.4.0" with build "7" gives "1.4.0+7"; an empty build leaves "1.4.0", and an empty
// version gives the default whatever the build is.
std::string appVersionText(const std::string& version, const std::string& buildNumber) {
  if (version.empty()) return kDefaultAppVersion;
  if (buildNumber.empty()) return version;
  return version + "+" + buildNumber;
}

Outcome<EnvStore> loadEnvironmentFile(const std::filesystem::path& file) {
  const auto fail = [&](const std::string& why) {
    return Outcome<EnvStore>::failure(
        std::make_exception_ptr(std::runtime_error("The environment file " + file.string() + " " + why)));
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("is missing or cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  try {
    EnvStore store = parseEnvFile(text.str());
    // A file that parses but defines nothing counts as a failure too, so a successful outcome
    // holds a store that is not empty.
    if (store.empty()) return fail("is empty");
    return Outcome<EnvStore>::success(std::move(store));
  } catch (const std::exception& e) {
    return fail(std::string("cannot be read: ") + e.what());
  }
}

std::string loadOrCreateVisitorId(Preferences* preferences) {
  if (preferences == nullptr) {
    AppLog::w("Failed to load preferences or the visitor id in start-up", kStartupTag, std::string("no preferences store"));
    return kUnknownVisitorId;
  }
  try {
    // A stored but empty id is treated as absent and replaced by a new one.
    if (auto stored = preferences->getString(kVisitorIdKey); stored && !stored->empty()) return *stored;
    std::string created = uuidV4();
    // If storing throws, the new id is dropped and the unknown id returned, so an id that could
    // not be saved is not used for this run.
    preferences->setString(kVisitorIdKey, created);
    return created;
  } catch (const std::exception& e) {
    AppLog::w("Failed to load preferences or the visitor id in start-up", kStartupTag, std::string(e.what()));
    return kUnknownVisitorId;
  }
}

StartArguments parseStartArguments(const std::vector<std::string>& arguments) {
  StartArguments out;
  // Only a first argument of "multi_window" marks a sub-window, followed by its id and its JSON
  // arguments. Any other start is searched for a sign-in link, and the first match wins.
  if (arguments.empty() || arguments.front() != "multi_window") {
    for (const std::string& argument : arguments) {
      if (isAuthLinkShape(argument)) {
        out.authLink = argument;
        break;
      }
    }
    return out;
  }
  out.multiWindow = true;
  if (arguments.size() > 1) out.windowId = arguments[1];
  if (arguments.size() > 2) {
    try {
      out.windowArguments = decodeJson(arguments[2]);
    } catch (const std::exception& e) {
      // Unreadable JSON does not stop the window: it keeps its id and starts with
      // `windowArguments` as it was by default.
      AppLog::w("Unreadable sub-window arguments", kStartupTag, std::string(e.what()));
    }
  }
  return out;
}

// Building a client does not show that the server answers, so a one-row query is sent first. If
// the client cannot be built, `done` is called before this method returns.
void GatewayBackendConnector::connect(const std::string& url, const std::string& anonKey,
                                      std::function<void(Outcome<std::shared_ptr<SupabaseClient>>)> done) {
  SupabaseClientOptions options;
  options.url = url;
  options.anonKey = anonKey;
  std::shared_ptr<SupabaseClient> client;
  try {
    client = std::make_shared<SupabaseClient>(loop_, options);
  } catch (...) {
    return done(Outcome<std::shared_ptr<SupabaseClient>>::failure(std::current_exception()));
  }
  PostgrestRequest probe = PostgrestRequest::select("system_configurations", "key");
  probe.limit(1);
  // The client keeps itself alive through the probe; its completion runs on the loop.
  client->execute(probe, [client, done](Outcome<Json> reply) {
    if (!reply) {
      try {
        std::rethrow_exception(reply.error());
      } catch (const BackendException& e) {
        // The server answered, only not with rows: it is there.
        if (e.kind() == BackendFailureKind::backendError) {
          // An error reply from the backend still proves it can be reached, so it counts as
          // connected; other kinds of failure, such as no answer, are passed on.
          return done(Outcome<std::shared_ptr<SupabaseClient>>::success(client));
        }
      } catch (...) {
      }
      return done(Outcome<std::shared_ptr<SupabaseClient>>::failure(reply.error()));
    }
    done(Outcome<std::shared_ptr<SupabaseClient>>::success(client));
  });
}

// Builds a client without probing the server, for use after a failed or late connection. The
// result can be null, so callers must check it.
std::shared_ptr<SupabaseClient> GatewayBackendConnector::standby(const std::string& url, const std::string& anonKey) {
  SupabaseClientOptions options;
  options.url = url;
  options.anonKey = anonKey;
  try {
    return std::make_shared<SupabaseClient>(loop_, options);
  } catch (const std::exception& e) {
    AppLog::e("No backend client for " + url + ": " + e.what(), kStartupTag);
    return nullptr;
  }
}

// Both callbacks keep references to `connector`, and the connection callback also to `loop`, so
// these must outlive the attempt. The shared `Race` record makes sure only one of the two calls
// `done`.
void connectBackend(EventLoop& loop, BackendConnector& connector, const std::string& url, const std::string& anonKey,
                    Duration timeout, std::function<void(BackendConnection)> done) {
  if (url.empty() || anonKey.empty()) {
    AppLog::e("Critical: SUPABASE_URL or SUPABASE_ANON_KEY missing", kStartupTag);
    BackendConnection none;
    // Posted rather than called directly, so `done` runs after this function has returned.
    loop.post([done, none] { done(none); });
    return;
  }
  struct Race {
    bool finished = false;
    TimerId timer = 0;
  };
  auto race = std::make_shared<Race>();
  // Scheduled before `connect` is called, because that call may report a failure at once and its
  // callback needs the timer id to cancel.
  race->timer = loop.schedule(timeout, [race, done, timeout, &connector, url, anonKey] {
    if (race->finished) return;
    race->finished = true;
    BackendConnection late;
    late.status = BackendStatus::timedOut;
    late.error = "no answer within " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " seconds";
    AppLog::e("Supabase initialization error or timeout: " + late.error, kStartupTag);
    late.client = connector.standby(url, anonKey);
    done(late);
  });
  connector.connect(url, anonKey, [race, done, &loop, &connector, url, anonKey](Outcome<std::shared_ptr<SupabaseClient>> result) {
    if (race->finished) {
      // Too late: the window already runs without it.
      if (result) result.value()->close();
      return;
    }
    race->finished = true;
    loop.cancel(race->timer);
    BackendConnection connection;
    if (result) {
      connection.status = BackendStatus::connected;
      connection.client = result.value();
    } else {
      connection.status = BackendStatus::failed;
      connection.error = errorText(result.error());
      // This one message is kept out of the error log; the status is still `failed` and the
      // standby client is still used.
      if (connection.error.find("already initialized") == std::string::npos) {
        AppLog::e("Supabase initialization error or timeout: " + connection.error, kStartupTag);
      }
      connection.client = connector.standby(url, anonKey);
    }
    done(connection);
  });
}

}  // namespace zedevid
