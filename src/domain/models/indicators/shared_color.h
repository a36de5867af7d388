#pragma once

// One colour as a 32-bit ARGB number (alpha in the top byte); the colour of every plot and colour
// input, written to JSON as that number.

#include <cstdint>
#include <functional>

namespace zedevid {

struct SharedColor {
  std::uint32_t value = 0;

  constexpr SharedColor() = default;
  constexpr explicit SharedColor(std::uint32_t argb) : value(argb) {}

  constexpr std::uint8_t alpha() const { return static_cast<std::uint8_t>(value >> 24); }
  constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(value >> 16); }
  constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(value >> 8); }
  constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(value); }

  // Same red, green and blue; alpha = truncate(opacity x 255) reduced to its low 8 bits.
  SharedColor withOpacity(double opacity) const {
    const auto alpha = static_cast<std::uint32_t>(static_cast<std::int64_t>(opacity * 255.0)) & 0xFFu;
    return SharedColor((value & 0x00FFFFFFu) | (alpha << 24));
  }

  constexpr bool operator==(const SharedColor&) const = default;
};

namespace colors {
inline constexpr SharedColor green{0xFF4CAF50};
inline constexpr SharedColor red{0xFFFF0000};
inline constexpr SharedColor white{0xFFFFFFFF};
}  // namespace colors

}  // namespace zedevid

template <>
struct std::hash<zedevid::SharedColor> {
  std::size_t operator()(const zedevid::SharedColor& c) const noexcept { return std::hash<std::uint32_t>{}(c.value); }
};
