/*
 * Computes the exact A0 and the relative gains from a record's classified roots, finds out from
 * the user what the file's sensitivity refers to, and turns it into the gain at the normalization
 * frequency. One Record carries all the state, and normalize_and_ask fixes the order: the computed
 * gains come first, then a0 is replaced by the exact value, then the answer sets sens_norm, and
 * the closing texts read both. The roots must have been classified and the high-pass rule applied
 * beforehand, because the velocity_hp, hp_doubt and displacement_hp flags decide which lines and
 * answers appear.
 */
#include "zephran/normalization.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "zephran/console_lines.h"
#include "zephran/response.h"
#include "zephran/stop.h"

namespace zephran {

void compute_normalization(Record& r) {
  NormalizationInput in{r.freq_factor, r.fnorm, r.fsens, std::nullopt};
  // apply_high_pass_rule sets hp_w0sq only together with velocity_hp, so it has to run before
  // this. Without the flag the optional stays empty and hp_factor keeps its former value.
  if (r.velocity_hp)
    in.high_pass_re_w0sq = std::pair{r.hp_re, r.hp_w0sq};
  const Normalization n = normalize(r.groups, in);
  r.w_norm = n.w_norm;
  r.g_norm = n.g_norm;
  r.a0_exact = n.a0_exact;
  if (r.velocity_hp)
    r.hp_factor = n.hp_factor;
  r.g_sens = n.g_sens;
  r.g_1hz = n.g_1hz;
}

// The whole text is compared after folding case, so "N" is accepted but "no" is not. kind is
// written only on success; a refused answer leaves the caller's value alone.
bool parse_sensitivity_answer(const std::string& answer, bool asymptotic_allowed,
                              SensitivityKind& kind) {
  std::string lower = answer;
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty() || lower == "s") {
    kind = SensitivityKind::at_fsens;
    return true;
  }
  if (lower == "n") {
    kind = SensitivityKind::at_fnorm;
    return true;
  }
  // When a is not allowed it falls through to false like any unknown text, and the question is
  // repeated.
  if (lower == "a" && asymptotic_allowed) {
    kind = SensitivityKind::asymptotic;
    return true;
  }
  return false;
}

// g_sens and hp_factor are gains relative to the one at fnorm, so dividing by them carries the
// file's value back to fnorm. With sens 1500, g_sens 0.75 and hp_factor 1.25 the results are 2000
// for at_fsens, 1500 for at_fnorm and 1200 for asymptotic. compute_normalization must have run
// first.
double sensitivity_at_fnorm(const Record& r, SensitivityKind kind) {
  switch (kind) {
  case SensitivityKind::at_fnorm:
    return r.sens;
  case SensitivityKind::asymptotic:
    return r.sens / r.hp_factor;
  case SensitivityKind::at_fsens:
    break;
  }
  return r.sens / r.g_sens;
}

