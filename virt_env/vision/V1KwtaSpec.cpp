#include "V1KwtaSpec.h"

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

TA_TYPE_REG(V1KwtaSpec, taOBase,
            "k-winners-take-all dynamics for v1 image processing stages -- based on Leabra dynamics with asymptotic "
            "activation settling, using the gelin version of the NXX1 activation function -- see Leabra docs for more "
            "info on various parameters (LeabraUnitSpec, LeabraLayerSpec)",
            "STEM_BASE INLINE CAT_Image") {
  reg.Enum<V1KwtaSpec::InhibMode>("InhibMode", {{"OFF", 0, "no inhibition"},
                                                {"FFFB", 1, "feed-forward and feed-back inhibition"},
                                                {"KWTA", 2, "kwta"},
                                                {"NOT_LOADED", 3, "indication that this value was not loaded"}});
  reg.Member(&V1KwtaSpec::on, "on", "",
             "turn on the inhibitory competition (feed-forward and feed-back functions of net input and activation)");
  reg.Member(&V1KwtaSpec::gi, "gi", "CONDSHOW_ON_on DEF_1.5:2", "overall inhibition at the unit-group level");
  reg.Member(&V1KwtaSpec::lay_gi, "lay_gi", "CONDSHOW_ON_on DEF_1:2", "overall inhibition for the whole layer");
  reg.Member(&V1KwtaSpec::ff, "ff", "HIDDEN NO_SAVE", "feed-forward contribution");
  reg.Member(&V1KwtaSpec::fb, "fb", "HIDDEN NO_SAVE", "feed-back contribution");
  reg.Member(&V1KwtaSpec::n_cyc, "n_cyc", "HIDDEN NO_SAVE", "maximum settling cycles");
  reg.Member(&V1KwtaSpec::cycle, "cycle", "HIDDEN NO_SAVE", "current settling cycle");
  reg.Member(&V1KwtaSpec::act_dt, "act_dt", "HIDDEN NO_SAVE", "time constant for integrating activations");
  reg.Member(&V1KwtaSpec::fb_dt, "fb_dt", "HIDDEN NO_SAVE", "time constant for integrating the feed-back value");
  reg.Member(&V1KwtaSpec::max_da, "max_da", "HIDDEN NO_SAVE", "largest activation change of the last pass");
  reg.Member(&V1KwtaSpec::max_da_crit, "max_da_crit", "HIDDEN NO_SAVE", "stop settling once max_da falls below this");
  reg.Member(&V1KwtaSpec::ff0, "ff0", "HIDDEN NO_SAVE", "feed-forward zero point in average net input");
  reg.Member(&V1KwtaSpec::gain, "gain", "CONDSHOW_ON_on DEF_20;40;80", "gain of the NXX1 activation function");
  reg.Member(&V1KwtaSpec::nvar, "nvar", "CONDSHOW_ON_on", "noise width with which x/(x+1) is convolved");
  reg.Member(&V1KwtaSpec::g_bar_l, "g_bar_l", "CONDSHOW_ON_on DEF_0.1;0.3", "leak conductance");
  reg.Member(&V1KwtaSpec::g_bar_e, "g_bar_e", "HIDDEN NO_SAVE", "excitatory conductance multiplier");
  reg.Member(&V1KwtaSpec::e_rev_e, "e_rev_e", "HIDDEN NO_SAVE", "excitatory reversal potential");
  reg.Member(&V1KwtaSpec::e_rev_l, "e_rev_l", "HIDDEN NO_SAVE", "leak (and inhibitory) reversal potential");
  reg.Member(&V1KwtaSpec::thr, "thr", "HIDDEN NO_SAVE", "firing threshold");
  reg.Member(&V1KwtaSpec::mode, "mode", "OBSOLETE NO_SAVE HIDDEN", "mode setting of older projects");
  reg.Member(&V1KwtaSpec::nxx1_fun, "nxx1_fun", "HIDDEN NO_SAVE NO_INHERIT", "convolved x/(x+1) function");
  reg.Member(&V1KwtaSpec::noise_conv, "noise_conv", "HIDDEN NO_SAVE NO_INHERIT", "Gaussian kernel of the convolution");
  reg.Member(&V1KwtaSpec::gber_l, "gber_l", "READ_ONLY NO_SAVE", "g_bar_l * e_rev_l");
  reg.Member(&V1KwtaSpec::e_rev_sub_thr_e, "e_rev_sub_thr_e", "READ_ONLY NO_SAVE HIDDEN", "");
  reg.Member(&V1KwtaSpec::e_rev_sub_thr_i, "e_rev_sub_thr_i", "READ_ONLY NO_SAVE HIDDEN", "");
  reg.Member(&V1KwtaSpec::gbl_e_rev_sub_thr_l, "gbl_e_rev_sub_thr_l", "READ_ONLY NO_SAVE HIDDEN", "");
  reg.Member(&V1KwtaSpec::thr_sub_e_rev_i, "thr_sub_e_rev_i", "READ_ONLY NO_SAVE HIDDEN", "");
  reg.Member(&V1KwtaSpec::thr_sub_e_rev_e, "thr_sub_e_rev_e", "READ_ONLY NO_SAVE HIDDEN", "");
  reg.Method(&V1KwtaSpec::On, "On", "", "is inhibition turned on?");
  reg.Method(&V1KwtaSpec::Compute_IThresh, "Compute_IThresh", "", "inhibition that puts a unit at threshold", {"gc_e"});
  reg.Method(&V1KwtaSpec::Compute_EThresh, "Compute_EThresh", "", "excitation that puts a unit at threshold", {"gc_i"});
  reg.Method(&V1KwtaSpec::CreateNXX1Fun, "CreateNXX1Fun", "", "rebuild the noisy x/(x+1) lookup");
  reg.Method(&V1KwtaSpec::Compute_Inhib_Script, "Compute_Inhib", "",
             "main interface: from the raw filter output inputs, compute the settled activations into outputs, with the "
             "inhibition of each group in gc_i_mat", {"inputs", "outputs", "gc_i_mat"});
  reg.Method(&V1KwtaSpec::Compute_Inhib_Extra_Script, "Compute_Inhib_Extra", "",
             "the same with extra inhibition for each unit", {"inputs", "outputs", "gc_i_mat", "extra_inh"});
  reg.Method(&V1KwtaSpec::Compute_FFFB_Script, "Compute_FFFB", "",
             "one computation of the feed-forward and feed-back inhibitory conductances", {"inputs", "outputs", "gc_i_mat"});
  reg.Method(&V1KwtaSpec::Compute_Act_Script, "Compute_Act", "", "one activation pass",
             {"inputs", "outputs", "gc_i_mat"});
  reg.Method(&V1KwtaSpec::Compute_Act_Extra_Script, "Compute_Act_Extra", "", "one activation pass with extra inhibition",
             {"inputs", "outputs", "gc_i_mat", "extra_inh"});
  reg.Method(&V1KwtaSpec::FFInhib, "FFInhib", "", "feed-forward inhibition from the average net input", {"netin"});
  reg.Method(&V1KwtaSpec::FBInhib, "FBInhib", "", "feed-back inhibition from the average activation", {"act"});
  reg.Method(&V1KwtaSpec::Compute_EqVm, "Compute_EqVm", "", "equilibrium membrane potential of the conductances",
             {"gc_e", "gc_i"});
  reg.Method(&V1KwtaSpec::Compute_ActFmVm_nxx1, "Compute_ActFmVm_nxx1", "",
             "noisy x/(x+1) activation of a value above its threshold", {"val", "thr_val"});
  reg.Method(&V1KwtaSpec::Compute_ActFmIn, "Compute_ActFmIn", "",
             "activation from the excitatory and inhibitory conductances", {"gc_e", "gc_i"});
}

