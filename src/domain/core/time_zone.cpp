/*
 * Builds time zones from fixed offsets or TZif database files and converts between instants and
 * wall-clock time. A name is tried as a UTC alias, then as a numeric offset, and only then as a
 * file to load and parse. Parsing leaves a sorted list of transition seconds with a parallel list
 * of offsets, plus the offset that holds before the first one. Lookups search that list by UTC
 * second; the way back from wall-clock time has to try offsets, because it does not know the
 * instant yet.
 */
#include "domain/core/time_zone.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zedevid {
namespace {

constexpr std::int64_t kTimeZoneUsPerSecond = 1'000'000;

// Rounds down where plain division rounds towards zero: one microsecond before the epoch belongs
// to second -1, not 0.
std::int64_t timeZoneFloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool timeZoneIsDigit(char c) { return c >= '0' && c <= '9'; }

// "+02:00", "-0530", "+09": the offset in seconds, within ±18 hours.
std::optional<std::int32_t> parseOffset(std::string_view s) {
  if (s.size() < 3 || (s[0] != '+' && s[0] != '-')) return std::nullopt;
  const int sign = s[0] == '-' ? -1 : 1;
  std::string digits;
  for (std::size_t i = 1; i < s.size(); ++i) {
    // A colon is accepted only straight after the hour digits.
    if (s[i] == ':' && i == 3) continue;
    if (!timeZoneIsDigit(s[i])) return std::nullopt;
    digits.push_back(s[i]);
  }
  if (digits.size() != 2 && digits.size() != 4) return std::nullopt;
  const int hours = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int minutes = digits.size() == 4 ? (digits[2] - '0') * 10 + (digits[3] - '0') : 0;
  // "-0530" gives 5 and 30, so the result is -(18000 + 1800) = -19800.
  if (hours > 18 || minutes > 59) return std::nullopt;
  return sign * (hours * 3600 + minutes * 60);
}

// A database name: letters, digits and "_+-" in parts separated by "/", none of them "." or "..",
// so that it cannot leave the database directory.
bool isZoneName(std::string_view s) {
  if (s.empty() || s.size() > 255 || s.front() == '/' || s.back() == '/') return false;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find('/', start);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view part = s.substr(start, end - start);
    // Refusing a leading dot covers "." and ".." alike, and the empty-part test refuses doubled
    // slashes.
    if (part.empty() || part[0] == '.') return false;
    for (const char c : part) {
      const bool ok = timeZoneIsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-' ||
                      c == '+';
      if (!ok) return false;
    }
    // The last part ends at s.size(), so this moves `start` beyond it and ends the loop.
    start = end + 1;
  }
  return true;
}

