#include "domain/candles/csv_candle_parser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <thread>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "domain/candles/decimal_cell.h"
#include "domain/core/memory_hint.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

constexpr Duration kAssumedBarLength = minutes(15);

// The '\n' in `bytes`, sixteen bytes at a time in byte-wide counters: std::count widens every byte
// to a 64-bit sum and counted a long file's text at half this speed.
std::size_t countNewlines(std::string_view bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  std::size_t total = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  // A byte counter holds 255 blocks.
  constexpr std::ptrdiff_t kRound = 16 * 255;
  while (end - p >= 16) {
    const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>(end - p, kRound) / 16;
    __m128i counts = zero;
    for (std::ptrdiff_t k = 0; k < blocks; ++k, p += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(chunk, newline));
    }
    const __m128i sums = _mm_sad_epu8(counts, zero);
    total += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) + static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; p < end; ++p) total += *p == '\n' ? 1 : 0;
  return total;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when none starts there.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) {
  const auto c = static_cast<unsigned char>(bytes[at]);
  std::size_t len = 0;
  std::uint32_t min = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) len = 2, min = 0x80;
  else if ((c & 0xF0) == 0xE0) len = 3, min = 0x800;
  else if ((c & 0xF8) == 0xF0) len = 4, min = 0x10000;
  else return 0;
  if (at + len > bytes.size()) return 0;
  std::uint32_t cp = c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(bytes[at + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// What one pass over a stretch of the text finds out.
struct TextScan {
  // Valid UTF-8 without carriage returns: read as it stands.
  bool clean = true;
  bool quoted = false;
  // Line ends ('\n' and '\r'), counted in a clean stretch only.
  std::size_t lineEnds = 0;
};

TextScan scanText(std::string_view bytes) {
  TextScan scan;
  const std::size_t n = bytes.size();
  const char* const p = bytes.data();
  scan.quoted = n > 0 && std::memchr(p, '"', n) != nullptr;
  scan.clean = n == 0 || std::memchr(p, '\r', n) == nullptr;
  for (std::size_t i = 0; scan.clean && i < n;) {
    // Eight ASCII bytes at a time: nearly every candle file is ASCII throughout.
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(p[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = utf8SequenceLength(bytes, i);
    if (len == 0) scan.clean = false;
    i += len == 0 ? 1 : len;
  }
  if (scan.clean) scan.lineEnds = countNewlines(bytes);
  return scan;
}

std::string_view withoutByteOrderMark(std::string_view bytes) {
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
      static_cast<unsigned char>(bytes[2]) == 0xBF) {
    bytes.remove_prefix(3);
  }
  return bytes;
}

// The text as UTF-8 with malformed sequences replaced by U+FFFD and CRLF pairs folded to LF.
std::string_view foldText(std::string_view bytes, std::string& storage) {
  const std::size_t n = bytes.size();
  storage.clear();
  storage.reserve(n);
  for (std::size_t i = 0; i < n;) {
    const char c = bytes[i];
    if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
      ++i;
      continue;
    }
    const std::size_t len = utf8SequenceLength(bytes, i);
    if (len == 0) {
      storage += "\xEF\xBF\xBD";
      ++i;
    } else {
      storage.append(bytes.substr(i, len));
      i += len;
    }
  }
  return storage;
}

// Hands the caller's `doneWith` the stretches of its own bytes the reading is done with for now;
// stretches of a folded copy are not the caller's to release.
class TextRelease {
 public:
  TextRelease(std::string_view bytes, const std::function<void(std::string_view)>& doneWith)
      : begin_(reinterpret_cast<std::uintptr_t>(bytes.data())), end_(begin_ + bytes.size()), doneWith_(doneWith) {}
  void operator()(std::string_view part) const {
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    if (doneWith_ && at >= begin_ && at + part.size() <= end_) doneWith_(part);
  }

 private:
  std::uintptr_t begin_;
  std::uintptr_t end_;
  const std::function<void(std::string_view)>& doneWith_;
};

// Fields of one row: views into the text, or into `unescaped` for quoted fields with doubled quotes.
class CsvReader {
 public:
  CsvReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  // The next row that has a non-empty field; false at the end of the text.
  bool next(std::vector<std::string_view>& fields) {
    while (pos_ < text_.size()) {
      readRow(fields);
      for (const auto f : fields) {
        if (!f.empty()) return true;
      }
    }
    return false;
  }

  // Where the next row starts.
  std::size_t position() const { return pos_; }

  void skipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    skipLineEnd();
  }

 private:
  void skipLineEnd() {
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  }

  void readRow(std::vector<std::string_view>& fields) {
    fields.clear();
    unescapedCount_ = 0;
    if (readPlainRow(fields)) return;
    while (true) {
      fields.push_back(readField());
      if (pos_ >= text_.size()) return;
      const char c = text_[pos_];
      if (c == separator_) {
        ++pos_;
        if (pos_ >= text_.size()) {
          fields.emplace_back();
          return;
        }
        continue;
      }
      skipLineEnd();  // a line end (anything else was consumed by the field)
      return;
    }
  }

  // A line without quotes or carriage returns, as nearly every file writes them: split at each
  // separator, as the field-by-field reading below would. False, having read nothing, for any other.
  bool readPlainRow(std::vector<std::string_view>& fields) {
    const char* const begin = text_.data() + pos_;
    const std::size_t rest = text_.size() - pos_;
    const auto* newline = static_cast<const char*>(std::memchr(begin, '\n', rest));
    const std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - begin) : rest;
    if (std::memchr(begin, '"', length) != nullptr || std::memchr(begin, '\r', length) != nullptr) return false;
    std::size_t start = 0;
    while (true) {
      const auto* separator = static_cast<const char*>(std::memchr(begin + start, separator_, length - start));
      if (separator == nullptr) {
        fields.emplace_back(begin + start, length - start);
        break;
      }
      const auto at = static_cast<std::size_t>(separator - begin);
      fields.emplace_back(begin + start, at - start);
      start = at + 1;
    }
    pos_ += length + (newline != nullptr ? 1 : 0);
    return true;
  }

  std::string_view readField() {
    const std::size_t n = text_.size();
    if (pos_ < n && text_[pos_] == '"') {
      ++pos_;
      const std::size_t start = pos_;
      bool doubled = false;
      while (pos_ < n) {
        if (text_[pos_] == '"') {
          if (pos_ + 1 < n && text_[pos_ + 1] == '"') {
            doubled = true;
            pos_ += 2;
            continue;
          }
          break;
        }
        ++pos_;
      }
      std::string_view inside = text_.substr(start, pos_ - start);
      if (pos_ < n) ++pos_;  // the closing quote
      // Text after the closing quote up to the separator belongs to the field, as readers tolerate.
      const std::size_t tail = pos_;
      while (pos_ < n && text_[pos_] != separator_ && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      if (!doubled && tail == pos_) return inside;
      std::string& buffer = unescapedSlot();
      for (std::size_t k = 0; k < inside.size(); ++k) {
        buffer.push_back(inside[k]);
        if (inside[k] == '"') ++k;
      }
      buffer.append(text_.substr(tail, pos_ - tail));
      return buffer;
    }
    const std::size_t start = pos_;
    while (pos_ < n && text_[pos_] != separator_ && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    return text_.substr(start, pos_ - start);
  }

  std::string& unescapedSlot() {
    // A deque keeps the earlier slots of the row in place while a new one is added.
    if (unescapedCount_ == unescaped_.size()) unescaped_.emplace_back();
    std::string& slot = unescaped_[unescapedCount_++];
    slot.clear();
    return slot;
  }

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  std::deque<std::string> unescaped_;
  std::size_t unescapedCount_ = 0;
};

std::optional<std::size_t> findColumn(const std::vector<std::string>& header,
                                      std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
  }
  // One-letter names match whole fields only: "o" is in "close" and "volume" too.
  for (const auto name : names) {
    if (name.size() < 2) continue;
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i].find(name) != std::string::npos) return i;
    }
  }
  return std::nullopt;
}

