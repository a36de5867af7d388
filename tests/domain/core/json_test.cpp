#include "domain/core/json.h"

#include <gtest/gtest.h>

#include <limits>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"

namespace zedevid {
namespace {

TEST(Json, EncodesInKeyOrderWithTheSystemsNumberText) {
  Json j = Json::object();
  j["zeta"] = 70.0;
  j["alpha"] = 1e-7;
  j["count"] = 3;
  j["text"] = "a\"b\\c\n\x01é";
  j["list"] = Json::array({1, 2.5, nullptr, true});
  j["empty"] = Json::object();
  EXPECT_EQ(encodeJson(j),
            R"({"zeta":70.0,"alpha":1e-7,"count":3,"text":"a\"b\\c\n\u0001é","list":[1,2.5,null,true],"empty":{}})");
  EXPECT_EQ(encodeJson(Json::parse(R"({"a":[1,{"b":[]}]})"), 2),
            "{\n  \"a\": [\n    1,\n    {\n      \"b\": []\n    }\n  ]\n}");
}

TEST(Json, KeepsIntegersAndRealsApart) {
  const Json j = decodeJson(R"({"i": 1, "r": 1.0, "big": 18446744073709551615})");
  EXPECT_TRUE(j["i"].is_number_integer());
  EXPECT_TRUE(j["r"].is_number_float());
  EXPECT_EQ(encodeJson(j), R"({"i":1,"r":1.0,"big":18446744073709551615})");
}

TEST(Json, FailuresAreFormatErrors) {
  EXPECT_THROW(decodeJson("{\"a\": "), FormatException);
  EXPECT_THROW(decodeJson(""), FormatException);
  EXPECT_THROW(encodeJson(Json(std::numeric_limits<double>::quiet_NaN())), FormatException);
}

TEST(MapReader, WrongKindsFailNamingTheKey) {
  const Json m = decodeJson(R"({"real": 1.5, "whole": 2, "text": "x", "flag": true, "nothing": null,
                                "list": [], "map": {}, "camelCase": 7})");
  const MapReader r(m, "Sample");
  EXPECT_EQ(r.getDouble({"whole"}, 0), 2.0);  // integers are accepted as reals
  EXPECT_EQ(r.getInt({"missing"}, 9), 9);
  EXPECT_EQ(r.getInt({"nothing"}, 9), 9);     // null takes the default
  EXPECT_EQ(r.getInt({"snake_case", "camelCase"}, 0), 7);
  EXPECT_FALSE(r.optString({"missing"}).has_value());

  struct Case {
    std::function<void()> read;
    const char* key;
  };
  const Case cases[] = {
      {[&] { (void)r.optInt({"real"}); }, "\"real\""},       // a real where a whole number is required
      {[&] { (void)r.optDouble({"text"}); }, "\"text\""},
      {[&] { (void)r.optString({"whole"}); }, "\"whole\""},
      {[&] { (void)r.optBool({"text"}); }, "\"text\""},
      {[&] { (void)r.optList({"map"}); }, "\"map\""},
      {[&] { (void)r.optMap({"list"}); }, "\"list\""},
      {[&] { (void)r.requireDouble({"missing"}); }, "\"missing\""},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << "no error for " << c.key;
    } catch (const TypeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Sample"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(MapReader(Json::array(), "Sample"), TypeError);
}

}  // namespace
}  // namespace zedevid
