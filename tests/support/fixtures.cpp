/*
 * Joins file names to two root folders fixed at build time and reads whole files in binary mode,
 * so line endings arrive as stored.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zedevid::testing {

std::string dataPath(const std::string& name) { return std::string(ZEDEVID_DATA_DIR) + "/" + name; }

std::string fixturePath(const std::string& name) { return std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/" + name; }

std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Non-fatal: the caller goes on with empty text.
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace zedevid::testing