// A plain unsigned decimal ("1.08532", "1000") of at most 15 digits, from p up to the next ',' or
// line end, in one pass: the digits make an integer that a double holds exactly, divided by an exact
// power of ten, which rounds once and so gives the same double as any correct decimal reader. On
// success p is left at that character; false, with p unchanged, where the field holds anything else.
[[gnu::always_inline]] inline bool readPlainDecimalField(const char*& p, const char* end, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // The whole digits, then after a point the fraction's: one test a character instead of four.
  // Digits past the fifteenth may wrap the sum, which is then refused.
  const auto digitsFrom = [end](const char*& q, std::uint64_t& digits) {
    const char* const start = q;
    for (; q < end; ++q) {
      const auto d = static_cast<unsigned char>(*q - '0');
      if (d > 9) break;
      digits = digits * 10 + d;
    }
    return static_cast<int>(q - start);
  };
  const char* q = p;
  std::uint64_t digits = 0;
  int count = digitsFrom(q, digits);
  if (count == 0) return false;
  int fraction = 0;
  if (q < end && *q == '.') {
    ++q;
    fraction = digitsFrom(q, digits);
    if (fraction == 0) return false;
    count += fraction;
  }
  if (count > 15 || (q < end && *q != ',' && *q != '\n')) return false;
  const double whole = static_cast<double>(digits);
  value = fraction > 0 ? whole / kPowers[fraction] : whole;
  p = q;
  return true;
}

// A whole field as `readPlainDecimalField` reads one; absent for every other text.
std::optional<double> readPlainDecimal(std::string_view field) {
  if (field.size() > 16) return std::nullopt;
  const char* p = field.data();
  const char* const end = p + field.size();
  double value = 0.0;
  if (!readPlainDecimalField(p, end, value) || p != end) return std::nullopt;
  return value;
}

// A price or volume field by the shared decimal rule; 0 for anything unreadable or ambiguous.
double readNumber(std::string_view field) {
  if (const auto plain = readPlainDecimal(field)) return *plain;
  return readDecimalCell(field).value_or(0.0);
}

std::string countText(std::size_t count, std::string_view what) {
  std::string out("Skipped ");
  out += std::to_string(count);
  out += count == 1 ? " row " : " rows ";
  out += what;
  return out;
}

}  // namespace

char detectCsvSeparator(std::string_view text) {
  constexpr std::array<char, 4> candidates{',', ';', '\t', '|'};
  if (startsWith(text, "sep=") && text.size() > 4 && text[4] != '\n' && text[4] != '\r') return text[4];

  std::array<int, 4> score{};
  std::array<int, 4> previous{};
  std::array<bool, 4> occurs{};
  int lines = 0;
  std::size_t pos = 0;
  while (pos < text.size() && lines < 10) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.empty()) continue;
    ++lines;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      const int count = static_cast<int>(std::count(line.begin(), line.end(), candidates[c]));
      if (count == 0) continue;
      score[c] += count;
      if (occurs[c] && previous[c] == count) score[c] += 2;
      occurs[c] = true;
      previous[c] = count;
    }
  }
  std::size_t best = 0;
  bool any = false;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (!occurs[c]) continue;
    if (!any || score[c] > score[best]) best = c;
    any = true;
  }
  return any ? candidates[best] : ',';
}

