#include "domain/core/time_zone.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zedevid {
namespace {

TEST(TimeZone, NamesOffsetsAndDatabaseZones) {
  const struct {
    const char* name;
    const char* shownAs;  // nullptr: not a zone
    int julyOffsetMinutes;
  } cases[] = {
      {"UTC", "UTC", 0},
      {"Z", "UTC", 0},
      {"+02:00", "+02:00", 120},
      {"-0530", "-05:30", -330},
      {"+09", "+09:00", 540},
      {"Europe/Paris", "Europe/Paris", 120},
      {"America/New_York", "America/New_York", -240},
      {"Asia/Tokyo", "Asia/Tokyo", 540},
      {"+19:00", nullptr, 0},
      {"+2", nullptr, 0},
      {"Europe/../../etc/passwd", nullptr, 0},
      {"/etc/passwd", nullptr, 0},
      {"No/Such_Zone", nullptr, 0},
      {"", nullptr, 0},
  };
  const DateTime july = DateTime::utc(2024, 7, 1, 12);
  for (const auto& c : cases) {
    const auto zone = TimeZone::named(c.name);
    ASSERT_EQ(zone.has_value(), c.shownAs != nullptr) << c.name;
    if (!zone) continue;
    EXPECT_EQ(zone->name(), c.shownAs);
    EXPECT_EQ(zone->offsetAt(july), minutes(c.julyOffsetMinutes)) << c.name;
    // Wall clock and instant round-trip away from the changes.
    EXPECT_EQ(zone->fromWallClock(july.add(zone->offsetAt(july))), july) << c.name;
  }
  // New York before the first standard-time rule kept its local mean time.
  EXPECT_EQ(TimeZone::named("America/New_York")->offsetAt(DateTime::utc(1850, 1, 1)), seconds(-17762));
}

TEST(TimeZone, RefusesBrokenZoneFiles) {
  std::ifstream in("/usr/share/zoneinfo/Europe/Paris", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string paris = buffer.str();
  ASSERT_GT(paris.size(), 1000u);
  ASSERT_TRUE(TimeZone::fromTzif("Europe/Paris", paris));
  for (const std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{43}, std::size_t{44}, std::size_t{200},
                                paris.size() / 2}) {
    EXPECT_FALSE(TimeZone::fromTzif("cut", paris.substr(0, cut))) << cut;
  }
  std::string noMagic = paris;
  noMagic[0] = 'X';
  EXPECT_FALSE(TimeZone::fromTzif("x", noMagic));
  // A type index beyond the types.
  std::string badIndex(44, '\0');
  badIndex.replace(0, 4, "TZif");
  badIndex[35] = 1;  // one transition
  badIndex[39] = 1;  // one type
  badIndex += std::string(4, '\0') + std::string(1, '\x05') + std::string(6, '\0');
  EXPECT_FALSE(TimeZone::fromTzif("x", badIndex));
  badIndex[48] = 0;
  EXPECT_TRUE(TimeZone::fromTzif("x", badIndex));
}

}  // namespace
}  // namespace zedevid
