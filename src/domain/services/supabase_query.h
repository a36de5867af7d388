#pragma once

// The query options that repositories pass to the backend gateway: filters, orderings, limit and
// range, and whether one row is expected.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/core/enum_traits.h"
#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>

namespace zedevid {

// The position of an operator is its index and decides the dispatch. `or_` stands for the
// operator stored as "or", a reserved word in C++.
enum class FilterType { equals, notEquals, gt, gte, lt, lte, like, ilike, contains, inList, or_ };

template <>
struct EnumTraits<FilterType> {
  static constexpr std::string_view typeName = "FilterType";
  static constexpr std::array<std::string_view, 11> names{"equals", "notEquals", "gt",       "gte",    "lt", "lte",
                                                          "like",   "ilike",     "contains", "inList", "or"};
};

struct QueryFilter {
  QueryFilter(std::string column, FilterType type, Json value = Json())
      : column(std::move(column)), type(type), value(std::move(value)) {}

  std::string column;
  FilterType type;
  Json value;  // null stands for an absent value
};

struct QueryOrder {
  QueryOrder(std::string column, bool ascending = true) : column(std::move(column)), ascending(ascending) {}

  std::string column;
  bool ascending;
};

// An immutable value; each `with...` returns a changed copy.
class SupabaseQuery {
 public:
  SupabaseQuery() = default;

  const std::vector<QueryFilter>& filters() const { return filters_; }
  const std::vector<QueryOrder>& orders() const { return orders_; }
  std::optional<std::int64_t> limit() const { return limit_; }
  const std::optional<std::pair<std::int64_t, std::int64_t>>& range() const { return range_; }
  bool single() const { return single_; }
  bool maybeSingle() const { return maybeSingle_; }
  const std::optional<std::string>& orderBy() const { return orderBy_; }
  bool descending() const { return descending_; }
  // Whether a stream hands its first equality filter to the backend (see `withEqualityAtBackend`).
  bool equalityAtBackend() const { return equalityAtBackend_; }

  SupabaseQuery withFilter(QueryFilter filter) const;
  SupabaseQuery withFilters(std::vector<QueryFilter> filters) const;
  SupabaseQuery withOrder(QueryOrder order) const;
  SupabaseQuery withOrderBy(std::string column, bool descending = false) const;
  SupabaseQuery withLimit(std::int64_t limit) const;
  // A stream of this query filters its first equality on a text or number at the backend (its first
  // read and its realtime binding), so that its limit counts only matching rows; by default a
  // stream's filters are applied on the client to the rows within the limit.
  SupabaseQuery withEqualityAtBackend(bool atBackend = true) const;
  SupabaseQuery withRange(std::int64_t first, std::int64_t last) const;
  SupabaseQuery withSingle(bool single = true) const;
  SupabaseQuery withMaybeSingle(bool maybeSingle = true) const;

 private:
  std::vector<QueryFilter> filters_;
  std::vector<QueryOrder> orders_;
  std::optional<std::int64_t> limit_;
  std::optional<std::pair<std::int64_t, std::int64_t>> range_;
  bool single_ = false;
  bool maybeSingle_ = false;
  std::optional<std::string> orderBy_;
  bool descending_ = false;
  bool equalityAtBackend_ = false;
};

// The client-side test of a stream filter on one row. A value that cannot be compared with the
// filter's (a number against a text) does not match; it never fails.
bool streamRowPasses(const Json& row, const QueryFilter& filter);
// Whether the row passes every filter.
bool streamRowPassesAll(const Json& row, const std::vector<QueryFilter>& filters);

}  // namespace zedevid
