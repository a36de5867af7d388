/*
 * Runs reply texts through the extractor and compares the object found with the expected one. The
 * first test takes the whole path from reply to object, the second calls the text search and the
 * two repair steps on their own, so a failure there points at the step. The third shows that a
 * reply beyond a limit ends in an exception, not in an absent result.
 */
#include "domain/import/ai_json_extractor.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/validation/input_limits.h"

namespace zedevid {
namespace {

struct ExtractCase {
  const char* label;
  std::string reply;
  const char* expected;  // compact JSON of the object, or nullptr for absent
};

TEST(AiJsonExtractor, PullsOneObjectOutOfARepliesOfEveryShape) {
  const ExtractCase cases[] = {
      {"empty", "", nullptr},
      {"white space", "  \n\t ", nullptr},
      {"the whole reply", R"({"a":1,"b":[true,null]})", R"({"a":1,"b":[true,null]})"},
      {"a list of objects gives the first", R"([{"a":1},{"b":2}])", R"({"a":1})"},
      {"a list of numbers has no object", "[1, 2, 3]", nullptr},
      {"a plain number", "42", nullptr},
      {"prose around a json fence", "Here it is:\n```json\n{\"name\": \"Trend\"}\n```\nEnjoy!", R"({"name":"Trend"})"},
      {"a fence without the word json", "See\n```\n{\"k\": [1, 2]}\n```", R"({"k":[1,2]})"},
      {"an empty fence falls back to the braces", "``` ``` then {\"x\": 1} done", R"({"x":1})"},
      {"prose around braces", "Sure! {\"x\": {\"y\": 2}} Let me know.", R"({"x":{"y":2}})"},
      {"a trailing comma before the brace", "Result: {\"a\": 1, \"b\": 2,\n}", R"({"a":1,"b":2})"},
      {"trailing commas in lists and maps", "{\"l\": [1, 2, ], \"m\": {\"k\": 3 , } , }", R"({"l":[1,2],"m":{"k":3}})"},
      {"commas inside texts stay", "Here {\"t\": \"a, }\", \"u\": \"[x, ]\",}", R"({"t":"a, }","u":"[x, ]"})"},
      {"cut inside a text value", "{\"name\": \"Trend follower\", \"note\": \"buy when", R"({"name":"Trend follower","note":"buy when"})"},
      {"cut after a comma in a nested list", "{\"a\": {\"l\": [1, 2,", R"({"a":{"l":[1,2]}})"},
      {"a brace inside a text is not an opener", "{\"t\": \"{not open\", \"n\": [1", R"({"t":"{not open","n":[1]})"},
      {"an escaped quote does not end a text", R"({"t": "say \"hi\" {", "n": 1)", R"({"t":"say \"hi\" {","n":1})"},
      {"the only closer before the opener", "} and then {", nullptr},
      {"no brace at all", "I could not build a strategy.", nullptr},
      {"unrepairable text", "{\"a\" 1 2 3}", nullptr},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.label);
    const auto got = AiJsonExtractor::extractJsonObject(c.reply);
    if (c.expected == nullptr) {
      // The message is built only when the check fails, which is when `got` holds an object, so
      // reading it there is valid.
      EXPECT_FALSE(got.has_value()) << encodeJson(*got);
    } else {
      ASSERT_TRUE(got.has_value());
      // Encoding again drops the reply's white space but keeps its key order, so the expected
      // texts are compact and ordered like the reply.
      EXPECT_EQ(encodeJson(*got), c.expected);
    }
  }
}

TEST(AiJsonExtractor, CandidateTextAndRepairSteps) {
  EXPECT_EQ(AiJsonExtractor::extractJsonString("x ```json\n {\"a\":1} \n``` y").value(), "{\"a\":1}");
  // Without a fence the candidate runs from the first opening brace to the last closing one, so "
  // c }" comes along. This step does not check that the text is valid JSON.
  EXPECT_EQ(AiJsonExtractor::extractJsonString("a {\"b\": 1} c } d").value(), "{\"b\": 1} c }");
  // With no closing brace at all the text runs to its end, which leaves the missing closers to the
  // repair. In "} {" the only closer stands before the opener, and nothing is returned.
  EXPECT_EQ(AiJsonExtractor::extractJsonString("a {\"b\": [1, 2").value(), "{\"b\": [1, 2");
  EXPECT_FALSE(AiJsonExtractor::extractJsonString("} {").has_value());
  EXPECT_FALSE(AiJsonExtractor::extractJsonString("nothing").has_value());

  struct Repair {
    const char* in;
    const char* out;
  };
  // An open text is closed first, then the containers from the inside out, so the first input
  // gains a quote and then }]}. A comma left at the end is dropped before closing. In the last
  // input the backslash is itself escaped, so the quote after it does end the text and only the
  // brace is added.
  const Repair repairs[] = {
      {"{\"a\": [1, {\"b\": \"x", "{\"a\": [1, {\"b\": \"x\"}]}"},
      {"{\"a\": 1,  ", "{\"a\": 1}"},
      {"[1, ]]", "[1, ]]"},  // stray closers are left alone
      {"{\"t\": \"\\\\\"", "{\"t\": \"\\\\\"}"},
  };
  for (const Repair& r : repairs) EXPECT_EQ(AiJsonExtractor::repairUnclosedJson(r.in), r.out) << r.in;
  // The comma goes together with the white space between it and the closer, while white space
  // before the comma stays. The comma inside the quoted text is not touched.
  EXPECT_EQ(AiJsonExtractor::removeTrailingCommas("{\"a\": \", }\", \"b\": [1,\n ]\n,}"),
            "{\"a\": \", }\", \"b\": [1]\n}");
}

TEST(AiJsonExtractor, RefusesOversizedAndOverlyNestedReplies) {
  // Blanks alone would give an absent result, so the exception shows that the size is checked
  // first.
  EXPECT_THROW(AiJsonExtractor::extractJsonObject(std::string(input_limits::kAiReplyBytes + 1, ' ')), InputLimitError);
  const std::string deep = "Result: " + std::string(500, '[') + "{}";
  EXPECT_THROW(AiJsonExtractor::extractJsonObject(deep), InputLimitError);
  std::string wide = "{";
  // The loop writes one member more than the limit, and "end" follows without a comma. The text is
  // therefore valid JSON, and its width is the only reason to refuse it.
  for (std::size_t i = 0; i <= input_limits::kContainerMembers; ++i) wide += "\"k" + std::to_string(i) + "\": 1,";
  wide += "\"end\": 0}";
  EXPECT_THROW(AiJsonExtractor::extractJsonObject(wide), InputLimitError);
  // Depth at the limit is read: the list holds no object, the braces do.
  const std::string atLimit = std::string(input_limits::kNestingDepth - 1, '[') + "{\"a\":1}" +
                              std::string(input_limits::kNestingDepth - 1, ']');
  // The lists make kNestingDepth - 1 levels and the object adds the last one allowed.
  EXPECT_EQ(encodeJson(AiJsonExtractor::extractJsonObject(atLimit).value()), "{\"a\":1}");
}

}  // namespace
}  // namespace zedevid
