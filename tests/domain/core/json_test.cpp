#include "domain/core/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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

// Strings are escaped as the library's own writer escapes them (its reference form), whatever
// runs of plain characters and escapes they mix.
TEST(Json, StringsEscapeAsTheReferenceWriterDoes) {
  const std::string cases[] = {"", "plain", "\"", "\\", "a\"", "\"a", "ends\n", "\x01\x1f\x7f",
                               "tab\there\r\n\b\f", "é中\"mixed\\\u00e9", std::string(300, 'x') + "\n" + std::string(5, 'y'),
                               std::string("nul\0inside", 11)};
  for (const auto& text : cases) {
    EXPECT_EQ(encodeJson(Json(text)), Json(text).dump()) << Json(text).dump();
    const Json key = Json::object({{text, 1}});
    EXPECT_EQ(encodeJson(key), key.dump());
  }
}

// The member-by-member writer gives `encodeJson`'s bytes, compact and indented, at the top or
// inside a larger value.
TEST(Json, TheWriterWritesWhatTheEncoderWrites) {
  const Json inner = decodeJson(R"({"n":[1,{"m":null}],"e":[],"o":{}})");
  const auto describe = [&](JsonTextWriter& w) {
    w.beginObject();
    w.key("z \"q\"");
    w.beginArray();
    w.integer(-3);
    w.real(2.0);
    w.real(-0.0);
    w.real(1e21);
    w.null();
    w.boolean(false);
    w.beginObject();
    w.endObject();
    w.beginArray();
    w.endArray();
    w.beginArray();
    w.string("");
    w.endArray();
    w.endArray();
    w.key("a");
    w.string("t\n\u00e9");
    w.key("v");
    w.value(inner);
    w.key("w");
    w.beginObject();
    w.key("k");
    w.value(Json::array());
    w.endObject();
    w.endObject();
  };
  Json expected = Json::object();
  expected["z \"q\""] = Json::array({-3, 2.0, -0.0, 1e21, nullptr, false, Json::object(), Json::array(), Json::array({""})});
  expected["a"] = "t\n\u00e9";
  expected["v"] = inner;
  expected["w"] = Json::object({{"k", Json::array()}});
  for (int indent : {-1, 0, 2}) {
    std::string written;
    JsonTextWriter w(written, indent);
    describe(w);
    EXPECT_EQ(written, encodeJson(expected, indent)) << "indent " << indent;
  }
  // Inside a larger value: the text that goes after its key.
  Json outer = Json::object();
  outer["x"] = Json::array({expected});
  const std::string whole = encodeJson(outer, 2);
  std::string inside;
  JsonTextWriter w(inside, 2, 1);
  w.beginArray();
  describe(w);
  w.endArray();
  EXPECT_EQ("{\n  \"x\": " + inside + "\n}", whole);

  std::string scalars;
  JsonTextWriter top(scalars);
  top.string("s");
  EXPECT_EQ(scalars, "\"s\"");
  EXPECT_THROW(JsonTextWriter(scalars).real(std::numeric_limits<double>::infinity()), FormatException);
}

// The size the validator checks and the pieces the verifier hashes are the encoder's text.
// The indented text made from the compact one, handed over whole or cut at every place (inside
// escapes, between an opening bracket and its closing one), is the encoder's indented text.
TEST(Json, TheIndenterGivesTheEncodersIndentedText) {
  const Json value = decodeJson(R"({"a":[1,-2.5e-7,true,null,{},[],[[]],{"b":{}}],"q \"x\" \\":"s,:{}[]\\\"","u":"\u0001\u00e9",)"
                                R"("n":{"m":[{"k":"v"},"w"],"e":""},"z":{"y":[0]}})");
  const std::string compact = encodeJson(value);
  for (int indent : {0, 2, 4}) {
    std::string whole;
    JsonIndenter(whole, indent).add(compact);
    EXPECT_EQ(whole, encodeJson(value, indent)) << "indent " << indent;
  }
  const std::string expected = encodeJson(value, 2);
  for (std::size_t cut = 0; cut <= compact.size(); ++cut) {
    for (std::size_t second = cut; second <= compact.size(); second += 7) {
      std::string out;
      JsonIndenter indenter(out, 2);
      indenter.add(std::string_view(compact).substr(0, cut));
      indenter.add(std::string_view(compact).substr(cut, second - cut));
      indenter.add(std::string_view(compact).substr(second));
      ASSERT_EQ(out, expected) << "cut at " << cut << " and " << second;
    }
  }
  // Inside a larger value, as the writer's depth is.
  Json outer = Json::object();
  outer["x"] = Json::array({value, Json::array()});
  std::string inside;
  JsonIndenter(inside, 2, 1).add(encodeJson(outer["x"]));
  EXPECT_EQ("{\n  \"x\": " + inside + "\n}", encodeJson(outer, 2));
}

