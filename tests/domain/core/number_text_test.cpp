#include "domain/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zedevid {
namespace {

TEST(NumberText, ShortestRoundTripText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {70.0, "70.0"},       {0.1, "0.1"},         {-2.5, "-2.5"},     {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},   {0.000001, "0.000001"}, {1e21, "1e+21"},  {1.25e22, "1.25e+22"},
      {1e20, "100000000000000000000.0"}, {123456.789, "123456.789"}, {0.0, "0.0"}, {-0.0, "-0.0"},
      {1.0 / 3.0, "0.3333333333333333"}, {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.text;
}

TEST(NumberText, FixedRoundsExactHalvesAwayFromZero) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {2.5, 0, "3"},       {-2.5, 0, "-3"},   {0.125, 2, "0.13"},  {-0.125, 2, "-0.13"},
      {2.675, 2, "2.67"},  // binary value lies below the half
      {1.005, 2, "1.00"},  // likewise
      {-0.001, 2, "-0.00"}, {0.0, 2, "0.00"},  {9.995, 2, "9.99"},  {9.9951, 2, "10.00"},
      {99.5, 0, "100"},     {1234.5678, 3, "1234.568"}, {5, 0, "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(toStringAsFixed(c.value, c.digits), c.text) << c.value;
}

TEST(NumberText, ParsesWholeAndRealNumbers) {
  EXPECT_EQ(tryParseInt("42"), 42);
  EXPECT_EQ(tryParseInt("-007"), -7);
  EXPECT_EQ(tryParseInt("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(tryParseInt("-9223372036854775808"), INT64_MIN);
  for (const char* bad : {"", "+", "1.0", " 1", "9223372036854775808", "12a"}) {
    EXPECT_FALSE(tryParseInt(bad).has_value()) << bad;
  }
  EXPECT_EQ(tryParseDouble(" 1.5 "), 1.5);
  EXPECT_EQ(tryParseDouble("-1e3"), -1000.0);
  EXPECT_EQ(tryParseDouble("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*tryParseDouble("NaN")));
  for (const char* bad : {"", "abc", "1,5", "0x10", "--1", "1e", "inf"}) {
    EXPECT_FALSE(tryParseDouble(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zedevid
