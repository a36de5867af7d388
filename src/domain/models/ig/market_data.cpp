#include "domain/models/ig/market_data.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_text.h"

namespace zedevid {
namespace {

// "13:45:10" (parts need not have two digits) on the local date of `now`; values beyond a unit's
// range carry over.
DateTime clockTimeToday(const std::string& text, std::string_view key, const DateTime& now) {
  const auto parts = split(text, ":");
  if (parts.size() < 3) {
    throw RangeError("MarketData: \"" + std::string(key) + "\" is no h:m:s clock time: \"" + text + "\"");
  }
  int hms[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const auto v = tryParseInt(parts[static_cast<std::size_t>(i)]);
    if (!v || *v > 1'000'000 || *v < -1'000'000) {
      throw FormatException("MarketData: \"" + std::string(key) + "\" has an unreadable clock part: \"" + text + "\"");
    }
    hms[i] = static_cast<int>(*v);
  }
  const CalendarFields today = now.toLocal().fields();
  return DateTime::local(today.year, today.month, today.day, hms[0], hms[1], hms[2]);
}

}  // namespace

MarketData MarketData::fromMap(const Json& map, DateTime now) {
  const MapReader r(map, "MarketData");
  Fields f;
  f.bid = optNumber(r, {"bid"});
  f.delayTime = minutes(r.requireInt({"delayTime"}));
  f.epic = r.requireString({"epic"});
  f.expiry = r.requireString({"expiry"});
  f.high = optNumber(r, {"high"});
  f.instrumentName = r.requireString({"instrumentName"});
  {
    const auto type = matchEnumName<InstrumentType>(r, "instrumentType");
    if (!type) throw ArgumentError("Invalid instrument type");
    f.instrumentType = *type;
  }
  f.low = optNumber(r, {"low"});
  {
    const auto status = matchEnumName<MarketStatus>(r, "marketStatus");
    if (!status) throw ArgumentError("Invalid market status");
    f.marketStatus = *status;
  }
  f.netChange = requireNumber(r, "netChange");
  f.offer = optNumber(r, {"offer"});
  f.percentageChange = requireNumber(r, "percentageChange");
  f.scalingFactor = r.requireInt({"scalingFactor"});
  {
    const auto v = r.optBool({"streamingPricesAvailable"});
    if (!v) throw TypeError("MarketData: \"streamingPricesAvailable\" is required");
    f.streamingPricesAvailable = *v;
  }
  {
    const auto text = optTextForm(r, {"updateTime"});
    if (!text) throw TypeError("MarketData: \"updateTime\" is required");
    if (contains(*text, ":")) {
      f.updateTime = clockTimeToday(*text, "updateTime", now);
    } else {
      const auto ms = tryParseInt(*text);
      if (!ms || *ms > 8'640'000'000'000'000LL || *ms < -8'640'000'000'000'000LL) {
        throw FormatException("MarketData: \"updateTime\" is no epoch millisecond count: \"" + *text + "\"");
      }
      f.updateTime = DateTime::fromMillisecondsSinceEpoch(*ms, false);
    }
  }
  f.updateTimeUTC = clockTimeToday(r.requireString({"updateTimeUTC"}), "updateTimeUTC", now);
  if (const auto text = optTextForm(r, {"broker"})) f.broker = tryParseSupportedBroker(*text);
  return MarketData(std::move(f));
}

MarketData MarketData::copyWith(std::optional<SupportedBroker> broker) const {
  Fields f = f_;
  if (broker) f.broker = broker;
  return MarketData(std::move(f));
}

std::string MarketData::toString() const {
  return RecordText("MarketData")
      .add("bid", f_.bid)
      .add("delayTime", f_.delayTime)
      .add("epic", f_.epic)
      .add("expiry", f_.expiry)
      .add("high", f_.high)
      .add("instrumentName", f_.instrumentName)
      .add("instrumentType", f_.instrumentType)
      .add("low", f_.low)
      .add("marketStatus", f_.marketStatus)
      .add("netChange", f_.netChange)
      .add("offer", f_.offer)
      .add("percentageChange", f_.percentageChange)
      .add("scalingFactor", f_.scalingFactor)
      .add("streamingPricesAvailable", f_.streamingPricesAvailable)
      .add("updateTime", f_.updateTime)
      .add("updateTimeUTC", f_.updateTimeUTC)
      .add("broker", f_.broker)
      .str();
}

}  // namespace zedevid
