#include "domain/models/conditions/reason_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {

ReasonString ReasonString::newOne(ReasonCategory category, std::string id) {
  Fields f;
  f.id = std::move(id);
  f.reason = "Nouvelle raison";
  f.category = category;
  return ReasonString(std::move(f));
}

ReasonString ReasonString::fromMap(const Json& map) {
  const MapReader r(map, "ReasonString");
  Fields f;
  f.id = optTextForm(r, {"id"}).value_or("");
  f.reason = optTextForm(r, {"reason"}).value_or("");
  if (const auto category = optTextForm(r, {"category"})) {
    f.category = enumFromName<ReasonCategory>(toLowerAscii(*category)).value_or(ReasonCategory::buy);
  }
  f.isEnable = r.getBool({"is_enable", "isEnable"}, true);
  if (const auto inverted = optTextForm(r, {"inverted_type"})) {
    f.invertedType = enumFromName<InvertedType>(*inverted).value_or(InvertedType::isNotInverted);
  }
  f.dealTicketId = r.optString({"deal_ticket_id", "dealTicketId"});
  f.closePercentage = r.optDouble({"close_percentage", "closePercentage"});
  f.moveToBreakevenOnPartialClose =
      r.getBool({"move_to_breakeven_on_partial_close", "moveToBreakevenOnPartialClose"}, false);
  return ReasonString(std::move(f));
}

Json ReasonString::toMap() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["reason"] = f_.reason;
  m["category"] = enumName(f_.category);
  m["is_enable"] = f_.isEnable;
  m["inverted_type"] = enumName(f_.invertedType);
  m["deal_ticket_id"] = optionalJson(f_.dealTicketId);
  m["close_percentage"] = optionalJson(f_.closePercentage);
  m["move_to_breakeven_on_partial_close"] = f_.moveToBreakevenOnPartialClose;
  return m;
}

ReasonString ReasonString::copyWith(const ReasonStringChanges& c) const {
  Fields f = f_;
  if (c.id) f.id = *c.id;
  if (c.reason) f.reason = *c.reason;
  if (c.isEnable) f.isEnable = *c.isEnable;
  if (c.invertedType) f.invertedType = *c.invertedType;
  return ReasonString(std::move(f));
}

std::string ReasonString::toString() const {
  return RecordText("ReasonString", '(', ')')
      .add("id", f_.id)
      .add("reason", f_.reason)
      .add("category", f_.category)
      .add("isEnable", f_.isEnable)
      .add("invertedType", f_.invertedType)
      .add("dealTicketId", f_.dealTicketId)
      .add("closePercentage", f_.closePercentage)
      .add("moveToBreakevenOnPartialClose", f_.moveToBreakevenOnPartialClose)
      .str();
}

bool ReasonString::operator==(const ReasonString& o) const {
  return f_.id == o.f_.id && f_.reason == o.f_.reason && f_.category == o.f_.category && f_.isEnable == o.f_.isEnable &&
         f_.invertedType == o.f_.invertedType && f_.dealTicketId == o.f_.dealTicketId;
}

std::size_t ReasonString::hash() const {
  std::size_t seed = std::hash<std::string>{}(f_.id);
  hashCombine(seed, std::hash<std::string>{}(f_.reason));
  hashCombine(seed, static_cast<std::size_t>(f_.category));
  hashCombine(seed, std::hash<bool>{}(f_.isEnable));
  hashCombine(seed, static_cast<std::size_t>(f_.invertedType));
  hashCombine(seed, hashOptional(f_.dealTicketId));
  return seed;
}

}  // namespace zedevid