namespace {

bool readFixedDigits(const char*& p, const char* end, int width, std::int64_t& value) {
  if (end - p < width) return false;
  value = 0;
  for (int i = 0; i < width; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    value = value * 10 + (p[i] - '0');
  }
  p += width;
  return true;
}

bool expect(const char*& p, const char* end, char c) {
  if (p == end || *p != c) return false;
  ++p;
  return true;
}

bool isCalendarDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The shapes nearly every file writes, read without the general date reader: "YYYY-MM-DD", or
// "YYYY-MM-DD" with "T" or a space and "HH:MM:SS", then optionally ".fff" or ".ffffff", then
// optionally "Z". Absent for anything else and for impossible dates and times, which the general
// reading then decides; for these shapes both readings agree.
std::optional<DateTime> readCommonIsoTime(std::string_view s, const TimeZone& zone) {
  const char* p = s.data();
  const char* const end = p + s.size();
  std::int64_t year, month, day, hour = 0, minute = 0, second = 0, micro = 0;
  if (!readFixedDigits(p, end, 4, year) || !expect(p, end, '-') || !readFixedDigits(p, end, 2, month) ||
      !expect(p, end, '-') || !readFixedDigits(p, end, 2, day)) {
    return std::nullopt;
  }
  bool hasZone = false;
  if (p != end) {
    if (*p != 'T' && *p != ' ') return std::nullopt;
    ++p;
    if (!readFixedDigits(p, end, 2, hour) || !expect(p, end, ':') || !readFixedDigits(p, end, 2, minute) ||
        !expect(p, end, ':') || !readFixedDigits(p, end, 2, second)) {
      return std::nullopt;
    }
    if (p != end && *p == '.') {
      ++p;
      std::int64_t fraction = 0;
      if (readFixedDigits(p, end, 6, fraction)) {
        micro = fraction;
      } else if (readFixedDigits(p, end, 3, fraction)) {
        micro = fraction * 1000;
      } else {
        return std::nullopt;
      }
    }
    if (p != end && *p == 'Z') {
      hasZone = true;
      ++p;
    }
    if (p != end) return std::nullopt;
  }
  if (!isCalendarDay(year, month, day) || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  const std::int64_t us = daysFromCivil(year, static_cast<int>(month), static_cast<int>(day)) * 86'400'000'000LL +
                          hour * 3'600'000'000LL + minute * 60'000'000LL + second * 1'000'000LL + micro;
  const DateTime t = DateTime::fromMicrosecondsSinceEpoch(us, true);
  if (hasZone) return t;
  return zone.fromWallClock(t);
}

std::optional<DateTime> fromUnixNumber(std::int64_t number) {
  if (number <= 1'000'000'000'000LL) return DateTime::tryFromMillisecondsSinceEpoch(number * 1000, true);
  if (number <= 1'000'000'000'000'000LL) return DateTime::tryFromMillisecondsSinceEpoch(number, true);
  if (number < 10'000'000'000'000'000LL) return DateTime::tryFromMicrosecondsSinceEpoch(number, true);
  if (number >= 1'000'000'000'000'000'000LL) return DateTime::tryFromMicrosecondsSinceEpoch(number / 1000, true);
  return std::nullopt;
}

std::optional<DateTime> inZone(std::string_view text, const TimeZone& zone) {
  bool hasZone = false;
  const auto t = DateTime::tryParseUtc(text, &hasZone);
  if (!t || hasZone) return t;
  return zone.fromWallClock(*t);
}

}  // namespace

std::optional<DateTime> parseCsvCandleTime(std::string_view field, const TimeZone& zone) {
  const std::string_view s = trim(field);
  if (s.empty()) return std::nullopt;
  if (s.size() >= 10 && s[4] == '-') {
    if (auto t = readCommonIsoTime(s, zone)) return t;
  }
  if (const auto number = tryParseInt(s); number && *number > 100'000'000) return fromUnixNumber(*number);
  if (auto t = inZone(s, zone)) return t;

  // "2024/05/01", "2024.05.01 13:00": the date with "-" and the time (midnight when there is none).
  const std::size_t cut = s.find_first_of(" \tT");
  std::string text(s.substr(0, cut));
  std::replace(text.begin(), text.end(), '/', '-');
  std::replace(text.begin(), text.end(), '.', '-');
  text += ' ';
  if (cut == std::string_view::npos) {
    text += "00:00:00";
  } else {
    std::string_view rest = trimLeft(s.substr(cut + 1));
    rest = rest.substr(0, rest.find_first_of(" \tT"));
    text += rest.empty() ? std::string_view("00:00:00") : rest;
  }
  return inZone(text, zone);
}

namespace {

// Whether the 24 characters at p ("2024-05-01T13:00:00.000Z") have digits where such a time has.
bool millisecondTimeDigits(const char* p) {
  static constexpr int kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22};
  unsigned beyond = 0;
  for (const int at : kDigits) beyond |= static_cast<unsigned char>(p[at] - '0') > 9 ? 1u : 0u;
  return beyond == 0;
}

// Reads complete rows ("...\n") from p to end, handing each candle to `emit`; false at the first
// row that is not in the format. `started` says whether `previous` holds an earlier row's time.
template <class Emit>
bool readCacheRowsWith(const char* p, const char* const end, Duration barLength, std::int64_t& previous,
                       bool& started, Emit&& emit) {
  std::int64_t lastDate = -1;
  std::int64_t lastDays = 0;
  while (p < end) {
    std::int64_t year, month, day, hour, minute, second, milli, micro = 0;
    if (end - p >= 24 && p[4] == '-' && p[7] == '-' && p[10] == 'T' && p[13] == ':' && p[16] == ':' &&
        p[19] == '.' && p[23] == 'Z' && millisecondTimeDigits(p)) {
      // Milliseconds, as the cache writes nearly every time: its digits at their places at once.
      const auto d = [p](int at) { return static_cast<std::int64_t>(p[at] - '0'); };
      year = d(0) * 1000 + d(1) * 100 + d(2) * 10 + d(3);
      month = d(5) * 10 + d(6);
      day = d(8) * 10 + d(9);
      hour = d(11) * 10 + d(12);
      minute = d(14) * 10 + d(15);
      second = d(17) * 10 + d(18);
      milli = d(20) * 100 + d(21) * 10 + d(22);
      p += 24;
    } else {
      if (!readFixedDigits(p, end, 4, year) || !expect(p, end, '-') || !readFixedDigits(p, end, 2, month) ||
          !expect(p, end, '-') || !readFixedDigits(p, end, 2, day) || !expect(p, end, 'T') ||
          !readFixedDigits(p, end, 2, hour) || !expect(p, end, ':') || !readFixedDigits(p, end, 2, minute) ||
          !expect(p, end, ':') || !readFixedDigits(p, end, 2, second) || !expect(p, end, '.') ||
          !readFixedDigits(p, end, 3, milli)) {
        return false;
      }
      if (p < end && *p != 'Z' && !readFixedDigits(p, end, 3, micro)) return false;
      if (!expect(p, end, 'Z')) return false;
    }
    if (!isCalendarDay(year, month, day) || hour > 23 || minute > 59 || second > 59) return false;
    // Rows of one day follow each other.
    const std::int64_t date = (year * 100 + month) * 100 + day;
    if (date != lastDate) {
      lastDate = date;
      lastDays = daysFromCivil(year, static_cast<int>(month), static_cast<int>(day));
    }
    const std::int64_t us = lastDays * 86'400'000'000LL + hour * 3'600'000'000LL + minute * 60'000'000LL +
                            second * 1'000'000LL + milli * 1000 + micro;
    if (started && us <= previous) return false;
    previous = us;
    started = true;
    double v[5];
    for (double& value : v) {
      if (!expect(p, end, ',')) return false;
      // Short plain decimals directly; from_chars reads them to the same double.
      if (readPlainDecimalField(p, end, value)) continue;
      const char* stop = p;
      while (stop < end && *stop != ',' && *stop != '\n') ++stop;
      if (const auto plain = readPlainDecimal(std::string_view(p, static_cast<std::size_t>(stop - p)))) {
        value = *plain;
        p = stop;
        continue;
      }
      const auto result = std::from_chars(p, end, value);
      if (result.ec != std::errc() || !std::isfinite(value)) return false;
      p = result.ptr;
    }
    if (!expect(p, end, '\n')) return false;
    // A price the general reading skips leaves the text to it.
    if (!(v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 0)) return false;
    const DateTime open = DateTime::fromMicrosecondsSinceEpoch(us, true);
    emit(open, open.add(barLength), v);
  }
  return true;
}

bool readCacheRows(const char* p, const char* const end, Duration barLength, std::vector<Candle>& out,
                   std::int64_t& previous) {
  bool started = !out.empty();
  return readCacheRowsWith(p, end, barLength, previous, started,
                           [&](const DateTime& open, const DateTime& close, const double (&v)[5]) {
                             out.emplace_back(open, close, v[0], v[1], v[2], v[3], v[4]);
                           });
}

}  // namespace

CandleCacheCsvReader::CandleCacheCsvReader(Duration barLength, std::size_t expectedRows) : barLength_(barLength) {
  candles_.reserve(expectedRows);
  adviseHugePages(candles_.data(), candles_.capacity() * sizeof(Candle));
}

bool CandleCacheCsvReader::feed(std::string_view block) {
  if (failed_ || block.empty()) return !failed_;
  // The line cut at the end of the previous block is finished first.
  if (!carry_.empty() || !headerRead_) {
    const std::size_t lineEnd = block.find('\n');
    if (lineEnd == std::string_view::npos) {
      carry_.append(block);
      if (!headerRead_ && carry_.size() > kCandleCacheCsvHeader.size()) failed_ = true;
      return !failed_;
    }
    carry_.append(block.substr(0, lineEnd + 1));
    block.remove_prefix(lineEnd + 1);
    if (!headerRead_) {
      headerRead_ = true;
      failed_ = carry_.size() != kCandleCacheCsvHeader.size() + 1 || !carry_.starts_with(kCandleCacheCsvHeader);
    } else {
      failed_ = !readCacheRows(carry_.data(), carry_.data() + carry_.size(), barLength_, candles_, previous_);
    }
    carry_.clear();
    if (failed_) return false;
  }
  const std::size_t complete = block.rfind('\n') + 1;  // 0 when there is no line end
  failed_ = !readCacheRows(block.data(), block.data() + complete, barLength_, candles_, previous_);
  if (!failed_) carry_.assign(block.substr(complete));
  return !failed_;
}

std::optional<std::vector<Candle>> CandleCacheCsvReader::finish() {
  if (failed_ || !carry_.empty() || candles_.empty()) return std::nullopt;
  return std::move(candles_);
}

namespace {

// The spacings of open times and how often each occurs, as the bar length is inferred from them.
using SpacingCounts = std::unordered_map<std::int64_t, std::size_t>;

// Counts spacings of successive open times into a table. No bar is longer than a month, so gaps
// beyond 400 days are left out (they could overflow on the way). Equal gaps come in long runs, so a
// run is counted before it reaches the table.
struct SpacingRun {
  std::int64_t gap = 0;
  std::size_t length = 0;

  void add(std::int64_t earlier, std::int64_t later, SpacingCounts& spacings) {
    if (later - days(400).count() > earlier) return;  // both lie within the range of DateTime, so no overflow
    const std::int64_t next = later - earlier;
    if (next <= 0) return;
    if (next != gap) {
      flush(spacings);
      gap = next;
    }
    ++length;
  }
  void flush(SpacingCounts& spacings) {
    if (length > 0) spacings[gap] += length;
    length = 0;
  }
};

// What the reading of a cache file gave besides the candles: the bar length their close times
// were given, and, when the pieces counted them on the way, the spacings of their open times.
struct CacheReading {
  Duration closedWith{0};
  std::optional<SpacingCounts> spacings;
};

std::optional<std::vector<Candle>> readCacheFormatInPieces(std::string_view text, Duration barLength,
                                                           std::size_t spare, std::size_t chunkBytes,
                                                           const TextRelease& release, CacheReading& reading);
bool readsInPieces(std::size_t textBytes, std::size_t chunkBytes);

// `barLength` 0: the bar length is not known yet.
std::optional<std::vector<Candle>> readCacheFormat(std::string_view text, Duration barLength, std::size_t spare,
                                                   std::size_t chunkBytes, const TextRelease& release,
                                                   CacheReading& reading) {
  if (!text.starts_with(kCandleCacheCsvHeader)) return std::nullopt;
  if (readsInPieces(text.size(), chunkBytes)) {
    return readCacheFormatInPieces(text, barLength, spare, chunkBytes, release, reading);
  }
  reading.closedWith = barLength;
  CandleCacheCsvReader reader(barLength, countNewlines(text) + spare);
  reader.feed(text);
  return reader.finish();
}

// Whole lines of `text`, each piece at least `chunkBytes` long but the last: a piece ends just
// after a '\n', or at the end of the text.
std::vector<std::string_view> splitAtLineEnds(std::string_view text, std::size_t chunkBytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.size();
    if (text.size() - start > chunkBytes) {
      const std::size_t newline = text.find('\n', start + chunkBytes - 1);
      if (newline != std::string_view::npos) stop = newline + 1;
    }
    pieces.push_back(text.substr(start, stop - start));
    start = stop;
  }
  return pieces;
}

// Room for `count` candles whose pages the arena's threads have already faulted in: the kernel
// zeroes a fresh page in the thread that first writes it, which on a long file costs more than the
// parse. The bytes written are raw storage, not yet candles.
void reserveTouched(std::vector<Candle>& candles, std::size_t count) {
  candles.reserve(count);
  const std::size_t bytes = candles.capacity() * sizeof(Candle);
  adviseHugePages(candles.data(), bytes);
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kStretch = std::size_t{1} << 21;
  auto* const storage = reinterpret_cast<unsigned char*>(candles.data());
  tbb::parallel_for(std::size_t{0}, (bytes + kStretch - 1) / kStretch, [&](std::size_t k) {
    const std::size_t stop = std::min(bytes, (k + 1) * kStretch);
    for (std::size_t at = k * kStretch; at < stop; at += kPage) storage[at] = 0;
  });
}

// Gives candles read with their open times as close times the bar length, a stretch per task on a
// long file.
void closeCandlesOnArena(std::vector<Candle>& candles, Duration barLength, bool inPieces) {
  const auto close = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      Candle& c = candles[i];
      c = Candle(c.openTime(), c.openTime().add(barLength), c.open(), c.high(), c.low(), c.close(), c.volume());
    }
  };
  if (!inPieces) {
    close(0, candles.size());
    return;
  }
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, candles.size(), 16384),
                    [&](const tbb::blocked_range<std::size_t>& r) { close(r.begin(), r.end()); });
}

