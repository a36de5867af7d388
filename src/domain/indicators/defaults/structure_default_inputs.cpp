/*
 * Builds the default inputs of the pivot indicator as two groups of four entries, high side first.
 */
#include "domain/indicators/defaults/default_input_tables.h"
#include "domain/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

// Titles carry a side suffix, so none repeats across the two groups and a lookup by title alone,
// as in findInput, cannot land on the wrong side.
std::vector<InputIndicator> pivotPointHighLow() {
  const Group high = "Pivot High";
  const Group low = "Pivot Low";
  std::vector<InputIndicator> out;
  out.push_back(integer("leftBarsHigh", high, 8));
  out.push_back(integer("rightBarsHigh", high, 8));
  out.push_back(color("textColorH", high, 0xFF000000));
  out.push_back(color("labelColorH", high, 0xFFFFFFFF));
  out.push_back(integer("leftBarsLow", low, 8));
  out.push_back(integer("rightBarsLow", low, 8));
  out.push_back(color("textColorL", low, 0xFF000000));
  out.push_back(color("labelColorL", low, 0xFFFFFFFF));
  return out;
}

}  // namespace zedevid::default_inputs
