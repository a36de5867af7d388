/*
 * Builds queries by copying the current one and changing a single field, and tests streamed rows
 * against filters on the client. A stream hands each row to `streamRowPassesAll`, which stops at
 * the first filter that `streamRowPasses` rejects. That test leaves ordering to `compareValues`
 * and containment to `containsValue`.
 */
#include "domain/services/supabase_query.h"

#include "domain/core/json.h"
#include "domain/core/text.h"

namespace zedevid {

SupabaseQuery SupabaseQuery::withFilter(QueryFilter filter) const {
  SupabaseQuery q = *this;
  q.filters_.push_back(std::move(filter));
  return q;
}

// Replaces the whole list, so filters added earlier by `withFilter`, which appends, are dropped.
SupabaseQuery SupabaseQuery::withFilters(std::vector<QueryFilter> filters) const {
  SupabaseQuery q = *this;
  q.filters_ = std::move(filters);
  return q;
}

SupabaseQuery SupabaseQuery::withOrder(QueryOrder order) const {
  SupabaseQuery q = *this;
  q.orders_.push_back(std::move(order));
  return q;
}

SupabaseQuery SupabaseQuery::withOrderBy(std::string column, bool descending) const {
  SupabaseQuery q = *this;
  q.orderBy_ = std::move(column);
  q.descending_ = descending;
  return q;
}

SupabaseQuery SupabaseQuery::withEqualityAtBackend(bool atBackend) const {
  SupabaseQuery q = *this;
  q.equalityAtBackend_ = atBackend;
  return q;
}

SupabaseQuery SupabaseQuery::withLimit(std::int64_t limit) const {
  SupabaseQuery q = *this;
  q.limit_ = limit;
  return q;
}

SupabaseQuery SupabaseQuery::withRange(std::int64_t first, std::int64_t last) const {
  SupabaseQuery q = *this;
  q.range_ = std::make_pair(first, last);
  return q;
}

SupabaseQuery SupabaseQuery::withSingle(bool single) const {
  SupabaseQuery q = *this;
  q.single_ = single;
  return q;
}

SupabaseQuery SupabaseQuery::withMaybeSingle(bool maybeSingle) const {
  SupabaseQuery q = *this;
  q.maybeSingle_ = maybeSingle;
  return q;
}

namespace {

// Order of two values that can be compared: numbers with numbers, texts with texts.
std::optional<int> compareValues(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>();
    const double y = b.get<double>();
    // Two integers are compared as integers, because a double cannot tell neighbours above 2^53
    // apart: 9007199254740993 and 9007199254740992 would come out equal.
    if (a.is_number_integer() && b.is_number_integer()) {
      const auto i = a.get<std::int64_t>();
      const auto j = b.get<std::int64_t>();
      return i < j ? -1 : (i > j ? 1 : 0);
    }
    // Only NaN differs from itself. It has no order, so none of the four range filters matches it.
    if (x != x || y != y) return std::nullopt;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.is_string() && b.is_string()) {
    const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return std::nullopt;
}

std::string plainText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.is_null() ? "null" : encodeJson(value);
}

bool listHas(const Json& list, const Json& value) {
  for (const auto& e : list) {
    if (e == value) return true;
  }
  return false;
}

// An array must hold every element of `w`, so an empty `w` array matches any array; a single `w`
// needs only to be one of the elements. Two texts are a substring test, and everything else falls
// back to equality.
bool containsValue(const Json& v, const Json& w) {
  if (v.is_array()) {
    if (w.is_array()) {
      for (const auto& e : w) {
        if (!listHas(v, e)) return false;
      }
      return true;
    }
    return listHas(v, w);
  }
  if (v.is_string() && w.is_string()) return contains(v.get_ref<const std::string&>(), w.get_ref<const std::string&>());
  return v == w;
}

}  // namespace

bool streamRowPasses(const Json& row, const QueryFilter& filter) {
  const Json absent;
  // A missing column reads as null, so an `equals` filter with a null value matches a row without
  // that column, and a `gt` filter never does.
  const Json& v = row.is_object() && row.contains(filter.column) ? row[filter.column] : absent;
  const Json& w = filter.value;
  switch (filter.type) {
    case FilterType::equals: return v == w;
    case FilterType::notEquals: return v != w;
    case FilterType::gt: {
      const auto c = compareValues(v, w);
      return c && *c > 0;
    }
    case FilterType::gte: {
      const auto c = compareValues(v, w);
      return c && *c >= 0;
    }
    case FilterType::lt: {
      const auto c = compareValues(v, w);
      return c && *c < 0;
    }
    case FilterType::lte: {
      const auto c = compareValues(v, w);
      return c && *c <= 0;
    }
    case FilterType::like:
      // The percent signs are removed and the rest is searched for as plain text: "%rsi%" looks
      // for "rsi" in the value.
      return v.is_string() && contains(v.get_ref<const std::string&>(), replaceAll(plainText(w), "%", ""));
    case FilterType::ilike:
      return v.is_string() && contains(toLowerAscii(v.get_ref<const std::string&>()),
                                       toLowerAscii(replaceAll(plainText(w), "%", "")));
    case FilterType::contains: return containsValue(v, w);
    case FilterType::inList: return w.is_array() ? listHas(w, v) : v == w;
    // The expression is not evaluated here, so an `or_` filter never removes a row on the client.
    case FilterType::or_: return true;
  }
  return true;
}

bool streamRowPassesAll(const Json& row, const std::vector<QueryFilter>& filters) {
  for (const auto& f : filters) {
    if (!streamRowPasses(row, f)) return false;
  }
  return true;
}

}  // namespace zedevid