// Whether the candles are in open-time order; `inPieces`: checked in stretches on the arena's threads.
bool inOrder(const std::vector<Candle>& rows, bool inPieces) {
  const auto earlier = [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); };
  constexpr std::size_t kStretch = 65536;
  if (!inPieces || rows.size() <= kStretch) return std::is_sorted(rows.begin(), rows.end(), earlier);
  const std::size_t stretches = (rows.size() + kStretch - 1) / kStretch;
  std::atomic<bool> ordered{true};
  tbb::parallel_for(std::size_t{0}, stretches, [&](std::size_t k) {
    // Each stretch also checks its first candle against the last of the one before.
    const auto from = rows.begin() + static_cast<std::ptrdiff_t>(k == 0 ? 0 : k * kStretch - 1);
    const auto to = rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), (k + 1) * kStretch));
    if (ordered.load(std::memory_order_relaxed) && !std::is_sorted(from, to, earlier)) ordered = false;
  });
  return ordered;
}

// Whether a text of that length is read in pieces on several threads.
bool readsInPieces(std::size_t textBytes, std::size_t chunkBytes) {
  return chunkBytes > 0 && textBytes > chunkBytes && tbb::this_task_arena::max_concurrency() > 1;
}

// `readCacheFormat` piece by piece: the pieces are read concurrently into their own stretch of the
// result (each row is one line), and the order across pieces is checked where they meet.
std::optional<std::vector<Candle>> readCacheFormatInPieces(std::string_view text, Duration barLength,
                                                           std::size_t spare, std::size_t chunkBytes,
                                                           const TextRelease& release, CacheReading& reading) {
  const std::size_t headerEnd = text.find('\n');
  if (headerEnd != kCandleCacheCsvHeader.size()) return std::nullopt;
  const std::string_view body = text.substr(headerEnd + 1);
  if (body.empty() || body.back() != '\n') return std::nullopt;  // no candle, or a cut last line
  const std::size_t firstEnd = body.find('\n') + 1;
  {
    // Other files share the cache's header; their first row tells before a pass over the text.
    const std::string_view first = body.substr(0, firstEnd);
    std::int64_t previous = 0;
    bool started = false;
    if (!readCacheRowsWith(first.data(), first.data() + first.size(), barLength, previous, started,
                           [](const DateTime&, const DateTime&, const double(&)[5]) {})) {
      return std::nullopt;
    }
  }
  const bool inferring = barLength.count() == 0;
  if (inferring) {
    // Nearly every file is spaced by its bar length from the first row on: the candles close that
    // long after they open, and only a file whose most common spacing is another one is closed
    // again once that is known.
    const std::string_view two = body.substr(0, body.find('\n', firstEnd) + 1);
    std::int64_t previous = 0;
    bool started = false;
    std::int64_t opens[2] = {0, 0};
    int read = 0;
    readCacheRowsWith(two.data(), two.data() + two.size(), barLength, previous, started,
                      [&](const DateTime& open, const DateTime&, const double(&)[5]) {
                        if (read < 2) opens[read++] = open.microsecondsSinceEpoch();
                      });
    if (read == 2) barLength = Duration(opens[1] - opens[0]);
  }
  reading.closedWith = barLength;
  const std::vector<std::string_view> pieces = splitAtLineEnds(body, chunkBytes);
  std::vector<std::size_t> offsets(pieces.size() + 1, 0);
  tbb::parallel_for(std::size_t{0}, pieces.size(), [&](std::size_t i) {
    offsets[i + 1] = countNewlines(pieces[i]);
    release(pieces[i]);
  });
  for (std::size_t i = 0; i < pieces.size(); ++i) offsets[i + 1] += offsets[i];
  std::vector<Candle> candles;
  reserveTouched(candles, offsets.back() + spare);
  const std::size_t total = offsets.back();
  // Where the pieces write: the reserved storage does not move while the candles are made in it.
  Candle* const slots = candles.data();
  // Candles made so far. This thread makes them, stretch by stretch, while the others read the
  // pieces whose candles are made: making them is a pass over the whole list that would otherwise
  // keep every other thread waiting.
  std::atomic<std::size_t> made{0};
  struct PieceEnds {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool read = false;
  };
  std::vector<PieceEnds> ends(pieces.size());
  // While the bar length is inferred, each piece counts the spacings within it, as the count over
  // the candles would; the spacings where pieces meet are added afterwards.
  std::vector<SpacingCounts> counted(inferring ? pieces.size() : 0);
  const auto readPiece = [&](std::size_t i) {
    // This thread never waits for the others while it makes the candles, so a wait here ends.
    while (made.load(std::memory_order_acquire) < offsets[i + 1]) std::this_thread::yield();
    Candle* slot = slots + offsets[i];
    bool started = false;
    std::int64_t previous = 0;
    std::int64_t first = 0;
    SpacingRun run;
    const bool read = readCacheRowsWith(
        pieces[i].data(), pieces[i].data() + pieces[i].size(), barLength, previous, started,
        [&](const DateTime& open, const DateTime& close, const double (&v)[5]) {
          const std::int64_t at = open.microsecondsSinceEpoch();
          if (slot == slots + offsets[i]) {
            first = at;
          } else if (inferring) {
            run.add(slot[-1].openTime().microsecondsSinceEpoch(), at, counted[i]);
          }
          *slot++ = Candle(open, close, v[0], v[1], v[2], v[3], v[4]);
        });
    if (inferring) run.flush(counted[i]);
    release(pieces[i]);
    ends[i] = PieceEnds{first, previous, read};
  };
  tbb::task_group readers;
  readers.run([&] { tbb::parallel_for(std::size_t{0}, pieces.size(), readPiece); });
  constexpr std::size_t kMadeAtOnce = std::size_t{1} << 14;
  for (std::size_t at = 0; at < total;) {
    at = std::min(total, at + kMadeAtOnce);
    candles.resize(at);
    made.store(at, std::memory_order_release);
  }
  readers.wait();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!ends[i].read) return std::nullopt;
    if (i > 0 && ends[i].first <= ends[i - 1].last) return std::nullopt;  // strictly ascending across pieces
  }
  if (inferring) {
    SpacingCounts& spacings = reading.spacings.emplace();
    SpacingRun seams;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      for (const auto& [gap, count] : counted[i]) spacings[gap] += count;
      if (i > 0 && offsets[i] != offsets[i + 1] && offsets[i] > 0) seams.add(ends[i - 1].last, ends[i].first, spacings);
    }
    seams.flush(spacings);
  }
  return candles;
}

