#pragma once
/// \file
/// The fixed-length sequences every Tealwave computation works on.

#include <array>
#include <cstdint>

namespace tealwave {

/// Samples per signal and points per spectrum (2^8).
inline constexpr int signal_length = 256;
/// Index of the highest frequency shown, half a cycle per sample.
inline constexpr int half_length = signal_length / 2;

/// One signal, one spectrum half (re or im), or one transform table.
using Signal = std::array<double, signal_length>;
/// A table of indices over the signal length.
using IndexTable = std::array<std::int32_t, signal_length>;

/// Sets all 256 elements to zero.
inline void clear_array(Signal& a) { a.fill(0.0); }

} // namespace tealwave
