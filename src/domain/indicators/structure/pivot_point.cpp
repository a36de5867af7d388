/*
 * Writes pivots and trend lines as text, passing each price, slope and intercept through
 * formatDouble so that the numbers share one format.
 */
#include "domain/indicators/structure/pivot_point.h"

#include "domain/core/number_text.h"

namespace zedevid {

std::string PivotPoint::toString() const {
  std::string out("Price: ");
  out += formatDouble(price());
  return out;
}

std::string TrendLine::toString() const {
  std::string out("TrendLine{type: ");
  out += enumText(type);
  out += ", slope: ";
  out += formatDouble(slope);
  out += ", intercept: ";
  out += formatDouble(intercept);
  out += "}";
  return out;
}

}  // namespace zedevid