void V1KwtaSpec::Initialize() {
  on = true;
  gi = 2.0f;
  lay_gi = 1.5f;
  ff = 1.0f;
  fb = 0.5f;
  n_cyc = 20;
  cycle = 0;
  act_dt = 0.3f;
  fb_dt = 0.7f;
  max_da = 0.0f;
  max_da_crit = 0.005f;
  ff0 = 0.1f;
  gain = 80.0f;
  nvar = 0.01f;
  g_bar_l = 0.1f;
  g_bar_e = 0.5f;
  e_rev_e = 1.0f;
  e_rev_l = 0.3f;
  thr = 0.5f;
  mode = NOT_LOADED;
  nxx1_fun.x_range.Set(-0.03f, 1.0f);
  nxx1_fun.res = 0.001f;
  noise_conv.x_range.Set(-0.05f, 0.05f);
  noise_conv.res = 0.001f;
  UpdateDerived_();
  CreateNXX1Fun();
}

void V1KwtaSpec::UpdateDerived_() {
  g_bar_e = 0.5f;
  e_rev_e = 1.0f;
  e_rev_l = 0.3f;
  thr = 0.5f;
  gber_l = g_bar_l * e_rev_l;
  e_rev_sub_thr_e = e_rev_e - thr;
  e_rev_sub_thr_i = e_rev_l - thr;
  gbl_e_rev_sub_thr_l = g_bar_l * (e_rev_l - thr);
  thr_sub_e_rev_i = thr - e_rev_l;
  thr_sub_e_rev_e = thr - e_rev_e;
}

void V1KwtaSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  if (mode != NOT_LOADED) {
    on = mode != OFF;
    mode = NOT_LOADED;
  }
  UpdateDerived_();
  CreateNXX1Fun();
}

void V1KwtaSpec::CreateNXX1Fun() {
  nxx1_fun.x_range.max = 1.0f;
  nxx1_fun.res = 0.001f;
  nxx1_fun.UpdateAfterEdit_NoGui();
  float ns_rng = 3.0f * nvar;
  if (ns_rng < nxx1_fun.res) ns_rng = nxx1_fun.res;
  nxx1_fun.x_range.min = -ns_rng;
  nxx1_fun.x_range.UpdateAfterEdit_NoGui();
  noise_conv.x_range.Set(-ns_rng, ns_rng);
  noise_conv.res = nxx1_fun.res;
  noise_conv.UpdateAfterEdit_NoGui();
  noise_conv.AllocForRange();
  const float var = std::max(nvar, 1e-6f);
  double tot = 0.0;
  for (int i = 0; i < noise_conv.size; ++i) {
    const float x = noise_conv.Xval(i);
    noise_conv.FastEl(i) = std::exp(-(x * x) / (var * var));
    tot += noise_conv.FastEl(i);
  }
  for (int i = 0; i < noise_conv.size; ++i) noise_conv.FastEl(i) = (float)(noise_conv.FastEl(i) / tot);
  FunLookup fun;
  fun.x_range.Set(noise_conv.x_range.min + nxx1_fun.x_range.min, noise_conv.x_range.max + nxx1_fun.x_range.max);
  fun.res = nxx1_fun.res;
  fun.UpdateAfterEdit_NoGui();
  fun.AllocForRange();
  for (int i = 0; i < fun.size; ++i) {
    const float x = fun.Xval(i);
    fun.FastEl(i) = x > 0.0f ? (x * gain) / (x * gain + 1.0f) : 0.0f;
  }
  nxx1_fun.Convolve(fun, noise_conv);
}

namespace {
bool FourD(V1KwtaSpec* s, float_Matrix& in) {
  return !s->TestError(in.dims() != 4, "Compute_Kwta", "input matrix must have 4 dimensions: gp x,y, outer (image) x,y");
}
}  // namespace

bool V1KwtaSpec::Settle_(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat, float_Matrix* extra) {
  if (!FourD(this, inputs)) return false;
  if (!on) return false;
  if (TestError(outputs.geom != inputs.geom, "Compute_Kwta", "output matrix must have the shape of the input",
                inputs.geom.ToString(), "-- has", outputs.geom.ToString()))
    return false;
  if (extra && TestError(extra->geom != inputs.geom, "Compute_Kwta",
                         "extra inhibition matrix must have the shape of the input"))
    return false;
  cycle = 0;
  gc_i_mat.SetGeom(3, inputs.dim(2), inputs.dim(3), 4);
  gc_i_mat.InitVals(0.0f);
  // the flat settle writes every output itself
  if (SettleFlat_(inputs, outputs, gc_i_mat, extra)) return true;
  // the flat settle declined (or found a case it does not cover): the plain passes, from zero
  outputs.InitVals(0.0f);
  gc_i_mat.InitVals(0.0f);
  cycle = 0;
  for (int i = 0; i < n_cyc; ++i) {
    Compute_FFFB(inputs, outputs, gc_i_mat);
    if (extra) Compute_Act_Extra(inputs, outputs, gc_i_mat, *extra);
    else Compute_Act(inputs, outputs, gc_i_mat);
    ++cycle;
    if (max_da < max_da_crit) break;
  }
  return true;
}

bool V1KwtaSpec::Compute_Inhib(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat) {
  return Settle_(inputs, outputs, gc_i_mat, nullptr);
}

bool V1KwtaSpec::Compute_Inhib_Extra(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat,
                                     float_Matrix& extra_inh) {
  return Settle_(inputs, outputs, gc_i_mat, &extra_inh);
}

bool V1KwtaSpec::Compute_Inhib_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat) {
  if (TestError(!inputs || !outputs || !gc_i_mat, "Compute_Inhib", "needs the input, output and inhibition matrices"))
    return false;
  return Compute_Inhib(*inputs, *outputs, *gc_i_mat);
}

bool V1KwtaSpec::Compute_Inhib_Extra_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat,
                                            float_Matrix* extra_inh) {
  if (TestError(!inputs || !outputs || !gc_i_mat || !extra_inh, "Compute_Inhib_Extra",
                "needs the input, output, inhibition and extra inhibition matrices"))
    return false;
  return Compute_Inhib_Extra(*inputs, *outputs, *gc_i_mat, *extra_inh);
}

// a single pass indexes the matrices by the input's shape without checking them, so a script
// gets them checked here: the output (and extra) as the input, the inhibition [gx][gy][4]
bool V1KwtaSpec::PassMatsOk_(const char* fun, float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat,
                             float_Matrix* extra, bool with_extra) {
  if (TestError(!inputs || !outputs || !gc_i_mat || (with_extra && !extra), fun, "needs the input, output",
                with_extra ? "inhibition and extra inhibition matrices" : "and inhibition matrices"))
    return false;
  if (!FourD(this, *inputs)) return false;
  if (TestError(outputs->geom != inputs->geom, fun, "output matrix must have the shape of the input",
                inputs->geom.ToString(), "-- has", outputs->geom.ToString()))
    return false;
  if (TestError(with_extra && extra->geom != inputs->geom, fun,
                "extra inhibition matrix must have the shape of the input"))
    return false;
  const bool gci_ok = gc_i_mat->dims() == 3 && gc_i_mat->dim(0) == inputs->dim(2) &&
                      gc_i_mat->dim(1) == inputs->dim(3) && gc_i_mat->dim(2) == 4;
  return !TestError(!gci_ok, fun, "inhibition matrix must have the shape gp x, gp y, 4 -- has",
                    gc_i_mat->geom.ToString(), "(Compute_Inhib shapes it)");
}

void V1KwtaSpec::Compute_FFFB_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat) {
  if (PassMatsOk_("Compute_FFFB", inputs, outputs, gc_i_mat, nullptr, false)) Compute_FFFB(*inputs, *outputs, *gc_i_mat);
}

void V1KwtaSpec::Compute_Act_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat) {
  if (PassMatsOk_("Compute_Act", inputs, outputs, gc_i_mat, nullptr, false)) Compute_Act(*inputs, *outputs, *gc_i_mat);
}

void V1KwtaSpec::Compute_Act_Extra_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat,
                                          float_Matrix* extra_inh) {
  if (PassMatsOk_("Compute_Act_Extra", inputs, outputs, gc_i_mat, extra_inh, true))
    Compute_Act_Extra(*inputs, *outputs, *gc_i_mat, *extra_inh);
}

