// Spike-based XCAL: the per-connection synapse model inside the network's averaging step,
// the learning step on its averages, and the stand-alone simulation graph.

#include "LeabraXCALSpikeConSpec.h"

#include <cmath>
#include <vector>

#include "DataTable.h"
#include "LeabraNetwork.h"
#include "LeabraSendCons.h"
#include "LeabraUnit.h"
#include "LeabraUnitSpec.h"
#include "Random.h"
#include "RecvCons.h"
#include "XCalSRAvgConSpec.h"
#include "taProject.h"

void XCALSpikeSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The calcium constants are stored already divided by ca_norm, and the rates are inverted time
  // constants, so a step can multiply instead of divide. With ca_norm 5, ca_vgcc is 0.26, k_ca
  // 0.06 and ca_nmda 0.1; ca_dt 20 gives a rate of 0.05 and nmda_dt 40 gives 0.025. The three
  // divisors must not be zero. Values typed into the derived fields are overwritten here.
  ca_vgcc = 1.3f / ca_norm;
  k_ca = 0.3f / ca_norm;
  ca_v_nmda = 0.0223f / ca_norm;
  ca_rate = 1.0f / ca_dt;
  ca_nmda = (float)(0.5 / (double)ca_norm);
  nmda_rate = 1.0f / nmda_dt;
}

void LeabraXCALSpikeConSpec::UpdateAfterEdit_impl() {
  inherited::UpdateAfterEdit_impl();
  // The nested spec derives its constants in its own edit hook; without this call a changed
  // ca_norm or time constant could leave them stale.
  xcal_spike.UpdateAfterEdit_NoGui();
}

void LeabraXCALSpikeConSpec::C_Compute_SRAvg_spike(float& sravg_ss, float& sravg_s, float& sravg_m, float& nmda,
                                                   float& ca, float ru_act, float ru_vm_dend, float su_act,
                                                   const LeabraUnitSpec* us) const {
  // Activations become spike flags here: a value above 0.5 counts as a spike and exactly 0.5 does
  // not. The averaging rates come from the unit spec, which is used without a null test, so the
  // caller has to check it.
  xcal_spike.Step(sravg_ss, sravg_s, sravg_m, nmda, ca, su_act > 0.5f, ru_act > 0.5f, ru_vm_dend, us->act_avg.ss_dt,
                  us->act_avg.s_dt, us->act_avg.m_dt);
}

void LeabraXCALSpikeConSpec::C_Compute_SRAvg_sssr(float& sravg_ss, float& sravg_s, float& sravg_m, float su_avg_ss,
                                                  float ru_avg_ss, const LeabraUnitSpec* us) const {
  // Each average moves a fraction of the way to the one before it, and the order lets sravg_m see
  // the new sravg_s. Unit averages of 0.5 and 0.4 give sravg_ss 0.2; with s_dt 0.5 an sravg_s of
  // 0.1 rises to 0.15, and with m_dt 0.1 an sravg_m of 0.1 then rises to 0.105.
  sravg_ss = su_avg_ss * ru_avg_ss;
  sravg_s += (sravg_ss - sravg_s) * us->act_avg.s_dt;
  sravg_m += (sravg_s - sravg_m) * us->act_avg.m_dt;
}

void LeabraXCALSpikeConSpec::C_Compute_dWt_CtLeabraXCAL_spike(float& dwt, float sravg_s, float sravg_m, float a,
                                                              float b) const {
  // The product of a and b is passed on as the long-term threshold. It is split in two so that a
  // caller can work out the sender's share once per group.
  XCalSRAvgConSpec::C_dWt_SRAvg(xcal, cur_lrate, dwt, sravg_s, sravg_m, a * b);
}

namespace {
// Tells whether the synapse values exist before anything writes to them. A group that owns its
// connections is judged by its number of variables, one that does not by its declared connection
// type.
bool HasSpikeVars(const BaseCons* cg) {
  return cg->OwnCons() ? cg->NConVars() > LeabraXCALSpikeConSpec::CA
                       : cg->con_type && cg->con_type->InheritsFrom(LeabraSpikeCon::StatTypeDef());
}
}  // namespace

