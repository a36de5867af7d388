#pragma once

// The inspector's view of a published strategy's logic: its buy, sell and close reasons as
// readable lines, one column each, in the order the backend returned them. Reasons of trigger
// functions stand in no column; a column without a line says so.

#include <array>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/conditions/reason_composite_map.h"

namespace zedevid {

struct InspectorLogicColumn {
  ReasonCategory category;
  std::string title;
  // "Reason: " lines, each followed by its conditions' "  ↳ " lines; the placeholder alone when empty.
  std::vector<std::string> lines;
  bool empty = true;
};

std::array<InspectorLogicColumn, 3> inspectorLogicColumns(const ReasonCompositeMap& logic, Language language);

}  // namespace zedevid
