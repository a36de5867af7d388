/*
 * Runs an emergency stop in two stages: it first asks the session's runner, and only if the runner
 * did not execute it does this device call the broker itself with its stored key. Binance and
 * Bybit get one cancel request per market, one after the other; IG gets a sign-in and a listing of
 * open positions. Each attempt leaves a step in the run's result, and the finish derives the
 * verdict from those steps, logs an incident and then answers the caller. The run object carries
 * all of this between callbacks, which give up once the service is gone.
 */
#include "app/features/runner/application/emergency_failover_service.h"

#include <nlohmann/json.hpp>

#include "app/features/brokers/application/broker_service.h"
#include "domain/core/crypto.h"
#include "domain/logging/app_log.h"

namespace zedevid {

// Outside the unnamed namespace: the service's run, a class with external linkage, holds one.
struct FailoverDeviceKey {
  // The API key for Binance and Bybit, but the sign-in name for IG.
  std::string identifier;
  // Signs the requests to Binance and Bybit; IG receives it as the password.
  std::string secret;
  // Used for IG only, where it holds the API key.
  std::string extra;
};

namespace {

constexpr std::string_view kFailoverTag = "EmergencyFailoverService";
// Sent as a header and also part of the signed text, so both uses must take the same value.
constexpr const char* kRecvWindow = "5000";

// A broker without a counterpart here has no direct path: the run then ends with one unaccepted
// step and no request sent.
std::optional<SupportedBroker> supportedBrokerOf(FailoverBroker broker) {
  switch (broker) {
    case FailoverBroker::binance: return SupportedBroker::binance;
    case FailoverBroker::bybit: return SupportedBroker::bybit;
    case FailoverBroker::ig: return SupportedBroker::igGroup;
    default: return std::nullopt;
  }
}

// Gives local time without a zone mark; a trailing Z would make a reader take it for UTC.
std::string failoverStamp(const DateTime& now) {
  std::string text = now.toLocal().toIso8601String();
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  return text;
}

// Finds the broker's own words for a refusal. With field "msg", {"code":-1121,"msg":"Invalid
// symbol."} gives "Invalid symbol."; a body that is not JSON, or lacks the field as a string,
// gives its first 200 bytes. Parsing is told not to throw, because error bodies can be plain text
// or HTML.
std::string brokerMessageOf(const std::string& body, const char* field) {
  const Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_object() && parsed.contains(field) && parsed[field].is_string()) return parsed[field].get<std::string>();
  return body.substr(0, 200);
}

}  // namespace

// The state of one stop. The pending callbacks share its ownership, so it outlives the call that
// began it, and two stops at once don't mix their steps.
struct EmergencyFailoverService::Run {
  RunnerSession session;
  std::vector<std::string> markets;
  std::function<void(FailoverExecutionResult)> done;
  // Taken before the runner is asked, so the elapsed time of a failover includes the wait for the
  // runner.
  DateTime startedAt;
  FailoverBroker broker = FailoverBroker::notSupported;
  bool test = false;
  std::string host;
  FailoverDeviceKey key;
  std::string triggerReason;
  FailoverExecutionResult result;
  std::string igCst;
  std::string igToken;
};

EmergencyFailoverService::EmergencyFailoverService(RunnerCommandWriter& writer, RunnerCommandsRepository& incidents,
                                                   SecureCredentialStore* secrets, HttpSender& http, BackendClock& clock,
                                                   FailoverHosts hosts)
    : writer_(writer),
      incidents_(incidents),
      secrets_(secrets),
      http_(http),
      clock_(clock),
      loop_(incidents.gateway().eventLoop()),
      hosts_(std::move(hosts)) {}

EmergencyFailoverService::~EmergencyFailoverService() { *alive_ = false; }