void V1KwtaSpec::Compute_FFFB(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat) {
  if (inputs.dims() != 4) return;
  const int nu = inputs.dim(0) * inputs.dim(1);
  const int ng = inputs.dim(2) * inputs.dim(3);
  if (nu == 0 || ng == 0) return;
  float* gi_p = gc_i_mat.el;             // plane 0, group g at g
  float* fbi_p = gc_i_mat.el + ng;       // plane 1
  float* net_p = gc_i_mat.el + 2 * ng;   // plane 2
  float* lay_p = gc_i_mat.el + 3 * ng;   // plane 3, element 0
  const float* in = inputs.el;
  const float* act = outputs.el;
  float sum_act = 0.0f, sum_net = 0.0f;
  const float inv_nu = 1.0f / (float)nu;
  // groups are contiguous runs of nu units, group x fastest: the flat group order is y outer, x inner
  for (int g = 0; g < ng; ++g) {
    const float* gin = in + g * nu;
    const float* gact = act + g * nu;
    float avg_net;
    if (cycle == 0) {
      float s = 0.0f;
      for (int u = 0; u < nu; ++u) s += gin[u];
      avg_net = s * inv_nu;
      net_p[g] = avg_net;
    } else {
      avg_net = net_p[g];
    }
    float sa = 0.0f;
    for (int u = 0; u < nu; ++u) sa += gact[u];
    const float avg_act = sa * inv_nu;
    const float ffi = FFInhib(avg_net);
    const float fbi = fb * avg_act;
    fbi_p[g] = fb_dt * fbi + (1.0f - fb_dt) * fbi_p[g];
    gi_p[g] = gi * (ffi + fbi);
    sum_act += avg_act;
    sum_net += avg_net;
  }
  const float lay_net = sum_net / (float)ng, lay_act = sum_act / (float)ng;
  const float lay_ffi = FFInhib(lay_net), lay_fbi = fb * lay_act;
  lay_p[0] = fb_dt * lay_fbi + (1.0f - fb_dt) * lay_p[0];
  const float lay_inhib = lay_gi * (lay_ffi + lay_fbi);
  for (int g = 0; g < ng; ++g) gi_p[g] = std::max(gi_p[g], lay_inhib);
}

namespace {
// One settling pass over every unit, the same arithmetic as NXX1 and Compute_EThresh per unit
// but with the lookup's branches as selects and the spec's values in locals, so the compiler
// vectorises it (gathers for the table on AVX2; no FMA on either build: same bits).
struct ActPassArgs {
  const float* in;
  const float* ex;      // extra inhibition per unit, or null
  const float* gig;     // group inhibition, one per group
  float* act;
  int nu, ng;
  float g_bar_e, gi, ff0, ff, a, b, c;  // EThresh(g) = (g * a + b) / c
  float act_dt, omdt;
  float mn, mx, rinv, gain;
  const float* d;
  int n;
};

typedef float v8f __attribute__((vector_size(32)));
typedef int v8i __attribute__((vector_size(32)));

// lane-wise selects are written out as `mask ? a : b`: a function taking or returning these
// vectors would change its calling convention between the baseline and the AVX2 clone

// Eight units of one group at a time (groups of a multiple of 8 units; the others go unit by
// unit through the same selects), the table read lane by lane.
// clang does not clone function templates per target: it builds the baseline one
#if defined(__clang__)
#define V1_KWTA_CLONES
#else
#define V1_KWTA_CLONES __attribute__((target_clones("avx2", "default")))
#endif
template <bool kExtra>
V1_KWTA_CLONES float ActPass(const ActPassArgs& A) {
  const float* __restrict in = A.in;
  const float* __restrict ex = A.ex;
  float* __restrict act = A.act;
  const float* __restrict d = A.d;
  const int n = A.n, nu = A.nu, ng = A.ng;
  const v8f g_bar_e = A.g_bar_e + v8f{}, gi = A.gi + v8f{}, ff0 = A.ff0 + v8f{}, ff = A.ff + v8f{};
  const v8f a = A.a + v8f{}, b = A.b + v8f{}, c = A.c + v8f{}, act_dt = A.act_dt + v8f{}, omdt = A.omdt + v8f{};
  const v8f mn = A.mn + v8f{}, mx = A.mx + v8f{}, rinv = A.rinv + v8f{}, gain = A.gain + v8f{};
  const v8f zero = v8f{}, one = 1.0f + v8f{}, lastf = (float)(n - 1) + v8f{};
  const v8f dlast = d[n - 1] + v8f{}, d0 = d[0] + v8f{};
  const v8i n1 = (n - 1) + v8i{}, n2 = (n - 2) + v8i{}, absmask = 0x7fffffff + v8i{};
  const int nvec = nu % 8 == 0 ? nu : 0;
  v8f mv = zero;
  float mda = 0.0f;
  for (int g = 0; g < ng; ++g) {
    const float gs = A.gig[g];
    const v8f gg = gs + v8f{};
    const v8f ethg = (gg * a + b) / c;
    const int base = g * nu;
    for (int k = 0; k < nvec; k += 8) {
      const int u = base + k;
      v8f inv, av;
      std::memcpy(&inv, in + u, sizeof inv);
      std::memcpy(&av, act + u, sizeof av);
      v8f eth = ethg;
      if constexpr (kExtra) {
        v8f exv;
        std::memcpy(&exv, ex + u, sizeof exv);
        const v8f fe = (exv > ff0) ? (exv - ff0) * ff : zero;
        const v8f gfe = gi * fe;
        const v8f ginh = (gg < gfe) ? gfe : gg;
        eth = (ginh * a + b) / c;
      }
      const v8f x = inv * g_bar_e - eth;
      const v8f p = (x - mn) * rinv;
      v8f pc = (p > zero) ? p : zero;
      pc = (pc < lastf) ? pc : lastf;
      const v8i i = __builtin_convertvector(pc, v8i);
      const v8i ii = i < n2 ? i : n2;
      const v8f f = p - __builtin_convertvector(i, v8f);
      v8f di, dn;
      for (int l = 0; l < 8; ++l) {
        di[l] = d[ii[l]];
        dn[l] = d[ii[l] + 1];
      }
      v8f r = di + f * (dn - di);
      r = (i >= n1) ? dlast : r;
      r = (p > zero) ? r : d0;
      const v8f gx = x * gain;
      r = (x >= mx) ? gx / (gx + one) : r;
      r = (x <= mn) ? zero : r;
      const v8f da = (v8f)((v8i)(r - av) & absmask);
      mv = (mv < da) ? da : mv;
      const v8f an = act_dt * r + omdt * av;
      std::memcpy(act + u, &an, sizeof an);
    }
    for (int k = nvec; k < nu; ++k) {
      const int u = base + k;
      float eth = ethg[0];
      if constexpr (kExtra) {
        const float fe = ex[u] > A.ff0 ? (ex[u] - A.ff0) * A.ff : 0.0f;
        eth = (std::max(gs, A.gi * fe) * A.a + A.b) / A.c;
      }
      const float x = in[u] * A.g_bar_e - eth;
      const float p = (x - A.mn) * A.rinv;
      float r;
      if (x <= A.mn) r = 0.0f;
      else if (x >= A.mx) { const float gx = x * A.gain; r = gx / (gx + 1.0f); }
      else if (!(p > 0.0f)) r = d[0];
      else {
        const int i = (int)p;
        if (i >= n - 1) r = d[n - 1];
        else r = d[i] + (p - (float)i) * (d[i + 1] - d[i]);
      }
      mda = std::max(mda, std::fabs(r - act[u]));
      act[u] = A.act_dt * r + A.omdt * act[u];
    }
  }
  for (int l = 0; l < 8; ++l) mda = std::max(mda, mv[l]);
  return mda;
}

ActPassArgs PassArgs(const V1KwtaSpec& s, float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat,
                     const float* ex) {
  ActPassArgs A;
  A.in = inputs.el;
  A.ex = ex;
  A.gig = gc_i_mat.el;
  A.act = outputs.el;
  A.nu = inputs.dim(0) * inputs.dim(1);
  A.ng = inputs.dim(2) * inputs.dim(3);
  A.g_bar_e = s.g_bar_e;
  A.gi = s.gi;
  A.ff0 = s.ff0;
  A.ff = s.ff;
  A.a = s.e_rev_sub_thr_i;
  A.b = s.gbl_e_rev_sub_thr_l;
  A.c = s.thr_sub_e_rev_e;
  A.act_dt = s.act_dt;
  A.omdt = 1.0f - s.act_dt;
  A.mn = s.nxx1_fun.x_range.min;
  A.mx = s.nxx1_fun.x_range.max;
  A.rinv = s.nxx1_fun.res_inv;
  A.gain = s.gain;
  A.d = s.nxx1_fun.el();
  A.n = s.nxx1_fun.size;
  return A;
}
}  // namespace

