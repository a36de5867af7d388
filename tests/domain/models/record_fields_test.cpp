// The field table on a record made up for the test: one description reads, writes, prints and
// compares.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/record_fields.h"

namespace zedevid {
namespace {

struct Sample {
  std::string code;
  double rate = 1.5;
  std::optional<std::int64_t> period;
  std::optional<std::string> label;
  bool operator==(const Sample&) const = default;
};

const auto kSample = record::recordFields<Sample>(
    "Sample", record::field("code", &Sample::code),
    record::storedField("rate_value", "rateValue", &Sample::rate).orOwnDefault(),
    record::storedField("period", "periodCount", &Sample::period).truncated(),
    record::field("label", &Sample::label).omittedWhenNull());

TEST(RecordFields, OneDescriptionReadsWritesPrintsAndCompares) {
  const Sample s = kSample.read(decodeJson(R"({"label": null, "periodCount": 7.9, "code": "EUR"})"));
  EXPECT_EQ(s.code, "EUR");
  EXPECT_EQ(s.rate, 1.5);  // missing: the default stays
  EXPECT_EQ(s.period, 7);  // the older spelling, cut to its whole part
  EXPECT_EQ(s.label, std::nullopt);
  // Keys in the table's order, the null label left out; the text form uses the printed names.
  EXPECT_EQ(encodeJson(kSample.write(s)), R"({"code":"EUR","rate_value":1.5,"period":7})");
  EXPECT_EQ(kSample.text(s), "Sample{code: EUR, rateValue: 1.5, periodCount: 7, label: null}");
  Sample other = s;
  EXPECT_TRUE(kSample.equal(s, other));
  other.label = "x";
  EXPECT_FALSE(kSample.equal(s, other));
  EXPECT_EQ(kSample.read(kSample.write(s)), s);
}

TEST(RecordFields, FaultsNameTheirKey) {
  struct Case {
    const char* map;
    const char* key;
  } cases[] = {
      {R"({})", "\"code\" is required"},
      {R"({"code": 3})", "\"code\""},
      {R"({"code": "A", "rate_value": "high"})", "\"rate_value\""},
  };
  for (const auto& c : cases) {
    try {
      kSample.read(decodeJson(c.map));
      ADD_FAILURE() << c.map << " was read";
    } catch (const TypeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Sample"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace zedevid
