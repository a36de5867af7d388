#pragma once

// Selections between doubles that always compile to mask instructions, never to a branch. Prices
// move up and down at random, so a branch on "which move is larger" or "did the price rise" is
// mispredicted on about every other bar; g++ turns a plain `a > b ? a : 0.0` into a select or a
// branch as it sees fit, and picks the branch once two selections share a comparison. Each gives
// exactly what the matching ternary gives, signed zeros and NaN operands included.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zedevid::rolling_detail {

// x > bound ? x : +0.0
inline double keptAbove(double x, double bound) {
#if defined(__SSE2__)
  const __m128d v = _mm_set_sd(x);
  return _mm_cvtsd_f64(_mm_and_pd(_mm_cmpgt_sd(v, _mm_set_sd(bound)), v));
#else
  return x > bound ? x : 0.0;
#endif
}

// a > b ? a : b
inline double greaterOf(double a, double b) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(a), _mm_set_sd(b)));
#else
  return a > b ? a : b;
#endif
}

// a < b ? a : b
inline double lesserOf(double a, double b) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(a), _mm_set_sd(b)));
#else
  return a < b ? a : b;
#endif
}

// a > b ? x : y
inline double pickIfGreater(double a, double b, double x, double y) {
#if defined(__SSE2__)
  const __m128d mask = _mm_cmpgt_sd(_mm_set_sd(a), _mm_set_sd(b));
  return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(mask, _mm_set_sd(x)), _mm_andnot_pd(mask, _mm_set_sd(y))));
#else
  return a > b ? x : y;
#endif
}

}  // namespace zedevid::rolling_detail
