// Row reads of the development backend with the anon key: the Content-Range names the rows the
// statement returned ("first-last/total", "*/total" when none), and a repeated offset, limit or
// order is refused rather than read one way by the statement and another by the header.

#include <gtest/gtest.h>

#include "backend_env.h"

namespace zedevid {
namespace {

using testing::DevBackend;

class RowRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
    // Everyone may read the legal documents; the seeds hold several.
    const auto all = read("select=id", "GET");
    ASSERT_EQ(all.status, 200) << all.body;
    total = static_cast<long long>(decodeJson(all.body).size());
    ASSERT_GE(total, 3);
  }

  struct Answer {
    int status = 0;
    std::string range;
    std::string body;
  };

  Answer read(const std::string& query, const std::string& method) {
    auto c = backend.http();
    httplib::Headers headers = backend.headers();
    headers.emplace("Prefer", "count=exact");
    const std::string path = "/rest/v1/legal_documents?" + query;
    auto res = method == "HEAD" ? c.Head(path, headers) : c.Get(path, headers);
    if (!res) return {};
    return {res->status, res->get_header_value("Content-Range"), res->body};
  }

  DevBackend backend;
  long long total = 0;
};

TEST_F(RowRanges, TheRangeIsTheOneTheStatementRead) {
  const std::string n = std::to_string(total);
  const std::string last = std::to_string(total - 1);
  struct Row {
    std::string query;
    int status;
    std::string range;  // only for 200
    long long rows;     // only for 200
  };
  const std::vector<Row> rows{
      // The reported one: the statement took the first offset, the header the last.
      {"select=id&offset=0&offset=9223372036854775807", 400, "", 0},
      {"select=id&offset=9223372036854775807&offset=0", 400, "", 0},
      {"select=id&offset=1&offset=1", 400, "", 0},
      {"select=id&offset=9223372036854775807", 200, "*/" + n, 0},
      {"select=id&offset=9223372036854775806", 200, "*/" + n, 0},
      {"select=id&offset=9223372036854775808", 400, "", 0},
      {"select=id&offset=-1", 400, "", 0},
      {"select=id&offset=0", 200, "0-" + last + "/" + n, total},
      {"select=id&offset=1", 200, "1-" + last + "/" + n, total - 1},
      {"select=id&offset=1&limit=1", 200, "1-1/" + n, 1},
      {"select=id&limit=1&limit=2", 400, "", 0},
      {"select=id&order=id.asc&order=id.desc", 400, "", 0},
      {"select=id&order=id.desc&limit=2", 200, "0-1/" + n, 2},
      // Filters may repeat: each is one more condition.
      {"select=id&id=neq.nothing&id=neq.other", 200, "0-" + last + "/" + n, total},
  };
  for (const Row& row : rows) {
    for (const std::string method : {"GET", "HEAD"}) {
      SCOPED_TRACE(method + " " + row.query);
      const Answer a = read(row.query, method);
      ASSERT_EQ(a.status, row.status) << a.body;
      if (row.status != 200) {
        if (method == "GET") EXPECT_EQ(decodeJson(a.body)["code"], "PGRST100") << a.body;
        continue;
      }
      EXPECT_EQ(a.range, row.range);
      if (method == "GET") EXPECT_EQ(static_cast<long long>(decodeJson(a.body).size()), row.rows) << a.body;
    }
  }
}

}  // namespace
}  // namespace zedevid
