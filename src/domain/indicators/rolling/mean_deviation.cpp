/*
 * Takes square roots in place with the widest vectors at hand, and sets up and clears the rolling
 * mean and deviation. The per-bar arithmetic is inline in the header, which calls `squareRoots`
 * once a block's variances are ready and asks `wideVectors` which form of the run to take.
 */
#include "domain/indicators/rolling/mean_deviation.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>

namespace zedevid {

namespace rolling_detail {

#if defined(__x86_64__)
namespace {

// Eight roots at a time; the tail through the two-lane loop.
[[gnu::target("avx512f")]] std::size_t wideRoots(double* values, std::size_t n) {
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m512d v = _mm512_loadu_pd(values + k);
    _mm512_storeu_pd(values + k, _mm512_maskz_sqrt_pd(0xFF, v));
  }
  return k;
}

}  // namespace
#endif

namespace {
std::atomic<bool> plainOnly{false};
}  // namespace

// The processor is asked once, on the first call, while the flag is read anew, so a later
// `keepToPlainVectors` still takes effect.
bool wideVectors() {
#if defined(__x86_64__)
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0;
  }();
  return wide && !plainOnly.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

void keepToPlainVectors(bool plain) { plainOnly.store(plain, std::memory_order_relaxed); }

// The loops share `k`: with the wide form, 13 values go as 0-7, then 8-11 in pairs, then 12 alone.
void squareRoots(double* values, std::size_t n) {
  std::size_t k = 0;
#if defined(__x86_64__)
  if (wideVectors()) k = wideRoots(values, n);
#endif
#if defined(__SSE2__)
  for (; k + 2 <= n; k += 2) _mm_storeu_pd(values + k, _mm_sqrt_pd(_mm_loadu_pd(values + k)));
#endif
  for (; k < n; ++k) values[k] = std::sqrt(values[k]);
}

}  // namespace rolling_detail

namespace {

std::size_t meanDeviationToSize(int n) { return static_cast<std::size_t>(n); }

}  // namespace

RollingMeanStDev::RollingMeanStDev(int length)
    : length_(clampLength(length)), divisor_(length_), perValue_(1.0 / length_), bar_(meanDeviationToSize(length_)) {}

void RollingMeanStDev::clear() {
  bar_.clear();
  sum_ = current_ = 0.0;
  squares_.clear();
  mean_.reset();
  deviation_.reset();
}

}  // namespace zedevid
