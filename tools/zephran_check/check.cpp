#include "tools/zephran_check/check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "zephran/normalization.h"
#include "zephran/pole_zero.h"
#include "zephran/record.h"

namespace zephran_check {
namespace {

using metadata::ChannelEpoch;
using metadata::Stage;
using metadata::StageKind;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string number_text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

std::string percent_text(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%+.3g %%", 100 * v);
  return buffer;
}

void add(ChannelReport& r, Level level, const char* code, std::string text) {
  r.findings.push_back(Finding{level, code, std::move(text)});
}

bool same_units(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool same_frequency(double a, double b) {
  return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

/// The stage's roots in Zephran's tables, entry k+1 for the k-th root.
zephran::Record record_of(const Stage& s) {
  zephran::Record rec;
  rec.nz = static_cast<int>(s.zeros.size());
  rec.np = static_cast<int>(s.poles.size());
  for (std::size_t k = 0; k < s.zeros.size(); ++k) {
    rec.zero_re[k + 1] = s.zeros[k].re;
    rec.zero_im[k + 1] = s.zeros[k].im;
  }
  for (std::size_t k = 0; k < s.poles.size(); ++k) {
    rec.pole_re[k + 1] = s.poles[k].re;
    rec.pole_im[k + 1] = s.poles[k].im;
  }
  rec.unit_flag = s.kind == StageKind::laplace_rad ? "r" : "h";
  rec.freq_factor = s.kind == StageKind::laplace_rad ? zephran::two_pi : 1;
  rec.a0 = std::fabs(s.normalization_factor);
  rec.fnorm = std::fabs(s.normalization_frequency);
  rec.sens = std::fabs(s.has_gain ? s.gain : 1);
  rec.fsens = std::fabs(s.has_gain ? s.gain_frequency : s.normalization_frequency);
  return rec;
}

void check_roots(ChannelReport& r, const Stage& s) {
  for (std::size_t k = 0; k < s.poles.size(); ++k) {
    const metadata::Root& p = s.poles[k];
    if (p.re > 0) {
      add(r, Level::error, "pole-right-half-plane",
          "pole " + std::to_string(k) + " (" + number_text(p.re) + ", " + number_text(p.im) +
              ") lies in the right half plane");
    } else if (p.re == 0) {
      add(r, Level::error, "pole-on-imaginary-axis",
          "pole " + std::to_string(k) + " (0, " + number_text(p.im) +
              ") lies on the imaginary axis");
    }
  }
  for (std::size_t k = 0; k < s.zeros.size(); ++k) {
    if (s.zeros[k].re > 0) {
      add(r, Level::note, "zero-right-half-plane",
          "zero " + std::to_string(k) + " (" + number_text(s.zeros[k].re) + ", " +
              number_text(s.zeros[k].im) + ") lies in the right half plane: mixed delay");
    }
  }
}

void check_sensitivity(ChannelReport& r, const ChannelEpoch& c, const Stage& sensor,
                       double tolerance) {
  const metadata::Sensitivity& sens = c.sensitivity;
  if (!sens.present)
    return;
  if (!sens.input.name.empty() && !sensor.input.name.empty() &&
      !same_units(sens.input.name, sensor.input.name)) {
    add(r, Level::error, "sensitivity-units",
        "the overall sensitivity's input units " + sens.input.name +
            " differ from the sensor stage's " + sensor.input.name);
  }
  const Stage& last = c.stages.back();
  if (!sens.output.name.empty() && !last.output.name.empty() &&
      !same_units(sens.output.name, last.output.name)) {
    add(r, Level::error, "sensitivity-units",
        "the overall sensitivity's output units " + sens.output.name +
            " differ from the last stage's " + last.output.name);
  }
  double product = 1;
  for (const Stage& s : c.stages) {
    if (!s.has_gain || !same_frequency(s.gain_frequency, sens.frequency))
      return;
    product *= s.gain;
  }
  const double d = sens.value / product - 1;
  if (!(std::fabs(d) <= tolerance)) {
    add(r, Level::error, "sensitivity-vs-gains",
        "the overall sensitivity " + number_text(sens.value) + " differs from the product " +
            number_text(product) + " of the stage gains at " + number_text(sens.frequency) +
            " Hz by " + percent_text(d));
  }
}

/// A0, the stage gain and the high-pass pair, from Zephran's tables.
void evaluate(ChannelReport& r, zephran::Record& rec, double tolerance) {
  zephran::compute_normalization(rec);
  r.a0_exact = rec.a0_exact;
  r.a0_deviation = r.a0_stated / r.a0_exact - 1;
  if (!(std::fabs(r.a0_deviation) <= tolerance)) {
    add(r, Level::error, "a0-off",
        "A0 " + number_text(r.a0_stated) + " differs from the exact " + number_text(r.a0_exact) +
            " by " + percent_text(r.a0_deviation));
  }
  if (r.has_gain) {
    r.gain_response = rec.g_sens;
    r.gain_at_fnorm = r.gain / rec.g_sens;
    r.gain_kind = std::fabs(rec.g_sens - 1) <= tolerance ? "both frequencies" : "gain frequency";
  }
  if (rec.velocity_hp) {
    const double m = std::sqrt(rec.hp_w0sq);
    r.has_high_pass = true;
    r.hp_period = rec.freq_factor / m;
    r.hp_damping = -rec.hp_re / m;
    if (r.has_gain)
      r.asymptotic_gain = r.gain_at_fnorm * rec.hp_factor;
  }
}

void check_stage(ChannelReport& r, const ChannelEpoch& c, const Stage& s, double tolerance) {
  r.zeros = static_cast<int>(s.zeros.size());
  r.poles = static_cast<int>(s.poles.size());
  r.a0_stated = s.normalization_factor;
  r.fnorm = s.normalization_frequency;
  r.has_gain = s.has_gain;
  r.gain = s.gain;
  r.gain_frequency = s.gain_frequency;
  check_roots(r, s);
  check_sensitivity(r, c, s, tolerance);
  if (r.zeros > zephran::max_root_count || r.poles > zephran::max_root_count) {
    add(r, Level::error, "too-many-roots",
        "more than " + std::to_string(zephran::max_root_count) + " zeros or poles");
    return;
  }
  zephran::Record rec = record_of(s);
  const zephran::Classification cls = zephran::classify_roots(rec);
  if (!cls.ok) {
    add(r, Level::error, "unpaired-root",
        std::string(cls.zero_unpaired ? "zero " : "pole ") + std::to_string(cls.entry - 1) +
            " is complex without its conjugate next to it");
    return;
  }
  zephran::apply_high_pass_rule(rec, cls);
  if (rec.fnorm == 0 && rec.origin_zeros > 0) {
    add(r, Level::error, "zero-hz-origin-zero",
        "normalization at 0 Hz with a zero at the origin: no A0 can normalize it");
    return;
  }
  evaluate(r, rec, tolerance);
}

} // namespace

bool ChannelReport::has_error() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.level == Level::error; });
}

