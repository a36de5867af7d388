/*
 * Computes the curves of the lineage tree, ancestors first and then forks, and shortens a market
 * name for its nodes.
 */
#include "app/features/community/domain/lineage_layout.h"

namespace zedevid {

std::vector<LineageCurve> lineageConnectors(int ancestors, int forks, double width, double height) {
  std::vector<LineageCurve> curves;
  const LineagePoint centre{width / 2, height / 2};
  for (int i = 1; i <= ancestors; ++i) {
    // Dividing by count + 1 keeps the end points off the edges: two ancestors in a width of 300
    // stand at 100 and 200.
    const double x = width / (ancestors + 1) * i;
    curves.push_back({{x, 0.22 * height}, {x, height / 2 - 20}, {width / 2, height / 2 - 20}, centre});
  }
  for (int j = 1; j <= forks; ++j) {
    const double x = width / (forks + 1) * j;
    curves.push_back({centre, {width / 2, height / 2 + 20}, {x, height / 2 + 20}, {x, 0.78 * height}});
  }
  return curves;
}

std::string lineageMarketLabel(const std::string& epic) {
  const auto dot = epic.rfind('.');
  return dot == std::string::npos ? epic : epic.substr(dot + 1);
}

}  // namespace zedevid