void LeabraXCALSpikeConSpec::C_Init_Weights(RecvCons* cg, int idx, Unit* ru, Unit* su, Network* net) {
  inherited::C_Init_Weights(cg, idx, ru, su, net);
  if (!HasSpikeVars(cg)) return;
  // The three averages start level, so the cascade has no built-in drift between them, while the
  // channels start closed and calcium at zero. Init_Weights_Group and the simulation graph repeat
  // these starting values, so a change has to be made in all three places.
  cg->Cn(idx, SRAVG_SS, net) = cg->Cn(idx, SRAVG_S, net) = cg->Cn(idx, SRAVG_M, net) = 0.15f;
  cg->Cn(idx, NMDA, net) = cg->Cn(idx, CA, net) = 0.0f;
}

bool LeabraXCALSpikeConSpec::Init_Weights_Group(RecvCons* cg, Unit* ru, Network* net) {
  // Returns false before the Leabra and synapse variables are filled when the plain weight step
  // does not apply or the group draw declines. True means that the whole group has been set,
  // including the synapse values where it has them.
  if (!(KeptInitSteps<LeabraXCALSpikeConSpec>() & PLAIN_WEIGHTS) || !DrawWeights_Group(cg, net)) return false;
  InitLeabraVars_Group(cg, net);
  if (HasSpikeVars(cg)) {
    for (int v : {(int)SRAVG_SS, (int)SRAVG_S, (int)SRAVG_M}) FillConVar(cg, v, 0.15f, net);
    for (int v : {(int)NMDA, (int)CA}) FillConVar(cg, v, 0.0f, net);
  }
  return true;
}

// Other learning rules go to the inherited averaging. Under CTLEABRA_XCAL_C the averages come
// either from the plain product of unit averages or from the calcium model, chosen by ss_sr. Both
// of these move sravg_s on each call; do_s matters only to the inherited path.
void LeabraXCALSpikeConSpec::Compute_SRAvg(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net, bool do_s) {
  if (learn_rule != CTLEABRA_XCAL_C) {
    inherited::Compute_SRAvg(cg, su, net, do_s);
    return;
  }
  const LeabraUnitSpec* us = LeabraUnitSpec::FromSpec(su->GetUnitSpec());
  // CA has the highest index of the added variables, so this one test covers every array fetched
  // below. It also protects the uses of the unit spec.
  if (!us || cg->NConVars() <= CA) return;
  float* ss = cg->OwnCnVar(SRAVG_SS);
  float* s = cg->OwnCnVar(SRAVG_S);
  float* m = cg->OwnCnVar(SRAVG_M);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  if (xcal_spike.ss_sr) {
    const float s_dt = us->act_avg.s_dt, m_dt = us->act_avg.m_dt, su_ss = su->avg_ss;
    // This is the arithmetic of C_Compute_SRAvg_sssr written out over arrays, with the sender's
    // average and the rates read once. The two have to be kept in step.
    for (int i = 0; i < cg->size; ++i) {
      ss[i] = su_ss * static_cast<LeabraUnit*>(flat[idx[i]])->avg_ss;
      s[i] += (ss[i] - s[i]) * s_dt;
      m[i] += (s[i] - m[i]) * m_dt;
    }
    return;
  }
  float* nm = cg->OwnCnVar(NMDA);
  float* ca = cg->OwnCnVar(CA);
  const float su_act = su->act;
  // The sender's activation is the same for the whole group; the receiver's activation and
  // dendritic potential differ by connection. Each connection carries its own nmda and ca from one
  // call to the next, so a skipped call would also skip their decay.
  for (int i = 0; i < cg->size; ++i) {
    const LeabraUnit* ru = static_cast<LeabraUnit*>(flat[idx[i]]);
    C_Compute_SRAvg_spike(ss[i], s[i], m[i], nm[i], ca[i], ru->act, ru->vm_dend, su_act, us);
  }
}

