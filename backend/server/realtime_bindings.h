#pragma once

// The row-change bindings of a realtime channel, as the hosted realtime interface takes them in a
// join (`config.postgres_changes`: event, schema, table, optional filter "column=op.value"), numbers
// them, confirms them in the join reply, and names in each change message the bindings it is for.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rest_sql.h"

namespace zedevid::backend {

struct ChangeBinding {
  std::int64_t id = 0;
  std::string event;  // "*", "INSERT", "UPDATE" or "DELETE"
  std::string schema;
  std::string table;
  std::optional<std::string> filter;
};

// The bindings of a join's `config` (type-checked; a wrong entry throws a RequestError whose text
// the join's error reply carries). Ids come from `nextId`.
std::vector<ChangeBinding> parseChangeBindings(const Schema& schema, const nlohmann::json& config,
                                               std::atomic<std::int64_t>& nextId);
// The join reply's `postgres_changes`: each binding as asked, with its id.
nlohmann::json confirmedBindings(const std::vector<ChangeBinding>& bindings);
// Whether a change of kind `type` ("INSERT", ...) is one `binding` asks for.
bool bindingTakes(const ChangeBinding& binding, const std::string& type);
// The message of one change to a channel: `ids` the bindings it is for, `data` the change.
nlohmann::json changeMessage(const std::string& topic, const std::vector<std::int64_t>& ids, const nlohmann::json& data);

}  // namespace zedevid::backend