// A cursor over the file's bytes. The reads and skips do not check bounds, so callers must ask
// has() for the whole stretch first.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  // Subtracting avoids the overflow that pos_ + n could have; it relies on pos_ never passing the
  // end.
  bool has(std::size_t n) const { return n <= bytes_.size() - pos_; }
  std::int64_t readBigEndian(int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(bytes_[pos_++]);
    // Four-byte values are signed. Without the narrowing cast an offset of -18000 would come out
    // as 4294949296.
    if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
  }
  std::uint8_t readByte() { return static_cast<std::uint8_t>(bytes_[pos_++]); }
  void skip(std::size_t n) { pos_ += n; }
  std::size_t position() const { return pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

struct TzifCounts {
  std::size_t isUt, isStd, leap, time, type, chars;
};

// Reads one 44-byte header: 20 bytes that are skipped, then six four-byte counts in the order
// stored below. It does not check the "TZif" mark; fromTzif does that for the first header.
std::optional<TzifCounts> readHeader(ByteReader& r) {
  if (!r.has(44)) return std::nullopt;
  TzifCounts c{};
  r.skip(20);
  std::int64_t v[6];
  for (auto& x : v) {
    x = r.readBigEndian(4);
    // The cap bounds the vectors sized from these counts and keeps blockSize to at most 3,000,000
    // bytes.
    if (x < 0 || x > 100'000) return std::nullopt;
  }
  c.isUt = static_cast<std::size_t>(v[0]);
  c.isStd = static_cast<std::size_t>(v[1]);
  c.leap = static_cast<std::size_t>(v[2]);
  c.time = static_cast<std::size_t>(v[3]);
  c.type = static_cast<std::size_t>(v[4]);
  c.chars = static_cast<std::size_t>(v[5]);
  // At least one type is needed, since fromTzif takes the initial offset from the first.
  if (c.type == 0) return std::nullopt;
  return c;
}

// Each transition takes a time and a one-byte type index, each type six bytes, each leap record a
// time and four more bytes. Two transitions, two types and 8 name characters at width 4 make 8 + 2
// + 12 + 8 = 30.
std::size_t blockSize(const TzifCounts& c, std::size_t timeWidth) {
  return c.time * timeWidth + c.time + c.type * 6 + c.chars + c.leap * (timeWidth + 4) + c.isStd + c.isUt;
}

}  // namespace

// Whole seconds only, clamped to 18 hours either way. A zero offset keeps the default name.
TimeZone TimeZone::fixed(Duration offset) {
  TimeZone zone;
  const std::int64_t secs = offset.count() / kTimeZoneUsPerSecond;
  zone.initialOffset_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(secs, -18 * 3600, 18 * 3600));
  if (zone.initialOffset_ != 0) {
    const std::int32_t a = zone.initialOffset_ < 0 ? -zone.initialOffset_ : zone.initialOffset_;
    std::string text(zone.initialOffset_ < 0 ? "-" : "+");
    const auto two = [&](int v) {
      text.push_back(static_cast<char>('0' + v / 10));
      text.push_back(static_cast<char>('0' + v % 10));
    };
    // Works on the absolute value, as the sign is already written: -19800 gives 5 and 30, so
    // "-05:30". Leftover seconds affect the offset but not the name.
    two(a / 3600);
    text.push_back(':');
    two(a / 60 % 60);
    zone.name_ = text;
  }
  return zone;
}

