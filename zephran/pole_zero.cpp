#include "zephran/pole_zero.h"

#include <cmath>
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

/// The header of a pair listing: " sre" | "+-sim" | "freq" | "per" | "dmp".
void print_pair_header(platform::Platform& p) {
  p.console_print(" sre", false);
  p.console_print_zone();
  p.console_print("+-sim", false);
  p.console_print_zone();
  p.console_print("freq", false);
  p.console_print_zone();
  p.console_print("per", false);
  p.console_print_zone();
  p.console_print("dmp", true);
}

/// The header of a single-root listing: first | empty | "freq" | "per".
void print_single_header(platform::Platform& p, const char* first) {
  p.console_print(first, false);
  p.console_print_zone();
  p.console_print_zone();
  p.console_print("freq", false);
  p.console_print_zone();
  p.console_print("per", true);
}

/// " Zero #", j, ": " as a line.
void print_group_title(platform::Platform& p, const char* title, int j) {
  p.console_print(title, false);
  p.console_print_number(j);
  p.console_print(": ", true);
}

/// The value line of a pair: re | -im | freq | per | dmp (3, 3, 4 decimals).
void print_pair_values(platform::Platform& p, const Record& r, double re, double im) {
  const double m = std::sqrt(re * re + im * im);
  const double freq = m / r.freq_factor;
  const double per = 1 / freq;
  const double dmp = -re / m;
  p.console_print_number(re);
  p.console_print_zone();
  p.console_print_number(-im);
  p.console_print_zone();
  p.console_print_number(platform::round_to_decimals(freq, 3));
  p.console_print_zone();
  p.console_print_number(platform::round_to_decimals(per, 3));
  p.console_print_zone();
  p.console_print_number(platform::round_to_decimals(dmp, 4));
  p.console_print("", true);
}

void list_roots(platform::Platform& p, Record& r) {
  r.origin_zeros = 0;
  if (r.nsz > 0) {
    p.console_print("", true);
    p.console_print(" Single Zeros:", true);
    for (int j = 1; j <= r.nsz; ++j) {
      print_group_title(p, " Zero #", j);
      const double z = r.single_zero_re[j];
      const double freq = -z / r.freq_factor;
      print_single_header(p, " s");
      p.console_print_number(z);
      p.console_print_zone();
      p.console_print_zone();
      p.console_print_number(platform::round_to_decimals(freq, 3));
      if (freq == 0) {
        ++r.origin_zeros;
        p.console_print("", true);
        continue;
      }
      p.console_print_zone();
      p.console_print_number(platform::round_to_decimals(1 / freq, 3));
      p.console_print("", true);
      if (freq < 0)
        p.console_print(" >>>>> system is mixed-delay - is this OK or a typing error?", true);
    }
  }
  if (r.npz > 0) {
    p.console_print(" Paired Zeros:", true);
    for (int j = 1; j <= r.npz; ++j) {
      print_group_title(p, " Pair #", j);
      print_pair_header(p);
      print_pair_values(p, r, r.zero_pair_re[j], r.zero_pair_im[j]);
    }
  }
  if (r.nsp > 0) {
    p.console_print("", true);
    p.console_print(" Single Poles:", true);
    for (int j = 1; j <= r.nsp; ++j) {
      print_group_title(p, " Pole #", j);
      const double s1 = r.single_pole_re[j];
      const double freq = -s1 / r.freq_factor;
      print_single_header(p, " s1");
      p.console_print_number(s1);
      p.console_print_zone();
      p.console_print_zone();
      p.console_print_number(platform::round_to_decimals(freq, 3));
      p.console_print_zone();
      p.console_print_number(platform::round_to_decimals(1 / freq, 3));
      p.console_print("", true);
    }
  }
  if (r.npp > 0) {
    p.console_print("", true);
    p.console_print(" Pole Pairs:", true);
    for (int j = 1; j <= r.npp; ++j) {
      print_group_title(p, " Pair #", j);
      print_pair_header(p);
      p.console_print(" ", false);
      print_pair_values(p, r, r.pole_pair_re[j], r.pole_pair_im[j]);
    }
    p.console_print("", true);
  }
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
                      std::to_string(k - 1) + " = (" +
                      trimmed(re) + ", " + trimmed(im) + ")";
  if (line > 0)
    where += " in line " + std::to_string(line) + " of " + r.resp_path;
  where += " has no conjugate right after it)";
  stop_program(p, {zero ? "A single zero must be real: stop" : "A single pole must be real: STOP",
                   where});
}

} // namespace

Classification classify_roots(Record& r) {
  r.nsz = 0;
  r.npz = 0;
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
      return {false, true, k};
    ++r.nsz;
    r.single_zero_re[r.nsz] = r.zero_re[k];
  }

  r.nsp = 0;
  r.npp = 0;
  double smallest = 1e12;
  bool hp_chosen = false;
  for (int k = 1; k <= r.np; ++k) {
    if (k < r.np && r.pole_re[k + 1] == r.pole_re[k] && r.pole_im[k + 1] == -r.pole_im[k]) {
      ++r.npp;
      const double re = r.pole_re[k + 1];
      const double im = r.pole_im[k + 1];
      r.pole_pair_re[r.npp] = re;
      r.pole_pair_im[r.npp] = im;
      if (re * re + im * im < smallest) {
        smallest = re * re + im * im;
        r.hp_pair = r.npp;
        r.hp_re = re;
        r.hp_im = im;
        hp_chosen = true;
      }
      ++k;
      continue;
    }
    if (r.pole_im[k] != 0)
      return {false, false, k};
    ++r.nsp;
    r.single_pole_re[r.nsp] = r.pole_re[k];
  }
  Classification result;
  result.hp_chosen = hp_chosen;
  return result;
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

  // A pole pair of this file must have been chosen: where every pair lies at
  // 1e12 or beyond, the high-pass values would be those of an earlier file.
  r.velocity_hp = r.origin_zeros == 2 && r.npp >= 1 && c.hp_chosen;
  if (r.velocity_hp) {
    p.console_print(" Pole pair #", false);
    p.console_print_number(r.hp_pair);
    p.console_print("together with the two zeros at zero frequency is assumed", true);
    p.console_print(" to represent the high-pass section of a flat response to velocity.", true);
    r.hp_w0sq = r.hp_re * r.hp_re + r.hp_im * r.hp_im;
  }
  r.displacement_hp = r.origin_zeros == 3 && r.npp >= 1;
  ok_pause(p);
}

} // namespace zephran
