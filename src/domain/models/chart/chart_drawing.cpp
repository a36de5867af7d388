#include "domain/models/chart/chart_drawing.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"

namespace zedevid {

namespace {

// Dates that are missing or do not parse read as `now`.
DateTime rowTime(const MapReader& r, std::string_view key, const DateTime& now) {
  const auto text = optTextForm(r, {key});
  if (!text) return now;
  return DateTime::tryParse(*text).value_or(now);
}

}  // namespace

ChartDrawing ChartDrawing::fromMap(const Json& map, DateTime now) {
  const MapReader r(map, "ChartDrawing");
  Fields f;
  f.id = optTextForm(r, {"id"}).value_or("");
  f.userId = optTextForm(r, {"user_id"}).value_or("");
  f.marketEpic = optTextForm(r, {"market_epic"}).value_or("");
  f.resolution = optTextForm(r, {"resolution"});
  if (const Json* drawings = r.optList({"drawings"})) {
    f.drawings.reserve(drawings->size());
    for (const Json& element : *drawings) {
      if (!element.is_object()) r.fail("drawings", element, "a list of maps");
      f.drawings.push_back(element);
    }
  }
  f.createdAt = rowTime(r, "created_at", now);
  f.updatedAt = rowTime(r, "updated_at", now);
  return ChartDrawing(std::move(f));
}

Json ChartDrawing::toMap() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["user_id"] = f_.userId;
  m["market_epic"] = f_.marketEpic;
  if (f_.resolution) m["resolution"] = *f_.resolution;
  m["drawings"] = Json(f_.drawings);
  m["created_at"] = f_.createdAt.toIso8601String();
  m["updated_at"] = f_.updatedAt.toIso8601String();
  return m;
}

}  // namespace zedevid
