/*
 * Holds numeric indicator inputs to their permitted ranges and logs a warning when a value falls
 * outside. The clamping checks first record the range they enforce in a process-wide table, then
 * return the value or the nearest bound. Later lookups read that table, so a range can be found
 * only once its check has run or it was recorded directly. Saved inputs are compared with the
 * bounds of their rows instead, which warns but changes nothing.
 */
#include "domain/indicators/setting_checks.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "domain/core/number_text.h"
#include "domain/logging/app_log.h"

namespace zedevid::setting_checks {

namespace {

void warn(IndicatorName kind, std::string_view title, const std::string& given, const std::string& taken) {
  warnOutOfRange(enumName(kind), title, given, taken);
}

// Whole-number inputs name whole numbers, as the length checks do.
std::string numberText(double v, InputType type) {
  // An integer input of 14.0 reads "14"; the 1e15 limit keeps the cast well inside int64.
  // Fractions, NaN and infinities fall through to the general format.
  if (type == InputType::integer && std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(v));
  }
  return formatDouble(v);
}

// What each check held its input to; kinds are built on worker threads too.
struct Ranges {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, CheckedRange, std::less<>> byInput;
};
Ranges& ranges() {
  static Ranges r;
  return r;
}

// Returns a copy, so the result stays valid after the lock is released while another thread
// overwrites the entry.
std::optional<CheckedRange> find(std::string_view label, std::string_view title) {
  auto& r = ranges();
  const std::lock_guard lock(r.mutex);
  const auto it = r.byInput.find(std::make_pair(std::string(label), std::string(title)));
  if (it == r.byInput.end()) return std::nullopt;
  return it->second;
}

// As the upper end of a recorded range, means no upper limit.
constexpr double kOpen = std::numeric_limits<double>::infinity();

}  // namespace

// A repeated kind and title replaces the earlier range, so the latest check wins.
void recordRange(std::string_view kind, std::string_view title, double least, double most) {
  auto& r = ranges();
  const std::lock_guard lock(r.mutex);
  r.byInput.insert_or_assign(std::make_pair(std::string(kind), std::string(title)), CheckedRange{least, most});
}

std::optional<CheckedRange> checkedRange(IndicatorName kind, std::string_view title) {
  // Checks name their kind by value name, by display name or by abbreviation.
  if (auto r = find(enumName(kind), title)) return r;
  // Drops a parenthesised suffix: "Foo (F)" is looked up as "Foo". Without " (", find gives npos
  // and substr keeps the whole name.
  const std::string_view display = displayName(kind);
  if (auto r = find(display.substr(0, display.find(" (")), title)) return r;
  return find(abbreviation(kind), title);
}

void warnOutOfRange(std::string_view kind, std::string_view title, std::string_view given, std::string_view taken) {
  std::string message("Input '");
  message += title;
  message += "' of indicator ";
  message += kind;
  message += " is out of range: ";
  message += given;
  message += " is taken as ";
  message += taken;
  message += ".";
  AppLog::w(message, "Indicator");
}

int atLeast(int value, int least, IndicatorName kind, std::string_view title) {
  // Recorded before the comparison, so values in range register their limits too.
  recordRange(enumName(kind), title, least, kOpen);
  if (value >= least) return value;
  warn(kind, title, std::to_string(value), std::to_string(least));
  return least;
}

int checkedLength(int value, IndicatorName kind, std::string_view title) { return atLeast(value, 1, kind, title); }

// Expects least <= most: the lower bound is tested first. With 1 to 50, 0 gives 1 and 80 gives 50.
int within(int value, int least, int most, IndicatorName kind, std::string_view title) {
  recordRange(enumName(kind), title, least, most);
  if (value < least) {
    warn(kind, title, std::to_string(value), std::to_string(least));
    return least;
  }
  if (value > most) {
    warn(kind, title, std::to_string(value), std::to_string(most));
    return most;
  }
  return value;
}

double atLeast(double value, double least, IndicatorName kind, std::string_view title) {
  recordRange(enumName(kind), title, least, kOpen);
  // NaN fails this comparison, so it is replaced by the minimum with a warning.
  if (value >= least) return value;
  warn(kind, title, formatDouble(value), formatDouble(least));
  return least;
}

void warnOutOfBounds(const std::vector<InputIndicator>& rows, const std::vector<InputIndicator>& saved,
                     IndicatorName kind) {
  for (const InputIndicator& in : saved) {
    const std::optional<double> n = inputValueNumber(in.value());
    // Inputs that yield no number have nothing to compare.
    if (!n) continue;
    for (const InputIndicator& row : rows) {
      if (row.title() != in.title()) continue;
      const InputType type = row.type();
      if (row.minVal() && *n < *row.minVal()) {
        warn(kind, in.title(), numberText(*n, type), numberText(*row.minVal(), type));
      }
      if (row.maxVal() && *n > *row.maxVal()) {
        warn(kind, in.title(), numberText(*n, type), numberText(*row.maxVal(), type));
      }
      // Only the first row with a matching title counts.
      break;
    }
  }
}

}  // namespace zedevid::setting_checks