void V1KwtaSpec::Compute_Act(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat) {
  max_da = 0.0f;
  const int nu = inputs.dim(0) * inputs.dim(1), ng = inputs.dim(2) * inputs.dim(3);
  if (nxx1_fun.size >= 2) {
    max_da = ActPass<false>(PassArgs(*this, inputs, outputs, gc_i_mat, nullptr));
    return;
  }
  float* act = outputs.el;
  const float* in = inputs.el;
  float mda = 0.0f;
  for (int g = 0; g < ng; ++g) {
    const float eth = Compute_EThresh(gc_i_mat.el[g]);
    for (int u = g * nu; u < (g + 1) * nu; ++u) {
      const float nw = NXX1(in[u] * g_bar_e - eth);
      mda = std::max(mda, std::fabs(nw - act[u]));
      act[u] = act_dt * nw + (1.0f - act_dt) * act[u];
    }
  }
  max_da = mda;
}

void V1KwtaSpec::Compute_Act_Extra(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat,
                                   float_Matrix& extra_inh) {
  max_da = 0.0f;
  const int nu = inputs.dim(0) * inputs.dim(1), ng = inputs.dim(2) * inputs.dim(3);
  if (nxx1_fun.size >= 2) {
    max_da = ActPass<true>(PassArgs(*this, inputs, outputs, gc_i_mat, extra_inh.el));
    return;
  }
  float* act = outputs.el;
  const float* in = inputs.el;
  const float* ex = extra_inh.el;
  float mda = 0.0f;
  for (int g = 0; g < ng; ++g) {
    const float gig = gc_i_mat.el[g];
    for (int u = g * nu; u < (g + 1) * nu; ++u) {
      const float ginh = std::max(gig, gi * FFInhib(ex[u]));
      const float nw = NXX1(in[u] * g_bar_e - Compute_EThresh(ginh));
      mda = std::max(mda, std::fabs(nw - act[u]));
      act[u] = act_dt * nw + (1.0f - act_dt) * act[u];
    }
  }
  max_da = mda;
}

