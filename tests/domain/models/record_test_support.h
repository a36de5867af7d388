#pragma once

// Shared checks of the record codec tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid::testing {

struct WrongKindCase {
  // A JSON pointer into the full example ("/instrument/lotSize").
  std::string path;
  Json value;
};

inline std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto end = path.find('/', start);
    out.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Each case replaces one value of `example` by a value of the wrong kind; the whole read must fail
// with a `TypeError` whose message names the key.
inline void expectWrongKindsFail(const Json& example, const std::vector<WrongKindCase>& cases,
                                 const std::function<void(const Json&)>& read) {
  for (const auto& c : cases) {
    Json map = example;
    map[Json::json_pointer(c.path)] = c.value;
    // The key the message must name: the last segment that is no list index.
    std::string key;
    for (const auto& segment : splitPath(c.path)) {
      if (segment.find_first_not_of("0123456789") != std::string::npos) key = segment;
    }
    try {
      read(map);
      ADD_FAILURE() << c.path << " = " << encodeJson(c.value) << " was read";
    } catch (const TypeError& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + key + "\""), std::string::npos) << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.path << ": expected a TypeError, got " << e.what();
    }
  }
}

// `toMap` of the record read from `text` writes `text` back byte for byte (keys in order).
inline void expectWritesBack(const std::string& text, const std::function<Json(const Json&)>& readAndWrite) {
  const Json written = readAndWrite(decodeJson(text));
  EXPECT_EQ(encodeJson(written), encodeJson(decodeJson(text)));
  // A second pass reads what the first wrote.
  EXPECT_EQ(encodeJson(readAndWrite(written)), encodeJson(written));
}

}  // namespace zedevid::testing
