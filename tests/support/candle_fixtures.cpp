/*
 * Reads the daily CSV into candles, skipping blank lines and reporting each unreadable row as a
 * test failure while keeping the rest.
 */
#include "support/candle_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "support/fixtures.h"

namespace zedevid::testing {

std::vector<Candle> loadDailyComposite() {
  const std::string path = dataPath("daily-composite.csv");
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::vector<Candle> out;
  std::string line;
  std::getline(in, line);  // Date,Open,High,Low,Close,Volume
  int lineNumber = 1;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string_view row = trim(line);
    if (row.empty()) continue;
    const std::vector<std::string> cells = split(row, ",");
    std::array<double, 5> v{};
    // A row needs exactly six cells, the date and five numbers; the first bad number stops the
    // loop, and the date is then not parsed.
    bool ok = cells.size() == 6;
    for (std::size_t i = 0; ok && i < v.size(); ++i) {
      const auto d = tryParseDouble(cells[i + 1]);
      ok = d.has_value();
      if (ok) v[i] = *d;
    }
    const auto date = ok ? DateTime::tryParse(cells[0] + "T00:00:00Z") : std::nullopt;
    if (!date) {
      ADD_FAILURE() << path << ":" << lineNumber << ": unreadable row \"" << line << "\"";
      continue;
    }
    out.emplace_back(*date, date->add(days(1)), v[0], v[1], v[2], v[3], v[4]);
  }
  return out;
}

}  // namespace zedevid::testing
