#!/usr/bin/env python3
# Writes a deterministic hourly random walk of candles as CSV, for measuring the backtest program on
# long histories (the files are too large to keep in the repository). The same count and seed give
# the same bytes on any machine.
#
#   generate-candles.py COUNT OUT.csv [--seed N] [--plain-times]
#
# Times are ISO-8601 UTC ("2000-01-03T00:00:00.000Z", the candle cache's form) or, with
# --plain-times, zone-less ("2000-01-03 00:00:00"), which the reader takes as UTC unless told.
import argparse
import datetime
import math
import random


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("count", type=int)
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--plain-times", action="store_true")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    t = datetime.datetime(2000, 1, 3)
    step = datetime.timedelta(hours=1)
    form = "%Y-%m-%d %H:%M:%S" if args.plain_times else "%Y-%m-%dT%H:%M:%S.000Z"
    price = 100.0
    with open(args.out, "w", newline="\n") as out:
        out.write("timestamp,open,high,low,close,volume\n")
        rows = []
        for i in range(args.count):
            open_ = price
            close = open_ * math.exp(rng.gauss(0.0, 0.004))
            high = max(open_, close) * (1.0 + abs(rng.gauss(0.0, 0.004)) * 0.5)
            low = min(open_, close) * (1.0 - abs(rng.gauss(0.0, 0.004)) * 0.5)
            rows.append("%s,%.5f,%.5f,%.5f,%.5f,%d\n" % (t.strftime(form), open_, high, low, close, 1000 + i % 97))
            if len(rows) == 10000:
                out.write("".join(rows))
                rows.clear()
            t += step
            price = close
        out.write("".join(rows))


if __name__ == "__main__":
    main()
