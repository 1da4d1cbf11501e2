// fit_vowels: works out the tube radii of the English vowels for the phone table. For each
// vowel it runs the synthesizer at the default voice (Female), voiced and steady, measures
// F1-F3 in the output (FormantMeasure), and adjusts the free radii (regions 2 to 8; region 1
// is fixed at 0.8 cm by the synthesizer) by coordinate descent until the measured formants
// match the published averages for adult female speakers:
//   Peterson, G. E. & Barney, H. L. (1952). Control methods used in a study of the vowels.
//     JASA 24, 175-184 (table II, women's averages);
//   Hillenbrand, J., Getty, L. A., Clark, M. J. & Wheeler, K. (1995). Acoustic
//     characteristics of American English vowels. JASA 97, 3099-3111 (women, for /e/, /o/
//     and the neutral vowel, which the first study lacks).
// The error is the sum over F1-F3 of squared log ratios (F1 and F2 weighted twice).
//
//   fit_vowels OUT.tsv      writes: symbol, target F1-F3, measured F1-F3, radius_2 .. radius_8
//
// Its results are committed (tools/speech/vowel_radii.tsv); the build does not run it.

#include "FormantMeasure.h"
#include "VocalTract.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Vowel {
  const char* symbol;
  const char* as_in;
  double f[3];
};

// women's averages (Hz)
const Vowel kVowels[] = {
    {"ee", "beat", {310, 2790, 3310}},    {"i", "bit", {430, 2480, 3070}},   {"e", "bet", {610, 2330, 2990}},
    {"a", "bat", {860, 2050, 2850}},      {"ah", "but", {760, 1400, 2780}},  {"aa", "father", {850, 1220, 2810}},
    {"aw", "bought", {590, 920, 2710}},   {"u", "book", {470, 1160, 2680}},  {"uu", "boot", {370, 950, 2670}},
    {"er", "bird", {500, 1640, 1960}},    {"uh", "about", {500, 1500, 2600}}, {"o", "boat", {555, 1035, 2828}},
};

std::vector<double> MeasureRadii(const float r[7]) {
  VocalTract vt;
  vt.cur_ctrl.glot_pitch = -8;   // about 165 Hz: low enough for the predictor
  vt.cur_ctrl.glot_vol = 60;
  for (int i = 0; i < 7; ++i) vt.cur_ctrl.ParamVal(VocalTractCtrl::R2 + i) = r[i];
  vt.InitSynth();
  for (int i = 0; i < 36; ++i) vt.Synthesize();
  const auto& o = vt.OutputData();
  if (o.size() < 30000) return {};
  return FormantMeasure::Measure(o, 44100, 18000, 8192);
}

double Error(const std::vector<double>& f, const double* t) {
  if (f.size() < 3) return 1e9;
  double e = 0;
  const double w[3] = {2, 2, 1};
  for (int k = 0; k < 3; ++k) {
    const double d = std::log(f[k] / t[k]);
    e += w[k] * d * d;
  }
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: fit_vowels OUT.tsv\n";
    return 2;
  }
  std::ofstream out(argv[1]);
  out << "# vowel radii fitted by tools/speech/fit_vowels.cpp at the Female voice\n"
         "# symbol\tas_in\tF1_target\tF2_target\tF3_target\tF1\tF2\tF3\tradius_2\tradius_3\tradius_4\t"
         "radius_5\tradius_6\tradius_7\tradius_8\n";
  for (const Vowel& v : kVowels) {
    float r[7] = {0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
    double best = Error(MeasureRadii(r), v.f);
    for (float step : {0.4f, 0.2f, 0.1f, 0.05f}) {
      for (int round = 0; round < 6; ++round) {
        bool moved = false;
        for (int i = 0; i < 7; ++i) {
          for (float dir : {1.0f, -1.0f}) {
            float t[7];
            std::copy(r, r + 7, t);
            t[i] = std::min(3.0f, std::max(0.1f, r[i] + dir * step));
            const double e = Error(MeasureRadii(t), v.f);
            if (e < best) {
              best = e;
              std::copy(t, t + 7, r);
              moved = true;
            }
          }
        }
        if (!moved) break;
      }
    }
    const auto f = MeasureRadii(r);
    out << v.symbol << "\t" << v.as_in;
    for (double t : v.f) out << "\t" << t;
    for (int k = 0; k < 3; ++k) out << "\t" << (k < (int)f.size() ? std::lround(f[k]) : 0);
    for (float x : r) {
      char b[16];
      std::snprintf(b, sizeof b, "%.2f", x);
      out << "\t" << b;
    }
    out << "\n";
    std::cout << v.symbol << ": error " << best << "\n";
  }
  return 0;
}
