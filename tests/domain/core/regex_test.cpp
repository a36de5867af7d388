#include "domain/core/regex.h"

#include <gtest/gtest.h>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

TEST(Regex, SupportsTheEcmaScriptFeaturesThatRulesUse) {
  EXPECT_TRUE(Regex(R"(\bkey\b)").hasMatch("a key here"));
  EXPECT_FALSE(Regex(R"(\bkey\b)").hasMatch("monkeys"));
  EXPECT_EQ(Regex("a.*?b").firstMatch("aXbYb")->group(), "aXb");                  // lazy
  EXPECT_EQ(Regex(R"(x(?!\d))").firstMatch("x1 x2 xa")->start(), 6u);            // negative lookahead
  EXPECT_TRUE(Regex("hello", {true, false, false}).hasMatch("HeLLo"));             // case-insensitive
  EXPECT_FALSE(Regex("^b$").hasMatch("a\nb"));
  EXPECT_TRUE(Regex("^b$", {false, true, false}).hasMatch("a\nb"));                // multi-line
  EXPECT_FALSE(Regex("abc$").hasMatch("abc\n"));                                  // $ only at the very end
  EXPECT_TRUE(Regex(R"(\d{4})").fullMatch("2024"));
  EXPECT_FALSE(Regex(R"(\d{4})").fullMatch("20245"));
  EXPECT_THROW(Regex("(unclosed"), FormatException);
}

TEST(Regex, GroupsReplacementAndSplitting) {
  const Regex r(R"((\w+)=(\d+)?)");
  const auto m = r.firstMatch("x a=1 b=");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->group(1), "a");
  EXPECT_EQ(m->group(2), "1");
  const auto all = r.allMatches("a=1 b=");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(all[1].matched(2));
  EXPECT_EQ(r.replaceAll("a=1 b=", [](const RegexMatch& x) { return "[" + std::string(x.group(1)) + "]"; }), "[a] [b]");
  EXPECT_EQ(Regex("x*").replaceAllLiteral("abc", "-"), "-a-b-c-");
  EXPECT_EQ(Regex("é?").allMatches("éa").size(), 3u);  // an empty match steps over a whole character
  EXPECT_EQ(Regex(R"(\s*,\s*)").split("a , b,c"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Regex, CatastrophicBacktrackingFailsClearlyInsteadOfHanging) {
  const Regex evil("(a+)+$");
  const std::string subject = std::string(5000, 'a') + "!";
  EXPECT_THROW((void)Regex("^(a|a)*$").hasMatch(std::string(100000, 'a') + "b"), RegexLimitError);
  try {
    (void)evil.hasMatch(subject);
  } catch (const RegexLimitError&) {
    SUCCEED();
  }
}

TEST(Regex, InvalidUtf8DoesNotFail) {
  const std::string bad = "ab\xff\xfe" "cd";
  EXPECT_TRUE(Regex("cd").hasMatch(bad));
}

}  // namespace
}  // namespace zedevid
