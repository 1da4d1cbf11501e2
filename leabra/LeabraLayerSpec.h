#pragma once
// LeabraLayerSpec: the layer spec of Leabra layers -- how active a layer may be (k-winners-
// take-all or feed-forward/feedback inhibition), how inhibition is shared among layers and
// unit groups, clamping, decay, learning-rate modulation and adaptation.

#include "LayerSpec.h"
#include "Layer.h"
#include "SpecPtr.h"
#include "AdaptISpec.h"
#include "ClampSpec.h"
#include "CosDiffLrateSpec.h"
#include "CtLayerInhibMod.h"
#include "DecaySpec.h"
#include "GpInhibSpec.h"
#include "KWTASpec.h"
#include "KwtaTieBreak.h"
#include "LayAbsNetAdaptSpec.h"
#include "LeabraInhibSpec.h"

class LeabraLayer;
class LeabraInhib;
class LeabraNetwork;

class LeabraLayerSpec : public LayerSpec {
 public:
  enum InhibGroup {
    ENTIRE_LAYER = 0,   // the whole layer is one inhibitory group, even with unit groups
    UNIT_GROUPS = 1,    // each unit group is its own inhibitory group
    LAY_AND_GPS = 2,    // layer and groups both; a group gets the larger inhibition
  };

  InhibGroup inhib_group;           // which sets of units form an inhibitory group
  LeabraInhibSpec inhib;            // how inhibition is computed
  KWTASpec kwta;                    // target activity of the whole layer
  KWTASpec gp_kwta;                 // target activity of each unit group
  GpInhibSpec lay_gp_inhib;         // pooling across the layers of a layer group
  GpInhibSpec unit_gp_inhib;        // pooling across the unit groups of the layer
  ClampSpec clamp;                  // hard or soft clamping of external input
  DecaySpec decay;                  // decay of activation state between trials and phases
  CosDiffLrateSpec cos_diff_lrate;  // learning-rate modulation by the cosine difference
  CtLayerInhibMod ct_inhib_mod;     // layer-level inhibition modulation
  KwtaTieBreak tie_brk;             // breaking of kWTA ties
  AdaptISpec adapt_i;               // adaptation of the kWTA point or the inhibitory conductance
  LayAbsNetAdaptSpec abs_net_adapt; // adaptation of the projections' absolute scale

  // first unit of each group that statistics include (value-coding layers skip theirs)
  virtual int LayerStatsStartUnitIdx() { return 0; }
  // net input and threshold statistics of the layer, from its groups when they inhibit apart
  virtual void Compute_NetinStats(LeabraLayer* lay, LeabraNetwork* net);
  // the computed inhibition into the units, per group when groups inhibit apart
  virtual void Compute_ApplyInhib(LeabraLayer* lay, LeabraNetwork* net);
  // net input and threshold statistics of one access unit (the layer or a unit group) into thr
  virtual void Compute_NetinStats_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net);
  // feed-forward inhibition from the average net input plus integrated feedback inhibition
  // from the average activation, into thr->i_val.kwta
  virtual void Compute_Inhib_FfFb(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                  LeabraNetwork* net, LeabraInhibSpec& ispec);
  // thr's inhibition into every non-lesioned unit's inhibitory conductance
  virtual void Compute_ApplyInhib_ugp(LeabraLayer* lay, Layer::AccessMode acc_md, int gpidx, LeabraInhib* thr,
                                      LeabraNetwork* net);

  // the type of the per-group records a layer of this spec makes
  virtual TypeDef* UnGpDataType();

  void InitLinks() override;

  TA_BASEFUNS(LeabraLayerSpec, LayerSpec);
 public:
  void Copy_(const LeabraLayerSpec& cp);
 protected:
  void UpdateAfterEdit_impl() override;
 private:
  void Initialize();
  void Destroy() {}
};

TA_SPECPTR_DECL(LeabraLayerSpec)
