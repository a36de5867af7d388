#include "domain/utils/semantic_version.h"

#include <gtest/gtest.h>

#include "domain/utils/natural_sort.h"

namespace zedevid {
namespace {

SemanticVersion v(const char* text) {
  auto parsed = SemanticVersion::tryParse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(SemanticVersion(0, 0, 0));
}

TEST(SemanticVersion, Parsing) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"v1.2", "1.2.0"},          {"1.2.3-rc.1+45", "1.2.3-rc.1+45"}, {"1.2.3+abc", "1.2.3"},
      {"  V3  ", "3.0.0"},        {"1.-2.0", "1.0.0-2.0"},            {"1.0.0-", "1.0.0"},
      {"1.x.2", "1.0.2"},         {"1.2.3.4", "1.2.3"},               {"2.0.0-a-b", "2.0.0-a-b"},
  };
  for (const Case& c : cases) EXPECT_EQ(v(c.text).toString(), c.printed) << c.text;
  for (const char* bad : {"", "   ", "x.1.2", "v"}) EXPECT_FALSE(SemanticVersion::tryParse(bad)) << bad;
}

TEST(SemanticVersion, Ordering) {
  struct Case {
    const char* older;
    const char* newer;
  };
  const Case cases[] = {
      {"1.9.9", "1.10.0"}, {"2.0.0-beta", "2.0.0"}, {"2.0.0-alpha", "2.0.0-beta"},
      {"1.0.0+2", "1.0.0+10"}, {"1.0.0-", "1.0.0"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(v(c.older).isOlderThan(v(c.newer))) << c.older << " < " << c.newer;
    EXPECT_GT(v(c.newer).compareTo(v(c.older)), 0);
  }
  EXPECT_EQ(v("1.0.0").compareTo(v("1.0.0+5")), 0);
  EXPECT_NE(v("1.0.0"), v("1.0.0+5"));
  EXPECT_EQ(v("1.0.0+5"), v("v1.0.0+5"));
}

TEST(SemanticVersion, EqualVersionsHashAlike) {
  const SemanticVersion a(1, 2, 3, 45, "rc.1");
  EXPECT_EQ(a, *SemanticVersion::tryParse("v1.2.3-rc.1+45"));
  EXPECT_EQ(a.hash(), SemanticVersion::tryParse("v1.2.3-rc.1+45")->hash());
  const SemanticVersion others[] = {{1, 2, 3, 45}, {1, 2, 3, std::nullopt, "rc.1"}, {1, 2, 4, 45, "rc.1"},
                                    {2, 1, 3, 45, "rc.1"}};
  for (const auto& o : others) {
    EXPECT_FALSE(a == o) << o.toString();
    EXPECT_NE(a.hash(), o.hash()) << o.toString();
  }
}

TEST(NaturalSort, DigitRunsCompareAsNumbers) {
  std::vector<std::string> keys{"Reason 10", "Reason 2", "reason 1", "Reason 1"};
  naturalSort(keys, [](const std::string& s) { return std::string_view(s); });
  EXPECT_EQ(keys, (std::vector<std::string>{"Reason 1", "Reason 2", "Reason 10", "reason 1"}));
  EXPECT_LT(naturalCompare("a", "a1"), 0);
  EXPECT_EQ(naturalCompare("x01", "x1"), 0);
  // Too long for 64 bits: compared as text.
  EXPECT_LT(naturalCompare("n99999999999999999999", "n999999999999999999999"), 0);
  EXPECT_LT(naturalCompare("n2", "n10a"), 0);
}

}  // namespace
}  // namespace zedevid
