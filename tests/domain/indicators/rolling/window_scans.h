#pragma once

// Plain scans that the window calculators' tests compare with: the extreme of a window by a scan
// from its oldest value, that scan inside the calculators' bar protocol, and random bars with gaps
// and replacing ticks.

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace zedevid::testing {

// The scan: the first of the values, replaced only by a strictly better one.
template <typename Better>
double scanExtreme(const std::vector<double>& values, std::size_t from) {
  double e = values[from];
  for (std::size_t i = from + 1; i < values.size(); ++i) {
    if (Better{}(values[i], e)) e = values[i];
  }
  return e;
}

// The windowed calculators' protocol around the scan: a new bar commits the forming one (when it
// was a number), a gap gives no value and changes nothing, and until the window holds `length`
// values the value stays what it was.
template <typename Better>
class ExtremeByScan {
 public:
  explicit ExtremeByScan(int length) : length_(static_cast<std::size_t>(length)) {}

  std::optional<double> add(bool isNew, double x) {
    if (isNew || !open_) {
      if (pending_) {
        committed_.push_back(*pending_);
        committedValue_ = value_;
      }
      open_ = true;
    }
    pending_ = std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
    if (!pending_) return std::nullopt;
    if (committed_.size() + 1 >= length_) {
      std::vector<double> window(committed_.end() - static_cast<std::ptrdiff_t>(length_ - 1), committed_.end());
      window.push_back(x);
      value_ = scanExtreme<Better>(window, 0);
    } else {
      value_ = committedValue_;
    }
    return value_;
  }

 private:
  std::size_t length_;
  std::vector<double> committed_;
  std::optional<double> pending_, value_, committedValue_;
  bool open_ = false;
};

struct Add {
  bool isNew;
  double value;
};

// Bars of a random walk, each with up to two replacing ticks, about one tick in twelve a gap.
inline std::vector<Add> randomAdds(std::uint32_t seed, int bars) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> step(0.0, 1.0);
  std::uniform_int_distribution<int> ticks(0, 2);
  std::uniform_int_distribution<int> gap(0, 11);
  std::vector<Add> out;
  double price = 100;
  for (int b = 0; b < bars; ++b) {
    const int n = ticks(rng);
    for (int t = 0; t <= n; ++t) {
      const double v = gap(rng) == 0 ? std::nan("") : std::round((price + step(rng)) * 4) / 4;  // ties
      out.push_back({t == 0, v});
    }
    price += step(rng);
  }
  return out;
}

}  // namespace zedevid::testing
