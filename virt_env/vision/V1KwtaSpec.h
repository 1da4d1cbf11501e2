#pragma once
// V1KwtaSpec: k-winners-take-all inhibition of a four-dimensional filter output
// [unit x][unit y][group x][group y]: feed-forward and feed-back inhibition per group
// (filter position) and for the whole layer, and activations settling through a noisy
// x/(x+1) function. Runs on the calling thread; one spec serves one call at a time
// (cycle and max_da describe the last call). Every call settles from zero activation.

#include "taOBase.h"
#include "FunLookup.h"
#include "float_Matrix.h"

// Where a settle may spread its work: the owner's thread pool. RunParts calls fn(ctx, part)
// once for every part 0 .. Parts() - 1 and returns when all are done; RunPartsOf needs only
// parts 0 .. n - 1 (the others may be called and then do nothing). DispatchNs is what one
// run costs beyond its parts' work (0: nothing, and a settle always spreads; otherwise the
// settle times itself against the calling thread).
class V1KwtaSpread {
 public:
  static constexpr int kMaxParts = 64;
  virtual ~V1KwtaSpread() = default;
  virtual int Parts() const = 0;
  virtual void RunParts(void (*fn)(void* ctx, int part), void* ctx) = 0;
  virtual void RunPartsOf(void (*fn)(void* ctx, int part), void* ctx, int) { RunParts(fn, ctx); }
  virtual long long DispatchNs() { return 0; }
};

class V1KwtaSpec : public taOBase {
 public:
  enum InhibMode { OFF = 0, FFFB = 1, KWTA = 2, NOT_LOADED = 3 };

  bool on;
  float gi;        // group-level inhibition
  float lay_gi;    // layer-level inhibition: a group's is the larger of this and its own
  float ff;
  float fb;
  int n_cyc;
  int cycle;
  float act_dt;
  float fb_dt;
  float max_da;
  float max_da_crit;
  float ff0;
  float gain;
  float nvar;
  float g_bar_l;
  float g_bar_e;
  float e_rev_e;
  float e_rev_l;
  float thr;
  InhibMode mode;           // older projects' setting, converted on load
  FunLookup nxx1_fun;
  FunLookup noise_conv;
  float gber_l;
  float e_rev_sub_thr_e;
  float e_rev_sub_thr_i;
  float gbl_e_rev_sub_thr_l;
  float thr_sub_e_rev_i;
  float thr_sub_e_rev_e;

  // the owner's pool for large settles (not saved or copied); null: the calling thread only.
  // The results are the same bits either way.
  V1KwtaSpread* spread = nullptr;

  bool On() const { return on; }
  virtual bool Compute_Inhib(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat);
  virtual bool Compute_Inhib_Extra(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat,
                                   float_Matrix& extra_inh);
  virtual void Compute_FFFB(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat);
  virtual void Compute_Act(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat);
  virtual void Compute_Act_Extra(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat,
                                 float_Matrix& extra_inh);
  virtual void CreateNXX1Fun();
  // script forms of the five above: an error without the matrices, and for the single passes
  // also when the output, inhibition or extra matrix does not fit the input
  bool Compute_Inhib_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat);
  bool Compute_Inhib_Extra_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat,
                                  float_Matrix* extra_inh);
  void Compute_FFFB_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat);
  void Compute_Act_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat);
  void Compute_Act_Extra_Script(float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat,
                                float_Matrix* extra_inh);

  float FFInhib(float netin) const { return netin > ff0 ? (netin - ff0) * ff : 0.0f; }
  float FBInhib(float act) const { return act * fb; }
  float Compute_IThresh(float gc_e) const { return (gc_e * e_rev_sub_thr_e + gbl_e_rev_sub_thr_l) / thr_sub_e_rev_i; }
  float Compute_EThresh(float gc_i) const { return (gc_i * e_rev_sub_thr_i + gbl_e_rev_sub_thr_l) / thr_sub_e_rev_e; }
  float Compute_EqVm(float gc_e, float gc_i) const {
    return (gc_e * e_rev_e + gber_l + gc_i * e_rev_l) / (gc_e + g_bar_l + gc_i);
  }
  float NXX1(float x) const {
    if (x <= nxx1_fun.x_range.min) return 0.0f;
    if (x >= nxx1_fun.x_range.max) { const float g = x * gain; return g / (g + 1.0f); }
    // FunLookup::Eval, inline: the settling calls it for every unit in every cycle
    const int n = nxx1_fun.size;
    if (n == 0) return 0.0f;
    const float p = (x - nxx1_fun.x_range.min) * nxx1_fun.res_inv;
    const float* d = nxx1_fun.el();
    if (!(p > 0.0f)) return d[0];
    const int i = (int)p;
    if (i >= n - 1) return d[n - 1];
    const float f = p - (float)i;
    return d[i] + f * (d[i + 1] - d[i]);
  }
  float Compute_ActFmVm_nxx1(float val, float thr_val) const { return NXX1(val - thr_val); }
  float Compute_ActFmIn(float gc_e, float gc_i) const { return NXX1(gc_e - Compute_EThresh(gc_i)); }

  void UpdateAfterEdit_impl() override;
  TA_SIMPLE_BASEFUNS(V1KwtaSpec, taOBase);
 private:
  void UpdateDerived_();
  bool Settle_(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat, float_Matrix* extra);
  // the matrices of a single pass called from a script fit each other (reported when not)
  bool PassMatsOk_(const char* fun, float_Matrix* inputs, float_Matrix* outputs, float_Matrix* gc_i_mat,
                   float_Matrix* extra, bool with_extra);
  // the settle over flat arrays of the units that take part; false when it does not apply
  bool SettleFlat_(float_Matrix& inputs, float_Matrix& outputs, float_Matrix& gc_i_mat, float_Matrix* extra);
  // the thread choice of the settle's cycles: each way's time per cycle (a running mean over
  // the cycles that went that way, 0 until one has), and cycles since the other way was tried
  double cyc_ns_[2] = {0.0, 0.0};   // [0] the calling thread, [1] spread
  int since_other_ = 0;
  int other_every_ = 32;            // doubles while the other way keeps losing
  bool last_spread_ = false;        // the way the last choice went
  // the parts the next cycle goes to, out of most (see SettleFlat_)
  int ChooseParts_(int most, long long dispatch_ns);
  void Initialize();
  void Destroy() {}
};
