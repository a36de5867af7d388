#pragma once

// The saved layout of a broker workspace chart (table chart_profiles): market and resolution, the
// indicators with their settings, the attached strategy, which strategy panels are open and how the
// panels are sized, for one broker account in demo or live mode.

#include <optional>
#include <string>
#include <vector>

#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

class ChartProfile {
 public:
  struct Fields {
    std::string id;
    std::string userId;
    std::string name;
    std::string marketEpic;
    std::optional<std::string> activeStrategyId;
    Resolution resolution = Resolution::MINUTE;
    std::vector<IndicatorSettings> indicators;
    bool isStrategyBuilderVisible = false;
    bool isStrategyViewVisible = false;
    bool isStrategyReportVisible = false;
    std::optional<double> strategyReportHeightRatio;
    std::optional<double> strategyBuilderWidthRatio;
    std::optional<std::vector<double>> chartPanelHeights;
    bool isDemo = true;
    SupportedBroker broker = SupportedBroker::igGroup;
    DateTime createdAt;
    DateTime updatedAt;
  };

  explicit ChartProfile(Fields fields) : f_(std::move(fields)) {}

  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& userId() const { return f_.userId; }
  const std::string& name() const { return f_.name; }
  const std::string& marketEpic() const { return f_.marketEpic; }
  const std::optional<std::string>& activeStrategyId() const { return f_.activeStrategyId; }
  Resolution resolution() const { return f_.resolution; }
  const std::vector<IndicatorSettings>& indicators() const { return f_.indicators; }
  bool isStrategyBuilderVisible() const { return f_.isStrategyBuilderVisible; }
  bool isStrategyViewVisible() const { return f_.isStrategyViewVisible; }
  bool isStrategyReportVisible() const { return f_.isStrategyReportVisible; }
  const std::optional<double>& strategyReportHeightRatio() const { return f_.strategyReportHeightRatio; }
  const std::optional<double>& strategyBuilderWidthRatio() const { return f_.strategyBuilderWidthRatio; }
  const std::optional<std::vector<double>>& chartPanelHeights() const { return f_.chartPanelHeights; }
  bool isDemo() const { return f_.isDemo; }
  SupportedBroker broker() const { return f_.broker; }
  const DateTime& createdAt() const { return f_.createdAt; }
  const DateTime& updatedAt() const { return f_.updatedAt; }

  // Row keys. The resolution by row code (MINUTE when missing or unknown); the broker by name in any
  // letter case (igGroup when missing). A broker text that names no broker fails with a
  // `FormatException` rather than being taken for another broker; texts, flags, numbers and lists of
  // the wrong kind fail with a `TypeError`. Missing or unreadable dates read as `now`.
  static ChartProfile fromMap(const Json& map, DateTime now = DateTime::now());
  // The absent optional fields are left out; dates as ISO-8601 (local times with their offset).
  Json toMap() const;

 private:
  Fields f_;
};

}  // namespace zedevid
