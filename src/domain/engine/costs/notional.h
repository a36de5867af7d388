#pragma once

// The engine counts money as one unit per pip per unit of quantity: a quantity is a stake per pip.
// Costs that brokers quote on the position's value (percent commission, financing, market impact)
// need the position in units of the instrument instead; these conversions are the one place where
// the two meet, so that every cost lands in the same money as the trade's profit.

#include <cmath>

namespace zedevid {

// Units of the instrument that move by `quantity` money per pip: quantity / pipSize. A pip size that
// is not a positive number leaves the quantity as units.
inline double notionalUnits(double quantity, double pipSize) {
  return std::isfinite(pipSize) && pipSize > 0.0 ? quantity / pipSize : quantity;
}

// Value of those units at `price`.
inline double notionalValue(double quantity, double price, double pipSize) {
  return notionalUnits(quantity, pipSize) * price;
}

}  // namespace zedevid