// Counts the spacing of each candle from `from` to `to` with the one before it (from >= 1) into
// `spacings`.
void countSpacings(const std::vector<Candle>& rows, std::size_t from, std::size_t to, SpacingCounts& spacings) {
  SpacingRun run;
  for (std::size_t i = from; i < to; ++i) {
    run.add(rows[i - 1].openTime().microsecondsSinceEpoch(), rows[i].openTime().microsecondsSinceEpoch(), spacings);
  }
  run.flush(spacings);
}

// The bar length (the caller's, else the most common spacing of the ascending open times) and
// the resolution of that length. `inPieces`: the spacings of a long list are counted in stretches on
// the arena's threads; the counts add up to the same table. `counted`: the spacings, already counted.
void settleBarLength(CsvCandleParseResult& result, const CsvCandleParseOptions& options, bool inPieces,
                     std::optional<SpacingCounts> counted = std::nullopt) {
  const std::vector<Candle>& rows = result.candles;
  if (options.barLength && options.barLength->count() > 0) {
    result.barLength = *options.barLength;
  } else {
    // The most common spacing; gaps over weekends and holidays are rarer than the bar itself.
    SpacingCounts spacings;
    constexpr std::size_t kStretch = 65536;
    if (counted) {
      spacings = std::move(*counted);
    } else if (inPieces && rows.size() > kStretch) {
      const std::size_t stretches = (rows.size() - 1 + kStretch - 1) / kStretch;
      std::vector<SpacingCounts> stretchCounts(stretches);
      tbb::parallel_for(std::size_t{0}, stretches, [&](std::size_t k) {
        countSpacings(rows, 1 + k * kStretch, std::min(rows.size(), 1 + (k + 1) * kStretch), stretchCounts[k]);
      });
      for (const auto& stretch : stretchCounts) {
        for (const auto& [gap, count] : stretch) spacings[gap] += count;
      }
    } else {
      countSpacings(rows, 1, rows.size(), spacings);
    }
    std::int64_t best = 0;
    std::size_t bestCount = 0;
    for (const auto& [gap, count] : spacings) {
      if (count > bestCount || (count == bestCount && gap < best)) {
        best = gap;
        bestCount = count;
      }
    }
    if (bestCount > 0) {
      result.barLength = Duration(best);
      result.barLengthInferred = true;
    } else {
      result.barLength = kAssumedBarLength;
      result.warnings.emplace_back("The bar length could not be read from the file; 15 minutes was assumed");
    }
  }
  for (const Resolution r : enumValues<Resolution>()) {
    if (resolutionDuration(r) == result.barLength) result.resolution = r;
  }
}

}  // namespace

