// Rows and procedures: the hosted row interface, each request one statement run as its caller.
#include <algorithm>
#include <filesystem>

#include "server.h"

namespace zedevid::backend {

Response Server::handleRest(const Request& req, const Caller& caller, const std::string& path, const QueryParams& query) {
  const std::string rest = path.substr(std::string("/rest/v1/").size());
  const bool single = std::string(req[http::field::accept]).find("application/vnd.pgrst.object+json") != std::string::npos;
  const std::string prefer(req["Prefer"]);
  const bool representation = prefer.find("return=representation") != std::string::npos;
  const bool signedIn = caller.role != "anon";
  Statement st;
  bool isRpc = false;
  bool isWrite = false;
  // HEAD is a read that answers with its headers only (the count, with Prefer count=...).
  const bool head = req.method() == http::verb::head;
  bool counted = false;
  std::string rpcName;
  try {
    if (rest.rfind("rpc/", 0) == 0) {
      if (req.method() != http::verb::post) throw RequestError(405, "PGRST101", "Only POST calls procedures here");
      isRpc = true;
      rpcName = rest.substr(4);
      st = buildRpcStatement(schema_, rpcName, req.body());
    } else {
      // One value each: the statement and the Content-Range must read the same offset.
      for (const char* once : {"offset", "limit", "order"}) {
        const auto n = std::count_if(query.begin(), query.end(), [once](const auto& kv) { return kv.first == once; });
        if (n > 1) throw RequestError(400, "PGRST100", std::string("\"") + once + "\" is given more than once");
      }
      RowRequest r;
      r.method = head ? "GET" : std::string(req.method_string());
      r.table = rest;
      // Planned and estimated counts are exact here: the tables are small.
      r.count = counted = r.method == "GET" && prefer.find("count=") != std::string::npos;
      // The key may ride in the query string; it names no column.
      for (const auto& [k, v] : query) {
        if (k != "apikey") r.query.emplace_back(k, v);
      }
      r.body = req.body();
      r.upsert = prefer.find("resolution=merge-duplicates") != std::string::npos;
      r.ignoreDuplicates = prefer.find("resolution=ignore-duplicates") != std::string::npos;
      r.readBack = representation || single;
      isWrite = r.method != "GET";
      st = buildRowStatement(schema_, r);
    }
  } catch (const RequestError& e) {
    return jsonReply(req, e.status, restError(e.code, e.what(), e.details, e.hint));
  }

  auto lease = pool_.acquire();
  std::optional<int> rowCount;
  const auto outcome = runAs(lease->get(), caller, st.sql, st.params, [&](const std::optional<std::string>& value) {
    if (!single || isRpc) return true;
    // A counted read yields [total, rows].
    const json rows = !value ? json::array() : counted ? json::parse(*value).at(1) : json::parse(*value);
    rowCount = static_cast<int>(rows.size());
    return rows.size() == 1;
  });
  if (outcome.error) {
    const auto& e = *outcome.error;
    return jsonReply(req, statusOfSqlState(e.sqlState, signedIn), restError(e.sqlState, e.message, e.details, e.hint));
  }
  if (rowCount && *rowCount != 1) {
    return jsonReply(req, 406,
                     restError("PGRST116", "JSON object requested, multiple (or no) rows returned",
                               "The result contains " + std::to_string(*rowCount) + " rows"));
  }
  if (isRpc) {
    if (rpcName == "delete_user_account" && !caller.sub.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(config_.storage) / "avatars" / caller.sub, ec);
    }
    if (!outcome.value) return reply(req, http::status::no_content, "");
    return reply(req, http::status::ok, *outcome.value);
  }
  std::string body = outcome.value.value_or("[]");
  if (!isWrite) {
    // The rows' place in the whole result and, when counted, its size: "0-1/5", "*/0".
    const json value = json::parse(body);
    const json rows = counted ? value.at(1) : value;
    if (counted) body = rows.dump();
    // Read as the statement read it; it refused any offset that is not a whole number in range.
    long long offset = 0;
    for (const auto& [k, v] : query) {
      if (k == "offset") offset = std::stoll(v);
    }
    const std::string total = counted ? value.at(0).dump() : "*";
    std::string range = "*/" + total;
    if (!rows.empty()) {
      long long last = 0;
      if (__builtin_add_overflow(offset, static_cast<long long>(rows.size()) - 1, &last)) {
        return jsonReply(req, 500, restError("PGRST000", "The rows' range cannot be written"));
      }
      range = std::to_string(offset) + "-" + std::to_string(last) + "/" + total;
    }
    if (single) body = rows.at(0).dump();
    Response res = reply(req, http::status::ok, head ? std::string() : body);
    res.set(http::field::content_range, range);
    return res;
  }
  if (single) body = json::parse(body)[0].dump();
  if (!representation) {
    return reply(req, req.method() == http::verb::post ? http::status::created : http::status::no_content, "");
  }
  return reply(req, req.method() == http::verb::post ? http::status::created : http::status::ok, body);
}

}  // namespace zedevid::backend
