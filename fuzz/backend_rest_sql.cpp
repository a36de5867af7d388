// The development backend's row interface: a request (method, table or "rpc/<name>", query text and
// body, one per line) translated into SQL. A request the grammar refuses throws a RequestError; an
// accepted one must carry every value as a bound parameter.

#include "backend_sql_oracle.h"
#include "fuzz_support.h"
#include "rest_sql.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  static const backend::Schema schema = fuzz::backendSchema();
  const auto parts = fuzz::parts(fuzz::text(data, size), '\n', 4);
  const std::string_view head = parts[0];
  const std::string_view path = parts[1];
  backend::QueryParams query;
  for (std::string_view rest = parts[2]; !rest.empty();) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    query.emplace_back(std::string(pair.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  const unsigned flags = head.empty() ? 0u : static_cast<unsigned char>(head[0]);
  static const char* const methods[] = {"GET", "POST", "PATCH", "DELETE"};
  try {
    backend::Statement st;
    if (path.starts_with("rpc/")) {
      st = backend::buildRpcStatement(schema, std::string(path.substr(4)), std::string(parts[3]));
    } else {
      backend::RowRequest r;
      r.method = methods[flags & 3];
      r.table = std::string(path);
      r.query = query;
      r.body = std::string(parts[3]);
      r.upsert = flags & 4;
      r.ignoreDuplicates = flags & 8;
      r.readBack = flags & 16;
      r.count = r.method == "GET" && (flags & 32);
      st = backend::buildRowStatement(schema, r);
    }
    fuzz::requireValuesAsParameters(st);
  } catch (const backend::RequestError&) {
  }
  return 0;
}