namespace {

struct CsvRowColumns {
  std::optional<std::size_t> time, open, high, low, close, volume;
};

// The counts of skipped rows of some stretch of the file, and the number of candles it gave.
struct CsvRowsRead {
  std::size_t candles = 0;
  std::size_t rowsWithoutTime = 0;
  std::size_t rowsWithoutPrices = 0;
  std::size_t rowsWithAssumedVolume = 0;
};

// The data rows from the reader's position to the end of its text, handed to `emit` as candles
// closing `closeAfter` after they open (the bar length may come later).
template <class Emit>
void readCsvRows(CsvReader& reader, const CsvRowColumns& columns, const TimeZone& zone, Duration closeAfter,
                 CsvRowsRead& out, Emit&& emit) {
  std::vector<std::string_view> fields;
  fields.reserve(16);
  const auto field = [&](std::optional<std::size_t> column) -> std::optional<std::string_view> {
    if (!column || *column >= fields.size()) return std::nullopt;
    return fields[*column];
  };
  while (reader.next(fields)) {
    if (*columns.close >= fields.size()) {
      ++out.rowsWithoutPrices;
      continue;
    }
    const auto timeField = field(columns.time);
    const auto time = timeField ? parseCsvCandleTime(*timeField, zone) : std::nullopt;
    if (!time) {
      ++out.rowsWithoutTime;
      continue;
    }
    const auto price = [&](std::optional<std::size_t> column) {
      const auto f = field(column);
      return f ? readNumber(*f) : 0.0;
    };
    const double open = price(columns.open);
    const double high = price(columns.high);
    const double low = price(columns.low);
    const double close = price(columns.close);
    const double volume = columns.volume ? price(columns.volume) : 100.0;
    if (!columns.volume) ++out.rowsWithAssumedVolume;
    const auto usable = [](double p) { return std::isfinite(p) && p > 0.0; };
    if (!usable(open) || !usable(high) || !usable(low) || !usable(close)) {
      ++out.rowsWithoutPrices;
      continue;
    }
    emit(Candle(*time, time->add(closeAfter), open, high, low, close, volume));
    ++out.candles;
  }
}

}  // namespace