void LeabraXCALSpikeConSpec::Compute_dWt_CtLeabraXCAL(LeabraSendCons* cg, LeabraUnit* su, LeabraNetwork* net) {
  if (learn_rule != CTLEABRA_XCAL_C) {
    inherited::Compute_dWt_CtLeabraXCAL(cg, su, net);
    return;
  }
  if (cg->NConVars() <= CA) return;
  float* dw = cg->OwnCnVar(DWT);
  const float* s = cg->OwnCnVar(SRAVG_S);
  const float* m = cg->OwnCnVar(SRAVG_M);
  const int* idx = cg->UnIdxArray();
  Unit** flat = net->units_flat.Els();
  // The sender's share of the threshold is the same for the whole group and is computed once. With
  // thr_l_mix 0.1, avg_m 0.5 and a receiver avg_l of 0.4, it is 0.05 and the threshold is 0.02.
  const float thr_l = xcal.thr_l_mix * su->avg_m;
  for (int i = 0; i < cg->size; ++i)
    C_Compute_dWt_CtLeabraXCAL_spike(dw[i], s[i], m[i], thr_l, static_cast<LeabraUnit*>(flat[idx[i]])->avg_l);
}

bool LeabraXCALSpikeConSpec::CheckConfig_RecvCons(RecvCons* cg, bool quiet) {
  // The synapse variables are demanded only under the spike rule, so with other rules the spec
  // accepts what its base class accepts.
  if (learn_rule != CTLEABRA_XCAL_C) return inherited::CheckConfig_RecvCons(cg, quiet);
  return XCalSRAvgConSpec::CheckSRAvgConfig(*this, cg, quiet, LeabraSpikeCon::StatTypeDef(), true,
                                            "CTLEABRA_XCAL_C spike-based learning to hold its synapse values");
}

// ---------------------------------------------------------------- simulation graph

namespace {
// The order is shared with the row built at the end of each run, and the first two columns are the
// keys by which runs are grouped. A new column needs a name here, a value there and a higher
// kNSimCols.
const char* kSimCols[] = {"r_rate", "s_rate", "ca_avg", "sravg_ss", "sravg_s", "sravg_m", "srprod_s", "srprod_m",
                          "sravg_lin"};
constexpr int kNSimCols = 9;
// a whole simulation stays below this many synapse steps (about a minute of computing)
constexpr double kMaxSimSteps = 2.0e8;
}  // namespace

