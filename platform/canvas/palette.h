#pragma once
/// \file
/// The 16 colours of the palette and packed colours.

#include <cstdint>

namespace platform {

/// Palette index of the window background.
inline constexpr int background_palette_index = 15;

/// The 16 classic colours as 0xRRGGBB (0 black, 9 light blue, 12 light red,
/// 15 white).
std::uint32_t palette_rgb(int index);

/// A packed colour with red in the low byte (0x00BBGGRR) as 0xRRGGBB.
std::uint32_t packed_to_rgb(std::uint32_t packed);

} // namespace platform
