// A broker CSV file to import, with the mapping its header proposes and with the usual one. Rows
// that cannot be used are skipped and counted; only the import's documented refusals may throw.

#include <sstream>

#include "domain/core/exceptions/app_exception.h"
#include "domain/history/market_data_import_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  const std::string_view input = fuzz::text(data, size);
  const ImportColumnMapping usual{{"update_time", "Date"}, {"bid_open", "Open"}, {"bid_high", "High"},
                                  {"bid_low", "Low"},      {"bid_close", "Close"}, {"volume", "Volume"},
                                  {"offer_open", "AskOpen"}, {"offer_high", "AskHigh"}, {"offer_low", "AskLow"},
                                  {"offer_close", "AskClose"}};
  const ImportColumnMapping proposed = proposeImportMapping(readImportHeader(input));
  (void)isImportMappingValid(proposed, true);
  for (const ImportColumnMapping* mapping : {&usual, &proposed}) {
    std::istringstream in{std::string(input)};
    try {
      std::size_t rows = 0;
      const ImportParseSummary summary = MarketDataImportService::parseRows(
          in, *mapping, mapping == &proposed, [&rows](const ImportedPriceRow& row) {
            ++rows;
            if (!(row.bidLow > 0) || !(row.offerClose > 0) || row.volume < 0) __builtin_trap();
            (void)row.toCandle();
          });
      if (summary.rowsKept != rows || summary.rowsKept > summary.dataRows) __builtin_trap();
    } catch (const InvalidArgumentException&) {
    } catch (const NotFoundException&) {
    } catch (const UnknownException&) {
    }
  }
  (void)importEpic(input.substr(0, 64));
  return 0;
}
