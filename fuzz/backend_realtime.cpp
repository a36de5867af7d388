// The development backend's realtime frames: a client's message, the row-change bindings of a join
// and the read of a changed row for each binding's filter. A frame the server refuses throws one
// of the errors its reader answers with an error reply; the row read keeps every value a parameter.

#include <atomic>

#include "backend_sql_oracle.h"
#include "bounded_json.h"
#include "fuzz_support.h"
#include "realtime_bindings.h"
#include "rest_sql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  using namespace zedevid::backend;
  using nlohmann::json;
  static const Schema schema = fuzz::backendSchema();
  json m;
  try {
    m = parseClientJson(fuzz::text(data, size));
  } catch (const JsonTooDeep&) {
    return 0;
  } catch (const json::exception&) {
    // Malformed, or a number beyond a real ("1e999"): the server answers "malformed message".
    return 0;
  }
  if (!m.is_object() || !m.contains("payload") || !m["payload"].is_object()) return 0;
  const json& payload = m["payload"];
  const json config = payload.contains("config") ? payload["config"] : json::object();
  if (!config.is_object()) return 0;
  std::atomic<std::int64_t> nextId{0};
  std::vector<ChangeBinding> bindings;
  try {
    bindings = parseChangeBindings(schema, config, nextId);
  } catch (const RequestError&) {
    return 0;
  }
  const json confirmed = confirmedBindings(bindings);
  if (confirmed.size() != bindings.size()) __builtin_trap();
  // A changed row's key as the listener gets it, from the frame when it carries one.
  const json key = payload.contains("key") && payload["key"].is_object() ? payload["key"] : json{{"id", "a"}};
  std::vector<std::int64_t> ids;
  for (const ChangeBinding& b : bindings) {
    ids.push_back(b.id);
    (void)bindingTakes(b, "INSERT");
    std::vector<std::string> filters;
    if (b.filter) filters.push_back(*b.filter);
    try {
      const Statement st = buildChangeRead(schema, b.table, key, filters);
      fuzz::requireValuesAsParameters(st);
    } catch (const RequestError&) {
    }
  }
  try {
    (void)changeMessage("realtime:fuzz", ids, key).dump();
    (void)confirmed.dump();
  } catch (const json::type_error&) {
    // Text that is not UTF-8: the server's reader answers such a frame with an error reply.
  }
  return 0;
}
