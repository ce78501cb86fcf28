#include "zephran/normalization.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "zephran/response.h"

namespace zephran {

namespace {

const char* const rule =
    " ==========================================================================";

/// One console line of texts and reals: texts are printed as they are, reals
/// in the console's number format; consecutive texts go out as one print.
class Line {
public:
  explicit Line(platform::Platform& p) : p_(p) {}
  Line& text(const std::string& s) {
    pending_ += s;
    return *this;
  }
  Line& real(double v) {
    if (!pending_.empty())
      p_.console_print(pending_, false);
    pending_.clear();
    p_.console_print_number(v);
    return *this;
  }
  /// Prints what is pending and a line end.
  void end() { p_.console_print(pending_, true); }
  /// Prints what is pending without a line end.
  void open() { p_.console_print(pending_, false); }

private:
  platform::Platform& p_;
  std::string pending_;
};

} // namespace

void compute_normalization(Record& r) {
  r.w_norm = std::max(r.freq_factor * r.fnorm, min_evaluation_w);
  r.g_norm = evaluate_response(r, r.w_norm).ratio;
  r.a0_exact = 1 / r.g_norm;
  if (r.velocity_hp) {
    const double w2 = r.w_norm * r.w_norm;
    const double d = r.hp_w0sq - w2;
    r.hp_factor = std::sqrt((d * d + 4 * w2 * r.hp_re * r.hp_re) / (w2 * w2));
  }
  const double w_sens = std::max(r.freq_factor * r.fsens, min_evaluation_w);
  r.g_sens = r.a0_exact * evaluate_response(r, w_sens).ratio;
  r.g_1hz = r.a0_exact * evaluate_response(r, r.freq_factor).ratio;
}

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
  if (lower == "a" && asymptotic_allowed) {
    kind = SensitivityKind::asymptotic;
    return true;
  }
  return false;
}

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

void normalize_and_ask(platform::Platform& p, Record& r) {
  compute_normalization(r);
  auto line = [&p] { return Line(p); };
  auto empty = [&p] { p.console_print("", true); };

  empty();
  line()
      .text(" Using the normalization factor A0 = " + format_value(r.a0) +
            " from line B053F07 of the RESP file,")
      .end();
  line().text(" the normalized response at").real(r.fnorm).text("Hz is " +
                                                                format_value(r.a0 * r.g_norm)).end();
  empty();
  line().text(" If this is not very close to 1 then A0 in the RESP file is wrong.").end();
  r.a0 = r.a0_exact;
  line()
      .text(" The exact value can be calculated from the poles and zeros and is  A0 = " +
            format_value(r.a0))
      .end();
  empty();
  line().text(" The exact value will be used in the following, and should be entered into the").end();
  line().text(" RESP file to avoid ambiguity; evaluation programs may use one value or the other.").end();
  empty();

  line().text(" If the sensitivity in line B058F04," + format_value(r.sens) +
              " is in fact the sensitivity").end();
  line().text(" measured at the 'frequency of sensitivity',").real(r.fsens).text("Hz, then: ").end();
  line()
      .text(" the gain at the normalization frequency,")
      .real(r.fnorm)
      .text("Hz, is" + format_value(r.sens / r.g_sens))
      .end();
  if (r.velocity_hp)
    line()
        .text(" the asymptotic high-frequency gain of the high-pass section is" +
              format_value(r.sens / r.g_sens * r.hp_factor))
        .end();
  empty();
  line().text(" If the sensitivity in line B058F04 WAS NOT measured at the frequency of sensi-").end();
  line().text(" tivity, then the entry should be changed if the difference is substantial.").end();
  line().text(" What kind of sensitivity is really given the existing RESP file?").end();
  line().text(" the gain at the frequency of Sensitivity ").real(r.fsens).text("Hz  -     answer s").end();
  line().text(" the gain at the Normalization frequency ").real(r.fnorm).text("Hz -       answer n").end();
  if (r.velocity_hp) {
    line().text(" the Asymptotic high-frequency gain of the high-pass section").end();
    line().text(" (the nominal generator constant is usually of this kind) -    answer a").open();
  }

  SensitivityKind kind = SensitivityKind::at_fsens;
  do {
    p.console_print(" ? ", false);
  } while (!parse_sensitivity_answer(p.console_input(), r.velocity_hp, kind));
  r.sens_norm = sensitivity_at_fnorm(r, kind);

  const std::string sens_entry = format_value(r.sens_norm * r.g_sens);
  empty();
  line().text(" The 'sensitivity' in line B058F04 of the RESP file must be set to" + sens_entry).end();
  empty();
  line().text(" This value will be used for the graph and for the file response.lst").end();
  empty();
  line().text(" With the new values,").end();
  line()
      .text(" the gain at the frequency of sensitivity,")
      .real(r.fsens)
      .text("Hz, is" + sens_entry)
      .end();
  line()
      .text(" the gain at the normalization frequency,")
      .real(r.fnorm)
      .text("Hz, is" + format_value(r.sens_norm))
      .end();
  if (r.velocity_hp)
    line()
        .text(" the asymptotic high-frequency gain of the high-pass section is" +
              format_value(r.sens_norm * r.hp_factor))
        .end();
  empty();
  line().text(rule).end();
  line().text("                                SUMMARY").end();
  line()
      .text(" The normalization factor should be " + format_value(r.a0) + " and the sensitivity" +
            sens_entry)
      .end();
  line().text(rule).end();
  empty();
  if (r.displacement_hp) {
    line().text(" In order to convert the response to ground displacement into the response to").end();
    line().text(" ground velocity, the RESP file should be modified as follows:").end();
    line().text(" the input units are m/s (line 'Response in units lookup')").end();
    line().text(" one zero at zero frequency must be cancelled").end();
    line().text(" the normalization factor A0 must be changed to " + format_value(r.a0 * r.w_norm)).end();
    line()
        .text(" the sensitivity must be changed to " +
              format_value(r.sens_norm * r.g_sens / r.w_norm))
        .end();
    line().text(rule).end();
    empty();
  }
  line().text(" If a list of frequencies (one per line) is supplied as file frequencies.lst,").end();
  line().text(" then the response at these frequencies will be stored in file response.lst").end();
  empty();
  p.console_print(" ok?   ", false);
  p.console_input();
  p.clear_window();
}

} // namespace zephran
