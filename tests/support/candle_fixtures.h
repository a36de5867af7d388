#pragma once

#include <vector>

#include "domain/candles/candle.h"

namespace zedevid::testing {

// The repository's daily composite series (data/daily-composite.csv), oldest first: each row opens
// at 00:00 UTC of its date and closes one day later. Fails the test when the file cannot be read.
std::vector<Candle> loadDailyComposite();

}  // namespace zedevid::testing
