/*
 * Converts drawings to and from JSON maps, with one table of kind names serving both directions.
 * Writing puts down the type and id, then the anchors, then the style fields that belong to the
 * kind. Reading settles the kind first, because the kind picks the defaults for colour and width.
 * Only a map that is no object or has no known type is rejected; a bad field merely falls back.
 * The time for a missing id comes from the caller.
 */
#include "app/features/chart/domain/chart_drawing_json.h"

#include <cmath>
#include <string>

namespace zedevid::chart {

namespace {

struct KindName {
  AnnotationKind kind;
  const char* name;
};

// These names are what stored drawings are recognised by, so changing one makes existing entries
// unreadable. A new kind needs a row here: without one it would be written as "trendLine" and read
// back as that.
constexpr KindName kKinds[] = {{AnnotationKind::trendLine, "trendLine"},
                               {AnnotationKind::regressionChannel, "regressionChannel"},
                               {AnnotationKind::rectangle, "rectangle"},
                               {AnnotationKind::measure, "measure"},
                               {AnnotationKind::horizontalLine, "horizontalLine"},
                               {AnnotationKind::fibonacciRetracement, "fibRetracement"}};

// The default dark palette's primary colour at opacity 0.1.
constexpr std::uint32_t kChannelFill = (static_cast<std::uint32_t>(0.1 * 255 + 0.5) << 24) | 0x00A855F7u;

Json timeOf(const AnchorPoint& p) { return p.time ? Json(p.time->toIso8601String()) : Json(nullptr); }

// A key that is absent, null or of another type, such as a number in quotes, gives the fallback.
double number(const Json& map, const char* key, double fallback) {
  const auto it = map.find(key);
  return it != map.end() && it->is_number() ? it->get<double>() : fallback;
}

std::uint32_t colour(const Json& map, const char* key, std::uint32_t fallback) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  // The range is checked before the cast, because converting a double that does not fit into an
  // unsigned integer is undefined. The negated test also turns away NaN, which `v < 0` would let
  // through.
  if (!(v >= 0) || v > 4294967295.0) return fallback;
  return static_cast<std::uint32_t>(v);
}

bool flag(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

// The prefix "start" reads `start_point`, `start_price` and `start_timestamp`. A timestamp that
// does not parse leaves the anchor without a time but keeps its point and price.
AnchorPoint anchor(const Json& map, const std::string& prefix) {
  AnchorPoint p;
  p.point = number(map, (prefix + "_point").c_str(), 0);
  p.value = number(map, (prefix + "_price").c_str(), 0);
  const auto it = map.find(prefix + "_timestamp");
  if (it != map.end() && it->is_string()) {
    if (auto t = DateTime::tryParse(it->get<std::string>())) p.time = *t;
  }
  return p;
}

}  // namespace

Json serializeAnnotation(const Annotation& a) {
  Json m = Json::object();
  const char* type = "trendLine";
  for (const auto& k : kKinds) {
    if (k.kind == a.kind) type = k.name;
  }
  m["type"] = type;
  m["id"] = a.id;
  if (a.kind == AnnotationKind::horizontalLine) {
    // A horizontal line is stored by its price alone, with no times, points or style.
    m["price"] = a.anchors.empty() ? 0.0 : a.anchors[0].value;
    return m;
  }
  const AnchorPoint start = !a.anchors.empty() ? a.anchors[0] : AnchorPoint{};
  // A drawing with a single anchor writes it as both start and end; one with none writes default
  // anchors, so the keys are present either way.
  const AnchorPoint end = a.anchors.size() > 1 ? a.anchors[1] : start;
  m["start_point"] = start.point;
  m["start_price"] = start.value;
  m["start_timestamp"] = timeOf(start);
  m["end_point"] = end.point;
  m["end_price"] = end.value;
  m["end_timestamp"] = timeOf(end);
  switch (a.kind) {
    case AnnotationKind::trendLine:
      m["color"] = a.stroke.argb;
      m["stroke_width"] = a.stroke.width;
      m["extend_left"] = a.extendLeft;
      m["extend_right"] = a.extendRight;
      break;
    case AnnotationKind::regressionChannel:
      m["deviations"] = a.deviations;
      m["color"] = a.stroke.argb;
      m["stroke_width"] = a.stroke.width;
      m["fill_color"] = a.fill;
      m["extend_left"] = a.extendLeft;
      m["extend_right"] = a.extendRight;
      break;
    case AnnotationKind::rectangle:
      m["color"] = a.stroke.argb;
      break;
    case AnnotationKind::fibonacciRetracement:
      m["color"] = a.stroke.argb;
      m["stroke_width"] = a.stroke.width;
      break;
    // A measure has no style of its own to store; reading gives it a fixed stroke.
    case AnnotationKind::measure:
    case AnnotationKind::horizontalLine:
      break;
  }
  return m;
}

std::optional<Annotation> deserializeAnnotation(const Json& map, std::int64_t nowMs) {
  if (!map.is_object()) return std::nullopt;
  const auto type = map.find("type");
  if (type == map.end() || !type->is_string()) return std::nullopt;
  std::optional<AnnotationKind> kind;
  for (const auto& k : kKinds) {
    if (type->get<std::string>() == k.name) kind = k.kind;
  }
  if (!kind) return std::nullopt;
  Annotation a;
  a.kind = *kind;
  const auto id = map.find("id");
  // An id that is not a string counts as missing. With `nowMs` 1000 the drawing becomes
  // "ann_1000".
  a.id = id != map.end() && id->is_string() ? id->get<std::string>() : "ann_" + std::to_string(nowMs);
  if (a.kind == AnnotationKind::horizontalLine) {
    a.anchors = {AnchorPoint{0, number(map, "price", 0), std::nullopt}};
    return a;
  }
  // Two anchors come out for every remaining kind, even if the map lacks their keys; the numbers
  // are then 0.
  a.anchors = {anchor(map, "start"), anchor(map, "end")};
  switch (a.kind) {
    case AnnotationKind::trendLine:
      a.stroke = StrokeStyle{colour(map, "color", 0xFFFFFFFF), number(map, "stroke_width", 2), {}};
      break;
    case AnnotationKind::fibonacciRetracement:
      a.stroke = StrokeStyle{colour(map, "color", 0xFF6B7280), number(map, "stroke_width", 1), {}};
      break;
    case AnnotationKind::rectangle:
      // The width is fixed at 1 because a rectangle's is never written.
      a.stroke = StrokeStyle{colour(map, "color", 0xFF2962FF), 1, {}};
      break;
    case AnnotationKind::regressionChannel:
      a.deviations = number(map, "deviations", 2);
      a.stroke = StrokeStyle{colour(map, "color", 0xFF2962FF), number(map, "stroke_width", 1.5), {}};
      // The fallback's alpha is 0.1 * 255 + 0.5 = 26, or 0x1A, giving a faint fill of 0x1AA855F7.
      a.fill = colour(map, "fill_color", kChannelFill);
      break;
    case AnnotationKind::measure:
      a.stroke = StrokeStyle{0xFF2962FF, 1, {}};
      break;
    case AnnotationKind::horizontalLine:
      break;
  }
  // Read for every two-anchor kind, though only trend lines and regression channels write them;
  // absent keys read as false.
  a.extendLeft = flag(map, "extend_left");
  a.extendRight = flag(map, "extend_right");
  return a;
}

AnnotationList deserializeAnnotations(const std::vector<Json>& maps, std::int64_t nowMs) {
  AnnotationList out;
  for (const Json& m : maps) {
    if (auto a = deserializeAnnotation(m, nowMs)) out.push_back(std::move(*a));
  }
  return out;
}

std::vector<Json> serializeAnnotations(const AnnotationList& annotations) {
  std::vector<Json> out;
  out.reserve(annotations.size());
  for (const auto& a : annotations) out.push_back(serializeAnnotation(a));
  return out;
}

}  // namespace zedevid::chart