// Checks its arguments, simulates one synapse for each pair of rates, averages the repeated runs
// and writes one table row per pair. The rows are gathered in memory first, so the table is not
// touched until the simulation is over.
bool LeabraXCALSpikeConSpec::GraphXCALSpikeSim(DataTable* graph_data, LeabraUnitSpec* unit_spec, float rate_min,
                                               float rate_max, float rate_inc, float max_time, int reps_per_point,
                                               float lin_norm) {
  // The comparison is written in negated form so that a NaN, which fails every comparison, is
  // refused as well. A zero or negative increment would keep the rate loops from ending.
  if (TestError(!(rate_inc > 0.0f) || !std::isfinite(rate_inc), "GraphXCALSpikeSim",
                "rate_inc must be above 0 (it was", taString(rate_inc), ")"))
    return false;
  if (TestError(!(rate_min >= 0.0f) || !std::isfinite(rate_max), "GraphXCALSpikeSim",
                "rates must be finite and not negative (rate_min", taString(rate_min), "rate_max",
                taString(rate_max), ")"))
    return false;
  if (TestError(!(max_time >= 1.0f) || max_time > 1.0e6f, "GraphXCALSpikeSim",
                "max_time must be from 1 to 1000000 ms (it was", taString(max_time), ")"))
    return false;
  // The cost is worked out in double, where large counts cannot overflow an int. Rates from 0 to
  // 150 in steps of 5 give 31 values, and with 5 runs of 250 ms that makes 31 * 31 * 5 * 250 =
  // 1201250 steps. A rate_max below rate_min or a repeat count of zero or less gives no steps and
  // leads to a table without rows.
  const double n_rates = rate_max >= rate_min ? std::floor((rate_max - rate_min) / rate_inc) + 1.0 : 0.0;
  const double steps = n_rates * n_rates * (reps_per_point > 0 ? reps_per_point : 0) * std::ceil(max_time);
  if (TestError(steps > kMaxSimSteps, "GraphXCALSpikeSim", "the simulation would run", taString(steps),
                "synapse steps, more than", taString(kMaxSimSteps),
                "-- use fewer rates (larger rate_inc), fewer reps_per_point or a shorter max_time"))
    return false;
  // The table is settled before a temporary unit spec is made, so the early returns here have
  // nothing to release.
  if (!graph_data) {
    taProject* proj = GetMyOwner<taProject>();
    if (TestError(!proj, "GraphXCALSpikeSim", "no table given and this spec is in no project to make one in"))
      return false;
    graph_data = proj->GetNewAnalysisDataTable(name + "_XCALSpikeSim", true);
    if (!graph_data) return false;
  }
  // Without a given unit spec, a temporary one supplies default constants. It is referenced here
  // and released after the loops; a return added in between would have to release it too.
  LeabraUnitSpec* tmp_us = unit_spec ? nullptr : new LeabraUnitSpec;
  const LeabraUnitSpec* us = unit_spec ? unit_spec : tmp_us;
  if (tmp_us) taBase::Ref(tmp_us);

  // one row per run of each rate pair
  struct Row {
    float v[kNSimCols];
  };
  std::vector<Row> rows;
  const XCALSpikeSpec& xs = xcal_spike;
  for (float r_rate = rate_min; r_rate <= rate_max; r_rate += rate_inc) {
    for (float s_rate = rate_min; s_rate <= rate_max; s_rate += rate_inc) {
      for (int rep = 0; rep < reps_per_point; ++rep) {
        float nmda = 0.0f, ca = 0.0f, ca_sum = 0.0f, v = 0.0f;
        // The synapse averages start where C_Init_Weights puts them. The second set of averages
        // follows each side's spikes separately, and their products are the comparison curves
        // srprod_s and srprod_m.
        float ss = 0.15f, s = 0.15f, m = 0.15f;
        float r_s = 0.15f, r_m = 0.15f, s_s = 0.15f, s_m = 0.15f;
        int r_n = 0, s_n = 0;
        for (float t = 0.0f; t < max_time; t += 1.0f) {
          // Rates are per second and a step is one millisecond, so a rate of 50 gives a mean of
          // 0.05 spikes per step. A draw above one still counts as a single spike.
          const bool s_spk = Random::Poisson(s_rate / 1000.0) != 0;
          const bool r_spk = Random::Poisson(r_rate / 1000.0) != 0;
          // A receiver spike raises the dendritic potential first, and the decay then acts in the
          // same step: from zero, a boost of 10 with a decay rate of 0.1 leaves 9.
          if (r_spk) {
            v += us->spike_misc.vm_dend;
            ++r_n;
          }
          v -= v * us->spike_misc.vm_dend_dt;
          if (s_spk) ++s_n;
          // The synapse is stepped after the potential has been updated, so it sees the effect of
          // a receiver spike in the same millisecond.
          xs.Step(ss, s, m, nmda, ca, s_spk, r_spk, v, us->act_avg.ss_dt, us->act_avg.s_dt, us->act_avg.m_dt);
          ca_sum += ca;
          // A spike counts as 1 and silence as 0, using the same s and m rates as the synapse,
          // which makes the two sets of averages comparable.
          r_s += ((r_spk ? 1.0f : 0.0f) - r_s) * us->act_avg.s_dt;
          r_m += (r_s - r_m) * us->act_avg.m_dt;
          s_s += ((s_spk ? 1.0f : 0.0f) - s_s) * us->act_avg.s_dt;
          s_m += (s_s - s_m) * us->act_avg.m_dt;
        }
        // The values follow the order of kSimCols. Calcium is a mean over the run, while the
        // averages are those left at its end. The last value multiplies the raw spike counts, so
        // 12 receiver and 10 sender spikes give 120.
        rows.push_back({{r_rate, s_rate, ca_sum / max_time, ss, s, m, r_s * s_s, r_m * s_m, (float)r_n * (float)s_n}});
      }
    }
  }
  if (tmp_us) taBase::unRefDone(tmp_us);

  // grouped by rate pair (runs of one pair are adjacent), the other columns averaged
  graph_data->StructUpdate(true);
  // Old rows go before the new ones are added, so a table used again holds one simulation only.
  graph_data->ResetData();
  int col[kNSimCols];   // a given table may hold other columns too
  for (int c = 0; c < kNSimCols; ++c) {
    col[c] = -1;
    graph_data->FindMakeColName(kSimCols[c], col[c], DataTable::VT_FLOAT);
  }
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    double sum[kNSimCols] = {};
    // Comparing floats for equality is sound here because the runs of one pair copied the same
    // loop values. The first comparison is of row i with itself, so j ends at least one past i and
    // the division below is never by zero.
    while (j < rows.size() && rows[j].v[0] == rows[i].v[0] && rows[j].v[1] == rows[i].v[1]) {
      for (int c = 2; c < kNSimCols; ++c) sum[c] += rows[j].v[c];
      ++j;
    }
    const int r = graph_data->AddBlankRow();
    graph_data->SetValAsFloat(rows[i].v[0], col[0], r);
    graph_data->SetValAsFloat(rows[i].v[1], col[1], r);
    // The sums are kept in double and divided by the number of runs in the pair, 5 for the default
    // repeat count.
    for (int c = 2; c < kNSimCols; ++c) graph_data->SetValAsFloat((float)(sum[c] / (double)(j - i)), col[c], r);
    i = j;
  }
  graph_data->StructUpdate(false);
  const char* flags[][2] = {{"r_rate", "X_AXIS"}, {"s_rate", "Z_AXIS"},  {"sravg_m", "PLOT_1"},
                            {"sravg_s", "PLOT_2"}, {"srprod_m", "PLOT_3"}, {"srprod_s", "PLOT_4"}};
  // The marks set which columns serve as axes and which are plotted; a column that is not found is
  // skipped.
  for (auto& f : flags)
    if (DataCol* dc = graph_data->FindColName(f[0])) dc->SetUserData(f[1], true);
  // The view is requested only after the structure update has been closed and the columns carry
  // their marks.
  graph_data->FindMakeGraphView(nullptr, true);
  return true;
}

