#pragma once

// The reasons of one category as the read-only strategy view lists them: id, name and the
// composites' ids and names, sorted by name in natural order ("Reason 2" before "Reason 10").

#include <string>
#include <vector>

#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

class ReasonCompositeMap;

struct DisplayComposite {
  std::string id;
  std::string name;
  bool operator==(const DisplayComposite&) const = default;
};

struct DisplayReason {
  std::string id;
  std::string name;
  std::vector<DisplayComposite> composites;
  bool operator==(const DisplayReason&) const = default;
};

std::vector<DisplayReason> getDisplayReasons(const ReasonCompositeMap& reasons, ReasonCategory category);

}  // namespace zedevid
