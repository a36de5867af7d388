#pragma once

// The headless backtest: a candle CSV and a strategy file in, the report's key figures out, and on
// request the trade journal and the audit bundle. The program `zedevid-backtest` is this function.

#include <ostream>
#include <span>
#include <string>

namespace zedevid {

// Exit statuses of the command.
inline constexpr int kBacktestOk = 0;
inline constexpr int kBacktestBadInput = 2;

// Arguments (without the program name):
//   <candles.csv> <strategy.json> [--set key=value]... [--time-zone zone] [--trades file.csv]
//   [--audit file.json] [--debug] [--help]
// `--set` replaces a strategy property (the properties' map keys; the value is read as JSON when it
// reads, else as text), or with the key "intra_bar_collision_policy" chooses the intra-bar policy.
// `--time-zone` names the zone of candle times written without one (UTC by default). `--help` prints
// the usage, with the keys, to `out` and returns `kBacktestOk`. A missing or unreadable file, a candle
// file without candles, an invalid strategy or a bad argument prints one line to `err` and returns
// `kBacktestBadInput`.
int runHeadlessBacktest(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace zedevid