TA_TYPE_REG(LeabraSpikeCon, LeabraSRAvgCon, "Leabra connection for spike-based learning",
            "NO_UPDATE_AFTER CAT_Network CAT_Leabra") {
  reg.Member(&LeabraSpikeCon::sravg_ss, "sravg_ss", "NO_SAVE",
             "super-short time-scale average of sender-receiver product (just for smoothing over transients) -- "
             "cascades into sravg_s");
  reg.Member(&LeabraSpikeCon::nmda, "nmda", "NO_SAVE", "proportion of open NMDA receptor channels");
  reg.Member(&LeabraSpikeCon::ca, "ca", "NO_SAVE", "postsynaptic Ca value, which drives learning");
}

TA_TYPE_REG(XCALSpikeSpec, SpecMemberBase,
            "XCAL purely spiking learning rule based on Urakubo et al 2008 -- computes a postsynaptic calcium value "
            "that drives learning using the XCAL function",
            "EXT_spec SCOPE_Network CAT_Spec UAE_IN_PROGRAM INLINE CAT_Leabra") {
  reg.Member(&XCALSpikeSpec::ss_sr, "ss_sr", "DEF_false",
             "use the plain product of super-short sender and receiver activation averages instead of the calcium "
             "simulation -- for testing and debugging");
  reg.Member(&XCALSpikeSpec::ca_norm, "ca_norm", "DEF_5", "normalization factor for ca -- divide all ca constants by this amount");
  // The derived constants are shown but read-only, since UpdateAfterEdit_impl recomputes them from
  // ca_norm.
  reg.Member(&XCALSpikeSpec::k_ca, "k_ca", "READ_ONLY SHOW", "(.3 in original units) effective Ca that gives 50% inhibition of maximal NMDA receptor activity");
  reg.Member(&XCALSpikeSpec::ca_vgcc, "ca_vgcc", "READ_ONLY SHOW", "(1.3 in original units) Ca influx resulting from receiver spiking (due to voltage gated calcium channels)");
  reg.Member(&XCALSpikeSpec::ca_v_nmda, "ca_v_nmda", "READ_ONLY SHOW", "(0.0223 in original units) Ca influx due to membrane-potential (voltage) driven NMDA receptor activation");
  reg.Member(&XCALSpikeSpec::ca_nmda, "ca_nmda", "READ_ONLY SHOW", "(0.5 in original units) Ca influx from NMDA that is NOT driven by membrane potential");
  reg.Member(&XCALSpikeSpec::ca_dt, "ca_dt", "DEF_20", "time constant (in msec) for decay of Ca");
  reg.Member(&XCALSpikeSpec::ca_rate, "ca_rate", "READ_ONLY NO_SAVE", "rate constant (1/dt) for decay of Ca");
  reg.Member(&XCALSpikeSpec::ca_off, "ca_off", "DEF_0.55", "offset for ca -- subtract this amount from ca (clipped to zero) for learning computations");
  reg.Member(&XCALSpikeSpec::nmda_dt, "nmda_dt", "DEF_40", "time constant (in msec) for decay of NMDA receptor conductance");
  reg.Member(&XCALSpikeSpec::nmda_rate, "nmda_rate", "READ_ONLY NO_SAVE", "rate constant (1/dt) for decay of NMDA receptor conductance");
}

