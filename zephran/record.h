#pragma once
/// \file
/// The response record: everything Zephran knows about the RESP file being
/// evaluated, from the fields read to the values the graph and the list file
/// use. One record lives for the whole run. Each file is first parsed into a
/// fresh value (resp_parser.h); merge_parsed_file (resp_reader.h) then
/// overwrites what its lines carry and leaves the rest as the previous file
/// left it.

#include <array>
#include <numbers>
#include <string>

#include "metadata/channel.h"
#include "metadata/resp_fields.h"
#include "zephran/stage_values.h"

namespace zephran {

/// Size of the zero and pole tables as read: entries 0 to 99, data in 1 to
/// 99, as many as metadata::max_resp_root_count.
inline constexpr int table_size = 100;
static_assert(table_size == metadata::max_resp_root_count + 1, "the tables hold every index");

inline constexpr double pi = std::numbers::pi;
inline constexpr double two_pi = 2 * std::numbers::pi;
inline constexpr double half_pi = std::numbers::pi / 2;

/// One of the four tables as read (entries 0 to 99).
using Table = std::array<double, table_size>;

struct Record {
  // Texts.
  std::string start_dir; ///< current directory at start (absolute)
  std::string resp_path; ///< the RESP file being evaluated (absolute)
  std::string station;   ///< B050F03 from character 25, unchanged
  std::string network;   ///< B050F16 from character 25, unchanged
  /// The graph's title for a channel epoch chosen from a StationXML file
  /// (channel_title); "" for a RESP file, whose title is network and station.
  std::string channel_title;
  std::string response_type; ///< B053F03 or B054F03, 3 characters from the 51st
  std::string in_units;      ///< B053F05 from character 51, unchanged
  std::string out_units;     ///< B053F06 from character 51, unchanged

  // Fields of the first stage.
  double a0 = 0;    ///< normalization factor; a0_exact from the normalization on
  double fnorm = 0; ///< normalization frequency (Hz)
  double sens = 0;  ///< sensitivity, output units per input unit (made positive)
  double fsens = 0; ///< frequency of sensitivity (Hz)
  int nz = 0;       ///< number of zeros (0 to 99)
  int np = 0;       ///< number of poles (0 to 99)
  int nss = 0;      ///< stage sequence number (printed only)
  int ncal = 0;     ///< number of calibrations (printed only)

  // Zeros and poles as read, entry k+1 for the index k of the file, in the
  // unit of the poles and zeros (rad/s or Hz, see freq_factor).
  Table zero_re{}, zero_im{}, pole_re{}, pole_im{};
  /// Line of this RESP file (from 1) that filled each entry, 0 if none did.
  std::array<int, table_size> zero_line{}, pole_line{};

  // Classified roots of this file (classify_roots, stage_values.h): single
  // roots and pairs, and origin_zeros, the single zeros at zero frequency.
  RootGroups groups;

  // Units.
  /// The transfer function type by its first letter (metadata::resp_transfer_kind).
  metadata::StageKind transfer_kind = metadata::StageKind::unknown;
  std::string unit_flag;   ///< "r": rad/s (type A), "h": Hz (type B)
  double freq_factor = 0;  ///< 2 pi for "r", 1 for "h": w = freq_factor * f
  double phase_offset = 0; ///< 0, or pi for a negative or zero sensitivity

  // High-pass section.
  int hp_pair = 0;              ///< 1-based pole pair of smallest re^2 + im^2
  double hp_re = 0, hp_im = 0;  ///< that pair as stored
  double hp_w0sq = 0;           ///< hp_re^2 + hp_im^2 (set when velocity_hp)
  bool velocity_hp = false;     ///< two zeros at 0 and at least one pole pair
  bool displacement_hp = false; ///< three zeros at 0 and at least one pole pair
  /// With velocity_hp: why that pair may not be the high-pass section (its
  /// corner above fnorm, single real poles below it); with a doubt the
  /// asymptotic gain is neither shown nor offered as an answer.
  HighPassDoubt hp_doubt;

  // Normalization.
  double w_norm = 0;    ///< s-plane value of fnorm, at least 1e-24
  double g_norm = 0;    ///< pole-zero ratio at w_norm
  double a0_exact = 0;  ///< 1 / g_norm
  double hp_factor = 0; ///< asymptotic gain of the high-pass section / gain at fnorm
  double g_sens = 0;    ///< normalized response at fsens
  double g_1hz = 0;     ///< normalized response at 1 Hz
  double sens_norm = 0; ///< gain at fnorm, output units per input unit
};

} // namespace zephran