// ---- the flat settle
//
// The same arithmetic as Compute_FFFB then Compute_Act per cycle, over flat arrays, with two
// exact shortcuts:
// - A unit whose activation is 0 and whose g is at or below the lookup's lower end stays at 0
//   (NXX1 gives 0, and 0 * act_dt + 0 * (1 - act_dt) is 0). A group's inhibition never falls
//   below its first-cycle value while every group average is at least 0 and the layer's
//   inhibition at least its first value (both checked every cycle: the settle starts again
//   through the plain passes otherwise), and with thresholds that rise with inhibition
//   (checked on the parameters) no unit's g rises above its first-cycle value. So a unit at
//   or below the lower end in the first cycle stays at 0 for the whole settle and is never
//   visited. Its 0 adds nothing to its group's sum (a sum that starts at +0 never becomes -0).
// - With extra inhibition the unit's g is in * g_bar_e - EThresh(max(group, gi * FFInhib(extra))),
//   which with rising thresholds is the smaller of the group's and the extra's own g; the
//   latter is the same in every cycle and computed once.
// The units that take part are laid out group-parallel: a block of 8 groups is one vector of
// group values, and its k-th vector of units holds the k-th taking part unit of each of the 8
// groups (units in their order within a group, so each group's sum adds them in the plain
// order). Groups run in order, so the layer sums add the groups in the plain order too.
// Blocks are packed within fixed chunks of kChunk blocks, each chunk in its own stretch of
// the lane arrays, so the layout is the same for any number of threads and a part (a run of
// whole chunks) lays out its own.
namespace {

constexpr int kChunk = 256;   // blocks of 8 groups a chunk

struct FlatWork {
  std::vector<float> ge, xfe, act;        // per lane: in * g_bar_e, the extra's own g, activation
  std::vector<int> uidx;                  // per lane: the unit, or -1 for a lane no unit uses
  std::vector<int> vb, ve;                // per block of 8 groups: its vectors [vb, ve)
  std::vector<float> ffi, aa, ab, p1;     // per group, padded to 8 (aa, ab: averages in and out)
  std::vector<unsigned char> take;        // per group of 8 units: which took part (a bit a unit)
  std::vector<float> slope;               // the lookup's d[i + 1] - d[i]
  std::vector<double> pairs;              // storage of the (d[i], slope[i]) pairs
};
thread_local FlatWork fw;

struct FlatArgs {
  float fb, fb_dt, omfb, gi, a, b, c, g_bar_e, act_dt, omdt, mn, mx, rinv, gain, inv_nu;
  const float* d;
  const float* slope;   // d[i + 1] - d[i], the bits the interpolation computes
  const float* pairs;   // d[i], slope[i] side by side, 8-byte aligned
  int n;
};

// one cycle over blocks [b0, b1): the group inhibition from the last cycle's group averages
// (aa), then the units. Returns the largest activation change; the new group averages go to
// ab and, with sum_act, are added to it in group order; fail is set when a group average is
// negative (its inhibition could then fall below the first cycle's).
// Written once for AVX2 (the table read by gathers, the division past the table's end only
// when a lane needs it) and once for any processor (lane by lane): the same values either way.
#define V1_KWTA_FLAT_CYCLE(NAME, TARGET, LOOKUP, ANY)                                                     \
  template <bool extra>                                                                                    \
  TARGET float NAME(const FlatArgs& A, float lay_inh, int b0, int b1, int ng, FlatWork& w, float* sum_act, \
                    bool& fail) {                                                                          \
    const v8f fb = A.fb + v8f{}, fb_dt = A.fb_dt + v8f{}, omfb = A.omfb + v8f{}, gi = A.gi + v8f{};        \
    const v8f la = lay_inh + v8f{}, a = A.a + v8f{}, b = A.b + v8f{}, c = A.c + v8f{};                     \
    const v8f act_dt = A.act_dt + v8f{}, omdt = A.omdt + v8f{}, mn = A.mn + v8f{}, mx = A.mx + v8f{};      \
    const v8f rinv = A.rinv + v8f{}, gain = A.gain + v8f{}, inv_nu = A.inv_nu + v8f{};                     \
    const float* __restrict d = A.d;                                                                      \
    const float* __restrict sl = A.slope;                                                                 \
    const double* __restrict pr = (const double*)A.pairs;                                                 \
    (void)d;                                                                                               \
    (void)sl;                                                                                              \
    (void)pr;                                                                                              \
    const int n = A.n;                                                                                     \
    const v8f zero = v8f{}, one = 1.0f + v8f{}, lastf = (float)(n - 1) + v8f{};                            \
    const v8i absmask = 0x7fffffff + v8i{};                                                               \
    v8f mv = zero;                                                                                         \
    v8i bad = v8i{};                                                                                       \
    float sa_sum = sum_act ? *sum_act : 0.0f;                                                              \
    const float* __restrict ge_p = w.ge.data();                                                            \
    const float* __restrict xfe_p = w.xfe.data();                                                          \
    float* __restrict act_p = w.act.data();                                                                \
    const float* __restrict aa_p = w.aa.data();                                                            \
    float* __restrict ab_p = w.ab.data();                                                                  \
    float* __restrict p1_p = w.p1.data();                                                                  \
    const float* __restrict ffi_p = w.ffi.data();                                                          \
    const int* __restrict vb = w.vb.data();                                                                \
    const int* __restrict ve = w.ve.data();                                                                \
    for (int bk = b0; bk < b1; ++bk) {                                                                     \
      const int g8 = bk * 8;                                                                               \
      v8f aa, ffi, p1;                                                                                     \
      std::memcpy(&aa, aa_p + g8, sizeof aa);                                                              \
      std::memcpy(&ffi, ffi_p + g8, sizeof ffi);                                                           \
      std::memcpy(&p1, p1_p + g8, sizeof p1);                                                              \
      const v8f fbi = fb * aa;                                                                             \
      p1 = fb_dt * fbi + omfb * p1;                                                                        \
      const v8f t = gi * (ffi + fbi);                                                                      \
      const v8f gg = (t < la) ? la : t;                                                                    \
      bad |= (aa >= zero) ? v8i{} : (v8i{} - 1);                                                           \
      const v8f eth = (gg * a + b) / c;                                                                    \
      std::memcpy(p1_p + g8, &p1, sizeof p1);                                                              \
      v8f sa = zero;                                                                                       \
      const int v1 = ve[bk];                                                                               \
      for (int v = vb[bk]; v < v1; ++v) {                                                                  \
        const int o = v * 8;                                                                               \
        v8f gev, av;                                                                                       \
        std::memcpy(&gev, ge_p + o, sizeof gev);                                                           \
        std::memcpy(&av, act_p + o, sizeof av);                                                            \
        v8f x = gev - eth;                                                                                 \
        if constexpr (extra) {                                                                             \
          v8f xf;                                                                                          \
          std::memcpy(&xf, xfe_p + o, sizeof xf);                                                          \
          x = (x < xf) ? x : xf;                                                                           \
        }                                                                                                  \
        const v8f p = (x - mn) * rinv;                                                                     \
        v8f pc = (p > zero) ? p : zero;                                                                    \
        pc = (pc < lastf) ? pc : lastf;                                                                    \
        const v8i ii = __builtin_convertvector(pc, v8i);                                                   \
        const v8f f = p - __builtin_convertvector(ii, v8f);                                                \
        v8f di, dd;                                                                                        \
        LOOKUP;                                                                                            \
        /* the table's last entry has slope 0: there this gives d[n - 1], as the lookup does */         \
        v8f r = di + f * dd;                                                                               \
        const v8i past = x >= mx;                                                                          \
        if (ANY(past)) {                                                                                   \
          const v8f gx = x * gain;                                                                         \
          r = past ? gx / (gx + one) : r;                                                                  \
        }                                                                                                  \
        r = (x <= mn) ? zero : r;                                                                          \
        const v8f da = (v8f)((v8i)(r - av) & absmask);                                                    \
        mv = (mv < da) ? da : mv;                                                                          \
        const v8f an = act_dt * r + omdt * av;                                                             \
        std::memcpy(act_p + o, &an, sizeof an);                                                            \
        sa += an;                                                                                          \
      }                                                                                                    \
      const v8f na = sa * inv_nu;                                                                          \
      std::memcpy(ab_p + g8, &na, sizeof na);                                                              \
      if (!sum_act) {                                                                                      \
      } else if (g8 + 8 <= ng) {                                                                           \
        sa_sum += na[0];                                                                                   \
        sa_sum += na[1];                                                                                   \
        sa_sum += na[2];                                                                                   \
        sa_sum += na[3];                                                                                   \
        sa_sum += na[4];                                                                                   \
        sa_sum += na[5];                                                                                   \
        sa_sum += na[6];                                                                                   \
        sa_sum += na[7];                                                                                   \
      } else {                                                                                             \
        for (int j = 0; j < ng - g8; ++j) sa_sum += na[j];                                                 \
      }                                                                                                    \
    }                                                                                                      \
    if (sum_act) *sum_act = sa_sum;                                                                        \
    float mda = 0.0f;                                                                                      \
    for (int l = 0; l < 8; ++l) {                                                                          \
      mda = std::max(mda, mv[l]);                                                                          \
      if (bad[l]) fail = true;                                                                             \
    }                                                                                                      \
    return mda;                                                                                            \
  }

// the interpolation reads d[i] and the slope d[i + 1] - d[i] (precomputed: the same bits)
#define V1_KWTA_LANES                 \
  for (int l = 0; l < 8; ++l) {       \
    di[l] = d[ii[l]];                 \
    dd[l] = sl[ii[l]];                \
  }
inline bool AnyLane(const v8i& m) {
  int o = 0;
  for (int l = 0; l < 8; ++l) o |= m[l];
  return o != 0;
}
V1_KWTA_FLAT_CYCLE(FlatCycleBase, , V1_KWTA_LANES, AnyLane)

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// (d[i], slope[i]) pairs, four lanes a gather, then split into the two vectors
#define V1_KWTA_GATHER                                                                         \
  {                                                                                            \
    const __m256i iv = (__m256i)ii;                                                            \
    const long long* pq = (const long long*)pr;                                                \
    const __m256 q0 = _mm256_castsi256_ps(_mm256_i32gather_epi64(pq, _mm256_castsi256_si128(iv), 8));     \
    const __m256 q1 = _mm256_castsi256_ps(_mm256_i32gather_epi64(pq, _mm256_extracti128_si256(iv, 1), 8)); \
    const __m256 lo = _mm256_shuffle_ps(q0, q1, 0x88), hi = _mm256_shuffle_ps(q0, q1, 0xDD);  \
    di = (v8f)_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(lo), 0xD8));             \
    dd = (v8f)_mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(hi), 0xD8));             \
  }
#define V1_KWTA_ANY(m) (_mm256_movemask_ps((__m256)(m)) != 0)
V1_KWTA_FLAT_CYCLE(FlatCycleAvx2, __attribute__((target("avx2"))), V1_KWTA_GATHER, V1_KWTA_ANY)
#define V1_KWTA_HAVE_AVX2 1
#endif

float FlatCycle(const FlatArgs& A, bool extra, float lay_inh, int b0, int b1, int ng, FlatWork& w, float* sum_act,
                bool& fail) {
#ifdef V1_KWTA_HAVE_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    return extra ? FlatCycleAvx2<true>(A, lay_inh, b0, b1, ng, w, sum_act, fail)
                 : FlatCycleAvx2<false>(A, lay_inh, b0, b1, ng, w, sum_act, fail);
#endif
  return extra ? FlatCycleBase<true>(A, lay_inh, b0, b1, ng, w, sum_act, fail)
               : FlatCycleBase<false>(A, lay_inh, b0, b1, ng, w, sum_act, fail);
}

struct ClassArgs {
  float gi, fb, inv_nu, lay0, a, b, c, g_bar_e, mn, ff0, ff;
};

