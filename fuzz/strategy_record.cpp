// Strategy files and rows: validated, then read as a record. Either may refuse the input with an
// exception; none may crash, hang or misbehave.

#include <exception>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/validation/strategy_validator.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  Json map;
  try {
    map = decodeJson(fuzz::text(data, size));
  } catch (const FormatException&) {
    return 0;
  }
  try {
    const StrategyValidationResult checked = StrategyValidator::validate(map);
    (void)StrategyByMarket::fromMap(checked.correctedStrategy).toFullMap();
  } catch (const std::exception&) {
  }
  try {
    (void)StrategyByMarket::fromMap(map);
  } catch (const std::exception&) {
  }
  return 0;
}
