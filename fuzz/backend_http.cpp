// The development backend's reading of one HTTP request, as its listener reads it: the request
// line and headers within their limits, the target's path and query, then what the row interface,
// the token check and the storage upload take from it.

#include "backend_sql_oracle.h"
#include "fuzz_support.h"
#include "server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  using namespace zedevid::backend;
  static const Schema schema = fuzz::backendSchema();
  http::request_parser<http::string_body> parser;
  parser.body_limit(kMaxBody);
  parser.header_limit(64 * 1024);
  beast::error_code ec;
  std::size_t used = 0;
  while (used < size && !parser.is_done()) {
    const std::size_t n = parser.put(asio::const_buffer(data + used, size - used), ec);
    if (ec == http::error::need_more) {
      ec = {};
      break;
    }
    if (ec) return 0;
    if (n == 0) break;
    used += n;
  }
  if (!parser.is_done()) {
    if (!parser.got_some()) return 0;
    parser.put_eof(ec);
    if (ec || !parser.is_done()) return 0;
  }
  const Request req = parser.release();
  const std::string target(req.target());
  const auto q = target.find('?');
  const std::string path = percentDecode(target.substr(0, q), false);
  const QueryParams query = q == std::string::npos ? QueryParams{} : parseQuery(std::string_view(target).substr(q + 1));

  if (path.rfind("/rest/v1/", 0) == 0) {
    const std::string rest = path.substr(9);
    const std::string prefer(req["Prefer"]);
    try {
      Statement st;
      if (rest.rfind("rpc/", 0) == 0) {
        st = buildRpcStatement(schema, rest.substr(4), req.body());
      } else {
        RowRequest r;
        r.method = std::string(req.method_string());
        r.table = rest;
        r.query = query;
        r.body = req.body();
        r.count = r.method == "GET" && prefer.find("count=") != std::string::npos;
        r.upsert = prefer.find("resolution=merge-duplicates") != std::string::npos;
        r.ignoreDuplicates = prefer.find("resolution=ignore-duplicates") != std::string::npos;
        r.readBack = prefer.find("return=representation") != std::string::npos;
        st = buildRowStatement(schema, r);
      }
      fuzz::requireValuesAsParameters(st);
    } catch (const RequestError&) {
    }
  }
  const std::string authorization(req[http::field::authorization]);
  const std::string token = authorization.rfind("Bearer ", 0) == 0 ? authorization.substr(7) : std::string(req["apikey"]);
  (void)verifyJwt(token, "fuzz-secret", 1'700'000'000);
  if (const auto file = formFile(std::string(req[http::field::content_type]), req.body())) {
    if (file->bytes.size() > req.body().size()) __builtin_trap();
  }
  (void)restError("PGRST100", path, target);
  return 0;
}