// the units of groups [g0, g1) that take part in the settle (g above the lookup's lower end
// in the first cycle): group g's list starts at (g - g0) * nu of cu (the unit), cge (its
// in * g_bar_e) and cxf (the extra's own g); cnt[g - g0] is its length
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void ClassifyUnits(const ClassArgs& C, const float* ffi, const float* in, const float* ex, int nu, int g0, int g1,
                   int* cu, float* cge, float* cxf, int* cnt) {
  const float gi = C.gi, fb = C.fb, inv_nu = C.inv_nu, lay0 = C.lay0, a = C.a, b = C.b, c = C.c;
  const float g_bar_e = C.g_bar_e, mn = C.mn, ff0 = C.ff0, ff = C.ff;
  auto FFInhib = [&](float netin) { return netin > ff0 ? (netin - ff0) * ff : 0.0f; };
  for (int g = g0; g < g1; ++g) {
    size_t nc = (size_t)(g - g0) * nu;
    const float t = gi * (ffi[g] + fb * (0.0f * inv_nu));
    const float gg = std::max(t, lay0);
    const float eth = (gg * a + b) / c;
    const size_t c0 = nc;
    int u = 0;
    const size_t gu = (size_t)g * nu;
    if (nu % 8 == 0) {
      const v8f ethv = eth + v8f{}, gbe = g_bar_e + v8f{}, mnv = mn + v8f{}, ff0v = ff0 + v8f{}, ffv = ff + v8f{};
      const v8f giv = gi + v8f{}, av = a + v8f{}, bv = b + v8f{}, cv = c + v8f{}, zero = v8f{};
      for (; u < nu; u += 8) {
        v8f inv;
        std::memcpy(&inv, in + gu + u, sizeof inv);
        const v8f ge = inv * gbe;
        const v8f x = ge - ethv;
        v8f xf = FLT_MAX + v8f{}, xm = x;
        if (ex) {
          v8f e;
          std::memcpy(&e, ex + gu + u, sizeof e);
          const v8f fe = (e > ff0v) ? (e - ff0v) * ffv : zero;
          xf = ge - ((giv * fe) * av + bv) / cv;
          xm = (x < xf) ? x : xf;
        }
        const v8i take = (xm <= mnv) ? v8i{} : (v8i{} + 1);
        for (int l = 0; l < 8; ++l) {
          cu[nc] = (int)(gu + u + l);
          cge[nc] = ge[l];
          cxf[nc] = xf[l];
          nc += take[l];
        }
      }
    }
    for (; u < nu; ++u) {
      const size_t ui = gu + u;
      const float ge = in[ui] * g_bar_e;
      const float x = ge - eth;
      float xf = FLT_MAX, xm = x;
      if (ex) {
        xf = ge - (gi * FFInhib(ex[ui]) * a + b) / c;
        xm = x < xf ? x : xf;
      }
      cu[nc] = (int)ui;
      cge[nc] = ge;
      cxf[nc] = xf;
      nc += !(xm <= mn);
    }
    cnt[g - g0] = (int)(nc - c0);
  }
}

// one call's flat settle, cut into parts of whole chunks; each phase runs on every part (on
// the owner's pool when spread), the calling thread joining them in between
struct FlatJob {
  enum Phase { SCAN, LAYOUT, CYCLE, FINISH };
  FlatWork* w;
  const float* in;
  const float* ex;
  float* out;
  float* gci;
  int nu, ng, nb, nchunks, parts;
  Phase phase;
  ClassArgs C;
  FlatArgs A;
  float lay_inh, last_lay, chain0;
  float mda[V1KwtaSpread::kMaxParts];
  bool fail[V1KwtaSpread::kMaxParts];
  unsigned bad[V1KwtaSpread::kMaxParts];
  // part p's blocks: whole chunks, so any part count gives the same layout
  void Range(int p, int& b0, int& b1) const {
    b0 = std::min(nb, (int)((long long)nchunks * p / parts) * kChunk);
    b1 = std::min(nb, (int)((long long)nchunks * (p + 1) / parts) * kChunk);
  }
};

#ifdef V1_KWTA_HAVE_AVX2
// Groups of exactly 8 units (4 angles by 2 polarities, the simple cells' case): a block is an
// 8 x 8 tile, a group a row. Each row's taking part units are packed to its front by one
// permutation, and the tile transposed gives the block's vectors; the outputs come back the
// same way. The same values as ClassifyUnits and the lane by lane layout.
struct PackTables {
  alignas(32) int pack[256][8];     // the set bits' positions, lowest first
  alignas(32) int expand[256][8];   // each position's rank among the set bits
  PackTables() {
    for (int m = 0; m < 256; ++m) {
      int k = 0;
      for (int u = 0; u < 8; ++u) {
        pack[m][u] = 0;
        expand[m][u] = k;
        if (m >> u & 1) ++k;
      }
      k = 0;
      for (int u = 0; u < 8; ++u)
        if (m >> u & 1) pack[m][k++] = u;
    }
  }
};
const PackTables& Packs() {
  static const PackTables t;
  return t;
}

__attribute__((target("avx2"))) inline void Transpose8(__m256 r[8]) {
  const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
  const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
  const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
  const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
  const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
  const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
  const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
  r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
  r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
  r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
  r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
  r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
  r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
  r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
  r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// block bk's vectors from vector v on; returns how many
__attribute__((target("avx2"))) int LayoutBlock8(FlatJob& J, int bk, int v) {
  FlatWork& w = *J.w;
  const ClassArgs& C = J.C;
  const PackTables& T = Packs();
  const int g0 = bk * 8, ng = J.ng;
  v8f ffi;
  std::memcpy(&ffi, w.ffi.data() + g0, sizeof ffi);
  const v8f t = C.gi * (ffi + C.fb * (0.0f * C.inv_nu));
  const v8f lay0 = C.lay0 + v8f{};
  const v8f gg = (t < lay0) ? lay0 : t;
  const v8f eth = (gg * C.a + C.b) / C.c;
  const v8f gbe = C.g_bar_e + v8f{}, mnv = C.mn + v8f{}, ff0v = C.ff0 + v8f{}, ffv = C.ff + v8f{};
  const v8f giv = C.gi + v8f{}, av = C.a + v8f{}, bv = C.b + v8f{}, cv = C.c + v8f{}, zero = v8f{};
  const v8f pad = -FLT_MAX + v8f{};
  const v8i iota = {0, 1, 2, 3, 4, 5, 6, 7};
  __m256 rge[8], rxf[8];
  int m = 0;
  for (int j = 0; j < 8; ++j) {
    const int g = g0 + j;
    if (g >= ng) {
      rge[j] = (__m256)pad;
      rxf[j] = (__m256)pad;
      continue;
    }
    v8f inv;
    std::memcpy(&inv, J.in + (size_t)g * 8, sizeof inv);
    const v8f ge = inv * gbe;
    const v8f x = ge - eth[j];
    v8f xf = FLT_MAX + v8f{}, xm = x;
    if (J.ex) {
      v8f e;
      std::memcpy(&e, J.ex + (size_t)g * 8, sizeof e);
      const v8f fe = (e > ff0v) ? (e - ff0v) * ffv : zero;
      xf = ge - ((giv * fe) * av + bv) / cv;
      xm = (x < xf) ? x : xf;
    }
    const unsigned take = ~(unsigned)_mm256_movemask_ps((__m256)(v8f)(xm <= mnv)) & 0xffu;
    w.take[g] = (unsigned char)take;
    const int cnt = __builtin_popcount(take);
    m = std::max(m, cnt);
    __m256i idx;
    std::memcpy(&idx, T.pack[take], sizeof idx);
    const v8f pge = (v8f)_mm256_permutevar8x32_ps((__m256)ge, idx);
    const v8f pxf = (v8f)_mm256_permutevar8x32_ps((__m256)xf, idx);
    const v8i valid = iota < cnt;
    rge[j] = (__m256)(valid ? pge : pad);
    rxf[j] = (__m256)(valid ? pxf : pad);
  }
  Transpose8(rge);
  Transpose8(rxf);
  const __m256 z = _mm256_setzero_ps();
  for (int k = 0; k < m; ++k) {
    const size_t o = (size_t)(v + k) * 8;
    _mm256_storeu_ps(w.ge.data() + o, rge[k]);
    _mm256_storeu_ps(w.xfe.data() + o, rxf[k]);
    _mm256_storeu_ps(w.act.data() + o, z);
  }
  return m;
}

// block bk's outputs: every unit of its groups, 0 where it took no part
__attribute__((target("avx2"))) void FinishBlock8(FlatJob& J, int bk) {
  const FlatWork& w = *J.w;
  const PackTables& T = Packs();
  const int g0 = bk * 8, ng = J.ng, v0 = w.vb[bk], m = w.ve[bk] - v0;
  __m256 r[8];
  for (int k = 0; k < 8; ++k) r[k] = k < m ? _mm256_loadu_ps(w.act.data() + (size_t)(v0 + k) * 8) : _mm256_setzero_ps();
  Transpose8(r);
  const v8i iota = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int j = 0; j < 8 && g0 + j < ng; ++j) {
    const unsigned take = w.take[g0 + j];
    __m256i idx;
    std::memcpy(&idx, T.expand[take], sizeof idx);
    const v8i on = ((int)take >> iota) & 1;
    const v8f e = (v8f)_mm256_permutevar8x32_ps(r[j], idx);
    const v8f o = on != 0 ? e : v8f{};
    std::memcpy(J.out + (size_t)(g0 + j) * 8, &o, sizeof o);
  }
}