// Sends one broker request and answers exactly once, with the response or with a timeout failure,
// whichever comes first. The shared flag decides: the later of the two finds it set and does
// nothing, so a late reply can't push a second step or advance the run twice.
void EmergencyFailoverService::send(HttpRequest request, std::function<void(Outcome<HttpResponse>)> done) {
  request.timeout = kBrokerTimeout;
  request.resendable = false;
  auto answered = std::make_shared<bool>(false);
  // Shared because the timer and the response handler both need the same callback.
  auto finish = std::make_shared<std::function<void(Outcome<HttpResponse>)>>(std::move(done));
  const TimerId timer = loop_.schedule(kBrokerTimeout, [answered, finish] {
    if (*answered) return;
    *answered = true;
    (*finish)(Outcome<HttpResponse>::failure(std::make_exception_ptr(GeneralException("The broker did not answer within 4s"))));
  });
  std::weak_ptr<bool> alive = alive_;
  // The timer is cancelled only while the service lives, since the loop is reached through a
  // member. The callback still runs afterwards, which is why the callers test for the service
  // themselves.
  http_.send(std::move(request), [this, alive, answered, finish, timer](Outcome<HttpResponse> response) {
    if (*answered) return;
    *answered = true;
    if (!alive.expired()) loop_.cancel(timer);
    (*finish)(std::move(response));
  });
}

// Copies the session and the markets into the run, as the answers arrive after the caller's
// references may have gone. If the service is destroyed before the end of the broker steps, the
// caller's callback is not called.
void EmergencyFailoverService::executeEmergencyStop(const RunnerSession& session, const std::vector<std::string>& markets,
                                                    std::function<void(FailoverExecutionResult)> done) {
  auto run = std::make_shared<Run>();
  run->session = session;
  run->markets = markets;
  run->done = std::move(done);
  run->startedAt = loop_.now();
  AppLog::w("Initiating EMERGENCY STOP for strategy " + session.strategyId + " (broker: " + session.broker +
                ", env: " + session.brokerEnv + ")",
            kFailoverTag);
  std::weak_ptr<bool> alive = alive_;
  writer_.emergencyStop(session, [this, alive, run](EmergencyStopOutcome stop) {
    if (alive.expired()) return;
    // The runner's confirmation ends the run here: no broker is contacted and no failover incident
    // is logged from this class.
    if (stop.executedByRunner) {
      run->result.success = true;
      run->result.outcome = FailoverOutcome::vpsSuccess;
      run->result.message = "All positions have been successfully closed by your VPS runner.";
      // Microseconds to milliseconds: a difference of 2,350,000 becomes 2350.
      run->result.elapsedMs = loop_.now().difference(run->startedAt).count() / 1000;
      AppLog::i("EMERGENCY STOP executed by the VPS runner in " + std::to_string(run->result.elapsedMs) + "ms", kFailoverTag);
      return run->done(run->result);
    }
    if (stop.runnerFailure) AppLog::w("VPS did not execute the emergency stop: " + *stop.runnerFailure, kFailoverTag);
    directPath(run);
  });
}

