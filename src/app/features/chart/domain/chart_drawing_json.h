#pragma once

// The stored form of a chart's drawings: one map per drawing, the same in the `chart_drawings` row
// and in the window messages. Keys are written in a fixed order per kind; reading fills absent or
// null keys with the kind's defaults, and a map that is not a drawing of a known kind reads as
// none, so a list with bad entries still yields the good ones.

#include <optional>
#include <vector>

#include "app/features/chart/domain/chart_model.h"
#include "domain/core/json.h"

namespace zedevid::chart {

Json serializeAnnotation(const Annotation& annotation);
// `nowMs` names a drawing stored without an id ("ann_" and the time).
std::optional<Annotation> deserializeAnnotation(const Json& map, std::int64_t nowMs);
// Every readable entry, in order; the others are skipped.
AnnotationList deserializeAnnotations(const std::vector<Json>& maps, std::int64_t nowMs);
std::vector<Json> serializeAnnotations(const AnnotationList& annotations);

}  // namespace zedevid::chart
