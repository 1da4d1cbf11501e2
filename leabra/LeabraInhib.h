#pragma once
// LeabraInhib: the inhibition and activity statistics of one inhibitory group -- a layer or
// one unit group. A plain second base of LeabraLayer and LeabraUnGpData, so the layer spec
// runs the same computation on either; each owner registers these members for reflection.

#include "AdaptIVals.h"
#include "AvgMaxVals.h"
#include "InhibVals.h"
#include "KWTAVals.h"
#include "LeabraSort.h"

class LeabraLayerSpec;
class TypeDef;

class LeabraInhib {
 public:
  // the type's name, description and category; its members are registered by each owner
  static TypeDef* StatTypeDef();

  LeabraSort active_buf;   // list of active units
  LeabraSort inact_buf;    // list of inactive units
  AvgMaxVals netin;        // net input statistics
  AvgMaxVals netin_top_k;  // net input statistics of the top k units
  AvgMaxVals i_thrs;       // inhibitory-threshold statistics
  AvgMaxVals acts;         // activation statistics
  AvgMaxVals acts_top_k;   // activation statistics of the top k units
  AvgMaxVals acts_p;       // plus-phase activation statistics
  AvgMaxVals acts_m;       // minus-phase activation statistics
  AvgMaxVals acts_m_avg;   // time-averaged minus-phase activation statistics
  AvgMaxVals acts_ctxt;    // statistics of the units' act_ctxt
  float phase_dif_ratio;   // acts_m.avg / acts_p.avg
  AvgMaxVals acts_m2;      // second minus-phase activation statistics
  KWTAVals kwta;           // kWTA values (k itself set through the layer spec)
  InhibVals i_val;         // inhibition computed by the inhibition function
  AvgMaxVals un_g_i;       // statistics of the units' inhibition (only when its cmpt is on)
  AdaptIVals adapt_i;      // adapting inhibition values
  float maxda;             // largest activation change over the group this cycle

  void Inhib_Initialize();
  // the per-settle inhibition state back to its start (k, the phase statistics, the time
  // averages and the adaptation stay)
  void Inhib_Init_Acts(LeabraLayerSpec* lay);
  void Inhib_SetVals(float val) {
    i_val.g_i = val;
    i_val.g_i_orig = val;
  }
  void Inhib_ResetSortBuf() {
    active_buf.Reset();
    inact_buf.Reset();
  }
  void Inhib_Copy_(const LeabraInhib& cp);

  LeabraInhib() { Inhib_Initialize(); }
  // copied only as part of its owner, whose Copy_ calls Inhib_Copy_ (the sort buffers are
  // rebuilt, not copied)
  LeabraInhib(const LeabraInhib&) = delete;
  LeabraInhib& operator=(const LeabraInhib&) = delete;
};

// the members of LeabraInhib registered for reflection in an owner class C
#define LEABRA_INHIB_REG(C)                                                                                   \
  do {                                                                                                       \
    const char* ro = "NO_SAVE READ_ONLY EXPERT CAT_Activation";                                              \
    reg.Member(static_cast<LeabraSort C::*>(&LeabraInhib::active_buf), "active_buf", "NO_SAVE HIDDEN CAT_Activation", "list of active units"); \
    reg.Member(static_cast<LeabraSort C::*>(&LeabraInhib::inact_buf), "inact_buf", "NO_SAVE HIDDEN CAT_Activation", "list of inactive units"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::netin), "netin", ro, "net input values for the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::netin_top_k), "netin_top_k", ro, "net input values for the top k units in the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::i_thrs), "i_thrs", ro, "inhibitory threshold values for the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts), "acts", ro, "activation values for the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts_top_k), "acts_top_k", ro, "activation values for the top k units in the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts_p), "acts_p", ro, "plus-phase activation stats for the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts_m), "acts_m", ro, "minus-phase activation stats for the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts_m_avg), "acts_m_avg", ro, "time-averaged minus-phase activation stats for the layer"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts_ctxt), "acts_ctxt", ro, "act_ctxt activation stats for the layer"); \
    reg.Member(static_cast<float C::*>(&LeabraInhib::phase_dif_ratio), "phase_dif_ratio", "NO_SAVE READ_ONLY SHOW CAT_Activation", "phase-difference ratio (acts_m.avg / acts_p.avg)"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::acts_m2), "acts_m2", ro, "second minus-phase activation stats for the layer"); \
    reg.Member(static_cast<KWTAVals C::*>(&LeabraInhib::kwta), "kwta", ro, "values for kwta -- activity levels, etc NOTE THIS IS A COMPUTED VALUE: k IS SET IN LayerSpec!"); \
    reg.Member(static_cast<InhibVals C::*>(&LeabraInhib::i_val), "i_val", "NO_SAVE READ_ONLY SHOW CAT_Activation", "inhibitory values computed by kwta"); \
    reg.Member(static_cast<AvgMaxVals C::*>(&LeabraInhib::un_g_i), "un_g_i", ro, "unit inhib values (optionally computed)"); \
    reg.Member(static_cast<AdaptIVals C::*>(&LeabraInhib::adapt_i), "adapt_i", "NO_SAVE READ_ONLY EXPERT CAT_Activation AKA_adapt_pt", "adapting inhibition values"); \
    reg.Member(static_cast<float C::*>(&LeabraInhib::maxda), "maxda", "NO_SAVE GUI_READ_ONLY SHOW CAT_Statistic", "maximum change in activation (delta-activation) over network; used in stopping settling"); \
  } while (0)