// Checks what a direct call needs, in order: a supported broker, a key on this device, the host
// for the mode and, except for IG, at least one market. The first thing lacking is recorded as an
// unaccepted step and the run finishes, so the caller and the incident both learn the reason.
void EmergencyFailoverService::directPath(const std::shared_ptr<Run>& run) {
  const RunnerSession& s = run->session;
  // The online test of the session as it was read, on the backend's clock: a runner with a fresh
  // heartbeat that did not answer is silent, one without is offline.
  run->triggerReason =
      s.isActuallyOnline(clock_.now()) ? "VPS silent (response timeout > 3s)" : "VPS detected offline (no heartbeat)";
  AppLog::w("TRIGGERING FAILOVER for strategy " + s.strategyId + ": " + run->triggerReason, kFailoverTag);
  run->result.usedFailover = true;
  run->broker = failoverBrokerOf(s.broker);
  run->test = isTestEnvironment(s.brokerEnv);
  // "positions_closed" stays false to the end, even on success: the steps cancel orders or list
  // positions, they close none.
  run->result.details = Json{{"action", "emergency_direct_broker_close"},
                             {"broker", s.broker},
                             {"environment", s.brokerEnv},
                             {"positions_closed", false},
                             {"steps", Json::array()}};
  const auto supported = supportedBrokerOf(run->broker);
  if (!supported) {
    // Status 0 in a step means that no HTTP reply stands behind it.
    run->result.steps.push_back({"", false, "not supported for a direct emergency stop", 0});
    return finish(run);
  }
  std::optional<std::string> stored;
  if (secrets_ != nullptr && !s.userId.empty()) {
    // A store that can't be read counts as having no key, so the run ends with a reported step
    // instead of an exception inside a callback.
    try {
      stored = secrets_->read(userSecretKey(s.userId, BrokerService::secretName(*supported, run->test)));
    } catch (const std::exception& e) {
      AppLog::w("The secret store could not be read for the failover", kFailoverTag, std::string(e.what()));
    }
  }
  // Text that doesn't parse gives a value that is not an object; the key then stays empty and the
  // test below stops the run.
  const Json roles = stored ? Json::parse(*stored, nullptr, false) : Json();
  if (roles.is_object()) {
    run->key = {roles.value("identifier", ""), roles.value("secret", ""), roles.value("extra", "")};
  }
  // IG needs both its API key and the sign-in name; the other two are recognised by the API key
  // alone.
  const bool keyed = run->broker == FailoverBroker::ig ? !run->key.extra.empty() && !run->key.identifier.empty()
                                                        : !run->key.identifier.empty();
  if (!keyed) {
    AppLog::w("No local API credentials found on device for " + s.broker, kFailoverTag);
    run->result.details["has_local_credentials"] = false;
    run->result.steps.push_back({"", false, "no API key stored on this device", 0});
    return finish(run);
  }
  run->result.details["has_local_credentials"] = true;
  // Only three brokers get this far, so the default case is IG.
  switch (run->broker) {
    case FailoverBroker::binance: run->host = run->test ? hosts_.binanceTest : hosts_.binanceLive; break;
    case FailoverBroker::bybit: run->host = run->test ? hosts_.bybitTest : hosts_.bybitLive; break;
    default: run->host = run->test ? hosts_.igDemo : hosts_.igLive; break;
  }
  run->result.details["endpoint"] = run->host;
  // Comes before the market test because IG lists the positions of the account, not of single
  // markets.
  if (run->broker == FailoverBroker::ig) return igSteps(run);
  if (run->markets.empty()) {
    run->result.steps.push_back({"", false, "the strategy names no market to cancel", 0});
    return finish(run);
  }
  if (run->broker == FailoverBroker::binance) return binanceStep(run, 0);
  bybitStep(run, 0);
}

// Handles one market and calls itself for the next from the response, so requests never overlap
// and the steps keep the order of the markets. A refused or unanswered market does not stop the
// ones after it. Past the last index the run finishes.
void EmergencyFailoverService::binanceStep(const std::shared_ptr<Run>& run, std::size_t index) {
  if (index >= run->markets.size()) return finish(run);
  std::string market = run->markets[index];
  // "btcusdt" becomes "BTCUSDT". The cast matters because toupper is undefined for a negative
  // char.
  for (char& c : market) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Built anew for each market, so time spent on earlier ones doesn't age the timestamp, which is
  // in milliseconds.
  const std::string query = binanceCancelQuery(market, loop_.now().microsecondsSinceEpoch() / 1000);
  HttpRequest request;
  request.method = "DELETE";
  // The signature covers exactly this query text and follows it; changing or reordering a
  // parameter after signing would make Binance refuse the request.
  request.url = run->host + "/api/v3/openOrders?" + query + "&signature=" + hmacSha256Hex(run->key.secret, query);
  request.headers = {{"X-MBX-APIKEY", run->key.identifier}};
  std::weak_ptr<bool> alive = alive_;
  send(std::move(request), [this, alive, run, index, market](Outcome<HttpResponse> response) {
    if (alive.expired()) return;
    FailoverStep step{market, false, "", 0};
    if (!response) {
      step.detail = errorText(response.error());
    } else {
      step.httpStatus = response.value().status;
      const Json body = Json::parse(response.value().body, nullptr, false);
      // Integer division takes any 2xx status: 200 and 204 both give 2.
      if (step.httpStatus / 100 == 2) {
        step.accepted = true;
        step.detail = "cancelled";
      } else if (body.is_object() && body.value("code", 0) == -2011) {
        // Binance's "Unknown order sent": the market had no open order to cancel.
        step.accepted = true;
        step.detail = "nothing to cancel";
      } else {
        step.detail = "HTTP " + std::to_string(step.httpStatus) + ": " + brokerMessageOf(response.value().body, "msg");
      }
    }
    run->result.steps.push_back(step);
    binanceStep(run, index + 1);
  });
}

