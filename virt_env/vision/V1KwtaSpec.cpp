#include "V1KwtaSpec.h"

#include <cmath>
#include <cstring>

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
  outputs.InitVals(0.0f);
  cycle = 0;
  gc_i_mat.SetGeom(3, inputs.dim(2), inputs.dim(3), 4);
  gc_i_mat.InitVals(0.0f);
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
