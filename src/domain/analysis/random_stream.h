#pragma once

// Random numbers for the analyses. One seed derives an independent stream per run index, so a run
// draws the same numbers whichever thread executes it and however many threads there are. The
// generator and the bounded draw are our own (xoshiro256** seeded through SplitMix64, Lemire's
// bounded integers), so figures are also the same across standard libraries.

#include <cstdint>

namespace zedevid {

// The seed the analyses use unless the caller sets one.
inline constexpr std::uint64_t kDefaultAnalysisSeed = 20240101;

class RandomStream {
 public:
  RandomStream(std::uint64_t seed, std::uint64_t streamIndex);

  std::uint64_t next();
  // Uniform in [0, bound); bound must be at least 1.
  std::uint64_t below(std::uint64_t bound);

 private:
  std::uint64_t s_[4];
};

}  // namespace zedevid