TA_TYPE_REG(LeabraXCALSpikeConSpec, LeabraConSpec,
            "XCAL (eXtended Contrastive Attractor Learning) spike-based fully continuous-time learning connections",
            "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM "
            "EXPAND CAT_Leabra") {
  // These numbers are positions in the connection's variable arrays. CA must stay the highest of
  // the three, because the tests against CA stand for all of them.
  reg.Enum<LeabraXCALSpikeConSpec::SpikeConVars>(
      "SpikeConVars", {{"SRAVG_SS", 7, "super-short average"}, {"NMDA", 8, "open NMDA fraction"}, {"CA", 9, "calcium"}});
  reg.Member(&LeabraXCALSpikeConSpec::xcal_spike, "xcal_spike", "CAT_Learning CONDSHOW_ON_learn_rule:CTLEABRA_XCAL_C",
             "XCAL (eXtended Contrastive Attractor Learning) spike-based fully continuous-time learning parameters");
  // The default strings match the parameter names by position, so both lists have to change
  // together with the signature.
  reg.Method(&LeabraXCALSpikeConSpec::GraphXCALSpikeSim, "GraphXCALSpikeSim", "BUTTON NULL_OK NULL_TEXT_NewGraphData",
             "graph a simulation of the XCAL spike function by running a simulated synapse with poisson firing rates "
             "sampled over given range, with given samples per point, and other parameters as given",
             {"graph_data", "unit_spec", "rate_min", "rate_max", "rate_inc", "max_time", "reps_per_point", "lin_norm"},
             {"NULL", "NULL", "0.0", "150.0", "5.0", "250.0", "5", "0.01"});
}
