#pragma once

// The default inputs of every indicator kind: the list the add-indicator dialog offers and that an
// indicator is built from before its stored values are applied.

#include <vector>

#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

enum class DefaultInputsStatus {
  entered,   // the kind's table is in the registry
  noInputs,  // the kind has no inputs
  pending,   // the kind's table has not been entered yet; it gives an empty list for now
};

// A new list on every call; callbacks do nothing.
std::vector<InputIndicator> defaultInputsFor(IndicatorName name);
DefaultInputsStatus defaultInputsStatus(IndicatorName name);

}  // namespace zedevid