// block bk's input averages (plane 2) and feed-forward inhibition, its 8 groups summed side
// by side in unit order (the plain sum's bits); non-zero when an input or extra is not finite
__attribute__((target("avx2"))) unsigned ScanBlock8(FlatJob& J, int bk) {
  FlatWork& w = *J.w;
  const int g0 = bk * 8, n = std::min(8, J.ng - g0);
  const v8i expo = 0x7f800000 + v8i{};
  v8i bad = v8i{};
  __m256 r[8];
  for (int j = 0; j < 8; ++j) {
    v8f a = v8f{};
    if (j < n) {
      std::memcpy(&a, J.in + (size_t)(g0 + j) * 8, sizeof a);
      bad |= ((v8i)a & expo) == expo;
      if (J.ex) {
        v8f e;
        std::memcpy(&e, J.ex + (size_t)(g0 + j) * 8, sizeof e);
        bad |= ((v8i)e & expo) == expo;
      }
    }
    r[j] = (__m256)a;
  }
  Transpose8(r);
  v8f sm = v8f{};
  for (int u = 0; u < 8; ++u) sm += (v8f)r[u];
  const v8f avg = sm * J.C.inv_nu;
  const v8f ff0 = J.C.ff0 + v8f{};
  const v8f ffi = (avg > ff0) ? (avg - ff0) * J.C.ff : v8f{};
  std::memcpy(w.ffi.data() + g0, &ffi, sizeof ffi);   // padded groups: 0, as they start
  float* net_p = J.gci + 2 * (size_t)J.ng;
  for (int j = 0; j < n; ++j) net_p[g0 + j] = avg[j];
  return _mm256_movemask_ps((__m256)bad);
}

bool Avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

// groups of 8 units go through the tiles above (no per-lane unit numbers)
bool Tiled8(int nu) {
#ifdef V1_KWTA_HAVE_AVX2
  return nu == 8 && Avx2();
#else
  (void)nu;
  return false;
#endif
}

// lays out blocks [b0, b1) of whole chunks: each block's vectors follow the last one's,
// from its chunk's own stretch on
void LayoutBlocks(FlatJob& J, int b0, int b1) {
  FlatWork& w = *J.w;
  const int nu = J.nu, ng = J.ng;
  thread_local std::vector<int> cu, cnt;
  thread_local std::vector<float> cge, cxf;
  if ((int)cu.size() < 8 * nu) {
    cu.resize(8 * nu);
    cge.resize(8 * nu);
    cxf.resize(8 * nu);
  }
  cnt.resize(8);
  int v = 0;
#ifdef V1_KWTA_HAVE_AVX2
  if (Tiled8(nu)) {
    for (int bk = b0; bk < b1; ++bk) {
      if (bk % kChunk == 0) v = bk * nu;
      const int m = LayoutBlock8(J, bk, v);
      w.vb[bk] = v;
      w.ve[bk] = v + m;
      v += m;
    }
    return;
  }
#endif
  for (int bk = b0; bk < b1; ++bk) {
    if (bk % kChunk == 0) v = bk * nu;
    const int g0 = bk * 8, g1 = std::min(ng, g0 + 8);
    ClassifyUnits(J.C, w.ffi.data(), J.in, J.ex, nu, g0, g1, cu.data(), cge.data(), cxf.data(), cnt.data());
    int m = 0;
    for (int j = 0; j < g1 - g0; ++j) m = std::max(m, cnt[j]);
    w.vb[bk] = v;
    w.ve[bk] = v + m;
    // lanes past a group's own units (and of the groups past the last) stay at 0: their g
    // is far below the lookup
    for (int j = 0; j < 8; ++j) {
      const int k1 = g0 + j < g1 ? cnt[j] : 0;
      size_t lane = (size_t)v * 8 + j;
      for (int k = 0; k < m; ++k, lane += 8) {
        w.act[lane] = 0.0f;
        if (k < k1) {
          const size_t ci = (size_t)j * nu + k;
          w.ge[lane] = cge[ci];
          w.xfe[lane] = cxf[ci];
          w.uidx[lane] = cu[ci];
        } else {
          w.ge[lane] = -FLT_MAX;
          w.xfe[lane] = -FLT_MAX;
          w.uidx[lane] = -1;
        }
      }
    }
    v += m;
  }
}

void FlatJobPart(void* ctx, int p) {
  FlatJob& J = *static_cast<FlatJob*>(ctx);
  if (p < 0 || p >= J.parts) return;
  FlatWork& w = *J.w;
  int b0, b1;
  J.Range(p, b0, b1);
  const int g0 = b0 * 8, g1 = std::min(J.ng, b1 * 8), nu = J.nu, ng = J.ng;
  switch (J.phase) {
    case FlatJob::SCAN: {
      // only finite inputs (an infinity would make NaN of the zero activations' products);
      // the group averages of the input (plane 2)
      unsigned bad = 0;
#ifdef V1_KWTA_HAVE_AVX2
      if (Tiled8(nu)) {
        for (int bk = b0; bk < b1; ++bk) bad |= ScanBlock8(J, bk);
        J.bad[p] = bad;
        break;
      }
#endif
      float* net_p = J.gci + 2 * (size_t)ng;
      const float inv_nu = J.C.inv_nu, ff0 = J.C.ff0, ff = J.C.ff;
      for (int g = g0; g < g1; ++g) {
        const size_t gu = (size_t)g * nu;
        const float* gin = J.in + gu;
        const unsigned* ib = reinterpret_cast<const unsigned*>(gin);
        const unsigned* eb = J.ex ? reinterpret_cast<const unsigned*>(J.ex + gu) : ib;
        float sm = 0.0f;
        for (int u = 0; u < nu; ++u) {
          sm += gin[u];
          bad |= ((ib[u] & 0x7f800000u) == 0x7f800000u) | ((eb[u] & 0x7f800000u) == 0x7f800000u);
        }
        const float avg = sm * inv_nu;
        net_p[g] = avg;
        w.ffi[g] = avg > ff0 ? (avg - ff0) * ff : 0.0f;
      }
      J.bad[p] = bad;
      break;
    }
    case FlatJob::LAYOUT:
      LayoutBlocks(J, b0, b1);
      break;
    case FlatJob::CYCLE: {
      bool fail = false;
      float chain = 0.0f;
      J.mda[p] = FlatCycle(J.A, J.ex != nullptr, J.lay_inh, b0, b1, ng, w, p == 0 ? &chain : nullptr, fail);
      J.fail[p] = fail;
      if (p == 0) J.chain0 = chain;
      break;
    }
    case FlatJob::FINISH: {
      // every unit of the part's groups: 0 unless it took part
      bool done = false;
#ifdef V1_KWTA_HAVE_AVX2
      if (Tiled8(nu)) {
        for (int bk = b0; bk < b1; ++bk) FinishBlock8(J, bk);
        done = true;
      }
#endif
      const int* __restrict ui = w.uidx.data();
      const float* __restrict act = w.act.data();
      float* __restrict out = J.out;
      for (int bk = b0; bk < b1 && !done; ++bk) {
        const size_t u0 = (size_t)bk * 8 * nu, u1 = (size_t)std::min(ng, bk * 8 + 8) * nu;
        std::memset(out + u0, 0, sizeof(float) * (u1 - u0));
        for (size_t l = (size_t)w.vb[bk] * 8; l < (size_t)w.ve[bk] * 8; ++l)
          if (ui[l] >= 0) out[ui[l]] = act[l];
      }
      // the last cycle's group inhibition, from the averages it read (aa)
      const float gi = J.A.gi, fb = J.A.fb;
      for (int g = g0; g < g1; ++g) {
        J.gci[g] = std::max(gi * (w.ffi[g] + fb * w.aa[g]), J.last_lay);
        J.gci[ng + g] = w.p1[g];
      }
      break;
    }
  }
}

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The calling thread first; the pool once a cycle there costs more than a dispatch; then
// the faster of the two running means, the other tried again after 32 cycles, and after
// twice as many each time it loses again, up to 4096 (a loaded machine may turn the choice
// either way, and a split cycle there can wait a whole time slice for a preempted worker).
int V1KwtaSpec::ChooseParts_(int most, long long dispatch_ns) {
  if (cyc_ns_[0] <= 0.0 || cyc_ns_[0] < (double)dispatch_ns) return 1;
  if (cyc_ns_[1] <= 0.0) return most;
  const bool spread_faster = cyc_ns_[1] < cyc_ns_[0];
  if (spread_faster != last_spread_) other_every_ = 32;   // the choice turned
  else if (since_other_ == 0) other_every_ = std::min(2 * other_every_, 4096);
  last_spread_ = spread_faster;
  if (++since_other_ >= other_every_) {
    since_other_ = 0;
    return spread_faster ? 1 : most;
  }
  return spread_faster ? most : 1;
}