// Walks the markets like the Binance step, but Bybit's signature is made over the timestamp, key,
// window and body and travels in the headers. The category limits the cancel to spot orders.
void EmergencyFailoverService::bybitStep(const std::shared_ptr<Run>& run, std::size_t index) {
  if (index >= run->markets.size()) return finish(run);
  std::string symbol = run->markets[index];
  for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string market = symbol;
  // Serialised once, because the bytes signed must be the bytes sent.
  const std::string body = Json{{"category", "spot"}, {"symbol", symbol}}.dump();
  const std::string timestamp = std::to_string(loop_.now().microsecondsSinceEpoch() / 1000);
  HttpRequest request;
  request.method = "POST";
  request.url = run->host + "/v5/order/cancel-all";
  request.body = body;
  request.headers = {{"Content-Type", "application/json"},
                     {"X-BAPI-API-KEY", run->key.identifier},
                     {"X-BAPI-TIMESTAMP", timestamp},
                     {"X-BAPI-RECV-WINDOW", kRecvWindow},
                     {"X-BAPI-SIGN", hmacSha256Hex(run->key.secret, bybitSignedText(timestamp, run->key.identifier, kRecvWindow, body))}};
  std::weak_ptr<bool> alive = alive_;
  send(std::move(request), [this, alive, run, index, market](Outcome<HttpResponse> response) {
    if (alive.expired()) return;
    FailoverStep step{market, false, "", 0};
    if (!response) {
      step.detail = errorText(response.error());
    } else {
      step.httpStatus = response.value().status;
      const Json parsed = Json::parse(response.value().body, nullptr, false);
      // Bybit can refuse a request with HTTP 200 and say so only in retCode, so acceptance takes
      // both a 2xx status and a retCode of 0. A 200 with retCode 10003 is recorded as refused,
      // with the code and retMsg in the detail.
      const bool retOk = parsed.is_object() && parsed.contains("retCode") && parsed["retCode"].is_number_integer() &&
                         parsed["retCode"].get<int>() == 0;
      if (step.httpStatus / 100 == 2 && retOk) {
        step.accepted = true;
        step.detail = "cancelled";
      } else if (parsed.is_object() && parsed.contains("retCode")) {
        step.detail = "retCode " + parsed["retCode"].dump() + ": " + brokerMessageOf(response.value().body, "retMsg");
      } else {
        step.detail = "HTTP " + std::to_string(step.httpStatus);
      }
    }
    run->result.steps.push_back(step);
    bybitStep(run, index + 1);
  });
}

