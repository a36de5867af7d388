/*
 * Calls backend procedures over HTTP, one blocking request per step. The runner methods build a
 * body of p_ fields and go through call(), which adds the public key and the stored credential,
 * then reduce the answer to a flag, a status or rows. A credential is sent only after enrol() or
 * useCredential() has stored one. The two write methods bypass call(): they use the service key,
 * address tables directly, and return false until useServiceKey() has set one.
 */
#include "support/fakes/fake_runner.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace zedevid::testing {

FakeRunner::FakeRunner(std::string backendUrl, std::string anonKey) : url_(std::move(backendUrl)), anonKey_(std::move(anonKey)) {}

std::pair<int, Json> FakeRunner::call(const std::string& procedure, Json body) const {
  // A new client per call leaves no connection state between steps. The timeouts are in seconds
  // and keep a silent backend from blocking a test for good.
  httplib::Client client(url_);
  client.set_connection_timeout(10);
  client.set_read_timeout(20);
  // A p_credential already in the body wins, so a test can send a different one.
  if (!credential_.empty() && !body.contains("p_credential")) body["p_credential"] = credential_;
  const httplib::Headers headers{{"apikey", anonKey_}, {"Authorization", "Bearer " + anonKey_}};
  auto res = client.Post("/rest/v1/rpc/" + procedure, headers, body.dump(), "application/json");
  // Status 0 stands for no HTTP answer, such as a refused connection or a timeout, and cannot be
  // confused with a real status.
  if (!res) return {0, Json()};
  Json parsed;
  if (!res->body.empty()) parsed = Json::parse(res->body, nullptr, false);
  // Text that is not JSON is kept as a JSON string so the caller can still see it; an empty body
  // stays null.
  if (parsed.is_discarded()) parsed = Json(res->body);
  return {res->status, parsed};
}

bool FakeRunner::enrol(const std::string& code) {
  const auto [status, body] = call("runner_enrol", Json{{"p_code", code}});
  if (status != 200 || !body.is_array() || body.empty()) return false;
  // A refusal above leaves an earlier credential in place. A 200 whose row lacks the field
  // overwrites it with an empty string and returns false.
  credential_ = body[0].value("credential", "");
  return !credential_.empty();
}

Json FakeRunner::config() const {
  const auto [status, body] = call("runner_config", Json::object());
  return status == 200 ? body : Json();
}

bool FakeRunner::heartbeat(const std::string& status, const Json& figures, const std::optional<std::string>& session) const {
  Json body{{"p_status", status}, {"p_figures", figures}};
  if (session) body["p_session"] = *session;
  return call("runner_heartbeat", body).first == 200;
}

std::vector<Json> FakeRunner::takeCommands(const std::optional<std::string>& session) const {
  Json body = Json::object();
  if (session) body["p_session"] = *session;
  const auto [status, rows] = call("runner_take_commands", body);
  if (status != 200 || !rows.is_array()) return {};
  return std::vector<Json>(rows.begin(), rows.end());
}

int FakeRunner::report(const std::string& commandId, const std::string& status, const Json& report,
                       const std::optional<std::string>& error) const {
  Json body{{"p_command", commandId}, {"p_status", status}};
  // The report and the error are left out of the body when not given, not sent as null.
  if (!report.is_null()) body["p_report"] = report;
  if (error) body["p_error"] = *error;
  return call("runner_report_command", body).first;
}

std::vector<std::string> FakeRunner::executeAll() const {
  std::vector<std::string> ids;
  for (const Json& c : takeCommands()) {
    const std::string id = c.value("id", "");
    // An id is returned only when its report was taken; after a failed report the loop goes on
    // with the next command.
    if (report(id, "executed") == 200) ids.push_back(id);
  }
  return ids;
}

int FakeRunner::logIncident(const std::string& eventType, const std::string& reason, const std::string& via,
                            const Json& brokerResponse) const {
  Json body{{"p_event_type", eventType}, {"p_trigger_reason", reason}, {"p_executed_via", via}};
  if (!brokerResponse.is_null()) body["p_broker_response"] = brokerResponse;
  return call("runner_log_incident", body).first;
}

bool FakeRunner::writeAccountFigures(const std::string& userId, const std::string& broker, bool isDemo, Json figures,
                                     const std::string& syncedAt) const {
  if (serviceKey_.empty()) return false;
  httplib::Client client(url_);
  client.set_connection_timeout(10);
  client.set_read_timeout(20);
  const httplib::Headers headers{{"apikey", serviceKey_}, {"Authorization", "Bearer " + serviceKey_},
                                 {"Prefer", "return=representation"}};
  // Without a given time the stamp comes from the backend's clock, so it does not depend on the
  // test machine's. The returned JSON value is stored as it came.
  if (syncedAt.empty()) {
    const auto res = client.Post("/rest/v1/rpc/backend_now", headers, "{}", "application/json");
    if (!res || res->status != 200) return false;
    figures["synced_at"] = Json::parse(res->body, nullptr, false);
  } else {
    figures["synced_at"] = syncedAt;
  }
  // The three filters pick the account. A patch that matches no row can still succeed over HTTP,
  // so the Prefer header asks for the changed rows and an empty list counts as failure.
  const std::string path = "/rest/v1/broker_accounts?user_id=eq." + userId + "&broker=eq." + broker +
                           "&is_demo=eq." + (isDemo ? "true" : "false");
  const auto res = client.Patch(path, headers, figures.dump(), "application/json");
  if (!res || res->status != 200) return false;
  const Json rows = Json::parse(res->body, nullptr, false);
  return rows.is_array() && !rows.empty();
}

bool FakeRunner::writeDeals(const Json& rows) const {
  if (serviceKey_.empty()) return false;
  httplib::Client client(url_);
  client.set_connection_timeout(10);
  client.set_read_timeout(20);
  const httplib::Headers headers{{"apikey", serviceKey_}, {"Authorization", "Bearer " + serviceKey_}};
  const auto res = client.Post("/rest/v1/deal_history", headers, rows.dump(), "application/json");
  // Success is 201 Created here, not the 200 checked after procedure calls.
  return res && res->status == 201;
}

}  // namespace zedevid::testing
