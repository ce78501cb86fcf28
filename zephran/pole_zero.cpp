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

int count_of(const auto& items) { return static_cast<int>(items.size()); }

void list_roots(platform::Platform& p, const Record& r) {
  const double ff = r.freq_factor;
  const RootGroups& g = r.groups;
  list_group(p, single_zeros, count_of(g.single_zeros), [&](int j) {
    if (print_single(p, " s", g.single_zeros[j - 1], ff) < 0)
      p.console_print(mixed_delay_note, true);
  });
  list_group(p, paired_zeros, count_of(g.zero_pairs),
             [&](int j) { print_pair(p, "", g.zero_pairs[j - 1].re, g.zero_pairs[j - 1].im, ff); });
  list_group(p, single_poles, count_of(g.single_poles),
             [&](int j) { print_single(p, " s1", g.single_poles[j - 1], ff); });
  list_group(p, pole_pairs, count_of(g.pole_pairs), [&](int j) {
    print_pair(p, " ", g.pole_pairs[j - 1].re, g.pole_pairs[j - 1].im, ff);
  });
  p.console_print("", true);
}

[[noreturn]] void stop_unpaired(platform::Platform& p, const Record& r, const Classification& c) {
  const bool zero = c.zero_unpaired;
  const int k = c.index + 1; // the entry of the table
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

std::vector<Root> roots_as_read(const Table& re, const Table& im, int count) {
  std::vector<Root> roots;
  for (int k = 1; k <= count; ++k)
    roots.push_back(Root{re[k], im[k]});
  return roots;
}

} // namespace

std::vector<Root> zeros_as_read(const Record& r) {
  return roots_as_read(r.zero_re, r.zero_im, r.nz);
}

std::vector<Root> poles_as_read(const Record& r) {
  return roots_as_read(r.pole_re, r.pole_im, r.np);
}

Classification classify_roots(Record& r) {
  Classification c = classify_roots(zeros_as_read(r), poles_as_read(r), r.freq_factor);
  r.groups = c.groups;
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
  const HighPassRule rule = high_pass_rule(c);
  r.velocity_hp = rule.velocity;
  if (r.velocity_hp)
    r.hp_w0sq = rule.w0sq;
  r.hp_doubt = high_pass_doubt(c, rule, r.freq_factor, r.fnorm);
  r.displacement_hp = rule.displacement;
}

} // namespace zephran