// Signs in, then lists the open positions with the two session tokens from the sign-in's response
// headers. No step is marked accepted on this path, so an IG run always ends as one that needs the
// trader's action, even when the listing worked.
void EmergencyFailoverService::igSteps(const std::shared_ptr<Run>& run) {
  HttpRequest login;
  login.method = "POST";
  login.url = run->host + "/session";
  login.body = Json{{"identifier", run->key.identifier}, {"password", run->key.secret}}.dump();
  login.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json; charset=UTF-8"},
                   {"X-IG-API-KEY", run->key.extra}, {"Version", "2"}};
  std::weak_ptr<bool> alive = alive_;
  send(std::move(login), [this, alive, run](Outcome<HttpResponse> signedIn) {
    if (alive.expired()) return;
    // A 2xx reply lacking either token counts as a refused sign-in, since the listing below sends
    // both. The failure test must stay first: the others read the response.
    if (!signedIn || signedIn.value().status / 100 != 2 || !signedIn.value().header("CST") ||
        !signedIn.value().header("X-SECURITY-TOKEN")) {
      const std::string why = !signedIn ? errorText(signedIn.error())
                                        : "sign-in refused: HTTP " + std::to_string(signedIn.value().status) + " " +
                                              brokerMessageOf(signedIn.value().body, "errorCode");
      run->result.steps.push_back({"", false, why, signedIn ? signedIn.value().status : 0});
      return finish(run);
    }
    HttpRequest positions;
    positions.method = "GET";
    positions.url = run->host + "/positions";
    positions.headers = {{"Accept", "application/json; charset=UTF-8"},
                         {"X-IG-API-KEY", run->key.extra},
                         {"CST", *signedIn.value().header("CST")},
                         {"X-SECURITY-TOKEN", *signedIn.value().header("X-SECURITY-TOKEN")},
                         {"Version", "2"}};
    send(std::move(positions), [this, alive, run](Outcome<HttpResponse> listed) {
      if (alive.expired()) return;
      FailoverStep step{"", false, "", listed ? listed.value().status : 0};
      if (!listed || listed.value().status / 100 != 2) {
        step.detail = listed ? "positions not listed: HTTP " + std::to_string(listed.value().status) : errorText(listed.error());
      } else {
        const Json body = Json::parse(listed.value().body, nullptr, false);
        Json open = Json::array();
        if (body.is_object() && body.contains("positions") && body["positions"].is_array()) {
          for (const Json& p : body["positions"]) {
            // An entry without this part falls back to an empty object, so its fields read as
            // empty strings instead of failing the listing.
            const Json& position = p.contains("position") ? p["position"] : Json::object();
            const Json& market = p.contains("market") ? p["market"] : Json::object();
            open.push_back(Json{{"deal_id", position.value("dealId", "")},
                                {"epic", market.value("epic", "")},
                                {"direction", position.value("direction", "")},
                                {"size", position.contains("size") ? position["size"] : Json()}});
          }
        }
        run->result.details["open_positions"] = open;
        // IG has no order cancel here: the list is for the trader to close by hand.
        step.detail = std::to_string(open.size()) + " open positions listed: close them on IG";
      }
      run->result.steps.push_back(step);
      finish(run);
    });
  });
}

// Turns the steps into the verdict, completes the details and logs the incident. Success takes at
// least one step and every step accepted: with BTCUSDT cancelled and ETHUSDT answered by HTTP 400,
// the run is a failure with status "manual_action_required", though the first cancel stands.
void EmergencyFailoverService::finish(const std::shared_ptr<Run>& run) {
  FailoverExecutionResult& r = run->result;
  bool allAccepted = !r.steps.empty();
  Json steps = Json::array();
  for (const FailoverStep& s : r.steps) {
    allAccepted = allAccepted && s.accepted;
    steps.push_back(Json{{"market", s.market}, {"accepted", s.accepted}, {"status_code", s.httpStatus}, {"detail", s.detail}});
  }
  // Replaces the empty list set at the start of the direct path, so it must come before the
  // details are logged.
  r.details["steps"] = steps;
  r.details["status"] = allAccepted ? "success" : "manual_action_required";
  r.details["closed_at"] = failoverStamp(loop_.now());
  r.success = allAccepted;
  r.outcome = allAccepted ? FailoverOutcome::failoverSuccess : FailoverOutcome::failoverFailed;
  r.message = failoverMessage(run->session.broker, run->triggerReason, r.steps, allAccepted);
  if (!allAccepted) r.error = r.message;
  r.elapsedMs = loop_.now().difference(run->startedAt).count() / 1000;
  if (allAccepted) {
    AppLog::i("Direct broker safety failover EXECUTED on " + run->session.broker + " in " + std::to_string(r.elapsedMs) + "ms",
              kFailoverTag);
  } else {
    AppLog::e("Direct broker safety failover did not finish for strategy " + run->session.strategyId, kFailoverTag, r.message);
  }
  // On failure the incident keeps both causes: why the runner was bypassed and why the direct path
  // did not finish.
  const std::string reason = allAccepted ? run->triggerReason : run->triggerReason + " - Fallback failed: " + r.message;
  std::weak_ptr<bool> alive = alive_;
  // The caller hears the result only after the incident write has answered. A failed write is just
  // logged and doesn't alter the result. The callback holds the run alone, so it needs nothing
  // from the service.
  incidents_.logIncident(run->session.strategyId, run->session.runnerToken,
                         allAccepted ? "FAILOVER_EXECUTED" : "FAILOVER_FAILED", reason, "direct_broker_api",
                         run->session.broker, r.details, [run](std::exception_ptr error) {
                           if (error) AppLog::w("Failed to log incident during failover", kFailoverTag, errorText(error));
                           run->done(run->result);
                         });
}

}  // namespace zedevid