namespace {

using platform::PrintLine;

const char* const rule =
    " ==========================================================================";

/// True for a finite value above 0.
bool is_positive_number(double value) { return std::isfinite(value) && value > 0; }

/// The message for an entry of the RESP file that cannot be computed: the
/// response at frequency (Hz) lies beyond the range of numbers.
std::vector<std::string> unrepresentable_entry(const std::string& entry, const std::string& where,
                                               double frequency) {
  return {"", " The " + entry + " cannot be computed: the response at " + where,
          PrintLine().number(frequency).text("Hz lies beyond the range of numbers. STOP.").str()};
}

/// The file's A0 against the exact one; a0 becomes a0_exact.
void print_a0_check(platform::Platform& p, Record& r) {
  print_lines(p, {""});
  print_line(p, PrintLine().text(" Using the normalization factor A0 = " + format_value(r.a0) +
                                 " from line B053F07 of the RESP file,"));
  // The product is the check itself: an a0 of 2 with a g_norm of 0.25 prints 0.5, far from the
  // expected 1.
  print_line(p, PrintLine()
                    .text(" the normalized response at")
                    .number(r.fnorm)
                    .text("Hz is " + format_value(r.a0 * r.g_norm)));
  print_lines(p, {"", " If this is not very close to 1 then A0 in the RESP file is wrong."});
  // The file's value is lost here, so the lines that show it have to be printed before this
  // assignment.
  r.a0 = r.a0_exact;
  print_line(p, PrintLine().text(
                    " The exact value can be calculated from the poles and zeros and is  A0 = " +
                    format_value(r.a0)));
  print_lines(p,
              {"", " The exact value will be used in the following, and should be entered into the",
               " RESP file to avoid ambiguity; evaluation programs may use one value or the "
               "other.",
               ""});
}

/// " the gain at the normalization frequency, fnorm Hz, is" and the gain.
PrintLine gain_at_fnorm_line(const Record& r, double gain) {
  return PrintLine()
      .text(" the gain at the normalization frequency,")
      .number(r.fnorm)
      .text("Hz, is" + format_value(gain));
}

/// The asymptotic gain line of the high-pass section (velocity_hp only).
PrintLine asymptotic_gain_line(double gain) {
  return PrintLine().text(" the asymptotic high-frequency gain of the high-pass section is" +
                          format_value(gain));
}

/// True when the pair of the velocity rule is taken as the high-pass section:
/// its asymptotic gain is shown and offered as answer a.
bool offers_asymptotic(const Record& r) { return r.velocity_hp && !r.hp_doubt.any(); }

/// The note on a pair of the velocity rule that is not the high-pass section.
void print_high_pass_doubt(platform::Platform& p, const Record& r) {
  const HighPassDoubt& d = r.hp_doubt;
  // The last text is chosen without looking at low_poles, so this may be called only when
  // hp_doubt.any() holds.
  const std::string reason = d.above_fnorm && !d.low_poles.empty()
                                 ? "lies above the normalization frequency and real poles"
                             : d.above_fnorm ? "lies above the normalization frequency"
                                             : "lies above real poles";
  print_lines(p, {""});
  print_line(
      p, PrintLine().text(" Note: pole pair #" + std::to_string(r.hp_pair) + " " + reason + ":"));
  print_line(p, PrintLine().text(" it is not the high-pass section, and answer a is not offered."));
}

/// What the file's sensitivity means, and the question's choices.
void print_sensitivity_meaning(platform::Platform& p, const Record& r) {
  print_line(p, PrintLine().text(" If the sensitivity in line B058F04," + format_value(r.sens) +
                                 " is in fact the sensitivity"));
  print_line(p, PrintLine()
                    .text(" measured at the 'frequency of sensitivity',")
                    .number(r.fsens)
                    .text("Hz, then: "));
  // These gains are a preview of answer s and change nothing in r. With sens 1500, g_sens 0.75 and
  // hp_factor 1.25 they are 2000 at fnorm and 2500 for the high-pass section.
  print_line(p, gain_at_fnorm_line(r, r.sens / r.g_sens));
  if (offers_asymptotic(r))
    print_line(p, asymptotic_gain_line(r.sens / r.g_sens * r.hp_factor));
  if (r.velocity_hp && r.hp_doubt.any())
    print_high_pass_doubt(p, r);
  print_lines(p, {"",
                  " If the sensitivity in line B058F04 WAS NOT measured at the frequency of sensi-",
                  " tivity, then the entry should be changed if the difference is substantial.",
                  " What kind of sensitivity is really given the existing RESP file?"});
  print_line(p, PrintLine()
                    .text(" the gain at the frequency of Sensitivity ")
                    .number(r.fsens)
                    .text("Hz  -     answer s"));
  print_line(p, PrintLine()
                    .text(" the gain at the Normalization frequency ")
                    .number(r.fnorm)
                    .text("Hz -       answer n"));
  if (offers_asymptotic(r)) {
    print_lines(p, {" the Asymptotic high-frequency gain of the high-pass section"});
    // No line end here, so the " ? " of ask_sensitivity_kind follows on the same row.
    p.console_print(" (the nominal generator constant is usually of this kind) -    answer a",
                    false);
  }
}

/// Asks " ? " until an accepted answer.
SensitivityKind ask_sensitivity_kind(platform::Platform& p, const Record& r) {
  SensitivityKind kind = SensitivityKind::at_fsens;
  do {
    p.console_print(" ? ", false);
  } while (!parse_sensitivity_answer(p.console_input(), offers_asymptotic(r), kind));
  return kind;
}

/// The corrected sensitivity entry and the gains it gives.
void print_corrected_entries(platform::Platform& p, const Record& r) {
  // The entry belongs to fsens, so the gain at fnorm is multiplied back by g_sens. With sens 1500,
  // g_sens 0.75 and hp_factor 1.25, answer s keeps 1500, n gives 1125 and a gives 900.
  const std::string sens_entry = format_value(r.sens_norm * r.g_sens);
  print_lines(p, {""});
  print_line(p,
             PrintLine().text(" The 'sensitivity' in line B058F04 of the RESP file must be set to" +
                              sens_entry));
  print_lines(p, {"", " This value will be used for the graph and for the file response.lst", "",
                  " With the new values,"});
  print_line(p, PrintLine()
                    .text(" the gain at the frequency of sensitivity,")
                    .number(r.fsens)
                    .text("Hz, is" + sens_entry));
  print_line(p, gain_at_fnorm_line(r, r.sens_norm));
  if (offers_asymptotic(r))
    print_line(p, asymptotic_gain_line(r.sens_norm * r.hp_factor));
}

/// The summary, the displacement advice and the note on the list file.
void print_summary(platform::Platform& p, const Record& r) {
  print_lines(p, {"", rule, "                                SUMMARY"});
  print_line(p, PrintLine().text(" The normalization factor should be " + format_value(r.a0) +
                                 " and the sensitivity" + format_value(r.sens_norm * r.g_sens)));
  print_lines(p, {rule, ""});
  // This is printed advice only: r keeps its values, and the graph still shows the response to
  // displacement.
  if (r.displacement_hp) {
    print_lines(p, {" In order to convert the response to ground displacement into the response to",
                    " ground velocity, the RESP file should be modified as follows:",
                    " the input units are m/s (line 'Response in units lookup')",
                    " one zero at zero frequency must be cancelled"});
    // Cancelling a zero at zero frequency divides the response at fnorm by w_norm, so A0 grows by
    // that factor to keep the normalized response at 1.
    print_line(p, PrintLine().text(" the normalization factor A0 must be changed to " +
                                   format_value(r.a0 * r.w_norm)));
    print_line(p, PrintLine().text(" the sensitivity must be changed to " +
                                   format_value(r.sens_norm * r.g_sens / r.w_norm)));
    print_lines(p, {rule, ""});
  }
  print_lines(p,
              {" If a list of frequencies (one per line) is supplied as file frequencies.lst,",
               " then the response at these frequencies will be stored in file response.lst", ""});
}

} // namespace

void normalize_and_ask(platform::Platform& p, Record& r) {
  compute_normalization(r);
  // Zero, infinity and NaN all stop the run here, before a0 is overwritten or any question is
  // asked.
  if (!is_positive_number(r.a0_exact))
    stop_program(p, unrepresentable_entry("normalization factor A0 (line B053F07)",
                                          "the normalization frequency", r.fnorm));
  print_a0_check(p, r);
  print_sensitivity_meaning(p, r);
  r.sens_norm = sensitivity_at_fnorm(r, ask_sensitivity_kind(p, r));
  // This also catches a g_sens of zero: the division gives infinity or NaN, and multiplying by
  // zero again gives NaN.
  if (!std::isfinite(r.sens_norm * r.g_sens))
    stop_program(p, unrepresentable_entry("sensitivity (line B058F04)",
                                          "the frequency of sensitivity", r.fsens));
  print_corrected_entries(p, r);
  print_summary(p, r);
  p.console_print(" ok?   ", false);
  // The typed text is discarded; the read only holds the summary on screen until Enter, before the
  // window is cleared.
  p.console_input();
  p.clear_window();
}

} // namespace zephran
