#include <gtest/gtest.h>

#include "domain/core/number_text.h"

TEST(Smoke, Builds) { EXPECT_EQ(zedevid::formatDouble(70.0), "70.0"); }
