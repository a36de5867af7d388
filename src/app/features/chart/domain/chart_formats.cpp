/*
 * Stateless helpers that turn prices, colours and times into what the chart's axes show. A tick
 * label takes two steps: tickLabelFormat picks a pattern from the visible span and the label's own
 * clock time, then formatTimeLabel writes it in the chosen language. A tab's text colour comes
 * from its background's luminance, and price precision is left to CurrencyInference.
 */
#include "app/features/chart/domain/chart_formats.h"

#include <cmath>
#include <cstdio>

#include "domain/models/broker/currency_inference.h"
#include "domain/models/chart/resolution_row_code.h"

namespace zedevid::chart {

int pricePrecision(const std::string& epic, std::optional<double> lastClose) {
  return CurrencyInference::inferPrecision(epic, lastClose);
}

double valueAxisWidthFor(int precision) {
  if (precision < 5) return 68;
  if (precision < 8) return 78;
  return 88;
}

double relativeLuminance(std::uint32_t argb) {
  // Keeps only the low byte, so the caller shifts the wanted channel down first, then undoes the
  // sRGB gamma. Grey 0x808080 comes out near 0.216, so it gets white text although its bytes are
  // half of 255.
  auto channel = [](std::uint32_t c) {
    const double s = static_cast<double>(c & 0xFF) / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

std::uint32_t textColorForLuminance(double luminance) { return luminance > 0.5 ? 0xFF000000u : 0xFFFFFFFFu; }

std::uint32_t tabTextColor(std::uint32_t background) { return textColorForLuminance(relativeLuminance(background)); }

TimeLabelFormat tickLabelFormat(std::int64_t spanMs, const CalendarFields& label) {
  constexpr std::int64_t kHourMs = 3'600'000;
  const std::int64_t span = spanMs < 0 ? -spanMs : spanMs;
  // Whole-number division drops the started day: 6 days 23 hours counts as 6 and goes on to the
  // 36-hour test.
  if (span / (24 * kHourMs) >= 7) return TimeLabelFormat::dayMonth;
  if (span / kHourMs >= 36) {
    return label.hour != 0 || label.minute != 0 ? TimeLabelFormat::dayMonthHourMin : TimeLabelFormat::dayMonth;
  }
  return TimeLabelFormat::hourMin;
}

namespace {

constexpr Tr kMonths[12] = {
    {"Jan", "janv.", "янв."}, {"Feb", "févr.", "февр."}, {"Mar", "mars", "мар."}, {"Apr", "avr.", "апр."},
    {"May", "mai", "мая"},    {"Jun", "juin", "июн."},   {"Jul", "juil.", "июл."}, {"Aug", "août", "авг."},
    {"Sep", "sept.", "сент."}, {"Oct", "oct.", "окт."},  {"Nov", "nov.", "нояб."}, {"Dec", "déc.", "дек."}};
constexpr Tr kWeekdays[7] = {{"Mon", "lun.", "пн"}, {"Tue", "mar.", "вт"}, {"Wed", "mer.", "ср"}, {"Thu", "jeu.", "чт"},
                             {"Fri", "ven.", "пт"}, {"Sat", "sam.", "сб"}, {"Sun", "dim.", "вс"}};

}  // namespace

std::string formatTimeLabel(const CalendarFields& f, TimeLabelFormat format, Language language) {
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", f.hour, f.minute);
  // Month 1 maps to index 0 and month 12 to 11; the modulo keeps the index inside the table.
  const std::string month(kMonths[(f.month + 11) % 12].in(language));
  const std::string dayMonth = std::to_string(f.day) + " " + month;
  switch (format) {
    case TimeLabelFormat::hourMin:
      return clock;
    case TimeLabelFormat::dayMonth:
      return dayMonth;
    case TimeLabelFormat::dayMonthHourMin:
      return dayMonth + " " + clock;
    case TimeLabelFormat::fullTime: {
      char year[8];
      std::snprintf(year, sizeof year, "'%02d", f.year % 100);
      // Weekday 1 is Monday at index 0; both 0 and 7 land on Sunday at index 6.
      return std::string(kWeekdays[(f.weekday + 6) % 7].in(language)) + " " + dayMonth + " " + year + " " + clock;
    }
  }
  return clock;
}

std::string formatResolutionLabel(Resolution resolution) {
  // The chart names the one-second timeframe in words.
  return resolution == Resolution::SECOND ? std::string("second") : std::string(resolutionShortLabel(resolution));
}

}  // namespace zedevid::chart
