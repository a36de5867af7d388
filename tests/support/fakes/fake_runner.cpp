#include "support/fakes/fake_runner.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace zedevid::testing {

FakeRunner::FakeRunner(std::string backendUrl, std::string anonKey) : url_(std::move(backendUrl)), anonKey_(std::move(anonKey)) {}

std::pair<int, Json> FakeRunner::call(const std::string& procedure, Json body) const {
  httplib::Client client(url_);
  client.set_connection_timeout(10);
  client.set_read_timeout(20);
  if (!credential_.empty() && !body.contains("p_credential")) body["p_credential"] = credential_;
  const httplib::Headers headers{{"apikey", anonKey_}, {"Authorization", "Bearer " + anonKey_}};
  auto res = client.Post("/rest/v1/rpc/" + procedure, headers, body.dump(), "application/json");
  if (!res) return {0, Json()};
  Json parsed;
  if (!res->body.empty()) parsed = Json::parse(res->body, nullptr, false);
  if (parsed.is_discarded()) parsed = Json(res->body);
  return {res->status, parsed};
}

bool FakeRunner::enrol(const std::string& code) {
  const auto [status, body] = call("runner_enrol", Json{{"p_code", code}});
  if (status != 200 || !body.is_array() || body.empty()) return false;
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
  if (!report.is_null()) body["p_report"] = report;
  if (error) body["p_error"] = *error;
  return call("runner_report_command", body).first;
}

std::vector<std::string> FakeRunner::executeAll() const {
  std::vector<std::string> ids;
  for (const Json& c : takeCommands()) {
    const std::string id = c.value("id", "");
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

}  // namespace zedevid::testing