bool V1KwtaSpec::SettleFlat_(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat, float_Matrix* extra) {
  const int nu = inputs.dim(0) * inputs.dim(1), ng = inputs.dim(2) * inputs.dim(3);
  if (nu <= 0 || ng <= 0 || nxx1_fun.size < 2 || n_cyc < 1) return false;
  const float a = e_rev_sub_thr_i, b = gbl_e_rev_sub_thr_l, c = thr_sub_e_rev_e;
  // thresholds that rise with inhibition, and a settle step that keeps a 0 at +0
  if (!((c < 0.0f && a <= 0.0f) || (c > 0.0f && a >= 0.0f))) return false;
  const float omdt = 1.0f - act_dt;
  if (!(act_dt >= 0.0f) || !(omdt >= 0.0f) || std::signbit(act_dt) || std::signbit(omdt)) return false;
  if (!(gi >= 0.0f) || !(lay_gi >= 0.0f) || !(fb >= 0.0f)) return false;
  FlatWork& w = fw;
  FlatJob J;
  J.w = &w;
  J.in = inputs.el;
  J.ex = extra ? extra->el : nullptr;
  J.out = outputs.el;
  J.gci = gc_i_mat.el;
  J.nu = nu;
  J.ng = ng;
  J.nb = (ng + 7) / 8;
  J.nchunks = (J.nb + kChunk - 1) / kChunk;
  // The parts a phase may use: one per task of the owner's pool, at most one per chunk. A
  // pool that costs nothing to dispatch (parts run inline) is always used; a real one is
  // timed against the calling thread on the cycles (ChooseParts_). The preparation goes the
  // way the cycles go.
  const int most = std::clamp(std::min(spread ? spread->Parts() : 1, J.nchunks), 1, V1KwtaSpread::kMaxParts);
  const long long dispatch_ns = most > 1 ? spread->DispatchNs() : 0;
  const bool timed = most > 1 && dispatch_ns > 0;
  const int prep_parts = !timed ? most : (cyc_ns_[1] > 0.0 && cyc_ns_[1] < cyc_ns_[0] ? most : 1);
  auto run = [&](FlatJob::Phase ph, int parts) {
    J.phase = ph;
    J.parts = parts;
    if (parts > 1) spread->RunPartsOf(&FlatJobPart, &J, parts);
    else FlatJobPart(&J, 0);
  };
  const int nb = J.nb, ngp = nb * 8;
  const float inv_nu = 1.0f / (float)nu;
  for (auto* v : {&w.ffi, &w.aa, &w.ab, &w.p1}) {
    if ((int)v->size() < ngp) v->resize(ngp);
    std::fill(v->begin(), v->begin() + ngp, 0.0f);
  }
  if ((int)w.take.size() < ngp) w.take.resize(ngp);
  if ((int)w.vb.size() < nb) {
    w.vb.resize(nb);
    w.ve.resize(nb);
  }
  // room for every unit of every chunk (a block has at most nu vectors)
  const size_t lanes = (size_t)nb * nu * 8;
  for (auto* v : {&w.ge, &w.xfe, &w.act})
    if (v->size() < lanes) v->resize(lanes);
  if (!Tiled8(nu) && w.uidx.size() < lanes) w.uidx.resize(lanes);
  J.C = ClassArgs{gi, fb, inv_nu, 0.0f, a, b, c, g_bar_e, nxx1_fun.x_range.min, ff0, ff};
  run(FlatJob::SCAN, prep_parts);
  for (int p = 0; p < prep_parts; ++p)
    if (J.bad[p]) return false;
  // the layer's sum of the group averages, in group order
  const float* net_p = gc_i_mat.el + 2 * ng;
  float sum_net = 0.0f;
  for (int g = 0; g < ng; ++g) sum_net += net_p[g];
  const float lay_net = sum_net / (float)ng;
  const float lay_ffi = FFInhib(lay_net);
  // the first cycle's inhibition (average activation 0) decides which units take part
  const float lay0 = lay_gi * (lay_ffi + fb * (0.0f / (float)ng));
  J.C.lay0 = lay0;
  run(FlatJob::LAYOUT, prep_parts);
  FlatArgs& A = J.A;
  A.fb = fb;
  A.fb_dt = fb_dt;
  A.omfb = 1.0f - fb_dt;
  A.gi = gi;
  A.a = a;
  A.b = b;
  A.c = c;
  A.g_bar_e = g_bar_e;
  A.act_dt = act_dt;
  A.omdt = omdt;
  A.mn = nxx1_fun.x_range.min;
  A.mx = nxx1_fun.x_range.max;
  A.rinv = nxx1_fun.res_inv;
  A.gain = gain;
  A.inv_nu = inv_nu;
  A.d = nxx1_fun.el();
  A.n = nxx1_fun.size;
  if ((int)w.slope.size() < A.n) w.slope.resize(A.n);
  for (int i = 0; i + 1 < A.n; ++i) w.slope[i] = A.d[i + 1] - A.d[i];
  w.slope[A.n - 1] = 0.0f;
  A.slope = w.slope.data();
  if ((int)w.pairs.size() < A.n) w.pairs.resize(A.n);
  float* pf = reinterpret_cast<float*>(w.pairs.data());
  for (int i = 0; i < A.n; ++i) {
    pf[2 * i] = A.d[i];
    pf[2 * i + 1] = A.slope[i];
  }
  A.pairs = pf;
  // any part count gives the same bits
  float lay_p = 0.0f, sum_act = 0.0f;
  J.last_lay = lay0;
  for (int i = 0; i < n_cyc; ++i) {
    if (i > 0) w.aa.swap(w.ab);   // this cycle reads the averages the last one wrote
    const float lay_act = sum_act / (float)ng;
    const float lay_fbi = fb * lay_act;
    lay_p = fb_dt * lay_fbi + (1.0f - fb_dt) * lay_p;
    J.lay_inh = lay_gi * (lay_ffi + lay_fbi);
    // below the first cycle's layer inhibition, units left out might have taken part
    if (!(J.lay_inh >= lay0)) return false;
    const int parts = timed ? ChooseParts_(most, dispatch_ns) : most;
    const long long t0 = timed ? NowNs() : 0;
    run(FlatJob::CYCLE, parts);
    // the layer's sum of the new group averages, in group order: part 0 added its own groups
    sum_act = J.chain0;
    if (parts > 1) {
      int b0, b1;
      J.Range(1, b0, b1);
      for (int g = b0 * 8; g < ng; ++g) sum_act += w.ab[g];
    }
    if (timed) {
      double& m = cyc_ns_[parts > 1];
      const double t = (double)(NowNs() - t0);
      m = m > 0.0 ? 0.75 * m + 0.25 * t : t;
    }
    float mda = 0.0f;
    for (int p = 0; p < J.parts; ++p) {
      if (J.fail[p]) return false;
      mda = std::max(mda, J.mda[p]);
    }
    max_da = mda;
    ++cycle;
    J.last_lay = J.lay_inh;
    if (max_da < max_da_crit) break;
  }
  run(FlatJob::FINISH, prep_parts);
  gc_i_mat.el[3 * ng] = lay_p;
  return true;
}