std::optional<std::vector<Candle>> readCandleCacheCsv(std::string_view text, Duration barLength) {
  const std::function<void(std::string_view)> none;
  CacheReading reading;
  return readCacheFormat(text, barLength, 0, 0, TextRelease(text, none), reading);
}

CsvCandleParseResult parseCsvCandles(std::string_view bytes, const CsvCandleParseOptions& options) {
  // The cache's own files: the same candles as the general reading below, without its detours. They
  // are strictly ascending, so the spacing can be read from them as the general reading would.
  const bool barLengthGiven = options.barLength && options.barLength->count() > 0;
  const TextRelease release(bytes, options.doneWith);
  CacheReading reading;
  if (auto exact = readCacheFormat(bytes, barLengthGiven ? *options.barLength : Duration(0), options.spareCapacity,
                                   options.parallelChunkBytes, release, reading)) {
    CsvCandleParseResult result;
    result.candles = std::move(*exact);
    const bool inPieces = readsInPieces(bytes.size(), options.parallelChunkBytes);
    settleBarLength(result, options, inPieces, std::move(reading.spacings));
    if (result.barLength != reading.closedWith) closeCandlesOnArena(result.candles, result.barLength, inPieces);
    return result;
  }
  std::string storage;
  const std::string_view input = withoutByteOrderMark(bytes);
  TextScan scan;
  std::vector<std::string_view> scanPieces;
  std::vector<TextScan> scans;
  if (readsInPieces(input.size(), options.parallelChunkBytes)) {
    // A line end never falls inside a UTF-8 sequence, so pieces cut at line ends scan alone.
    scanPieces = splitAtLineEnds(input, options.parallelChunkBytes);
    scans.resize(scanPieces.size());
    tbb::parallel_for(std::size_t{0}, scanPieces.size(), [&](std::size_t i) {
      scans[i] = scanText(scanPieces[i]);
      release(scanPieces[i]);
    });
    for (const TextScan& s : scans) {
      scan.clean = scan.clean && s.clean;
      scan.quoted = scan.quoted || s.quoted;
    }
  } else {
    scan = scanText(input);
  }
  std::string_view text = scan.clean ? input : foldText(input, storage);
  const char separator = detectCsvSeparator(text);
  CsvReader reader(text, separator);
  if (startsWith(text, "sep=")) reader.skipLine();

  std::vector<std::string_view> fields;
  fields.reserve(16);
  if (!reader.next(fields)) throw CsvCandleParseException("The file holds no rows.");

  std::vector<std::string> header;
  header.reserve(fields.size());
  for (const auto f : fields) header.push_back(toLowerAscii(trim(f)));
  const auto timeColumn = findColumn(header, {"timestamp", "time", "date", "datetime", "update_time", "gmt time", "dtime"});
  const auto openColumn = findColumn(header, {"open", "bid_open", "open price", "o"});
  const auto highColumn = findColumn(header, {"high", "bid_high", "high price", "h"});
  const auto lowColumn = findColumn(header, {"low", "bid_low", "low price", "l"});
  const auto closeColumn = findColumn(header, {"close", "bid_close", "close price", "c"});
  const auto volumeColumn = findColumn(header, {"volume", "vol", "vol.", "v", "qty", "tick_volume"});
  if (!openColumn || !highColumn || !lowColumn || !closeColumn) {
    throw CsvCandleParseException("The header has no open, high, low and close columns.");
  }

  const CsvRowColumns columns{timeColumn, openColumn, highColumn, lowColumn, closeColumn, volumeColumn};
  // The caller's bar length, else the spacing of the first two candles, which nearly every file
  // is spaced by: the rows close that long after they open, and only a file whose bar length turns
  // out another is closed again once that is known.
  Duration closedWith = barLengthGiven ? *options.barLength : Duration(0);
  if (!barLengthGiven) {
    // Its first lines (a row cut short there reads as it would, or is skipped: this is a guess).
    std::size_t cut = reader.position();
    for (int line = 0; line < 16 && cut < text.size(); ++line) {
      const std::size_t end = text.find('\n', cut);
      cut = end == std::string_view::npos ? text.size() : end + 1;
    }
    CsvReader first(text.substr(reader.position(), cut - reader.position()), separator);
    CsvRowsRead ignored;
    std::vector<std::int64_t> opens;
    readCsvRows(first, columns, options.timeZone, Duration(0), ignored, [&](const Candle& c) {
      if (opens.size() < 2) opens.push_back(c.openTime().microsecondsSinceEpoch());
    });
    if (opens.size() == 2 && opens[1] > opens[0]) closedWith = Duration(opens[1] - opens[0]);
  }
  CsvCandleParseResult result;
  std::vector<Candle>& rows = result.candles;
  const std::string_view body = text.substr(reader.position());
  // Rows are independent until they are ordered, so a long file is read in pieces at line ends;
  // a quoted field may hold a line end, so a text with quotes is read in one piece.
  if (readsInPieces(body.size(), options.parallelChunkBytes) && (!scan.quoted || body.find('"') == std::string_view::npos)) {
    // Each piece writes into its own stretch, a slot for each line end ('\r' alone ends a row too)
    // and one for a last line without; the stretches close up afterwards, which for a file without
    // skipped rows moves nothing.
    std::vector<std::string_view> pieces;
    std::vector<std::size_t> offsets;
    if (scan.clean && !scanPieces.empty()) {
      // The text stands as scanned: the scan's pieces from the body on, and their line ends, serve
      // again; only the piece the body starts in is cut and counted anew.
      const char* const start = body.data();
      for (std::size_t i = 0; i < scanPieces.size(); ++i) {
        const std::string_view piece = scanPieces[i];
        if (piece.data() + piece.size() <= start) continue;
        if (piece.data() >= start) {
          pieces.push_back(piece);
          offsets.push_back(scans[i].lineEnds);
        } else {
          const std::string_view rest = piece.substr(static_cast<std::size_t>(start - piece.data()));
          pieces.push_back(rest);
          offsets.push_back(countNewlines(rest));
        }
      }
      // Only the text's last piece can end without a line end.
      if (!pieces.empty() && !pieces.back().empty() && pieces.back().back() != '\n') ++offsets.back();
      offsets.insert(offsets.begin(), 0);
    } else {
      pieces = splitAtLineEnds(body, options.parallelChunkBytes);
      offsets.assign(pieces.size() + 1, 0);
      tbb::parallel_for(std::size_t{0}, pieces.size(), [&](std::size_t i) {
        const std::string_view piece = pieces[i];
        const bool cut = !piece.empty() && piece.back() != '\n' && piece.back() != '\r';
        offsets[i + 1] = static_cast<std::size_t>(std::count_if(piece.begin(), piece.end(),
                                                                [](char c) { return c == '\n' || c == '\r'; })) +
                         (cut ? 1 : 0);
        release(piece);
      });
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) offsets[i + 1] += offsets[i];
    reserveTouched(rows, offsets.back() + options.spareCapacity);
    rows.resize(offsets.back());
    std::vector<CsvRowsRead> parts(pieces.size());
    tbb::parallel_for(std::size_t{0}, pieces.size(), [&](std::size_t i) {
      CsvReader pieceReader(pieces[i], separator);
      Candle* slot = rows.data() + offsets[i];
      readCsvRows(pieceReader, columns, options.timeZone, closedWith, parts[i], [&](const Candle& c) { *slot++ = c; });
      release(pieces[i]);
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto from = rows.begin() + static_cast<std::ptrdiff_t>(offsets[i]);
      if (offsets[i] != kept) std::move(from, from + static_cast<std::ptrdiff_t>(parts[i].candles),
                                        rows.begin() + static_cast<std::ptrdiff_t>(kept));
      kept += parts[i].candles;
      result.rowsWithoutTime += parts[i].rowsWithoutTime;
      result.rowsWithoutPrices += parts[i].rowsWithoutPrices;
      result.rowsWithAssumedVolume += parts[i].rowsWithAssumedVolume;
    }
    rows.resize(kept);
  } else {
    // Straight into the result, closing when they open until the bar length is known: no second
    // copy of a long file's rows.
    rows.reserve(countNewlines(text) + 1 + options.spareCapacity);
    adviseHugePages(rows.data(), rows.capacity() * sizeof(Candle));
    CsvRowsRead read;
    readCsvRows(reader, columns, options.timeZone, closedWith, read, [&](const Candle& c) { rows.push_back(c); });
    result.rowsWithoutTime = read.rowsWithoutTime;
    result.rowsWithoutPrices = read.rowsWithoutPrices;
    result.rowsWithAssumedVolume = read.rowsWithAssumedVolume;
  }
  if (rows.empty()) {
    throw CsvCandleParseException(result.rowsWithoutTime > 0 ? "No row has a readable time."
                                                              : "No row has four positive prices.");
  }
  const auto earlier = [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); };
  // Most files are already in order; the check is far cheaper than a merge sort's buffer.
  if (!inOrder(rows, readsInPieces(body.size(), options.parallelChunkBytes))) {
    std::stable_sort(rows.begin(), rows.end(), earlier);
  }

  settleBarLength(result, options, readsInPieces(body.size(), options.parallelChunkBytes));
  if (result.barLength != closedWith) {
    closeCandlesOnArena(rows, result.barLength, readsInPieces(body.size(), options.parallelChunkBytes));
  }
  if (result.rowsWithoutTime > 0) result.warnings.push_back(countText(result.rowsWithoutTime, "without a readable time"));
  if (result.rowsWithoutPrices > 0) {
    result.warnings.push_back(countText(result.rowsWithoutPrices, "without four positive prices"));
  }
  return result;
}

}  // namespace zedevid
