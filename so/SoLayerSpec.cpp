/*
 * Supplies the winner search and the layer averages that the family's layer specs build on.
 * FindWinner chooses the maximum or minimum search by netin_type, and both run the same loop,
 * which also resets activations. The base Compute_Act_post adds no competition and goes straight
 * to Compute_AvgAct. That method reads each unit's act, so it has to run once the activations are
 * final.
 */
#include "SoLayerSpec.h"

#include "Network.h"

#include "SoLayer.h"
#include "SoUnit.h"
#include "UnitSpec.h"
#include "SmartRefReg.h"
#include "SoLayerSpec_SPtr.h"

TA_SPECPTR_REG(SoLayerSpec)

void SoLayerSpec::Initialize() {
  min_obj_type = SoLayer::StatTypeDef();
  netin_type = MAX_NETIN_WINS;
}

void SoLayerSpec::InitLinks() {
  inherited::InitLinks();
  children.SetBaseType(SoLayerSpec::StatTypeDef());
  // GetTypeDef gives the actual type of this object, so in a derived spec el_typ is the derived
  // type while the base type stays SoLayerSpec.
  children.el_typ = GetTypeDef();
}

// Returns null for a null layer or when no unit qualifies. The winner is reset to the range
// minimum like the others, and lay->winner is not written, so the caller has to do both the
// activation and the bookkeeping. With nets 0.7, 0.2 and 0.5, want_max returns the first unit and
// the minimum search the second.
SoUnit* SoLayerSpec::FindExtremeNetIn(SoLayer* lay, bool want_max) {
  if (!lay) return nullptr;
  UnitSpec* us = lay->GetUnitSpec();
  const float amin = us ? us->act_range.min : 0.0f;
  SoUnit* win = nullptr;
  // A net has to beat this start value to win. A NaN fails either comparison, so null can come
  // back even from a layer that has units.
  float best = want_max ? -1e20f : 1e20f;
  FOREACH_LEAF(Unit, u, lay->units) {
    if (u->lesioned()) continue;
    u->act = amin;
    // A unit of another type is reset but cannot win, which keeps the casts to SoUnit valid.
    const bool so = u->InheritsFrom(SoUnit::StatTypeDef());
    if (so) static_cast<SoUnit*>(u)->act_i = amin;
    else continue;
    // strict comparison: ties go to the unit earlier in leaf order
    if (want_max ? u->net > best : u->net < best) {
      win = static_cast<SoUnit*>(u);
      best = u->net;
    }
  }
  return win;
}

SoUnit* SoLayerSpec::FindMaxNetIn(SoLayer* lay) { return FindExtremeNetIn(lay, true); }
SoUnit* SoLayerSpec::FindMinNetIn(SoLayer* lay) { return FindExtremeNetIn(lay, false); }
SoUnit* SoLayerSpec::FindWinner(SoLayer* lay) {
  return netin_type == MAX_NETIN_WINS ? FindMaxNetIn(lay) : FindMinNetIn(lay);
}

// SoftClLayerSpec and SoftMaxLayerSpec override this to rescale the activations first and then end
// with the same averaging.
void SoLayerSpec::Compute_Act_post(SoLayer* lay, Network* net) { Compute_AvgAct(lay, net); }

void SoLayerSpec::Compute_AvgAct(SoLayer* lay, Network* net) {
  if (!lay) return;
  lay->sum_act = 0.0f;
  const int n = lay->units.leaves;
  if (n == 0) return;   // avg_act keeps its value
  float sum = 0.0f;
  FOREACH_LEAF(Unit, u, lay->units) {
    if (!u->lesioned()) sum += u->act;
  }
  // The divisor is the leaf count of the whole group, while lesioned units add nothing to the sum:
  // three active units with 1, 0.5 and 0 plus one lesioned unit give sum_act 1.5 and avg_act
  // 0.375.
  lay->sum_act = sum;
  lay->avg_act = sum / (float)n;
}

TA_SMARTREF_REG(SoLayerSpecRef, "NO_INSTANCE SMART_POINTER");

TA_TYPE_REG(SoLayerSpec, LayerSpec, "generic self-organizing layer specification", "EXT_spec MEMB_IN_GPMENU SCOPE_Network DEF_CHILD_children DEF_CHILDNAME_Sub_Specs CAT_Spec UAE_IN_PROGRAM EXPAND CAT_So STEM_BASE") {
  reg.Enum<SoLayerSpec::NetInType>("NetInType",
                                   {{"MAX_NETIN_WINS", 0, "maximum net input wins (like dot product)"},
                                    {"MIN_NETIN_WINS", 1, "minimum net input wins (like distance)"}});
  reg.Member(&SoLayerSpec::netin_type, "netin_type", "DEF_MAX_NETIN_WINS", "type of netinput measure for computing winner");
  reg.Method(&SoLayerSpec::FindMaxNetIn, "FindMaxNetIn", "",
             "finds unit with the maximum net-input value in the layer (clears acts too)", {"lay"});
  reg.Method(&SoLayerSpec::FindMinNetIn, "FindMinNetIn", "",
             "finds unit with the minimum net-input value in the layer (clears acts too)", {"lay"});
  reg.Method(&SoLayerSpec::FindWinner, "FindWinner", "",
             "finds the winning unit according to netin_type (clears acts too)", {"lay"});
  reg.Method(&SoLayerSpec::Compute_Act_post, "Compute_Act_post", "",
             "perform post-processing of activations, often amounting to full recomputing of them depending on "
             "layer-level constraints -- also calls AvgAct at the end",
             {"lay", "net"});
  reg.Method(&SoLayerSpec::Compute_AvgAct, "Compute_AvgAct", "", "compute the average activation of the layer",
             {"lay", "net"});
}
