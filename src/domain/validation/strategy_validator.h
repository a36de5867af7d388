#pragma once

// Checks a strategy map that came from outside (an AI reply, a backup file, a translated script)
// against the catalogues of the system and repairs what it recognises: indicator and condition names
// in the wrong form, operator symbols, category words, curve and enumeration spellings. One call
// visits the whole map and reports every error and every repair; entries are never removed.

#include <string>
#include <vector>

#include "domain/core/json.h"

namespace zedevid {

struct StrategyValidationResult {
  bool isValid = true;
  std::vector<std::string> errors;
  std::vector<std::string> corrections;
  Json correctedStrategy;
};

class StrategyValidator {
 public:
  // The input is never changed. A reason entry whose "key" is not a map or whose "value" is not a
  // list, an input that is not a map or that holds a value JSON cannot carry, fail with a
  // `TypeError`; a map larger than 8 MiB encoded or nested deeper than 128 levels fails with an
  // `InputLimitError`. Taken by value: a caller done with its map moves it in and saves the copy.
  static StrategyValidationResult validate(Json strategy);
};

}  // namespace zedevid
