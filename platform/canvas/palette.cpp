#include "platform/canvas/palette.h"

#include <array>

namespace platform {

namespace {

/// 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
/// 8 dark grey, 9 light blue, 10 light green, 11 light cyan, 12 light red,
/// 13 light magenta, 14 yellow, 15 white.
constexpr std::array<std::uint32_t, 16> classic_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

} // namespace

std::uint32_t palette_rgb(int index) {
  if (index < 0 || index >= static_cast<int>(classic_colours.size()))
    return classic_colours[0];
  return classic_colours[static_cast<std::size_t>(index)];
}

std::uint32_t packed_to_rgb(std::uint32_t packed) {
  const std::uint32_t red = packed & 0xFFu;
  const std::uint32_t green = (packed >> 8) & 0xFFu;
  const std::uint32_t blue = (packed >> 16) & 0xFFu;
  return (red << 16) | (green << 8) | blue;
}

} // namespace platform
