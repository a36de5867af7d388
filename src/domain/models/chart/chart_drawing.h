#pragma once

// The user's drawings on the chart of one market (table chart_drawings), carried in the chart
// engine's own form without interpretation.

#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
// The whole JSON header: the record holds a list of values, whose members need the complete type.
#include "domain/core/json.h"

namespace zedevid {

class ChartDrawing {
 public:
  struct Fields {
    std::string id;
    std::string userId;
    std::string marketEpic;
    // A resolution row code ("4HOUR").
    std::optional<std::string> resolution;
    // One map per drawing, in order.
    std::vector<Json> drawings;
    DateTime createdAt;
    DateTime updatedAt;
  };

  explicit ChartDrawing(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& userId() const { return f_.userId; }
  const std::string& marketEpic() const { return f_.marketEpic; }
  const std::optional<std::string>& resolution() const { return f_.resolution; }
  const std::vector<Json>& drawings() const { return f_.drawings; }
  const DateTime& createdAt() const { return f_.createdAt; }
  const DateTime& updatedAt() const { return f_.updatedAt; }

  // Texts in their text form (a numeric id reads as its decimal text); fails with a `TypeError`
  // only when "drawings" is not a list of maps. Missing or unreadable dates read as `now`.
  static ChartDrawing fromMap(const Json& map, DateTime now = DateTime::now());
  // "resolution" only when present.
  Json toMap() const;

 private:
  Fields f_;
};

}  // namespace zedevid
