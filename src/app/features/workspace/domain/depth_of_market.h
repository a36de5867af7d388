#pragma once

// The depth-of-market ladder: eight ask rows above the price, the price, eight bid rows below,
// with volumes from a fixed formula. No order book feeds it, so it is shown as simulated.

#include <vector>

namespace zedevid {

struct DomRow {
  double price = 0.0;
  double volume = 0.0;
  bool isAsk = false;
  bool isMid = false;
};

struct DepthOfMarketData {
  std::vector<DomRow> rows;  // 17, top to bottom
  double maxVolume = 1.0;
  double midPrice = 100.0;
  double tickSize = 0.01;

  // A price that is not above 0 (or not a number) centres the ladder on 100.
  static DepthOfMarketData compute(double price);
};

}  // namespace zedevid
