// Candle files of unknown origin: the parser skips what it cannot use or refuses the whole file.

#include "domain/candles/csv_candle_parser.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  try {
    const CsvCandleParseResult result = parseCsvCandles(fuzz::text(data, size));
    for (const Candle& c : result.candles) {
      if (c.closeTime().isBefore(c.openTime())) __builtin_trap();
    }
  } catch (const CsvCandleParseException&) {
  }
  static const TimeZone paris = TimeZone::named("Europe/Paris").value_or(TimeZone::utc());
  (void)parseCsvCandleTime(fuzz::text(data, size), paris);
  return 0;
}
