#pragma once

// A fixed text of the domain in the program's three languages (English, French, Russian), kept
// here so that domain records can carry words the screens show; the screens pick one by their
// language (`textIn` in the app's localisation).

#include <string_view>

namespace zedevid {

struct LocalText {
  std::string_view en;
  std::string_view fr;
  std::string_view ru;
  bool operator==(const LocalText&) const = default;
};

}  // namespace zedevid
