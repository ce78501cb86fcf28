#include "zephran/pole_zero.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

#include "platform/console.h"
#include "zephran/stop.h"

namespace zephran {

namespace {

/// A pole pair is a high-pass candidate only below this squared magnitude.
constexpr double high_pass_limit = 1e12;

/// Reads one typed line after " ok?   " (the text is not used).
void ok_pause(platform::Platform& p) {
  p.console_print("", true);
  p.console_print(" ok?   ", false);
  p.console_input();
}

/// Items in consecutive print zones and a line end; an empty item leaves
/// its zone empty.
void print_in_zones(platform::Platform& p, std::initializer_list<const char*> items) {
  std::size_t i = 0;
  for (const char* item : items) {
    const bool last = ++i == items.size();
    if (i > 1)
      p.console_print_zone();
    if (last)
      p.console_print(item, true);
    else if (*item != '\0')
      p.console_print(item, false);
  }
}

/// How one of the four groups of roots is listed.
struct GroupLayout {
  const char* heading;    ///< " Single Zeros:"
  bool blank_before;      ///< an empty line before the heading
  const char* item_title; ///< " Zero #", followed by the number and ": "
  bool blank_after;       ///< an empty line after the last item
};
const GroupLayout single_zeros = {" Single Zeros:", true, " Zero #", false};
const GroupLayout paired_zeros = {" Paired Zeros:", false, " Pair #", false};
const GroupLayout single_poles = {" Single Poles:", true, " Pole #", false};
const GroupLayout pole_pairs = {" Pole Pairs:", true, " Pair #", true};

const char* const mixed_delay_note = " >>>>> system is mixed-delay - is this OK or a typing error?";

void list_group(platform::Platform& p, const GroupLayout& layout, int count,
                const std::function<void(int)>& print_item) {
  if (count == 0)
    return;
  if (layout.blank_before)
    p.console_print("", true);
  p.console_print(layout.heading, true);
  for (int j = 1; j <= count; ++j) {
    p.console_print(layout.item_title, false);
    p.console_print_number(j);
    p.console_print(": ", true);
    print_item(j);
  }
  if (layout.blank_after)
    p.console_print("", true);
}

/// The header and value line of a single root: s | empty | freq | per (3
/// decimals); a root at zero frequency has no period. Returns freq (Hz).
double print_single(platform::Platform& p, const char* first_column, double s, double freq_factor) {
  const double freq = -s / freq_factor;
  print_in_zones(p, {first_column, "", "freq", "per"});
  p.console_print_number(s);
  p.console_print_zone();
  p.console_print_zone();
  p.console_print_number(platform::round_to_decimals(freq, 3));
  if (freq != 0) {
    p.console_print_zone();
    p.console_print_number(platform::round_to_decimals(1 / freq, 3));
  }
  p.console_print("", true);
  return freq;
}

/// |re + i im|: the plain root of the sum of squares wherever that stays in
/// range (the figures the listing has always shown), hypot beyond it.
double magnitude(double re, double im) {
  const double plain = std::sqrt(re * re + im * im);
  if (std::isfinite(plain) && plain >= std::numeric_limits<double>::min())
    return plain;
  return std::hypot(re, im);
}

/// The header and value line of a pair: re | -im | freq | per | dmp (3, 3,
/// 4 decimals), the values after prefix.
void print_pair(platform::Platform& p, const char* prefix, double re, double im,
                double freq_factor) {
  const double m = magnitude(re, im);
  const double freq = m / freq_factor;
  print_in_zones(p, {" sre", "+-sim", "freq", "per", "dmp"});
  if (*prefix != '\0')
    p.console_print(prefix, false);
  p.console_print_number(re);
  p.console_print_zone();
  p.console_print_number(-im);
  for (const auto& [value, decimals] : {std::pair{freq, 3}, {1 / freq, 3}, {-re / m, 4}}) {
    p.console_print_zone();
    p.console_print_number(platform::round_to_decimals(value, decimals));
  }
  p.console_print("", true);
}

void list_roots(platform::Platform& p, const Record& r) {
  const double ff = r.freq_factor;
  list_group(p, single_zeros, r.nsz, [&](int j) {
    if (print_single(p, " s", r.single_zero_re[j], ff) < 0)
      p.console_print(mixed_delay_note, true);
  });
  list_group(p, paired_zeros, r.npz,
             [&](int j) { print_pair(p, "", r.zero_pair_re[j], r.zero_pair_im[j], ff); });
  list_group(p, single_poles, r.nsp,
             [&](int j) { print_single(p, " s1", r.single_pole_re[j], ff); });
  list_group(p, pole_pairs, r.npp,
             [&](int j) { print_pair(p, " ", r.pole_pair_re[j], r.pole_pair_im[j], ff); });
  p.console_print("", true);
}

[[noreturn]] void stop_unpaired(platform::Platform& p, const Record& r, const Classification& c) {
  const bool zero = c.zero_unpaired;
  const int k = c.entry;
  const double re = zero ? r.zero_re[k] : r.pole_re[k];
  const double im = zero ? r.zero_im[k] : r.pole_im[k];
  const int line = zero ? r.zero_line[k] : r.pole_line[k];
  auto trimmed = [](double v) {
    std::string text = platform::decimal_text(v);
    return text.front() == ' ' ? text.substr(1) : text;
  };
  std::string where = " (" + std::string(zero ? "zero" : "pole") + " index " +
                      std::to_string(k - 1) + " = (" + trimmed(re) + ", " + trimmed(im) + ")";
  if (line > 0)
    where += " in line " + std::to_string(line) + " of " + r.resp_path;
  where += " has no conjugate right after it)";
  stop_program(
      p, {zero ? "A single zero must be real: stop" : "A single pole must be real: STOP", where});
}

/// Sorts the zeros; returns the entry of an unpaired complex zero, or 0.
int classify_zeros(Record& r) {
  r.nsz = 0;
  r.npz = 0;
  r.origin_zeros = 0;
  for (int k = 1; k <= r.nz; ++k) {
    if (k < r.nz && r.zero_re[k + 1] == r.zero_re[k] && r.zero_im[k] != 0 &&
        r.zero_im[k + 1] == -r.zero_im[k]) {
      ++r.npz;
      r.zero_pair_re[r.npz] = r.zero_re[k + 1];
      r.zero_pair_im[r.npz] = r.zero_im[k + 1];
      ++k;
      continue;
    }
    if (r.zero_im[k] != 0)
      return k;
    ++r.nsz;
    r.single_zero_re[r.nsz] = r.zero_re[k];
    if (-r.zero_re[k] / r.freq_factor == 0)
      ++r.origin_zeros;
  }
  return 0;
}

/// Sorts the poles into c (entry of an unpaired complex pole, the
/// high-pass pair).
void classify_poles(Record& r, Classification& c) {
  r.nsp = 0;
  r.npp = 0;
  double smallest = high_pass_limit;
  for (int k = 1; k <= r.np; ++k) {
    if (k < r.np && r.pole_re[k + 1] == r.pole_re[k] && r.pole_im[k + 1] == -r.pole_im[k]) {
      ++r.npp;
      const double re = r.pole_re[k + 1];
      const double im = r.pole_im[k + 1];
      r.pole_pair_re[r.npp] = re;
      r.pole_pair_im[r.npp] = im;
      if (re * re + im * im < smallest) {
        smallest = re * re + im * im;
        c.high_pass = HighPassPair{r.npp, re, im};
      }
      ++k;
      continue;
    }
    if (r.pole_im[k] != 0) {
      c.ok = false;
      c.entry = k;
      return;
    }
    ++r.nsp;
    r.single_pole_re[r.nsp] = r.pole_re[k];
  }
}

} // namespace

Classification classify_roots(Record& r) {
  Classification c;
  if (const int unpaired = classify_zeros(r); unpaired > 0)
    return {false, true, unpaired, std::nullopt};
  classify_poles(r, c);
  if (c.ok && c.high_pass) {
    r.hp_pair = c.high_pass->pair;
    r.hp_re = c.high_pass->re;
    r.hp_im = c.high_pass->im;
  }
  return c;
}

void interpret_poles_and_zeros(platform::Platform& p, Record& r) {
  const Classification c = classify_roots(r);
  if (!c.ok)
    stop_unpaired(p, r, c);

  ok_pause(p);
  p.clear_window();
  p.console_print("", true);
  p.console_print(" Interpreting RESP-file: " + r.resp_path, true);
  p.console_print(" ====================================", true);

  list_roots(p, r);

  apply_high_pass_rule(r, c);
  if (r.velocity_hp) {
    p.console_print(" Pole pair #", false);
    p.console_print_number(r.hp_pair);
    p.console_print("together with the two zeros at zero frequency is assumed", true);
    p.console_print(" to represent the high-pass section of a flat response to velocity.", true);
  }
  ok_pause(p);
}

void apply_high_pass_rule(Record& r, const Classification& c) {
  r.velocity_hp = r.origin_zeros == 2 && c.high_pass.has_value();
  if (r.velocity_hp)
    r.hp_w0sq = r.hp_re * r.hp_re + r.hp_im * r.hp_im;
  r.displacement_hp = r.origin_zeros == 3 && r.npp >= 1;
}

} // namespace zephran