std::optional<TimeZone> TimeZone::named(std::string_view name, const std::string& databaseDirectory) {
  if (name == "UTC" || name == "Z" || name == "utc" || name == "GMT") return utc();
  // This has to come before the database lookup, because "+02" also passes isZoneName.
  if (const auto offset = parseOffset(name)) return fixed(seconds(*offset));
  if (!isZoneName(name)) return std::nullopt;
  std::ifstream in(databaseDirectory + "/" + std::string(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  // Zone files are a few kilobytes; anything far larger is not one.
  constexpr std::size_t kLimit = 1 << 20;
  char buffer[4096];
  // Stops at most one buffer past the limit, so an oversized file is refused without being read
  // whole. gcount covers the short last read.
  while (in && bytes.size() <= kLimit) {
    in.read(buffer, sizeof buffer);
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (bytes.size() > kLimit) return std::nullopt;
  return fromTzif(std::string(name), bytes);
}

std::optional<TimeZone> TimeZone::fromTzif(std::string name, std::string_view bytes) {
  if (bytes.size() < 44 || bytes.substr(0, 4) != "TZif") return std::nullopt;
  const char version = bytes[4];
  ByteReader r(bytes);
  auto counts = readHeader(r);
  if (!counts) return std::nullopt;
  std::size_t timeWidth = 4;
  // Version 1 files have a zero byte here and only the 32-bit block.
  if (version >= '2') {
    // Skip the 32-bit block; the 64-bit one follows with its own header.
    const std::size_t size = blockSize(*counts, 4);
    if (!r.has(size)) return std::nullopt;
    r.skip(size);
    counts = readHeader(r);
    if (!counts) return std::nullopt;
    timeWidth = 8;
  }
  const TzifCounts c = *counts;
  // This one check covers all the unchecked reads below.
  if (!r.has(blockSize(c, timeWidth))) return std::nullopt;

  TimeZone zone;
  zone.name_ = std::move(name);
  std::vector<std::int64_t> times(c.time);
  for (auto& t : times) t = r.readBigEndian(static_cast<int>(timeWidth));
  std::vector<std::uint8_t> indices(c.time);
  for (auto& i : indices) {
    i = r.readByte();
    // These indices are used on typeOffsets further down, so each must name an existing type.
    if (i >= c.type) return std::nullopt;
  }
  std::vector<std::int32_t> typeOffsets(c.type);
  for (auto& o : typeOffsets) {
    const std::int64_t offset = r.readBigEndian(4);
    r.skip(2);  // the daylight flag and the abbreviation index
    if (offset < -26 * 3600 || offset > 26 * 3600) return std::nullopt;
    o = static_cast<std::int32_t>(offset);
  }
  // Times before the first transition use the first type.
  zone.initialOffset_ = typeOffsets[0];
  for (std::size_t k = 0; k < c.time; ++k) {
    // The binary search in offsetSecondsAt needs strictly rising times, so a file that breaks this
    // is rejected.
    if (k > 0 && times[k] <= times[k - 1]) return std::nullopt;
    zone.transitions_.push_back(times[k]);
    zone.offsets_.push_back(typeOffsets[indices[k]]);
  }
  return zone;
}

// Finds the first transition later than the given second and uses the one before it. With
// transitions at 100 and 200, second 99 gets the initial offset and 100 already gets the first new
// one. The last offset holds from then on.
std::int64_t TimeZone::offsetSecondsAt(std::int64_t utcSeconds) const {
  const auto it = std::upper_bound(transitions_.begin(), transitions_.end(), utcSeconds);
  if (it == transitions_.begin()) return initialOffset_;
  return offsets_[static_cast<std::size_t>(it - transitions_.begin() - 1)];
}

Duration TimeZone::offsetAt(const DateTime& instant) const {
  return seconds(offsetSecondsAt(timeZoneFloorDiv(instant.microsecondsSinceEpoch(), kTimeZoneUsPerSecond)));
}

std::optional<DateTime> TimeZone::fromWallClock(const DateTime& wallClock) const {
  const std::int64_t wallUs = wallClock.microsecondsSinceEpoch();
  if (transitions_.empty()) {
    return DateTime::tryFromMicrosecondsSinceEpoch(wallUs - initialOffset_ * kTimeZoneUsPerSecond, true);
  }
  const std::int64_t wall = timeZoneFloorDiv(wallUs, kTimeZoneUsPerSecond);
  // Offsets a day either side: the one before and the one after a change near this time.
  const std::int64_t before = offsetSecondsAt(wall - 86'400);
  const std::int64_t after = offsetSecondsAt(wall + 86'400);
  // A candidate fits when the instant it leads to really has that offset.
  const bool beforeFits = offsetSecondsAt(wall - before) == before;
  const bool afterFits = offsetSecondsAt(wall - after) == after;
  // If neither fits, the wall time was skipped by a forward change and the earlier offset stays.
  // Going from 3600 to 7200 at second 100000, wall time 105400 becomes instant 101800, which the
  // clock shows as 109000, one hour later.
  std::int64_t offset = before;
  // Both fit when clocks go back and a time occurs twice. Going from 7200 to 3600 at second
  // 100000, wall time 105400 could be 98200 or 101800; the first is chosen.
  if (beforeFits && afterFits) {
    offset = std::max(before, after);  // the larger offset is the earlier instant
  } else if (afterFits) {
    offset = after;
  }
  // Subtracts from the microsecond value, so the fraction of a second dropped for the lookups is
  // kept.
  return DateTime::tryFromMicrosecondsSinceEpoch(wallUs - offset * kTimeZoneUsPerSecond, true);
}

}  // namespace zedevid