// The streaming reader gives the plain reader's value (less the streamed elements, which arrive in
// order), and fails where it fails, with its message.
TEST(Json, TheStreamingReaderReadsAndFailsAsThePlainOne) {
  const std::string text = " { \"head\" : [ 1 , 2.5 ] ,\n\t\"items\" : [ { \"a\" : \"x  y\\\" z\" } , -3 , [ true , null ] ] ,\r\n"
                           "  \"inner\" : { \"items\" : [ 4 ] } } ";
  std::vector<Json> elements;
  int lists = 0;
  Json root = decodeJsonStreamingMember(text, "items", [&](Json&& e) { elements.push_back(std::move(e)); }, lists);
  Json expected = decodeJson(text);
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(Json(elements), expected["items"]);
  expected["items"] = Json::array();
  EXPECT_EQ(root, expected);
  EXPECT_EQ(root["inner"]["items"], Json::array({4}));  // only the top level's member streams

  for (const std::string bad : {"[1 2]", "[true false]", "[\"a\" \"b\"]", "{\"items\":[1 2]}", "{\"a\":-\n1}",
                                "{\"items\":[1],}", "[1]\n x", "\"open", "[\"a\\\"]"}) {
    std::string plain;
    try {
      decodeJson(bad);
    } catch (const FormatException& e) {
      plain = e.what();
    }
    ASSERT_FALSE(plain.empty()) << bad;
    try {
      decodeJsonStreamingMember(bad, "items", [](Json&&) {}, lists);
      ADD_FAILURE() << bad << " was read";
    } catch (const FormatException& e) {
      EXPECT_EQ(std::string(e.what()), plain) << bad;
    }
  }
}

TEST(Json, SizeAndPiecesAreTheEncodedText) {
  Json big = Json::array();
  for (int i = 0; i < 10000; ++i) big.push_back(Json::object({{"k\u00e9\n" + std::to_string(i), {1.5, -0.0, nullptr, "x\x01"}}}));
  for (const Json& value : {Json(nullptr), Json("a\"b"), decodeJson(R"({"a":[1,2.0,{"b":{}}]})"), big}) {
    const std::string text = encodeJson(value);
    EXPECT_EQ(encodedJsonSize(value), text.size());
    std::string joined;
    std::size_t pieces = 0;
    encodeJsonInPieces(value, [&](std::string_view piece) {
      joined.append(piece);
      ++pieces;
    });
    EXPECT_EQ(joined, text);
    if (text.size() > 200'000) {
      EXPECT_GT(pieces, 1u);
    }
  }
  EXPECT_THROW(encodedJsonSize(Json(std::numeric_limits<double>::quiet_NaN())), FormatException);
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

// Outside text that the reader refuses: always a FormatException with a message that says why.
TEST(Json, OutOfRangeNumbersAndDeepNestingAreFormatErrors) {
  const std::string deepList = std::string(100'000, '[') + std::string(100'000, ']');
  std::string deepMap;
  for (int i = 0; i < 100'000; ++i) deepMap += "{\"a\":";
  deepMap += "1" + std::string(100'000, '}');
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"a real beyond double", R"({"zoom":1e999})", "1e999"},
      {"a negative one", "[-1e400]", "-1e400"},
      {"deep lists", deepList, "JSON nests deeper than 512 levels"},
      {"deep maps", deepMap, "JSON nests deeper than 512 levels"},
      {"just past the limit", std::string(513, '[') + std::string(513, ']'), "deeper than 512"},
  };
  for (const auto& c : cases) {
    try {
      decodeJson(c.text);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FormatException& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    } catch (...) {
      ADD_FAILURE() << c.name << " failed with another exception";
    }
  }
  // At the limit, and with brackets inside strings, the text reads and writes back.
  const std::string deepest = std::string(512, '[') + std::string(512, ']');
  EXPECT_EQ(encodeJson(decodeJson(deepest)), deepest);
  const Json quoted = decodeJson("[\"" + std::string(1000, '[') + "\\\"{\"]");
  EXPECT_EQ(quoted[0].get<std::string>(), std::string(1000, '[') + "\"{");
  EXPECT_DOUBLE_EQ(decodeJson("1.7976931348623157e308").get<double>(), 1.7976931348623157e308);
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
