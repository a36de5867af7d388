/*
 * Turns the row-change part of a channel's join into checked, numbered bindings and writes the
 * JSON that goes back for them. An entry passes only with a known event, a table of the schema and
 * a filter that builds into SQL; the first that does not throws, and no binding of that join is
 * returned. The id given here is what ties a later change message to its binding.
 */
#include "realtime_bindings.h"

namespace zedevid::backend {
namespace {

using nlohmann::json;

// An absent or null field takes the fallback, while a value of another type is refused rather than
// converted.
std::string bindingText(const json& entry, const char* key, const char* fallback) {
  if (!entry.contains(key) || entry[key].is_null()) return fallback;
  if (!entry[key].is_string()) throw RequestError(400, "realtime", std::string("\"") + key + "\" must be a text");
  return entry[key].get<std::string>();
}

}  // namespace

std::vector<ChangeBinding> parseChangeBindings(const Schema& schema, const json& config,
                                               std::atomic<std::int64_t>& nextId) {
  std::vector<ChangeBinding> out;
  if (!config.is_object() || !config.contains("postgres_changes")) return out;
  const json& entries = config["postgres_changes"];
  if (!entries.is_array()) throw RequestError(400, "realtime", "postgres_changes must be a list");
  for (const json& entry : entries) {
    if (!entry.is_object()) throw RequestError(400, "realtime", "each postgres_changes entry must be an object");
    ChangeBinding b;
    b.event = bindingText(entry, "event", "*");
    b.schema = bindingText(entry, "schema", "public");
    b.table = bindingText(entry, "table", "");
    if (b.event != "*" && b.event != "INSERT" && b.event != "UPDATE" && b.event != "DELETE") {
      throw RequestError(400, "realtime", "Unknown event " + b.event);
    }
    if (b.schema != "public" || !schema.tables.count(b.table)) {
      throw RequestError(400, "realtime", "Unknown table " + b.schema + "." + b.table);
    }
    if (entry.contains("filter") && !entry["filter"].is_null()) {
      b.filter = bindingText(entry, "filter", "");
      // A wrong column or operator is refused here; the value itself is not tried against the
      // column's type.
      checkChangeFilter(schema, b.table, *b.filter);
    }
    // The counter is atomic, so joins running at once get different ids. Ids taken before a later
    // entry throws are not used again.
    b.id = ++nextId;
    out.push_back(std::move(b));
  }
  return out;
}

json confirmedBindings(const std::vector<ChangeBinding>& bindings) {
  json out = json::array();
  for (const auto& b : bindings) {
    json entry{{"id", b.id}, {"event", b.event}, {"schema", b.schema}, {"table", b.table}};
    // The client compares the reply with what it asked: a filter it did not send must not appear.
    if (b.filter) entry["filter"] = *b.filter;
    out.push_back(std::move(entry));
  }
  return out;
}

bool bindingTakes(const ChangeBinding& binding, const std::string& type) {
  return binding.event == "*" || binding.event == type;
}

json changeMessage(const std::string& topic, const std::vector<std::int64_t>& ids, const json& data) {
  return json{{"topic", topic}, {"event", "postgres_changes"}, {"payload", {{"ids", ids}, {"data", data}}}, {"ref", nullptr}};
}

}  // namespace zedevid::backend
