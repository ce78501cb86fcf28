#pragma once
/// \file
/// Normalization and sensitivity analysis: the exact A0 from the poles and
/// zeros, what the file's sensitivity means at the frequency of sensitivity,
/// at the normalization frequency and as the asymptotic gain of the
/// high-pass section, the user's choice, and the summary of the corrected
/// entries.

#include <string>

#include "platform/platform.h"
#include "zephran/record.h"
#include "zephran/stage_values.h"

namespace zephran {

/// normalize of stage_values.h on r's classified roots: sets w_norm,
/// g_norm, a0_exact, hp_factor (with velocity_hp), g_sens and g_1hz; a0 and
/// sens are left as they are.
void compute_normalization(Record& r);

/// Kind of sensitivity the user says the file gives.
enum class SensitivityKind { at_fsens, at_fnorm, asymptotic };

/// Reads an answer to the sensitivity question: "s" or empty, "n", and "a"
/// when asymptotic is allowed, in either case. False for any other text.
bool parse_sensitivity_answer(const std::string& answer, bool asymptotic_allowed,
                              SensitivityKind& kind);

/// sens_norm for the chosen kind: sens / g_sens, sens, or sens / hp_factor.
double sensitivity_at_fnorm(const Record& r, SensitivityKind kind);

/// The whole step: computes the normalization, prints the A0 check, replaces
/// a0 by a0_exact, explains the sensitivity, asks for its kind until an
/// accepted answer, prints the corrected entries and the summary (and the
/// displacement advice), pauses and clears the window. Sets sens_norm.
/// Ends the program with a message naming the entry when the exact A0 or
/// the corrected sensitivity lies beyond the range of numbers (nothing is
/// written then).
void normalize_and_ask(platform::Platform& p, Record& r);

} // namespace zephran
