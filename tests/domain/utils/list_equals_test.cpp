#include "domain/utils/list_equals.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

// Counts comparisons, to show that lists of different length compare no element.
struct Counted {
  int v;
  int* comparisons;
  bool operator==(const Counted& o) const {
    ++*comparisons;
    return v == o.v;
  }
};

TEST(ListEquals, ComparesLengthsThenElementsInOrder) {
  EXPECT_TRUE(listEquals(std::vector<int>{}, std::vector<int>{}));
  EXPECT_TRUE(listEquals(std::vector<int>{1, 2}, std::vector<int>{1, 2}));
  EXPECT_FALSE(listEquals(std::vector<int>{1, 2}, std::vector<int>{1, 3}));

  int comparisons = 0;
  const std::vector<Counted> a{{1, &comparisons}, {2, &comparisons}};
  const std::vector<Counted> b{{1, &comparisons}};
  EXPECT_FALSE(listEquals(a, b));
  EXPECT_EQ(comparisons, 0);
  EXPECT_TRUE(listEquals(a, a));
  EXPECT_EQ(comparisons, 0);
  const std::vector<Counted> c{{9, &comparisons}, {2, &comparisons}};
  EXPECT_FALSE(listEquals(c, a));
  EXPECT_EQ(comparisons, 1);  // stops at the first unequal pair
}

}  // namespace
}  // namespace zedevid
