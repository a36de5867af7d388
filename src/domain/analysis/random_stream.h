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

  // Inline: a Monte Carlo sequence draws once a step, and the call cost as much as the draw.
  std::uint64_t next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  // Uniform in [0, bound); bound must be at least 1.
  std::uint64_t below(std::uint64_t bound) {
    __extension__ using Wide = unsigned __int128;
    Wide m = static_cast<Wide>(next()) * bound;
    auto low = static_cast<std::uint64_t>(m);
    if (low < bound) {
      // Reject the few products that would make some values more likely than others.
      const std::uint64_t threshold = (0 - bound) % bound;
      while (low < threshold) {
        m = static_cast<Wide>(next()) * bound;
        low = static_cast<std::uint64_t>(m);
      }
    }
    return static_cast<std::uint64_t>(m >> 64);
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t s_[4];
};

}  // namespace zedevid
