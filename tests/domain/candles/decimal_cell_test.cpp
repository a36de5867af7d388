#include "domain/candles/decimal_cell.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

TEST(DecimalCell, APointOrASingleCommaIsTheDecimalMarkAndGroupingIsRefused) {
  const struct {
    const char* cell;
    std::optional<double> value;
  } cases[] = {
      {"1.0853", 1.0853}, {"1,0853", 1.0853}, {" 64250.5 ", 64250.5}, {"1234", 1234.0}, {"-2,5", -2.5},
      {"1e-7", 1e-7},     {"1,5e3", 1500.0},  {"1,234.50", std::nullopt}, {"1.234,50", std::nullopt},
      {"1,234,567", std::nullopt}, {"1.2.3", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
      {"12 345", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readDecimalCell(c.cell), c.value) << c.cell;
}

}  // namespace
}  // namespace zedevid
