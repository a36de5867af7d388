#include "support/ttr_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid::testing {

std::map<std::string, Series> loadTtrColumns(const std::string& name) {
  const std::string path = std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/ttr/" + name + ".csv";
  std::ifstream in(path);
  std::map<std::string, Series> out;
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return out;
  }
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = split(trim(line), ",");
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = split(trim(line), ",");
    // A row of another width is no data row (a trailing empty line, say).
    if (cells.size() != header.size()) continue;
    for (std::size_t c = 1; c < cells.size(); ++c) {
      out[header[c]].push_back(cells[c] == "NA" ? std::nullopt : tryParseDouble(cells[c]));
    }
  }
  return out;
}

Series loadTtrColumn(const std::string& name) {
  std::map<std::string, Series> columns = loadTtrColumns(name);
  if (columns.empty()) return {};
  EXPECT_EQ(columns.size(), 1u) << name << " has more than one value column";
  return std::move(columns.begin()->second);
}

}  // namespace zedevid::testing
