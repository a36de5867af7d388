/*
 * Filters the reasons by category, reduces them to the ids and names a list needs, and sorts them
 * by name.
 */
#include "app/features/strategy_editor/domain/display_reasons.h"

#include "domain/models/conditions/reason_composite_map.h"
#include "domain/utils/natural_sort.h"

namespace zedevid {

std::vector<DisplayReason> getDisplayReasons(const ReasonCompositeMap& reasons, ReasonCategory category) {
  std::vector<DisplayReason> list;
  for (const auto& [reason, composites] : reasons) {
    if (reason.category() != category) continue;
    DisplayReason shown{reason.id(), reason.reason(), {}};
    // Composites keep the order they have in the map; the sort below reorders the reasons alone.
    for (const auto& c : composites) shown.composites.push_back({c.id(), c.name()});
    list.push_back(std::move(shown));
  }
  naturalSort(list, [](const DisplayReason& r) -> const std::string& { return r.name; });
  return list;
}

}  // namespace zedevid
