// Live ticks in trading-signals: each indicator fed a deterministic random walk of 1,000,000
// one-minute candles, then the forming candle replaced again and again (`replace()`), as a chart
// does on every trade. Prints ns a tick, the best of three rounds, to set beside the catalogue kinds'
// "Tick/<kind>" figures of bench_catalogue_kinds (those include the feed's share of a tick).
//   npm install trading-signals   (in a scratch folder)
//   NODE_PATH=<that folder>/node_modules taskset -c 7 node bench/peers/trading_signals_ticks.mjs
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const t = require('trading-signals');

const kCandles = 1_000_000;
const kTicks = 200_000;

function randomWalk(count) {
  // xorshift64*: the same walk on every run.
  let x = 0x9e3779b97f4a7c15n;
  const unit = () => {
    x ^= x >> 12n; x ^= (x << 25n) & 0xffffffffffffffffn; x ^= x >> 27n;
    return Number(((x * 0x2545f4914f6cdd1dn) & 0xffffffffffffffffn) >> 11n) / 2 ** 53;
  };
  const out = [];
  let price = 100;
  for (let i = 0; i < count; ++i) {
    const close = price * (1 + (unit() - 0.5) * 0.004);
    const high = Math.max(price, close) * (1 + unit() * 0.002);
    const low = Math.min(price, close) * (1 - unit() * 0.002);
    out.push({ open: price, high, low, close, volume: 1 + unit() * 100 });
    price = close;
  }
  return out;
}

const rows = [
  ['SMA', () => new t.SMA(9), 'close'],
  ['EMA', () => new t.EMA(9), 'close'],
  ['RSI', () => new t.RSI(14), 'close'],
  ['ATR', () => new t.ATR(14), 'candle'],
  ['MACD', () => new t.MACD(new t.EMA(12), new t.EMA(26), new t.EMA(9)), 'close'],
  ['Bollinger', () => new t.BollingerBands(20, 2), 'close'],
  ['Stochastic', () => new t.StochasticOscillator({ kPeriod: 14, kSlowingPeriod: 1, dPeriod: 3 }), 'candle'],
  ['CCI', () => new t.CCI(20), 'candle'],
  ['ADX', () => new t.ADX(14), 'candle'],
  ['DMI (DX)', () => new t.DX(14), 'candle'],
  ['Aroon', () => new t.Aroon(14), 'candle'],
  ['MFI', () => new t.MFI(14), 'candle'],
  ['OBV', () => new t.OBV(14), 'candle'],
  ['Williams %R', () => new t.WilliamsR(14), 'candle'],
  ['CMO', () => new t.CMO(9), 'close'],
  ['PSAR', () => new t.PSAR({ accelerationStep: 0.02, accelerationMax: 0.2 }), 'candle'],
  ['WMA', () => new t.WMA(9), 'close'],
  ['HMA (Hull Suite)', () => new t.HMA(55), 'close'],
  ['TEMA', () => new t.TEMA(9), 'close'],
  ['Donchian', () => new t.DonchianChannels(20), 'candle'],
];

const candles = randomWalk(kCandles);
const newest = candles[candles.length - 1];
console.log(`trading-signals; ${kCandles} candles; ${kTicks} replace() ticks, best of 3 rounds`);
console.log('indicator          tick_ns');
for (const [label, make, input] of rows) {
  const ind = make();
  for (const c of candles) ind.update(input === 'close' ? c.close : c, false);
  let best = Infinity;
  let sink = 0;
  for (let round = 0; round < 3; ++round) {
    let price = newest.close;
    let step = newest.close * 1e-5;
    const start = process.hrtime.bigint();
    for (let i = 0; i < kTicks; ++i) {
      price += step;
      if (price > newest.high || price < newest.low) step = -step;
      const tick = { open: newest.open, high: newest.high, low: newest.low, close: price, volume: newest.volume };
      const r = ind.replace(input === 'close' ? price : tick);
      if (typeof r === 'number') sink += r;
    }
    best = Math.min(best, Number(process.hrtime.bigint() - start) / kTicks);
  }
  console.log(`${label.padEnd(18)} ${best.toFixed(1).padStart(8)}${sink === 0.5 ? ' ' : ''}`);
}
