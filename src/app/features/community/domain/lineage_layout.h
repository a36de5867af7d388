#pragma once

// Where the lineage tree's connectors run: every ancestor joins the centre node from the top band,
// every direct fork leaves it for the bottom band. End points are spread over the width by count.

#include <string>
#include <vector>

namespace zedevid {

struct LineagePoint {
  double x = 0;
  double y = 0;
  bool operator==(const LineagePoint&) const = default;
};

// A cubic curve: start, two control points, end.
struct LineageCurve {
  LineagePoint start, control1, control2, end;
};

std::vector<LineageCurve> lineageConnectors(int ancestors, int forks, double width, double height);

// The market chip of a node: the part of the epic after its last ".".
std::string lineageMarketLabel(const std::string& epic);

}  // namespace zedevid
