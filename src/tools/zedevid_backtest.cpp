// Runs one strategy over a candle file and prints the backtest's key figures.

#include <iostream>
#include <string>
#include <vector>

#include "domain/engine/simulation/headless_backtest.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zedevid::runHeadlessBacktest(args, std::cout, std::cerr);
}
