#pragma once

// Reference columns computed by R's TTR package over the daily composite series
// (tests/fixtures/ttr, written by the generate scripts there), bar 0 (the oldest) first, "NA" as
// no value. A file that cannot be read fails the test and reads as empty.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zedevid::testing {

using Series = std::vector<std::optional<double>>;

// Every column of tests/fixtures/ttr/<name>.csv but the first (the bar), by header name.
std::map<std::string, Series> loadTtrColumns(const std::string& name);

// The one value column of a "bar,value" file.
Series loadTtrColumn(const std::string& name);

}  // namespace zedevid::testing
