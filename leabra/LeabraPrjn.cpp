/*
 * Registers the projection's net-input statistics for reflection, resets and copies them, and
 * passes learning settings on to the connection spec. No statistic is computed here; they are only
 * held, with one count serving both epoch sums. The target share is handled apart from them: a
 * statistics reset leaves it alone, while construction sets it to -1.
 */
#include "LeabraPrjn.h"

#include "Layer.h"
#include "LeabraConSpec.h"
#include "LeabraNetwork.h"

TA_TYPE_REG(LeabraPrjn, Projection,
            "leabra specific projection -- has special variables at the projection-level",
            "CAT_Network SCOPE_Network STEM_BASE CAT_Leabra") {
  reg.Member(&LeabraPrjn::netin_avg, "netin_avg", "NO_SAVE READ_ONLY SHOW CAT_Statistic",
             "mean net input that this projection gives the units of its layer, over the current trial");
  reg.Member(&LeabraPrjn::netin_rel, "netin_rel", "NO_SAVE READ_ONLY SHOW CAT_Statistic",
             "netin_avg relative to the sum of netin_avg over the layer's projections");
  reg.Member(&LeabraPrjn::avg_netin_avg, "avg_netin_avg", "NO_SAVE READ_ONLY EXPERT CAT_Statistic",
             "epoch average of netin_avg");
  // Both sums and their count carry DMEM_AGG_SUM and have to keep it together: a sum gathered
  // without its count would give a wrong mean. The averages are derived and do not carry it.
  reg.Member(&LeabraPrjn::avg_netin_avg_sum, "avg_netin_avg_sum",
             "NO_SAVE READ_ONLY HIDDEN DMEM_AGG_SUM CAT_Statistic", "its epoch sum");
  reg.Member(&LeabraPrjn::avg_netin_rel, "avg_netin_rel", "NO_SAVE READ_ONLY EXPERT CAT_Statistic",
             "epoch average of netin_rel");
  reg.Member(&LeabraPrjn::avg_netin_rel_sum, "avg_netin_rel_sum",
             "NO_SAVE READ_ONLY HIDDEN DMEM_AGG_SUM CAT_Statistic", "its epoch sum");
  reg.Member(&LeabraPrjn::avg_netin_n, "avg_netin_n", "NO_SAVE READ_ONLY HIDDEN DMEM_AGG_SUM CAT_Statistic",
             "count for both epoch averages");
  // The only member here without NO_SAVE, being a setting and not a result.
  reg.Member(&LeabraPrjn::trg_netin_rel, "trg_netin_rel", "CAT_Learning",
             "target value of avg_netin_rel for adapting the relative scaling of the layer's inputs; "
             "-1 until set");
  reg.Method(&LeabraPrjn::SetCurLrate, "SetCurLrate", "CAT_Learning",
             "set current learning rate based on epoch", {"net", "epoch"});
  reg.Method(&LeabraPrjn::SetLearnRule, "SetLearnRule", "CAT_Learning", "set current learning rule from the network",
             {"net"});
  reg.Method(&LeabraPrjn::CheckInhibCons, "CheckInhibCons", "CAT_Structure",
             "check for inhibitory connections -- sets flag on network", {"net"});
  reg.Method(&LeabraPrjn::Init_Stats, "Init_Stats", "CAT_Statistic",
             "the seven statistics become 0; trg_netin_rel is not touched");
}

void LeabraPrjn::Initialize() {
  // The qualified name ties the call to this class's version, so a subclass's override does not
  // run from here.
  LeabraPrjn::Init_Stats();   // the statistics start as a reset leaves them
  // A share of non-negative inputs lies between 0 and 1, so -1 cannot be taken for a real target.
  trg_netin_rel = -1.0f;
}

// The init_ members are left out on purpose: init_wt_rows points into the weights of the source's
// sending layer, and a copy must not write through those pointers.
void LeabraPrjn::Copy_(const LeabraPrjn& cp) {
  netin_avg = cp.netin_avg;
  netin_rel = cp.netin_rel;
  avg_netin_avg = cp.avg_netin_avg;
  avg_netin_avg_sum = cp.avg_netin_avg_sum;
  avg_netin_rel = cp.avg_netin_rel;
  avg_netin_rel_sum = cp.avg_netin_rel_sum;
  avg_netin_n = cp.avg_netin_n;
  trg_netin_rel = cp.trg_netin_rel;
}

void LeabraPrjn::Init_Stats() {
  netin_avg = 0.0f;
  netin_rel = 0.0f;
  avg_netin_avg = 0.0f;
  avg_netin_avg_sum = 0.0f;
  avg_netin_rel = 0.0f;
  avg_netin_rel_sum = 0.0f;
  avg_netin_n = 0;
}

void LeabraPrjn::SetCurLrate(LeabraNetwork* net, int epoch) {
  if (LeabraConSpec* cs = LeabraConSpec::FromSpec(con_spec.SPtr())) cs->SetCurLrate(net, epoch);
}

void LeabraPrjn::SetLearnRule(LeabraNetwork* net) {
  if (LeabraConSpec* cs = LeabraConSpec::FromSpec(con_spec.SPtr())) cs->SetLearnRule(net);
}

// Projections can be checked in any order, since each can only raise the flag. For a fresh answer,
// the flag has to be cleared before the first of them is checked.
void LeabraPrjn::CheckInhibCons(LeabraNetwork* net) {
  Layer* fm = from.ptr();
  LeabraConSpec* cs = LeabraConSpec::FromSpec(con_spec.SPtr());
  if (net && fm && !fm->lesioned() && cs && cs->inhib) net->inhib_cons_used = true;
}
