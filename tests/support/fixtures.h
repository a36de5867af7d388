#pragma once

#include <string>

namespace zedevid::testing {

// Absolute path of a file in the repository's data folder.
std::string dataPath(const std::string& name);
// Absolute path of a file under tests/fixtures ("strategies/ema_cross_rsi_filter_atr.json").
std::string fixturePath(const std::string& name);
// Whole file as text; fails the test when unreadable.
std::string readTextFile(const std::string& path);

}  // namespace zedevid::testing