bool ChannelReport::has_note() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.level == Level::note; });
}

ChannelReport check_channel(const ChannelEpoch& c, const std::string& file, double tolerance) {
  ChannelReport r;
  r.file = file;
  r.id = c.id();
  r.start_date = c.start_date;
  r.end_date = c.end_date;
  r.sensor = c.sensor;
  r.a0_exact = r.a0_deviation = r.gain_response = r.gain_at_fnorm = nan;
  r.hp_period = r.hp_damping = r.asymptotic_gain = nan;
  for (const std::string& fault : c.faults)
    add(r, Level::error, "unreadable-value", fault);
  const Stage* s = c.sensor_stage();
  if (s == nullptr) {
    r.stage_kind = "none";
    add(r, Level::note, "not-laplace", "no response stages: not checked");
    return r;
  }
  r.stage_kind = metadata::stage_kind_name(s->kind);
  if (s->kind != StageKind::laplace_rad && s->kind != StageKind::laplace_hz) {
    add(r, Level::note, "not-laplace",
        "stage " + std::to_string(s->number) + " is " + r.stage_kind +
            ", not Laplace poles and zeros: not checked");
    return r;
  }
  r.checkable = true;
  check_stage(r, c, *s, tolerance);
  return r;
}

} // namespace zephran_check
