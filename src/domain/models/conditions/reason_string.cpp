/*
 * Reads, writes, prints, copies and compares one reason record. A single field table, kReason,
 * drives the map reading, both ways of writing and the log text, so a field added there reaches
 * all of them. Equality and hash stand outside the table and name their fields by hand, and the
 * two must agree because reasons serve as keys.
 */
#include "domain/models/conditions/reason_string.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

// Takes the id as given, without checking that it is set or unique. Whatever is not assigned here
// keeps its initialiser from Fields.
ReasonString ReasonString::newOne(ReasonCategory category, std::string id) {
  Fields f;
  f.id = std::move(id);
  f.reason = "Nouvelle raison";
  f.category = category;
  return ReasonString(std::move(f));
}

namespace {
using ReasonStringFields = ReasonString::Fields;

// Any letter case; a name no category has reads as buy.
ReasonCategory readCategory(const MapReader& r, std::string_view key) {
  // Lowering the text works as long as the category names are themselves lower case: a name with a
  // capital letter would never match and would read as buy.
  const auto category = optTextForm(r, {key});
  return category ? enumFromName<ReasonCategory>(toLowerAscii(*category)).value_or(ReasonCategory::buy)
                  : ReasonStringFields().category;
}
InvertedType readInvertedType(const MapReader& r, std::string_view key) {
  // Not lowered, unlike the category: these names have capitals inside, as isNotInverted shows, so
  // a lowered text would match none of them.
  const auto inverted = optTextForm(r, {key});
  return inverted ? enumFromName<InvertedType>(*inverted).value_or(InvertedType::isNotInverted) : ReasonStringFields().invertedType;
}

const auto kReason = record::recordFieldsInParentheses<ReasonStringFields>(
    "ReasonString", record::field("id", &ReasonStringFields::id).textForm().orOwnDefault(),
    record::field("reason", &ReasonStringFields::reason).textForm().orOwnDefault(),
    record::field("category", &ReasonStringFields::category).reads(readCategory),
    record::storedField("is_enable", "isEnable", &ReasonStringFields::isEnable).orOwnDefault(),
    record::storedField("inverted_type", "invertedType", &ReasonStringFields::invertedType).reads(readInvertedType),
    record::storedField("deal_ticket_id", "dealTicketId", &ReasonStringFields::dealTicketId),
    record::storedField("close_percentage", "closePercentage", &ReasonStringFields::closePercentage),
    record::storedField("move_to_breakeven_on_partial_close", "moveToBreakevenOnPartialClose",
                        &ReasonStringFields::moveToBreakevenOnPartialClose)
        .orOwnDefault());
}  // namespace

ReasonString ReasonString::fromMap(const Json& map) { return ReasonString(kReason.read(map)); }
Json ReasonString::toMap() const { return kReason.write(f_); }
void ReasonString::writeJson(JsonTextWriter& out) const { kReason.writeText(out, f_); }

// An empty optional keeps the old value, while a held empty string counts as a change and blanks
// the id or name.
ReasonString ReasonString::copyWith(const ReasonStringChanges& c) const {
  Fields f = f_;
  if (c.id) f.id = *c.id;
  if (c.reason) f.reason = *c.reason;
  if (c.isEnable) f.isEnable = *c.isEnable;
  if (c.invertedType) f.invertedType = *c.invertedType;
  return ReasonString(std::move(f));
}

std::string ReasonString::toString() const { return kReason.text(f_); }

// Two reasons alike but for a closePercentage of 50 and 25 are equal, so a ReasonCompositeMap
// keeps the first with its 50.
bool ReasonString::operator==(const ReasonString& o) const {
  return f_.id == o.f_.id && f_.reason == o.f_.reason && f_.category == o.f_.category && f_.isEnable == o.f_.isEnable &&
         f_.invertedType == o.f_.invertedType && f_.dealTicketId == o.f_.dealTicketId;
}

// Must draw on no field that equality leaves out: hashing closePercentage would give equal reasons
// different hashes and break lookups in hashed containers.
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
