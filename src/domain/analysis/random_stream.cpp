#include "domain/analysis/random_stream.h"

namespace zedevid {
namespace {

std::uint64_t splitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

RandomStream::RandomStream(std::uint64_t seed, std::uint64_t streamIndex) {
  // Mix the seed first so that neighbouring seeds and neighbouring indices give unrelated states.
  std::uint64_t state = seed;
  std::uint64_t mixed = splitMix(state) ^ (streamIndex * 0xD1B54A32D192ED03ULL);
  for (auto& word : s_) word = splitMix(mixed);
}

}  // namespace zedevid
